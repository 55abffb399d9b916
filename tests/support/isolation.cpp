// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/isolation.h"

#include "tests/support/networknamespace.h"

#include <cstdlib>

std::string IsolationProblem(const char* expected, const std::string& actual,
                             const std::string& initial)
{
    // A null or empty variable means the suite was not started by the test command.
    if (expected == nullptr || *expected == '\0') {
        return std::string{"refusing to send: "} + kIsolatedNetworkVariable +
               " is not set, so this is not the isolated test network; run the suite with "
               "scripts/test";
    }
    // An empty `actual` means the namespace could not be read, and that is refused too.
    if (actual.empty() || actual != expected) {
        return "refusing to send: this process is in network namespace '" + actual +
               "', not the isolated test network '" + expected + "'";
    }
    // Even a namespace that matches the variable is refused when it is the host's own.
    if (actual == initial) {
        return "refusing to send: network namespace '" + actual + "' is the host's own";
    }
    return {};
}

testing::AssertionResult InIsolatedNetwork()
{
    const NetworkNamespaces current = CurrentNetworkNamespaces();
    const std::string problem =
        IsolationProblem(std::getenv(kIsolatedNetworkVariable), current.sockets, current.host);
    if (problem.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << problem;
}
