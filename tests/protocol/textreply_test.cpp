// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/textreply.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// Fields split at commas, with "%" escaping a comma and the pair of \xE4 and the next byte kept
// together. At least six fields are needed. Extras are dropped, while empty fields and spaces are
// kept. "a,b,c,d,e%,f" has only five fields and fails. A payload starting with '{' is refused, but
// " {" is not. A default TextRow equals six empty texts.
TEST(ReadTextReply, TakesTheFirstSixFields)
{
    struct Case
    {
        std::string payload;
        std::optional<TextRow> row;
    };
    const Case cases[] = {
        {"X1,2.05,192.168.1.30,255.255.255.0,192.168.1.1,00-11-22-33-44-66",
         TextRow{"X1", "2.05", "192.168.1.30", "255.255.255.0", "192.168.1.1",
                 "00-11-22-33-44-66"}},
        {"X%,1,2.05,192.168.1.30,255.255.255.0,192.168.1.1,00-11-22-33-44-66",
         TextRow{"X,1", "2.05", "192.168.1.30", "255.255.255.0", "192.168.1.1",
                 "00-11-22-33-44-66"}},
        {" X1 , 2.05,ip,mask,gw, m ", TextRow{" X1 ", " 2.05", "ip", "mask", "gw", " m "}},
        {"\xE4,X,a,b,c,d,e"s, TextRow{"\xE4,X"s, "a", "b", "c", "d", "e"}},
        {"a,b,c,d,e,f,g,h", TextRow{"a", "b", "c", "d", "e", "f"}},
        {"a,b,c,d,e,", TextRow{"a", "b", "c", "d", "e", ""}},
        {",,,,,", TextRow{}},
        {" {,b,c,d,e,f", TextRow{" {", "b", "c", "d", "e", "f"}},
        {"a,b,c,d,e", std::nullopt},
        {"a,b,c,d,e%,f", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"{,b,c,d,e,f", std::nullopt},
        {R"({"MAC":"00-11-22-33-44-55"})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(ReadTextReply(c.payload), c.row);
    }
}

} // namespace
