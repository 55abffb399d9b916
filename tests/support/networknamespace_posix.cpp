// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/networknamespace.h"

#include <filesystem>
#include <system_error>

namespace {

std::string NamespaceOf(const char* link)
{
    std::error_code error;
    // The error_code overload does not throw; the link's text is the kernel's namespace name.
    const auto target = std::filesystem::read_symlink(link, error);
    return error ? std::string{} : target.string();
}

} // namespace

NetworkNamespaces CurrentNetworkNamespaces()
{
    // Process 1's namespace is taken as the host's; when that link cannot be read, `host` is
    // empty.
    return {NamespaceOf("/proc/self/ns/net"), NamespaceOf("/proc/1/ns/net")};
}
