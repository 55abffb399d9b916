// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// One host adapter as the user picks it; 8-bit texts in UTF-8, the program's code page.
struct TAdapterInfo
{
    std::string Description;
    std::string IPAddress;  // IPv4 addresses joined by ", ", or "none"
    std::string MACAddress; // e.g. 00-1A-2B-3C-4D-5E; empty without hardware address

    bool operator==(const TAdapterInfo&) const = default;
};
