// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/express.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Fields = std::vector<std::string>;

// The separator set answers count() and test(char), and a fresh one holds the comma alone. Parse
// therefore splits only at commas unless a caller adds more.
TEST(TExpress, StartsEmptyWithCommaSeparator)
{
    const TExpress express;
    EXPECT_EQ(express.count, 0);
    EXPECT_TRUE(express.fields.empty());
    EXPECT_EQ(express.separators.count(), 1u);
    EXPECT_TRUE(express.separators.test(','));
}

// A "%" directly before a separator escapes it and is dropped. Anywhere else it stays literal, so
// in "A%%,B" the first "%" is kept and the second escapes the comma. A trailing separator yields
// an empty last field, and spaces are kept. A zero byte does not end the text.
TEST(TExpress, SplitsAtUnescapedSeparators)
{
    struct Case
    {
        std::string text;
        Fields fields;
    };
    const Case cases[] = {
        {"A,B,C", {"A", "B", "C"}},
        {"A,,C", {"A", "", "C"}},
        {"A,B,", {"A", "B", ""}},
        {",", {"", ""}},
        {"A%,B,C", {"A,B", "C"}},
        {"50%", {"50%"}},
        {"A%%,B", {"A%,B"}},
        {"%A", {"%A"}},
        {" A , B ", {" A ", " B "}},
        {"\x41\xE4\x2C\x42"s, {"\x41\xE4\x2C\x42"s}},
        {"\xE4%,B"s, {"\xE4%", "B"}}, // the pair swallows the "%"
        {"A\xE4"s, {"A\xE4"s}},       // a lone lead byte at the end stays alone
        {"a\0b,c"s, {"a\0b"s, "c"}},  // zero bytes are ordinary bytes
        {"X1,2.05,192.168.1.30,255.255.255.0,192.168.1.1,00-11-22-33-44-66",
         {"X1", "2.05", "192.168.1.30", "255.255.255.0", "192.168.1.1", "00-11-22-33-44-66"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TExpress express;
        express.Parse(c.text);
        // count is an int32 that must equal the number of fields produced, hence the cast of the
        // expected size.
        EXPECT_EQ(express.count, static_cast<std::int32_t>(c.fields.size()));
        EXPECT_EQ(express.fields, c.fields);
    }
}

// Text made only of bytes up to 0x20 sets count to 0 but leaves the vector from the earlier parse
// in place. Callers must go by count or FieldAt, not by fields.size().
TEST(TExpress, BlankTextGivesNoFieldsAndKeepsTheOldOnes)
{
    for (const std::string& blank : {""s, "   "s, " \t\r\n"s, "\x01\x20"s}) {
        SCOPED_TRACE(blank);
        TExpress express;
        express.Parse("A,B");
        express.Parse(blank);
        EXPECT_EQ(express.count, 0);
        EXPECT_EQ(express.fields, (Fields{"A", "B"}));
        // FieldAt goes by count, so index 0 reads as empty even though fields[0] still holds "A".
        EXPECT_EQ(express.FieldAt(0), "");
    }
}

// A non-blank parse replaces the vector, so the earlier four fields do not linger past the new
// two.
TEST(TExpress, SecondParseWithFewerFieldsShrinks)
{
    TExpress express;
    express.Parse("A,B,C,D");
    express.Parse("x,y");
    EXPECT_EQ(express.count, 2);
    EXPECT_EQ(express.fields, (Fields{"x", "y"}));
}

// Any index outside 0 to count-1, negatives included, yields an empty text instead of failing.
TEST(TExpress, FieldAtOutsideTheFieldsIsEmpty)
{
    TExpress express;
    express.Parse("A,B");
    EXPECT_EQ(express.FieldAt(0), "A");
    EXPECT_EQ(express.FieldAt(1), "B");
    EXPECT_EQ(express.FieldAt(2), "");
    EXPECT_EQ(express.FieldAt(-1), "");
}

// Adding ';' keeps the comma as well, so both split. The "%" escape applies to every member of the
// set, leaving "c;d" as one field.
TEST(TExpress, OtherSeparators)
{
    TExpress express;
    express.separators.set(';');
    express.Parse("a;b,c%;d");
    EXPECT_EQ(express.fields, (Fields{"a", "b", "c;d"}));
}

} // namespace
