// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/payload.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <string>

namespace {

using namespace std::string_literals;

// The five texts sit under "IWan" with Dhcp as 1 or 0 and no white space. Empty texts become empty
// strings rather than being left out.
TEST(JsonConfigurePayload, FillsTheTemplateWithoutWhiteSpace)
{
    const std::string payload = JsonConfigurePayload(true, "192.168.1.50", "255.255.255.0",
                                                     "192.168.1.1", "00-11-22-33-44-55");
    EXPECT_EQ(payload, R"({"IWan":{"Dhcp":1,"IPAddr":"192.168.1.50","NetMask":"255.255.255.0",)"
                       R"("Gateway":"192.168.1.1","MAC":"00-11-22-33-44-55"}})");
    // The exact size, 119 bytes, pins the template so that any added byte shows up.
    EXPECT_EQ(payload.size(), 119u);
    EXPECT_EQ(JsonConfigurePayload(false, "", "", "", ""),
              R"({"IWan":{"Dhcp":0,"IPAddr":"","NetMask":"","Gateway":"","MAC":""}})");
}

TEST(JsonConfigurePayload, EscapesWhatJsonRequires)
{
    struct Case
    {
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"a\"b", R"(a\"b)"},
        {"a\\b", R"(a\\b)"},
        {"\b\f\n\r\t", R"(\b\f\n\r\t)"},
        {"\x01\x1F", R"(\u0001\u001F)"},
        {"a\0b"s, R"(a\u0000b)"},
        {"/\x7F", "/\x7F"},
        {"\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80"},
        {"00-11-22-33-44-55", "00-11-22-33-44-55"},
        {"a\xFF", "a\xEF\xBF\xBD"},               // invalid UTF-8 becomes U+FFFD
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // byte by byte
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonConfigurePayload(false, c.text, "n", "g", "m"),
                  R"({"IWan":{"Dhcp":0,"IPAddr":")" + c.escaped +
                      R"(","NetMask":"n","Gateway":"g","MAC":"m"}})");
        EXPECT_EQ(JsonConfigurePayload(false, "i", "n", "g", c.text),
                  R"({"IWan":{"Dhcp":0,"IPAddr":"i","NetMask":"n","Gateway":"g","MAC":")" +
                      c.escaped + R"("}})");
    }
}

// The string is built from pointer and length so embedded zero bytes survive the comparison.
std::string Member(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value& value = object[name];
    return {value.GetString(), value.GetStringLength()};
}

// Each text set, in both Dhcp states, must survive a parse by rapidjson and come back byte for
// byte. The sets include every control byte, zero bytes, quotes, backslashes and text that looks
// like JSON. All of them are valid UTF-8, since invalid bytes would be replaced.
TEST(JsonConfigurePayload, ReadsBackToTheTextsPutIn)
{
    std::string controls;
    // c runs from 0 to 0x1F, giving all 32 control bytes in one text.
    for (char c = 0; c < 0x20; ++c) {
        controls.push_back(c);
    }
    const std::string texts[][4] = {
        {"192.168.1.50", "255.255.255.0", "192.168.1.1", "00-11-22-33-44-55"},
        {"", "\"", "\\", "\"\\\"\\"},
        {controls, "\x7F", "a\0\0b"s, "\xE2\x82\xAC\xF4\x8F\xBF\xBF"},
        {"{\"IWan\":1}", "\\u0041", "]}", "\xC3\xA9\\n"},
    };
    for (const auto& t : texts) {
        for (const bool dhcp : {false, true}) {
            SCOPED_TRACE(t[0] + "|" + t[1] + "|" + t[2] + "|" + t[3]);
            const std::string payload = JsonConfigurePayload(dhcp, t[0], t[1], t[2], t[3]);
            rapidjson::Document document;
            // kParseValidateEncodingFlag makes rapidjson reject invalid UTF-8, so this also checks
            // that the payload is valid UTF-8.
            document.Parse<rapidjson::kParseValidateEncodingFlag>(payload.data(), payload.size());
            ASSERT_FALSE(document.HasParseError()) << payload;
            const rapidjson::Value& wan = document["IWan"];
            EXPECT_EQ(wan["Dhcp"].GetInt(), dhcp ? 1 : 0);
            EXPECT_EQ(Member(wan, "IPAddr"), t[0]);
            EXPECT_EQ(Member(wan, "NetMask"), t[1]);
            EXPECT_EQ(Member(wan, "Gateway"), t[2]);
            EXPECT_EQ(Member(wan, "MAC"), t[3]);
        }
    }
}

// Fields are joined with commas in the order MAC, IP, mask, gateway, unlike the JSON order. There
// is no escaping, so '%', quotes, backslashes, 0xFF and a zero byte pass as given.
TEST(TextConfigurePayload, JoinsTheTextsAsTheyStand)
{
    const std::string payload =
        TextConfigurePayload("00-1A-2B-3C-4D-5E", "192.168.1.50", "255.255.255.0", "192.168.1.1");
    EXPECT_EQ(payload, "00-1A-2B-3C-4D-5E,192.168.1.50,255.255.255.0,192.168.1.1");
    // 17 + 12 + 13 + 11 bytes of text plus 3 commas gives 56.
    EXPECT_EQ(payload.size(), 56u);
    EXPECT_EQ(TextConfigurePayload("", "", "", ""), ",,,");
    EXPECT_EQ(TextConfigurePayload("m", " a%b ", "\"\\", "\xFF\0"s), "m, a%b ,\"\\,\xFF\0"s);
}

} // namespace
