#include "protocol/dottedquad.h"

#include <gtest/gtest.h>

namespace {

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
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsDottedQuad(c.text), c.valid);
    }
}

TEST(IsDottedQuad, StopsAtAnEmbeddedZeroByte)
{
    using namespace std::string_view_literals;
    EXPECT_FALSE(IsDottedQuad("1.2.3.4\0"sv));
}

} // namespace
