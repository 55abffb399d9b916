// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/common/clause.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <QString>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Records of named fields, in one of four formats: what the command line prints and the window
// exports.

enum class Format
{
    Table, // aligned columns under a header, for people
    Csv,   // RFC 4180, a header line first
    Json,  // one array of objects
    Jsonl, // one object a line
};

// The format a file is written in by its name's extension, any case: .csv, .json, .jsonl. None
// for any other, which would leave a file its readers do not expect (.xlsx holding CSV).
std::optional<Format> FileFormatOf(const QString& name);
// Why no file of that name is written, naming the formats that are: one sentence without its
// full stop.
QString NoFileFormat(const QString& name);

struct Null
{
};
using TextList = std::vector<std::string>;
// Named pairs of texts, a field's old and new value: {"ip": ["10.0.0.1", "10.0.0.2"]} in JSON,
// an empty text as null; "ip: 10.0.0.1 → 10.0.0.2" in a cell.
struct TextPair
{
    std::string name;
    std::string first;
    std::string second;
};
using TextPairs = std::vector<TextPair>;
// Texts are UTF-8.
using Value = std::variant<Null, bool, std::int64_t, std::string, TextList, TextPairs>;

// A value as a table or CSV cell shows it: null as empty, truth values as true and false, lists
// joined by ";".
std::string ValueText(const Value& value);

struct Field
{
    const char* name;
    Value value;
};

using Record = std::vector<Field>;

// A field's name read from a file (a plan's own column), kept for the program's life so that a
// record names it as it names its literals; each name is kept once.
const char* KeptFieldName(const std::string& name);

// Output that could not be written: a full disk, a closed pipe, /dev/full. What was written
// before stays; the text says why, in the system's words.
class OutputError final : public ClauseError
{
public:
    explicit OutputError(const QString& clause) : ClauseError(clause, Opening::Word) {}
};

// Where written text goes, in pieces.
using TextSink = std::function<void(std::string_view)>;
// Each piece written and flushed at once; throws OutputError when it cannot be, a regular file
// then cut back to what it held before that piece.
TextSink FileSink(std::FILE* out);
TextSink StringSink(std::string& out);

// Writes records to `out` as they come, but for a table, whose columns are as wide as their
// widest cell. Every record has the fields `names` in that order.
class RecordWriter final
{
public:
    RecordWriter(TextSink out, Format format, std::vector<const char*> names);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // From now on each record is put out as it is written, for output that runs until it is
    // stopped: the opening (a CSV's or a table's header, a JSON array's bracket) at once, each
    // record whole as it comes. A table's columns then get the widths `tableWidths`, one a
    // field (a wider cell pushes the rest along).
    void GoLive(std::vector<std::size_t> tableWidths = {});

    void Write(const Record& record);
    // Ends the output; nothing is written after.
    void Finish();

private:
    class Json;

    void Flush(bool always);
    std::vector<std::string> Header() const; // of a table
    void TableLine(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths);

    TextSink m_out;
    Format m_format;
    std::vector<const char*> m_names;
    std::string m_text;                           // written, not yet flushed
    std::vector<std::vector<std::string>> m_rows; // of a table
    std::unique_ptr<Json> m_json;
    bool m_live = false;
    std::vector<std::size_t> m_liveWidths; // of a live table
    bool m_finished = false;
};

// All of `records` at once.
void WriteRecords(TextSink out, Format format, const std::vector<const char*>& names,
                  const std::vector<Record>& records);
