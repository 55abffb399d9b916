// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/isolation.h"

namespace {

TEST(Isolation, RefusesOutsideTheTestNetwork)
{
    // `host` is passed as the initial namespace in every case, and `own` plays the isolated
    // network.
    const std::string host = "net:[4026531840]";
    const std::string own = "net:[4026532999]";
    struct Case
    {
        const char* name;
        const char* expected;
        std::string actual;
        bool refused;
    };
    // There is one case for each way IsolationProblem refuses, plus the one case it accepts.
    const Case cases[] = {
        {"variable unset", nullptr, own, true},
        {"variable empty", "", own, true},
        {"another namespace", "net:[4026532111]", own, true},
        {"claims the host's own namespace", host.c_str(), host, true},
        {"namespace unreadable", own.c_str(), "", true},
        {"inside the test network", own.c_str(), own, false},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the failing case in the test output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!IsolationProblem(c.expected, c.actual, host).empty(), c.refused);
    }
}

TEST(Isolation, ThisSuiteRunsInsideIt)
{
    // Runs the real check in this process, so the suite fails when it runs outside the test
    // network.
    REQUIRE_ISOLATED_NETWORK();
}

} // namespace
