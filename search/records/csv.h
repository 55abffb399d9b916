// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Comma-separated files as RFC 4180 has them, for lists that leave the program and batches
// that come in.

// One field, quoted when it holds a comma, a quotation mark, a line break or leading or
// trailing space. A field that begins with "=", "+", "-", "@", a tab, a carriage return or "'"
// gets a leading "'" first: device texts come from the network, and a spreadsheet must not take
// one as a formula.
std::string CsvField(std::string_view text);
// The text with the leading "'" CsvField gives one that a spreadsheet would take as a formula,
// for text that leaves for a spreadsheet by other ways (the clipboard). Unguarded takes it off.
std::string FormulaGuarded(std::string_view text);
// A field read back as the text it was, without the guard CsvField put before it.
std::string_view Unguarded(std::string_view field);

// The fields joined by commas, ended by CRLF.
std::string CsvLine(std::span<const std::string> fields);

struct CsvRecord
{
    std::vector<std::string> fields;
    int line = 0; // where the record begins, counting from 1
};

// How a CSV text is read: our own files take the defaults; files a spreadsheet wrote may be
// separated by ";" (German locales) or tabs, with spaces around the fields.
struct CsvDialect
{
    char separator = ',';
    // Spaces (and tabs, when they do not separate) around a field are no part of it; inside
    // quotes they are.
    bool trimmed = false;
};

// The separator of a file by its first line that holds more than separators and spaces: the one
// of ",", ";" and tab found most often outside quotes there, "," when none is.
char CsvSeparatorOf(std::string_view text);

// The records of a CSV text; an empty line is no record. Nothing when a quoted field is not
// closed or a quotation mark stands inside an unquoted field; `problem` then says where.
std::optional<std::vector<CsvRecord>> ParseCsv(std::string_view text, std::string& problem,
                                               CsvDialect dialect = {});
