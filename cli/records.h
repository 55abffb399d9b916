#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

// What the command line prints: records of named fields, in one of four formats.

enum class Format
{
    Table, // aligned columns under a header, for people
    Csv,   // RFC 4180, a header line first
    Json,  // one array of objects
    Jsonl, // one object a line
};

struct Null
{
};
using TextList = std::vector<std::string>;
// Texts are UTF-8.
using Value = std::variant<Null, bool, std::int64_t, std::string, TextList>;

struct Field
{
    const char* name;
    Value value;
};

using Record = std::vector<Field>;

// Writes `records` to `out`. Every record has the same fields in the same order; `names` are
// those fields, for the header of an empty table or CSV.
void WriteRecords(std::FILE* out, Format format, const std::vector<const char*>& names,
                  const std::vector<Record>& records);
