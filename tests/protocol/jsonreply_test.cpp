// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/jsonreply.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Each enumerator is the index of a member's cell in a JsonRow. The order matches the cells of
// kExampleRow.
enum Column : std::size_t
{
    Product,
    Version,
    Dhcp,
    IPAddr,
    NetMask,
    Gateway,
    MAC,
    HttpOpen,
    HttpPort,
    HttpsOpen,
    HttpsPort,
};

// kExample holds all eleven members. Its row below shows JSON booleans becoming "True"/"False" and
// numbers becoming their decimal text.
const std::string kExample =
    R"({"Product":"X","Version":"1.0","Dhcp":false,"IPAddr":"192.168.1.20",)"
    R"("NetMask":"255.255.255.0","Gateway":"192.168.1.1","MAC":"00-11-22-33-44-55",)"
    R"("HttpOpen":true,"HttpPort":80,"HttpsOpen":false,"HttpsPort":443})";

// This row is laid out in Column order.
const JsonRow kExampleRow{
    "X",    "1.0", "False", "192.168.1.20", "255.255.255.0", "192.168.1.1", "00-11-22-33-44-55",
    "True", "80",  "False", "443"};

// The example reply with the first occurrence of `from` replaced.
std::string Example(const std::string& from, const std::string& to)
{
    std::string text = kExample;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// Gives the example's expected row with one cell replaced, to pair with Example.
JsonRow ExampleRow(Column column, std::string cell)
{
    JsonRow row = kExampleRow;
    row[column] = std::move(cell);
    return row;
}

// A reply of just a MAC and one other member.
std::string With(const std::string& member)
{
    // The MAC is always present so the object is accepted, and only the one named member's cell is
    // then of interest.
    return R"({"MAC":"m",)" + member + "}";
}

// A default JsonRow has all cells empty, so this is the row for a reply holding only a MAC and one
// other member.
JsonRow Row(Column column, std::string cell)
{
    JsonRow row;
    row[MAC] = "m";
    row[column] = std::move(cell);
    return row;
}

struct Case
{
    std::string name;
    std::string payload;
    std::optional<JsonRow> row;
};

// Shared loop for the tables below. It compares the whole optional row, so both rejection and
// every cell are checked.
void Check(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Only the first 200 bytes of the payload go into the trace, which keeps the 100,000-byte
        // cases readable.
        SCOPED_TRACE(c.name + ": " + c.payload.substr(0, 200));
        EXPECT_EQ(ReadJsonReply(c.payload), c.row);
    }
}

// A row comes only from a top-level object with a string member named exactly "MAC". Bytes up to
// 0x20 may lead, and a byte-order mark is accepted only at the very start. Anything after the
// first complete value is ignored. With duplicate members the first one counts, even when it is an
// object, which gives an empty cell.
TEST(ReadJsonReply, ReadsObjectsAndDropsWhatIsNoCompleteObjectWithMac)
{
    // An unclosed run of 100,000 '[' is rejected. The same depth closed inside an unknown-to-row
    // value still yields the row, so depth alone does not refuse a reply.
    const std::string deep(100000, '[');
    Check({
        {"the example reply", kExample, kExampleRow},
        {"members in another order",
         R"({"HttpsPort":443,"MAC":"00-11-22-33-44-55","Product":"X","Version":"1.0",)"
         R"("Dhcp":false,"IPAddr":"192.168.1.20","NetMask":"255.255.255.0",)"
         R"("Gateway":"192.168.1.1","HttpOpen":true,"HttpPort":80,"HttpsOpen":false})",
         kExampleRow},
        {"byte-order mark and white space before", "\xEF\xBB\xBF \t\r\n" + kExample, kExampleRow},
        {"control bytes before", "\x01\x1F\x20" + kExample, kExampleRow},
        {"byte-order mark after white space", " \xEF\xBB\xBF" + kExample, std::nullopt},
        {"bytes after the value", kExample + "garbage,{", kExampleRow},
        {"a second value after the first", kExample + R"({"MAC":"other"})", kExampleRow},
        {"white space inside", Example(R"("Dhcp":false)", " \"Dhcp\" :\n false "), kExampleRow},
        {"unknown members are ignored", Example(R"("Dhcp")", R"("Extra":[1,{"MAC":"y"}],"Dhcp")"),
         kExampleRow},
        {"only a MAC", R"({"MAC":"m"})", Row(MAC, "m")},
        {"empty MAC", R"({"MAC":""})", Row(MAC, "")},
        {"duplicated member: the first counts", Example(R"("MAC")", R"("MAC":"first","MAC")"),
         ExampleRow(MAC, "first")},
        {"duplicated member whose first is an object", R"({"MAC":"m","Product":{},"Product":"P"})",
         Row(Product, "")},
        {"member names are case-sensitive", Example(R"("MAC")", R"("mac")"), std::nullopt},
        {"an escaped member name", R"({"M\u0041C":"m"})", Row(MAC, "m")},
        {"missing MAC", R"({"Product":"X"})", std::nullopt},
        {"MAC a number", Example(R"("00-11-22-33-44-55")", "1"), std::nullopt},
        {"MAC null", Example(R"("00-11-22-33-44-55")", "null"), std::nullopt},
        {"MAC an object", Example(R"("00-11-22-33-44-55")", R"({"MAC":"x"})"), std::nullopt},
        {"MAC nested only", R"({"IWan":{"MAC":"m"}})", std::nullopt},
        {"top-level array", "[" + kExample + "]", std::nullopt},
        {"top-level number", "12,00-11-22-33-44-55", std::nullopt},
        {"top-level string", R"("MAC")", std::nullopt},
        {"top-level true", "true", std::nullopt},
        {"empty payload", "", std::nullopt},
        {"white space only", " \r\n", std::nullopt},
        {"a text-family reply", "X1,2.05,192.168.1.30,255.255.255.0,192.168.1.1,00-11-22-33-44-66",
         std::nullopt},
        {"truncated", kExample.substr(0, kExample.size() - 1), std::nullopt},
        {"truncated in a string", kExample.substr(0, kExample.find("44-55")), std::nullopt},
        {"a zero byte ends the text", Example(R"(,"Gateway")", ",\0\"Gateway\""s), std::nullopt},
        {"trailing comma", Example("443}", "443,}"), std::nullopt},
        {"unquoted name", R"({MAC:"m"})", std::nullopt},
        {"raw control byte in a string", Example(R"("1.0")", "\"1\n0\""), std::nullopt},
        {"number beyond a double's exponent", With(R"("HttpPort":1e400)"), std::nullopt},
        {"lone high surrogate", With(R"("Product":"\uD800")"), std::nullopt},
        {"100,000 [", deep, std::nullopt},
        {"100,000 [ in a member", R"({"MAC":"m","Product":)" + deep, std::nullopt},
        {"a member nested 100,000 deep",
         R"({"MAC":"m","Product":)" + deep + std::string(100000, ']') + "}", Row(MAC, "m")},
    });
}

// The view stops one byte short of the closing brace that lies right after it in memory. Rejection
// here shows the reader keeps to the view's size.
TEST(ReadJsonReply, ReadsOnlyTheBytesOfTheView)
{
    // The byte after the view would complete the object.
    const std::string_view view(kExample.data(), kExample.size() - 1);
    EXPECT_EQ(ReadJsonReply(view), std::nullopt);
    EXPECT_EQ(ReadJsonReply(kExample), kExampleRow);
}

// Strings are decoded to UTF-8. A surrogate pair joins as
// ((0xD83D-0xD800)<<10)+(0xDE00-0xDC00)+0x10000 = 0x1F600, which is four bytes. Invalid UTF-8 or a
// lone low surrogate empties only that cell and keeps the row. A lone high surrogate, tested
// earlier, rejects the whole reply.
TEST(ReadJsonReply, ReadsStringsAsUtf8Texts)
{
    Check({
        {"escapes", With(R"("Product":"q\"b\\s\/n\nt\tr\rb\bf\f")"),
         Row(Product, "q\"b\\s/n\nt\tr\rb\bf\f")},
        {"\\u escape", With(R"("Product":"\u00e9\u20AC")"), Row(Product, "\xC3\xA9\xE2\x82\xAC")},
        {"surrogate pair", With(R"("Product":"\uD83D\uDE00")"), Row(Product, "\xF0\x9F\x98\x80")},
        // A MAC text must reach the device again unchanged, so a zero byte is kept.
        {"\\u0000", R"({"MAC":"a\u0000b"})", Row(MAC, "a\0b"s)},
        {"raw UTF-8", With("\"Product\":\"\xC3\xA9\xF0\x9F\x98\x80\""),
         Row(Product, "\xC3\xA9\xF0\x9F\x98\x80")},
        {"invalid UTF-8: lone continuation byte", With("\"Product\":\"a\x80\""), Row(Product, "")},
        {"invalid UTF-8: truncated sequence", With("\"Product\":\"a\xE2\x82\""), Row(Product, "")},
        {"invalid UTF-8: overlong", With("\"Product\":\"\xC0\xAF\""), Row(Product, "")},
        {"invalid UTF-8: encoded surrogate", With("\"Product\":\"\xED\xA0\x80\""),
         Row(Product, "")},
        {"invalid UTF-8: above U+10FFFF", With("\"Product\":\"\xF4\x90\x80\x80\""),
         Row(Product, "")},
        {"lone low surrogate escape", With(R"("Product":"\uDC00")"), Row(Product, "")},
        {"invalid UTF-8 MAC keeps the row", "{\"MAC\":\"\xFF\"}", Row(MAC, "")},
        {"invalid UTF-8 leaves other members alone", Example(R"("X")", "\"\xFE\""),
         ExampleRow(Product, "")},
    });
}

// null, objects and arrays give empty cells. Integers keep their written digits, even beyond
// uint64. Other numbers print in their shortest round-trip form: 80.0 gives "80", 2500e-2 gives
// "25", -0 gives "0", 1e20 prints in full, 1e21 gives "1e+21" and 1e-7 gives "1e-07". A value
// below a double's range keeps its written text, while 1e400 rejects the reply.
TEST(ReadJsonReply, ReadsTextMembers)
{
    Check({
        {"true", With(R"("Version":true)"), Row(Version, "True")},
        {"false", With(R"("Version":false)"), Row(Version, "False")},
        {"null", With(R"("Version":null)"), Row(Version, "")},
        {"object", With(R"("Version":{"a":1})"), Row(Version, "")},
        {"array", With(R"("Version":[1,2])"), Row(Version, "")},
        {"80", With(R"("HttpPort":80)"), Row(HttpPort, "80")},
        {"1e3", With(R"("HttpPort":1e3)"), Row(HttpPort, "1000")},
        {"1E+2", With(R"("HttpPort":1E+2)"), Row(HttpPort, "100")},
        {"80.0", With(R"("HttpPort":80.0)"), Row(HttpPort, "80")},
        {"2500e-2", With(R"("HttpPort":2500e-2)"), Row(HttpPort, "25")},
        {"-0", With(R"("HttpPort":-0)"), Row(HttpPort, "0")},
        {"-0.0e5", With(R"("HttpPort":-0.0e5)"), Row(HttpPort, "0")},
        {"0.1", With(R"("HttpPort":0.1)"), Row(HttpPort, "0.1")},
        {"-2.5", With(R"("HttpPort":-2.5)"), Row(HttpPort, "-2.5")},
        {"more digits than a double holds", With(R"("HttpPort":0.1000000000000000055511)"),
         Row(HttpPort, "0.1")},
        {"0.30000000000000004", With(R"("HttpPort":0.30000000000000004)"),
         Row(HttpPort, "0.30000000000000004")},
        {"1e-7", With(R"("HttpPort":1e-7)"), Row(HttpPort, "1e-07")},
        {"1e20", With(R"("HttpPort":1e20)"), Row(HttpPort, "100000000000000000000")},
        {"1e21", With(R"("HttpPort":1e21)"), Row(HttpPort, "1e+21")},
        {"1.5e300", With(R"("HttpPort":1.5e300)"), Row(HttpPort, "1.5e+300")},
        {"2^53 as a double", With(R"("HttpPort":9007199254740992.0)"),
         Row(HttpPort, "9007199254740992")},
        {"int64 minimum", With(R"("HttpPort":-9223372036854775808)"),
         Row(HttpPort, "-9223372036854775808")},
        {"uint64 maximum", With(R"("HttpPort":18446744073709551615)"),
         Row(HttpPort, "18446744073709551615")},
        {"beyond uint64", With(R"("HttpPort":123456789012345678901234567890)"),
         Row(HttpPort, "123456789012345678901234567890")},
        {"below a double's range", With(R"("HttpPort":1e-400)"), Row(HttpPort, "1e-400")},
        // Makes a naive exponent sum overflow.
        {"exponent near the int limit", With(R"("HttpPort":1.0000000001e-2147483639)"),
         Row(HttpPort, "1.0000000001e-2147483639")},
    });
}

// Truth members map true, false and any number to "True" or "False" by whether the value is zero.
// 1e-400 gives "True", so zero is not judged from the double it would round to. Strings, null,
// objects and arrays give an empty cell.
TEST(ReadJsonReply, ReadsTruthMembers)
{
    Check({
        {"true", With(R"("Dhcp":true)"), Row(Dhcp, "True")},
        {"false", With(R"("Dhcp":false)"), Row(Dhcp, "False")},
        {"1", With(R"("Dhcp":1)"), Row(Dhcp, "True")},
        {"0", With(R"("Dhcp":0)"), Row(Dhcp, "False")},
        {"-1", With(R"("HttpOpen":-1)"), Row(HttpOpen, "True")},
        {"0.5", With(R"("HttpsOpen":0.5)"), Row(HttpsOpen, "True")},
        {"-0.0e7", With(R"("Dhcp":-0.0e7)"), Row(Dhcp, "False")},
        {"1e-400 is not zero", With(R"("Dhcp":1e-400)"), Row(Dhcp, "True")},
        {"a string", With(R"("Dhcp":"true")"), Row(Dhcp, "")},
        {"null", With(R"("Dhcp":null)"), Row(Dhcp, "")},
        {"object", With(R"("Dhcp":{})"), Row(Dhcp, "")},
        {"array", With(R"("Dhcp":[true])"), Row(Dhcp, "")},
    });
}

} // namespace
