// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/records.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

namespace {

// The five field names fix both the order of the columns and which record entries are written.
std::string Written(Format format, const std::vector<Record>& records)
{
    std::string text;
    WriteRecords(StringSink(text), format, {"name", "port", "open", "flags", "note"}, records);
    return text;
}

// Two records that stress each format. The first has a formula-like name, an integer port, a list
// of flags and a null note. The second has a non-ASCII name with quotes, a comma and a newline, a
// port given as text, an empty list and an escape byte.
const std::vector<Record> kRecords{
    {{"name", std::string{"=cmd|' /C calc'!A0"}},
     {"port", std::int64_t{80}},
     {"open", true},
     {"flags", TextList{"duplicate_ip", "other_subnet"}},
     {"note", Null{}}},
    {{"name", std::string{"Büro \"2\",\nfloor"}},
     {"port", std::string{"8o"}},
     {"open", false},
     {"flags", TextList{}},
     {"note", std::string{"\x1b[2J"}}},
};

TEST(Records, EachFormatWritesTheSameFacts)
{
    // CSV guards the leading '=' with an apostrophe, quotes and doubles the quotes of a field
    // holding a comma or newline, joins the list with ';', and writes both null and the empty list
    // as empty fields. Lines end in CRLF, and the escape byte is left as it is.
    EXPECT_EQ(Written(Format::Csv, kRecords),
              "name,port,open,flags,note\r\n"
              "'=cmd|' /C calc'!A0,80,true,duplicate_ip;other_subnet,\r\n"
              "\"Büro \"\"2\"\",\nfloor\",8o,false,,\x1b[2J\r\n");
    EXPECT_EQ(Written(Format::Jsonl, kRecords),
              R"({"name":"=cmd|' /C calc'!A0","port":80,"open":true,)"
              R"("flags":["duplicate_ip","other_subnet"],"note":null})"
              "\n"
              R"({"name":"Büro \"2\",\nfloor","port":"8o","open":false,"flags":[],)"
              R"("note":"\u001B[2J"})"
              "\n");
    EXPECT_EQ(Written(Format::Json, {kRecords[0]}),
              "[\n  {\n    \"name\": \"=cmd|' /C calc'!A0\",\n    \"port\": 80,\n    \"open\": "
              "true,\n    \"flags\": [\n      \"duplicate_ip\",\n      \"other_subnet\"\n    ],\n  "
              "  \"note\": null\n  }\n]\n");
    // Aligned by characters, not bytes; control characters cannot reach the terminal.
    EXPECT_EQ(Written(Format::Table, kRecords),
              "name                port  open   flags                      note\n"
              "=cmd|' /C calc'!A0  80    true   duplicate_ip;other_subnet  \n"
              "Büro \"2\",?floor     8o    false                             ?[2J\n");
}

TEST(Records, NoRecordsStillGiveTheHeaderOrAnEmptyList)
{
    // With no records, CSV and the table still write the header, JSON writes "[]", and JSON lines
    // write nothing.
    EXPECT_EQ(Written(Format::Csv, {}), "name,port,open,flags,note\r\n");
    EXPECT_EQ(Written(Format::Table, {}), "name  port  open  flags  note\n");
    EXPECT_EQ(Written(Format::Json, {}), "[]\n");
    EXPECT_EQ(Written(Format::Jsonl, {}), "");
}

TEST(Records, AFileIsWrittenOnlyInTheFormatItsNameSays)
{
    // The extension is matched without case, and only the last one counts, so "list.json.bak" has
    // no format, as do ".xlsx" and a name without an extension.
    const std::pair<const char*, std::optional<Format>> names[] = {
        {"list.csv", Format::Csv},   {"LIST.JSON", Format::Json}, {"list.jsonl", Format::Jsonl},
        {"list.xlsx", std::nullopt}, {"list", std::nullopt},      {"list.json.bak", std::nullopt},
    };
    for (const auto& [name, format] : names) {
        EXPECT_EQ(FileFormatOf(QString::fromLatin1(name)), format) << name;
    }
    EXPECT_EQ(NoFileFormat(QStringLiteral("list.xlsx")),
              "list.xlsx ends in neither .csv, .json nor .jsonl: the formats written are CSV, JSON "
              "and JSON lines");
}

} // namespace
