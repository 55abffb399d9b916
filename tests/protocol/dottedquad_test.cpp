// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/dottedquad.h"

#include <gtest/gtest.h>

namespace {

// Each case feeds its text to IsDottedQuad. The table expects exactly four dot-separated groups of
// one to three decimal digits, each at most 255. Leading zeros are fine within three digits ("010"
// passes, "0001" fails). There may be no sign, space, newline or empty group anywhere.
TEST(IsDottedQuad, AcceptsFourGroupsBelow256)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"192.168.1.10", true},
        {"255.255.255.255", true},
        {"0.0.0.0", true},
        {"1.2.3.04", true},
        {"010.001.000.099", true},
        {"", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1..2.3", false},
        {".1.2.3", false},
        {"1.2.3.4.", false},
        {"1.2.3.4 ", false},
        {" 1.2.3.4", false},
        {"256.1.1.1", false},
        {"1.1.1.256", false},
        {"1.300.1.1", false},
        {"0001.2.3.4", false},
        {"1.2.3.0004", false},
        {"-1.2.3.4", false},
        {"+1.2.3.4", false},
        {"1.2.3.a", false},
        {"1.2.3.4\n", false},
        {"...", false},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the text to any failure message, so a failing row of the table can be
        // told apart inside the loop.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsDottedQuad(c.text), c.valid);
    }
}

TEST(IsDottedQuad, StopsAtAnEmbeddedZeroByte)
{
    using namespace std::string_view_literals;
    EXPECT_FALSE(IsDottedQuad("1.2.3.4\0"sv));
}

TEST(DottedQuadValue, ReadsTheAddressAndWritesItBack)
{
    struct Case
    {
        const char* text;
        std::optional<std::uint32_t> value;
        const char* written; // back from the value
    };
    const Case cases[] = {
        {"10.201.1.2", 0x0AC90102, "10.201.1.2"},
        {"255.255.255.255", 0xFFFFFFFF, "255.255.255.255"},
        {"0.0.0.0", 0, "0.0.0.0"},
        {"010.001.000.099", 0x0A010063, "10.1.0.99"},
        {"1.2.3.256", std::nullopt, nullptr},
        {"1.2.3", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DottedQuadValue(c.text), c.value);
        // DottedQuadText is only checked for texts that give a value; failing cases carry nullptr,
        // which is never compared.
        if (c.value) {
            EXPECT_EQ(DottedQuadText(*c.value), c.written);
        }
    }
}

} // namespace
