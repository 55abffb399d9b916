/*
 * Turns records into text on a stream in the format asked for. Table and CSV flatten every value
 * to one cell text through CellText, while the JSON formats keep each value's type through a
 * rapidjson visitor. The table is measured over all records before any line is made, so its
 * columns line up. Each format builds its whole output in memory and hands it to the stream in one
 * fwrite.
 */
#include "cli/records.h"

#include "core/csv.h"

#include <algorithm>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// A value as a table or CSV cell shows it.
std::string CellText(const Value& value)
{
    struct Visitor
    {
        std::string operator()(Null) const { return {}; }
        std::string operator()(bool truth) const { return truth ? "true" : "false"; }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        std::string operator()(const std::string& text) const { return text; }
        // A list becomes one cell with its items joined by ";": {"a", "b"} gives "a;b", and an
        // empty list gives an empty cell, as Null does.
        std::string operator()(const TextList& list) const
        {
            std::string joined;
            for (const std::string& item : list) {
                joined += joined.empty() ? "" : ";";
                joined += item;
            }
            return joined;
        }
    };
    return std::visit(Visitor{}, value);
}

// Characters a terminal shows in one column, near enough: UTF-8 continuation bytes take none.
std::size_t Width(const std::string& text)
{
    // Counts only the bytes that do not start with the bits 10: "é", C3 A9 in UTF-8, counts 1.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Control characters would move a terminal's cursor: shown as "?".
std::string Printable(std::string text)
{
    // Tab, newline, the other bytes below 0x20, and DEL each become one "?", so a cell stays on
    // its line and the widths hold.
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
    return text;
}

void WriteTable(std::FILE* out, const std::vector<const char*>& names,
                const std::vector<Record>& records)
{
    std::vector<std::vector<std::string>> cells;
    std::vector<std::size_t> widths;
    // Header names count toward the widths, so a column is never narrower than its name.
    for (const char* name : names) {
        widths.push_back(Width(name));
    }
    for (const Record& record : records) {
        std::vector<std::string>& row = cells.emplace_back();
        for (std::size_t i = 0; i < record.size(); ++i) {
            // Only table cells are replaced this way; the CSV and JSON writers keep the bytes as
            // they are.
            row.push_back(Printable(CellText(record[i].value)));
            widths[i] = std::max(widths[i], Width(row.back()));
        }
    }
    std::string text;
    const auto line = [&](const auto& row) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string cell = row[i];
            text += cell;
            if (i + 1 < row.size()) {
                // Each column but the last is padded to its width plus two spaces: width 5 and
                // cell "ab" give 5 - 2 + 2 = 5 spaces. The last cell gets none, so lines end
                // without spaces.
                text.append(widths[i] - Width(cell) + 2, ' ');
            }
        }
        text += '\n';
    };
    line(names);
    for (const auto& row : cells) {
        line(row);
    }
    std::fwrite(text.data(), 1, text.size(), out);
}

void WriteCsv(std::FILE* out, const std::vector<const char*>& names,
              const std::vector<Record>& records)
{
    // The header line is made even when there are no records, so an empty CSV still names its
    // fields.
    std::string text = CsvLine(std::vector<std::string>(names.begin(), names.end()));
    std::vector<std::string> row;
    for (const Record& record : records) {
        row.clear();
        for (const Field& field : record) {
            row.push_back(CellText(field.value));
        }
        text += CsvLine(row);
    }
    std::fwrite(text.data(), 1, text.size(), out);
}

// Writes one value with its JSON type: Null as null, and a list as an array of strings.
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
    };
    std::visit(Visitor{writer}, value);
}

template <typename Writer> void WriteObject(Writer& writer, const Record& record)
{
    writer.StartObject();
    for (const Field& field : record) {
        writer.Key(field.name);
        WriteValue(writer, field.value);
    }
    writer.EndObject();
}

// Every text is valid UTF-8 by now: device texts reach the records through QString.
using Utf8Out = rapidjson::UTF8<>;

void WriteJson(std::FILE* out, const std::vector<Record>& records)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer, Utf8Out, Utf8Out> writer(buffer);
    writer.SetIndent(' ', 2);
    writer.StartArray();
    for (const Record& record : records) {
        WriteObject(writer, record);
    }
    writer.EndArray();
    std::fwrite(buffer.GetString(), 1, buffer.GetSize(), out);
    // The pretty writer stops at the closing bracket; this newline ends the output's last line.
    std::fputc('\n', out);
}

void WriteJsonLines(std::FILE* out, const std::vector<Record>& records)
{
    rapidjson::StringBuffer buffer;
    for (const Record& record : records) {
        // A rapidjson writer takes one root value, so each record gets its own writer, all writing
        // into the one shared buffer.
        rapidjson::Writer<rapidjson::StringBuffer, Utf8Out, Utf8Out> writer(buffer);
        WriteObject(writer, record);
        buffer.Put('\n');
    }
    std::fwrite(buffer.GetString(), 1, buffer.GetSize(), out);
}

} // namespace

void WriteRecords(std::FILE* out, Format format, const std::vector<const char*>& names,
                  const std::vector<Record>& records)
{
    // A format outside these four cases writes nothing.
    switch (format) {
    case Format::Table:
        WriteTable(out, names, records);
        return;
    case Format::Csv:
        WriteCsv(out, names, records);
        return;
    case Format::Json:
        WriteJson(out, records);
        return;
    case Format::Jsonl:
        WriteJsonLines(out, records);
        return;
    }
}
