// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"

#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What one run of the simulator plays, as given on the command line.
struct Options
{
    DeviceFamily family = DeviceFamily::Json;
    std::size_t count = 1;
    std::uint64_t firstMac = 0x020000000001;
    std::vector<std::string> macTexts;  // from --mac-list; replaces the counted MACs when set
    std::uint32_t firstIp = 0x0AC90164; // 10.201.1.100, host byte order
    std::string netmask = "255.255.255.0";
    std::string gateway = "10.201.1.1";
    std::string product;
    std::string firmware = "1.0.0";
    bool dhcp = false;
    bool httpOpen = true;
    unsigned httpPort = 80;
    bool httpsOpen = false;
    unsigned httpsPort = 443;
    unsigned delayMs = 0;
    unsigned jitterMs = 0;
    unsigned lossPercent = 0;          // each device misses each request with this chance
    std::optional<std::uint64_t> seed; // of the loss and the jitter; else drawn
    std::optional<std::uint32_t> replyInstance;
    std::optional<std::size_t> cutReply; // replies keep only their payload's first bytes
    bool ignoreConfigure = false;        // devices answer a configuration but keep their settings
    unsigned rebootMs = 0; // a device that takes new settings hears nothing for this long
    std::string logPath;
    in_addr bindAddress{};  // all addresses
    in_addr replyAddress{}; // the route's choice
};

// A command line that cannot be run; the text says why.
class UsageError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The options of this command line, or nothing when --help was asked for (the help is then
// printed). Throws UsageError.
std::optional<Options> ParseOptions(int argc, char** argv);
