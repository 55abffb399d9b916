// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/networknamespace.h"

#include <cstdlib>

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string{} : std::string{value};
}

} // namespace

// Windows has no network namespaces, and under Wine a program's sockets live in the namespace of
// its prefix's wineserver, which a Windows program cannot look at: scripts/windows checks where
// that server runs before it starts a test program and names both namespaces. Anywhere else
// (a real Windows) they are unset, and nothing that sends runs.
NetworkNamespaces CurrentNetworkNamespaces()
{
    return {Variable("NETFINDRA_WINESERVER_NETNS"), Variable("NETFINDRA_HOST_NETNS")};
}
