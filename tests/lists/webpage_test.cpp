// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/webpage.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A URL needs an address that parses as a dotted quad and a port of digits only, from 1 to 65535.
// The port is left out only when it is the scheme's usual one: 80 for http, 443 for https. Address
// and port are written from their values, so zero-padding is dropped.
TEST(WebPageTest, OnlyADottedQuadAndAPortNumberMakeAUrl)
{
    const struct
    {
        bool secure;
        std::string ip;
        std::string port;
        const char* url; // empty: none
    } cases[] = {
        {false, "192.168.1.20", "80", "http://192.168.1.20/"},
        {true, "192.168.1.20", "443", "https://192.168.1.20/"},
        {false, "192.168.1.20", "443", "http://192.168.1.20:443/"},
        {true, "192.168.1.20", "80", "https://192.168.1.20:80/"},
        {false, "10.0.0.1", "8080", "http://10.0.0.1:8080/"},
        {false, "10.0.0.1", "65535", "http://10.0.0.1:65535/"},
        {false, "10.0.0.1", "1", "http://10.0.0.1:1/"},
        {false, "010.000.000.001", "00080", "http://10.0.0.1/"}, // numbers, never the texts
        {false, "javascript:alert(1)", "80", ""},
        {false, "1.2.3.4/evil", "80", ""},
        {false, "1.2.3.4:80@x", "80", ""},
        {false, "1.2.3.4", "80@x", ""},
        {false, "1.2.3.4", "80/../x", ""},
        {false, "1.2.3.4", "0", ""},
        {false, "1.2.3.4", "65536", ""},
        {false, "1.2.3.4", "-80", ""},
        {false, "1.2.3.4", "+80", ""},
        {false, "1.2.3.4", "800000", ""},
        {false, "1.2.3.4", "", ""},
        {false, "", "80", ""},
        {false, "1.2.3.4 ", "80", ""},
        {false, "example.com", "80", ""},
        {false, "1.2.3.4?q", "80", ""},
        {false, "1.2.3.4", "80 --new-window", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip + " port " + c.port);
        const WebPage page = WebPageOf(c.secure, "True", c.ip, c.port);
        // "True" always offers a page. The reason text is empty exactly when a URL was made.
        EXPECT_TRUE(page.offered);
        EXPECT_EQ(page.url.toString().toStdString(), c.url);
        EXPECT_EQ(page.why.isEmpty(), *c.url != '\0') << page.why.toStdString();
    }
}

// Only the exact text "True" offers a page, so other cases and "1" do not.
TEST(WebPageTest, OfferedOnlyWhenTheDeviceSaysTrue)
{
    for (const char* open : {"False", "", "true", "TRUE", "1"}) {
        EXPECT_FALSE(WebPageOf(false, open, "10.0.0.1", "80").offered) << open;
    }
    EXPECT_TRUE(WebPageOf(false, "True", "10.0.0.1", "80").offered);
}

} // namespace
