// SPDX-License-Identifier: GPL-3.0-or-later
// One search of 1,000 devices on a link that loses datagrams: the share listed and the time the
// search took, the window's Refresh and netfindra-cli search, in rounds and with one request.
#include "app/utility.h"
#include "bench/clirun.h"
#include "bench/probes.h"
#include "bench/scenarios.h"
#include "bench/windowdriver.h"
#include "lists/devicelistmodel.h"
#include "search/searchcontroller.h"
#include "tests/support/devicesim.h"

#include <algorithm>
#include <cstdio>
#include <QLabel>
#include <QProcess>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// Passed to the simulator as its device count, and used as the denominator of the listed share.
constexpr std::size_t kDevices = 1000;

struct Search
{
    std::size_t listed = 0;
    double seconds = 0;
};

// The worst of the repeats: the fewest listed, the longest time.
Search Worse(const Search& one, const Search& other)
{
    // The two figures may come from different repeats: fewest listed from one, longest time from
    // another.
    return {std::min(one.listed, other.listed), std::max(one.seconds, other.seconds)};
}

std::vector<std::string> Simulated(unsigned lossPercent, int repeat)
{
    // The seed depends on the loss and the repeat, so each pair gets its own. For example, 5 % and
    // repeat 2 give 5002. Both the window and the command line get the same seed for the same
    // pair.
    return {"--family", "json",
            "--count",  std::to_string(kDevices),
            "--loss",   std::to_string(lossPercent),
            "--seed",   std::to_string(1000 * lossPercent + static_cast<unsigned>(repeat))};
}

// From the click on Refresh to the status line saying what the search found, as a user waits.
Search FromTheWindow(const Testbed& testbed, unsigned lossPercent, int repeat, bool rounds)
{
    const DeviceSim simulator(testbed.deviceNamespace, Simulated(lossPercent, repeat));
    WindowDriver window(DeviceFamily::Json);
    if (!rounds) {
        // When rounds is off, the search is set to {1, 0}, the one-request case reported next to
        // the rounds figure.
        window.Search().SetRounds({1, 0});
    }
    window.ChooseAdapter(QString::fromStdString(testbed.interface));
    // The search counts as ended when the status label's accessible description no longer starts
    // with "Searching on".
    const auto& status = Find<QLabel>(window.Form(), "StatusLabel");
    const Clock::time_point started = Clock::now();
    window.Refresh();
    if (!RunUntil(
            [&] {
                return !status.accessibleDescription().startsWith(QStringLiteral("Searching on"));
            },
            30s)) {
        // The 30 s limit turns a search that never ends into a failed part, so the wait does not
        // block forever.
        throw std::runtime_error("the window's search did not end");
    }
    return {static_cast<std::size_t>(window.Rows().rowCount()),
            std::chrono::duration<double>(Clock::now() - started).count()};
}

// From the start of netfindra-cli search, as a script runs it, to its exit.
Search FromTheCommandLine(const Testbed& testbed, unsigned lossPercent, int repeat, bool rounds)
{
    const DeviceSim simulator(testbed.deviceNamespace, Simulated(lossPercent, repeat));
    QStringList arguments{QStringLiteral("search"),
                          QStringLiteral("--adapter"),
                          QString::fromStdString(testbed.interface),
                          QStringLiteral("--family"),
                          QStringLiteral("json"),
                          QStringLiteral("--format"),
                          QStringLiteral("jsonl")};
    if (!rounds) {
        arguments << QStringLiteral("--rounds") << QStringLiteral("1");
    }
    const CliOutput cli = RunCli(arguments);
    // With the jsonl format each device is one line, so counting newlines counts devices listed.
    return {static_cast<std::size_t>(cli.output.count('\n')), cli.seconds};
}

} // namespace

void RunLoss(const Testbed& testbed, Report& report)
{
    std::printf("loss: one search of %zu json devices, each missing each request with a chance\n",
                kDevices);
    struct Front
    {
        const char* name;
        Search (*search)(const Testbed&, unsigned, int, bool);
    };
    // Both fronts run the same losses and repeats, so their figures line up.
    for (const Front front : {Front{"window", FromTheWindow}, Front{"cli", FromTheCommandLine}}) {
        Search oneRequestLossFree;
        for (const unsigned loss : {0U, 1U, 5U, 10U, 20U}) {
            // Starting from all devices and zero seconds lets Worse take its values from the first
            // repeat and worsen them from there.
            Search inRounds{kDevices, 0};
            Search oneRequest{kDevices, 0};
            for (int repeat = 0; repeat < testbed.repeats; ++repeat) {
                inRounds = Worse(inRounds, front.search(testbed, loss, repeat, true));
                oneRequest = Worse(oneRequest, front.search(testbed, loss, repeat, false));
            }
            // Loss 0 comes first in the list, so the lossless one-request time is set before any
            // later loss ratio uses it.
            if (loss == 0) {
                oneRequestLossFree = oneRequest;
            }
            std::printf("  %s at %u %%: %zu listed in %.3f s; one request %zu in %.3f s\n",
                        front.name, loss, inRounds.listed, inRounds.seconds, oneRequest.listed,
                        oneRequest.seconds);
            // The share listed: for example, 990 of 1,000 gives 0.99.
            report.Add(Formatted("loss.%s.listed_at_%u", front.name, loss), Better::Higher,
                       static_cast<double>(inRounds.listed) / kDevices,
                       Formatted("%zu of %zu in %.3f s; one request %zu in %.3f s", inRounds.listed,
                                 kDevices, inRounds.seconds, oneRequest.listed,
                                 oneRequest.seconds));
            // Every loss, in rounds, is compared with the single request at no loss, in
            // milliseconds.
            report.Add(Formatted("loss.%s.time_at_%u_vs_one_request_lossfree", front.name, loss),
                       Better::Lower,
                       Ratio(inRounds.seconds * 1000, oneRequestLossFree.seconds * 1000,
                             kShortestBaselineMs),
                       Formatted("%.3f s / %.3f s", inRounds.seconds, oneRequestLossFree.seconds));
        }
    }
}
