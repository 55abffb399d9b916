// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/records.h"

#include "search/records/csv.h"
#include "search/records/descriptorwrite.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <QCoreApplication>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <set>
#include <utility>

namespace {

// The context of this file's texts in the translations.
struct RecordsTexts
{
    Q_DECLARE_TR_FUNCTIONS(RecordsTexts)
};

// Characters a terminal shows in one column, near enough: UTF-8 continuation bytes take none.
std::size_t Width(const std::string& text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each character counts
    // once whatever its length: "é→" is five bytes (C3 A9 E2 86 92) but only C3 and E2 count,
    // giving 2.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Control characters would move a terminal's cursor: shown as "?".
std::string Printable(std::string text)
{
    // The cast to unsigned char keeps bytes from 0x80 up out of the test, so the lead and
    // continuation bytes of multi-byte UTF-8 characters survive; only 0x00–0x1F and DEL become
    // "?".
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
    return text;
}

// Text is flushed once this much has gathered.
constexpr std::size_t kFlushBytes = 1 << 16;

// Every text is valid UTF-8 by now: device texts reach the records through QString.
using Utf8Out = rapidjson::UTF8<>;

// One template serves both the pretty array writer and the compact line writer; each alternative
// of Value maps to the matching rapidjson call.
template <typename Writer> void WriteValue(Writer& writer, const Value& value)
{
    struct Visitor
    {
        Writer& writer;
        void operator()(Null) const { writer.Null(); }
        void operator()(bool truth) const { writer.Bool(truth); }
        void operator()(std::int64_t number) const { writer.Int64(number); }
        void operator()(const std::string& text) const
        {
            // The explicit length means rapidjson does not look for a terminator, so a NUL byte
            // inside the text is written as part of it.
            writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        }
        void operator()(const TextList& list) const
        {
            writer.StartArray();
            for (const std::string& item : list) {
                (*this)(item);
            }
            writer.EndArray();
        }
        void operator()(const TextPairs& pairs) const
        {
            writer.StartObject();
            for (const TextPair& pair : pairs) {
                writer.Key(pair.name.data(), static_cast<rapidjson::SizeType>(pair.name.size()));
                writer.StartArray();
                for (const std::string* text : {&pair.first, &pair.second}) {
                    if (text->empty()) {
                        writer.Null();
                    } else {
                        (*this)(*text);
                    }
                }
                writer.EndArray();
            }
            writer.EndObject();
        }
    };
    std::visit(Visitor{writer}, value);
}

// Keys follow the record's field order; no name is checked against another, so a repeated field
// name would be written twice.
template <typename Writer> void WriteObject(Writer& writer, const Record& record)
{
    writer.StartObject();
    for (const Field& field : record) {
        // This overload takes a bare const char*, whose length rapidjson finds by its terminator,
        // so every field name must be NUL-terminated; the names from KeptFieldName and string
        // literals are.
        writer.Key(field.name);
        WriteValue(writer, field.value);
    }
    writer.EndObject();
}

} // namespace

// Returns a pointer into a node of a static set; inserting into a std::set never moves existing
// nodes, so each pointer stays valid for the program's life. Inserting a name already present
// returns the existing node, so one text always gives one pointer. The mutex lets several threads
// call this at once.
const char* KeptFieldName(const std::string& name)
{
    static std::mutex guard;
    static std::set<std::string, std::less<>> names;
    const std::lock_guard lock(guard);
    return names.insert(name).first->c_str();
}

std::optional<Format> FileFormatOf(const QString& name)
{
    // Neither extension is a suffix of another (".json" does not end ".jsonl"), so the order of
    // this list does not matter: "Out.CSV" gives Csv, "data.jsonl" gives Jsonl, "data.txt" gives
    // nothing.
    for (const auto& [extension, format] :
         {std::pair{".csv", Format::Csv}, std::pair{".json", Format::Json},
          std::pair{".jsonl", Format::Jsonl}}) {
        if (name.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) {
            return format;
        }
    }
    return std::nullopt;
}

QString NoFileFormat(const QString& name)
{
    return RecordsTexts::tr("%1 ends in neither .csv, .json nor .jsonl: the formats written are "
                            "CSV, JSON and JSON lines")
        .arg(name);
}

std::string ValueText(const Value& value)
{
    struct Visitor
    {
        std::string operator()(Null) const { return {}; }
        std::string operator()(bool truth) const { return truth ? "true" : "false"; }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(const TextList& list) const
        {
            std::string joined;
            for (const std::string& item : list) {
                // The separator goes in only once something has been joined, so a one-item list
                // has none: {"a", "b"} gives "a;b" and an empty list gives "".
                joined += joined.empty() ? "" : ";";
                joined += item;
            }
            return joined;
        }
        std::string operator()(const TextPairs& pairs) const
        {
            std::string joined;
            for (const TextPair& pair : pairs) {
                // Pairs are set apart by "; " and each reads "name: first → second", so two pairs
                // read "ip: a → b; mac: c → d".
                joined += joined.empty() ? "" : "; ";
                joined += pair.name + ": " + pair.first + " → " + pair.second;
            }
            return joined;
        }
    };
    return std::visit(Visitor{}, value);
}

// The JSON writers and their buffer: one array across all records, or one object a line.
class RecordWriter::Json final
{
public:
    // m_buffer is declared before m_array, so it is built before m_array binds to it in this list;
    // reordering those members would bind the writer to an unbuilt buffer.
    explicit Json(bool lines) : m_lines(lines), m_array(m_buffer)
    {
        m_array.SetIndent(' ', 2);
        if (!m_lines) {
            // The array's opening bracket waits in the buffer and reaches the output with the
            // first MoveTo, either in GoLive or after the first record.
            m_array.StartArray();
        }
    }

    void Write(const Record& record)
    {
        if (m_lines) {
            // m_line starts with no stream, and after one object it holds a finished root value
            // that would refuse another; Reset binds it to the buffer and starts a fresh top-level
            // value for every line.
            m_line.Reset(m_buffer);
            WriteObject(m_line, record);
            m_buffer.Put('\n');
        } else {
            WriteObject(m_array, record);
        }
    }

    void Finish()
    {
        if (!m_lines) {
            // Closes the array opened in the constructor; the newline makes the output end with a
            // line end, as each JSON line does.
            m_array.EndArray();
            m_buffer.Put('\n');
        }
    }

    // Moves what has been written to the end of `text`.
    void MoveTo(std::string& text)
    {
        // GetSize is used with GetString so the whole buffer is appended in one call. Clear
        // empties only the buffer, while the pretty writer keeps its own nesting state, so the
        // array continues across calls.
        text.append(m_buffer.GetString(), m_buffer.GetSize());
        m_buffer.Clear();
    }

private:
    bool m_lines;
    rapidjson::StringBuffer m_buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer, Utf8Out, Utf8Out> m_array;
    rapidjson::Writer<rapidjson::StringBuffer, Utf8Out, Utf8Out> m_line;
};

TextSink FileSink(std::FILE* out)
{
    // The writer gathers its pieces: each goes out whole, so a reader of a live output sees it.
    // A file that takes only part of a piece (its disk is full) is cut back to before it, so it
    // never ends in half a record. The piece bypasses the stream's buffer, which would keep
    // what did not fit and put it out later.
    return [out](std::string_view text) {
        // Anything the stdio stream still holds is flushed first, so it reaches the descriptor
        // before this piece and the output keeps its order.
        const int fd = fileno(out);
        int error = std::fflush(out) == 0 ? 0 : errno;
        std::clearerr(out);
        // The starting position is read only after a successful flush; otherwise it stays -1 and
        // no cut-back is tried.
        const std::int64_t before = error == 0 ? WritePosition(fd) : -1;
        if (error == 0) {
            error = WriteAll(fd, text);
        }
        if (error != 0) {
            if (before >= 0) {
                CutBack(fd, before);
            }
            // Raised after any cut-back, with the errno of whichever step failed put in the
            // system's words.
            throw OutputError(
                RecordsTexts::tr("cannot write the output: %1").arg(qt_error_string(error)));
        }
    };
}

TextSink StringSink(std::string& out)
{
    // The sink holds a reference, so `out` must outlive every call made through it.
    return [&out](std::string_view text) { out.append(text); };
}

// JSON formats get their writer at once, an array's bracket already buffered; CSV puts its header
// line in m_text; a table writes nothing until it goes live or finishes. Nothing reaches the sink
// before the first flush.
RecordWriter::RecordWriter(TextSink out, Format format, std::vector<const char*> names)
    : m_out(std::move(out)), m_format(format), m_names(std::move(names))
{
    if (m_format == Format::Json || m_format == Format::Jsonl) {
        m_json = std::make_unique<Json>(m_format == Format::Jsonl);
    } else if (m_format == Format::Csv) {
        m_text = CsvLine(std::vector<std::string>(m_names.begin(), m_names.end()));
    }
}

RecordWriter::~RecordWriter() = default;

std::vector<std::string> RecordWriter::Header() const
{
    // A name may come from a file (a plan's own column), and a terminal takes no orders from it.
    std::vector<std::string> header;
    for (const char* name : m_names) {
        header.push_back(Printable(name));
    }
    return header;
}

void RecordWriter::GoLive(std::vector<std::size_t> tableWidths)
{
    m_live = true;
    if (m_json) {
        // Sends the bracket buffered since construction; for CSV the header is already in m_text.
        m_json->MoveTo(m_text); // an array's opening
    }
    if (m_format == Format::Table) {
        m_liveWidths = std::move(tableWidths);
        // Fits the widths to the columns: three names with widths {10} gives {10, 0, 0}, a width
        // of 0 making a column as wide as each of its cells.
        m_liveWidths.resize(m_names.size());
        TableLine(Header(), m_liveWidths);
    }
    Flush(true);
}

// Every cell but the last is padded to its column's width plus a gap of two spaces; the last gets
// no padding, so lines end without spaces. A width of 5 pads "ab" with 5 spaces.
void RecordWriter::TableLine(const std::vector<std::string>& cells,
                             const std::vector<std::size_t>& widths)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        m_text += cells[i];
        if (i + 1 < cells.size()) {
            // Taking the maximum first keeps the subtraction from going below zero: a 7-column
            // cell in a width-5 column gets max(5, 7) − 7 + 2 = 2 spaces, pushing the columns
            // after it along.
            m_text.append(std::max(widths[i], Width(cells[i])) - Width(cells[i]) + 2, ' ');
        }
    }
    m_text += '\n';
}

void RecordWriter::Write(const Record& record)
{
    switch (m_format) {
    case Format::Table: {
        std::vector<std::string> row;
        for (const Field& field : record) {
            row.push_back(Printable(ValueText(field.value)));
        }
        // A live table writes the row at once with fixed widths; otherwise the row is kept for
        // Finish and the return skips the flush, as m_text gained nothing.
        if (m_live) {
            TableLine(row, m_liveWidths);
            break;
        }
        m_rows.push_back(std::move(row));
        return;
    }
    case Format::Csv: {
        std::vector<std::string> row;
        for (const Field& field : record) {
            row.push_back(ValueText(field.value));
        }
        m_text += CsvLine(row);
        break;
    }
    case Format::Json:
    case Format::Jsonl:
        m_json->Write(record);
        // Moved at once so m_text always holds whole records and Flush's size test counts them.
        m_json->MoveTo(m_text);
        break;
    }
    // A live writer sends each record whole as it is written; otherwise text goes out only once 64
    // KiB has gathered.
    Flush(m_live);
}

void RecordWriter::Finish()
{
    // A second call returns here, so a JSON array is never closed twice and a table never laid out
    // twice.
    if (std::exchange(m_finished, true)) {
        return;
    }
    if (m_json) {
        m_json->Finish();
        m_json->MoveTo(m_text);
    }
    if (m_format == Format::Table && !m_live) {
        const std::vector<std::string> header = Header();
        std::vector<std::size_t> widths;
        widths.reserve(header.size());
        for (const std::string& name : header) {
            widths.push_back(Width(name));
        }
        for (const auto& row : m_rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                widths[i] = std::max(widths[i], Width(row[i]));
            }
        }
        TableLine(header, widths);
        for (const auto& row : m_rows) {
            TableLine(row, widths);
        }
    }
    // Sends whatever is left, however little.
    Flush(true);
}

void RecordWriter::Flush(bool always)
{
    // The buffer is emptied only after m_out returns, so if a sink throws, the unsent text stays
    // in m_text.
    if (always || m_text.size() >= kFlushBytes) {
        m_out(m_text);
        m_text.clear();
    }
}

// Not live, so a table lays out all rows at Finish and other formats go out in pieces of 64 KiB or
// more.
void WriteRecords(TextSink out, Format format, const std::vector<const char*>& names,
                  const std::vector<Record>& records)
{
    RecordWriter writer(std::move(out), format, names);
    for (const Record& record : records) {
        writer.Write(record);
    }
    writer.Finish();
}
