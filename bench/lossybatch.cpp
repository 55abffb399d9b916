// SPDX-License-Identifier: GPL-3.0-or-later
// A plan on a link that loses requests: netfindra-cli configure --from against devices that
// each miss one request in ten; and how long asking the link who holds a range takes.
#include "bench/clirun.h"
#include "bench/probes.h"
#include "bench/scenarios.h"
#include "hostnet/neighbours.h"
#include "protocol/dottedquad.h"
#include "tests/support/devicesim.h"

#include <algorithm>
#include <cstdio>
#include <net/if.h>
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// Devices per family. The plan holds twice this many.
constexpr std::size_t kPerFamily = 100;
constexpr int kLossPercent = 10;
constexpr std::size_t kRange = 250;

// Builds the MAC of device `index` with `first` as its fifth byte. For example, Mac(0x10, 0) gives
// 02-00-00-00-10-01, the --first-mac given to the text simulator, and Mac(0x00, 5) gives
// 02-00-00-00-00-06. The last byte is the index plus one.
std::string Mac(unsigned first, std::size_t index)
{
    char text[32]; // room for any unsigned, as the compiler counts
    std::snprintf(text, sizeof text, "02-00-00-00-%02X-%02X",
                  first + static_cast<unsigned>(index >> 8),
                  static_cast<unsigned>(index & 0xFFU) + 1U);
    return text;
}

struct BatchRun
{
    double seconds = 0;
    std::size_t verified = 0;
    std::size_t sends = 0;
};

// Both families, moved into a network of their own, which the command line is forced past.
BatchRun LossyBatch(const Testbed& testbed, unsigned seed)
{
    const std::string loss = std::to_string(kLossPercent);
    // Each family has its own simulator and its own seed.
    const DeviceSim json(testbed.deviceNamespace,
                         {"--family", "json", "--count", std::to_string(kPerFamily), "--loss", loss,
                          "--seed", std::to_string(seed)});
    const DeviceSim text(testbed.deviceNamespace,
                         {"--family", "text", "--count", std::to_string(kPerFamily), "--first-mac",
                          "02-00-00-00-10-01", "--loss", loss, "--seed", std::to_string(seed + 1)});
    std::string plan = "mac,ip,netmask,gateway,family\n";
    for (std::size_t i = 0; i < kPerFamily; ++i) {
        plan +=
            Mac(0x00, i) + ",10.202.0." + std::to_string(10 + i) + ",255.255.0.0,10.202.0.1,json\n";
        plan +=
            Mac(0x10, i) + ",10.202.1." + std::to_string(10 + i) + ",255.255.0.0,10.202.0.1,text\n";
    }
    const CliOutput cli = ConfigureFromPlan(testbed.interface, plan, 10);
    BatchRun run;
    run.seconds = cli.seconds;
    // Counts the devices whose result line reports "verified".
    run.verified = static_cast<std::size_t>(cli.output.count("\"result\":\"verified\""));
    for (const QByteArray& line : cli.output.split('\n')) {
        const qsizetype at = line.indexOf("\"sends\":");
        if (at >= 0) {
            // Adds the digit that follows "sends": on each line that has one.
            run.sends += static_cast<std::size_t>(line.mid(at + 8, 1).toInt());
        }
    }
    return run;
}

} // namespace

void RunLossyBatch(const Testbed& testbed, Report& report)
{
    std::printf("a plan of %zu devices at %d %% loss\n", 2 * kPerFamily, kLossPercent);
    // Verified starts at the full plan size so that min takes the first run's count.
    BatchRun worst{0, 2 * kPerFamily, 0};
    for (int repeat = 0; repeat < testbed.repeats; ++repeat) {
        // Seeds go up by two per repeat and the text family uses seed + 1. Repeat 0 uses 7 and 8,
        // repeat 1 uses 9 and 10, so no seed is shared.
        const BatchRun run = LossyBatch(testbed, 7U + 2U * static_cast<unsigned>(repeat));
        std::printf("  %zu verified in %.3f s, %zu requests\n", run.verified, run.seconds,
                    run.sends);
        worst.seconds = std::max(worst.seconds, run.seconds);
        worst.verified = std::min(worst.verified, run.verified);
        worst.sends = std::max(worst.sends, run.sends);
    }
    report.Add("lossy.plan_verified", Better::Higher,
               static_cast<double>(worst.verified) / static_cast<double>(2 * kPerFamily),
               Formatted("worst of %d: %zu of %zu verified in %.3f s, %zu requests",
                         testbed.repeats, worst.verified, 2 * kPerFamily, worst.seconds,
                         worst.sends));

    // The range Assign addresses asks after: every address of the link's /24 but its ends.
    const int adapter = static_cast<int>(if_nametoindex(testbed.interface.c_str()));
    // Keeps the first three bytes of the testbed's address, the network of its /24.
    const std::uint32_t network = *DottedQuadValue(testbed.address) & 0xFFFFFF00U;
    std::vector<std::uint32_t> range;
    // Collects kRange addresses starting from host 2, that is hosts .2 to .251.
    for (std::uint32_t host = 2; range.size() < kRange; ++host) {
        range.push_back(network | host);
    }
    double worstMs = 0;
    for (int repeat = 0; repeat < testbed.repeats; ++repeat) {
        const Clock::time_point started = Clock::now();
        // Each query waits up to 500 ms. The figure is the slowest of the repeats.
        HeldAddresses(adapter, range, std::chrono::milliseconds(500));
        worstMs = std::max(
            worstMs, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    std::printf("  the link asked about %zu addresses in %.1f ms (worst)\n", kRange, worstMs);
    report.Add(
        "lossy.free_address_check_ms", Better::Lower, worstMs,
        Formatted("worst of %d: %zu addresses in %.1f ms", testbed.repeats, kRange, worstMs));
}
