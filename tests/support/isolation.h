// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <string>

// The test command runs the suite in a network namespace of its own and names it in this
// variable; a test that can send a datagram must be inside it.
inline constexpr const char* kIsolatedNetworkVariable = "NETFINDRA_TEST_NETNS";

// Why a process in namespace `actual` may not send, or the empty text when it may. `expected`
// is what the test command recorded (null when unset); `initial` is the host's own namespace.
std::string IsolationProblem(const char* expected, const std::string& actual,
                             const std::string& initial);

// Checks this process against the namespace the test command made.
testing::AssertionResult InIsolatedNetwork();

// Call first in any test that can send: fails the test, loudly, outside the isolated network.
#define REQUIRE_ISOLATED_NETWORK() ASSERT_TRUE(InIsolatedNetwork())
