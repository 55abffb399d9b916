// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/csv.h"

#include <gtest/gtest.h>

namespace {

TEST(Csv, FieldsAreQuotedOnlyWhenNeededAndFormulasDefused)
{
    struct Case
    {
        std::string text;
        std::string field;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {" padded", "\" padded\""},
        {"=1+1", "'=1+1"},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"=A1,B1", "\"'=A1,B1\""},
        {"a=b", "a=b"},
        {"'quoted", "''quoted"},
        {"'", "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CsvField(c.text), c.field);
        // Read back, the guard goes and the text is as it was.
        std::string problem;
        const auto records = ParseCsv(c.field + "\n", problem);
        ASSERT_TRUE(records) << problem;
        // When the written line gives no record, as an empty field may, the read-back is compared
        // as an empty string.
        EXPECT_EQ(Unguarded(records->empty() ? "" : records->front().fields.front()), c.text);
    }
    EXPECT_EQ(Unguarded("'plain"), "'plain"); // not written by CsvField: left as it is
}

TEST(Csv, WhatIsWrittenReadsBackAsItWas)
{
    const std::vector<std::string> fields{"a,b", "say \"hi\"", "two\r\nlines", "", "Ä"};
    std::string problem;
    const auto records = ParseCsv(CsvLine(fields) + CsvLine(fields), problem);
    ASSERT_TRUE(records) << problem;
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].fields, fields);
    EXPECT_EQ((*records)[0].line, 1);
    EXPECT_EQ((*records)[1].line, 3); // the quoted line break counts
}

// Each broken text must be refused with a message that names its line: a quote that is never
// closed, a quote inside an unquoted field, or text after a closing quote.
TEST(Csv, BrokenQuotingIsRefusedWithItsLine)
{
    struct Case
    {
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"a,b\n\"c,d\n", "line 2: a quoted field is not closed"},
        {"a,b\nc\"d\",e\n", "line 2: a quotation mark inside a field"},
        {"\"a\"b\n", "line 1: a quotation mark inside a field"},
    };
    for (const Case& c : cases) {
        // The text is traced so that a failing case shows which input it was.
        SCOPED_TRACE(c.text);
        std::string problem;
        EXPECT_FALSE(ParseCsv(c.text, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

} // namespace
