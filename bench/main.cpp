// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-bench: the scale figures of the reply path (see scripts/bench, which runs it inside
// scripts/testnet). Every figure is a ratio against a baseline measured in the same run.
#include "app/errorreport.h"
#include "bench/report.h"
#include "bench/scenarios.h"
#include "bench/windowdriver.h"
#include "tests/support/isolation.h"
#include "tests/support/offscreenscreen.h"
#include "translations/languages.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <QApplication>
#include <QTemporaryDir>
#include <set>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr const char* kUsage =
    "usage: netfindra-bench [--repeats N] [--minutes M] [burst] [throughput] [lists] [cli]\n"
    "       [flood] [startup] [commission] [loss] [lossy-plan] [soak] [soak-window] [soak-cli]\n"
    "Runs the named parts (by default all but the soaks, which run only when named: soak six\n"
    "minutes, soak-window and soak-cli M minutes each, 30 unless --minutes says otherwise)\n"
    "inside scripts/testnet and prints the figures.\n";

// Reads a variable the testnet script sets. An unset or empty value is an error, since the benches
// cannot run without it.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        throw std::runtime_error(std::string{name} + " is not set: run this under scripts/testnet");
    }
    return value;
}

// The longest stall of this event loop when it has nothing to do, the floor of the stall
// figures.
double IdleStallMs()
{
    StallProbe probe;
    probe.Start();
    // Runs the loop idle for one second and keeps its longest stall. This is passed to the parts
    // that compare stalls against it.
    RunFor(1s);
    return probe.Stop();
}

} // namespace

int main(int argc, char** argv)
{
    // A desktop-sized screen, as the window's users have.
    QTemporaryDir platform;
    // Fails before the QApplication is built if the offscreen screen cannot be set up.
    if (!UseOffscreenScreen(platform, 1920, 1080)) {
        return 1;
    }
    QApplication application(argc, argv);
    // English with its plural forms, as the program speaks under the C locale.
    const Translations english({});
    SilenceOffscreenNotes();
    try {
        // Refuses to run outside the isolated network; the thrown message goes to stderr through
        // the catch below.
        if (const testing::AssertionResult isolated = InIsolatedNetwork(); !isolated) {
            throw std::runtime_error(isolated.message());
        }
        Testbed testbed{Env("NETFINDRA_DEV1_NS"), Env("NETFINDRA_PC_IF1"),
                        Env("NETFINDRA_PC_ADDR1"), Env("NETFINDRA_PC_IF2")};
        if (const char* portable = std::getenv("NETFINDRA_BENCH_PORTABLE_WINDOW")) {
            testbed.portableWindow = portable;
        }
        std::set<std::string> parts;
        int minutes = 30;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // An option with no value after it falls through to the usage message. Repeats are at
            // least 1 and minutes at least 3.
            if (arg == "--repeats" && i + 1 < argc) {
                testbed.repeats = std::max(1, std::atoi(argv[++i]));
            } else if (arg == "--minutes" && i + 1 < argc) {
                minutes = std::max(3, std::atoi(argv[++i]));
            } else if (arg == "burst" || arg == "throughput" || arg == "lists" || arg == "cli" ||
                       arg == "flood" || arg == "startup" || arg == "commission" || arg == "loss" ||
                       arg == "lossy-plan" || arg == "soak" || arg == "soak-window" ||
                       arg == "soak-cli") {
                parts.insert(arg);
            } else {
                std::fputs(kUsage, stderr);
                return 2;
            }
        }
        // With no parts named, every part runs except those whose names start with "soak". Once
        // any part is named, only the named ones run.
        const auto wanted = [&parts](const char* part) {
            return (parts.empty() && !std::string_view{part}.starts_with("soak")) ||
                   parts.count(part) != 0;
        };
        // Errors the window reports go to stderr, so the run continues.
        SetErrorSink([](const QString& text) {
            std::fprintf(stderr, "netfindra-bench: the window reported: %s\n", qPrintable(text));
        });

        Report report;
        // Measured once, before any part, on an event loop with nothing yet to do.
        const double idle = IdleStallMs();
        std::printf("idle event loop: longest stall %.2f ms\n", idle);
        // The parts always run in this order, whatever order they were named in.
        if (wanted("burst")) {
            RunBursts(testbed, idle, report);
        }
        if (wanted("throughput")) {
            RunThroughput(testbed, report);
        }
        if (wanted("lists")) {
            RunLists(testbed, idle, report);
        }
        if (wanted("cli")) {
            RunCli(testbed, report);
        }
        if (wanted("flood")) {
            RunFlood(testbed, report);
        }
        if (wanted("startup")) {
            RunStartup(testbed, report);
        }
        if (wanted("commission")) {
            RunCommission(testbed, idle, report);
        }
        if (wanted("loss")) {
            RunLoss(testbed, report);
        }
        if (wanted("lossy-plan")) {
            RunLossyBatch(testbed, report);
        }
        if (wanted("soak")) {
            RunSoak(testbed, report);
        }
        if (wanted("soak-window")) {
            RunWindowSoak(testbed, minutes, report);
        }
        if (wanted("soak-cli")) {
            RunCliSoak(testbed, minutes, report);
        }
        report.Print();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "netfindra-bench: %s\n", error.what());
        return 1;
    }
}
