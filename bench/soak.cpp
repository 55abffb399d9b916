// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-cli watch over hours in minutes: thousands of devices searched five times a second,
// a tenth of them changing or vanishing each minute. Every event must come exactly once and the
// resident memory must stay flat once the fleet is known.
#include "bench/probes.h"
#include "bench/scenarios.h"
#include "bench/windowdriver.h"
#include "protocol/frame.h"
#include "protocol/payload.h"
#include "tests/support/devicesim.h"

#include <cstdio>
#include <map>
#include <memory>
#include <QHostAddress>
#include <QProcess>
#include <QUdpSocket>
#include <rapidjson/document.h>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Twenty simulators of 100 devices each make 2000 devices.
constexpr int kSimulators = 20;
constexpr int kPerSimulator = 100;
// Each minute is two 30 s spells of running, with the fleet changes made between them.
constexpr int kMinutes = 5;
// Each minute: one simulator's hundred devices vanish (the one before comes back), and a
// hundred devices of the simulators that stay take a new address.
constexpr int kSteadySimulators = 10;

// The MACs start at SimulatedMac(simulator, 0), and the first address is 10.201.<10+simulator>.1;
// simulator 3, for example, starts at 10.201.13.1. Building the same index again yields the same
// MACs, so a returning simulator brings back exactly the devices that left.
std::unique_ptr<DeviceSim> Simulator(const Testbed& testbed, int simulator)
{
    return std::make_unique<DeviceSim>(
        testbed.deviceNamespace,
        std::vector<std::string>{"--family", "json", "--count", std::to_string(kPerSimulator),
                                 "--first-mac", SimulatedMac(simulator, 0), "--first-ip",
                                 "10.201." + std::to_string(10 + simulator) + ".1"});
}

// Events by kind and MAC, read from the watch's JSON lines as they come.
class EventCount final
{
public:
    // Output can arrive in pieces, so bytes are buffered and only complete lines are parsed. A
    // trailing partial line waits for the next call.
    void Take(const QByteArray& bytes)
    {
        m_pending += bytes.toStdString();
        for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
            rapidjson::Document record;
            // Passing the length parses only up to the newline, not the rest of the buffer.
            record.Parse(m_pending.data(), end);
            m_pending.erase(0, end + 1);
            // A line that does not parse, or is not an object, is counted as broken and skipped
            // rather than stopping the count.
            if (record.HasParseError() || !record.IsObject()) {
                ++m_broken;
                continue;
            }
            // Counts are kept per event kind, then per MAC.
            ++m_counts[record["event"].GetString()][record["mac"].GetString()];
        }
    }
    // How many MACs had exactly `times` events of `kind`, and how many had another number.
    std::pair<std::size_t, std::size_t> Exactly(const char* kind,
                                                const std::map<std::string, int>& expected) const
    {
        // A kind never seen is treated as an empty map, so every expected MAC of that kind counts
        // as wrong.
        const auto found = m_counts.find(kind);
        const std::map<std::string, int> none;
        const std::map<std::string, int>& seen = found == m_counts.end() ? none : found->second;
        std::size_t right = 0;
        std::size_t wrong = 0;
        // A MAC is right when its seen count equals the expected one; a MAC never seen counts as
        // 0.
        for (const auto& [mac, times] : expected) {
            const auto count = seen.find(mac);
            ((count == seen.end() ? 0 : count->second) == times ? right : wrong) += 1;
        }
        // MACs seen but not expected are wrong too. Expected {A:1} and seen {A:1, B:2}, for
        // example, give one right and one wrong.
        for (const auto& [mac, times] : seen) {
            wrong += expected.contains(mac) ? 0U : 1U;
        }
        return {right, wrong};
    }
    std::size_t Broken() const { return m_broken; }

private:
    std::string m_pending;
    std::map<std::string, std::map<std::string, int>> m_counts;
    std::size_t m_broken = 0;
};

} // namespace

void RunSoak(const Testbed& testbed, Report& report)
{
    std::printf("soak: netfindra-cli watch --every 0.2 over %d devices for %d minutes\n",
                kSimulators * kPerSimulator, kMinutes);
    // Every device runs before the watch starts, so each of the 2000 is expected to appear exactly
    // once.
    std::vector<std::unique_ptr<DeviceSim>> simulators;
    for (int simulator = 0; simulator < kSimulators; ++simulator) {
        simulators.push_back(Simulator(testbed, simulator));
    }
    QProcess watch;
    // stderr goes straight to the bench's stderr, and only stdout is parsed as events.
    watch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    EventCount events;
    QObject::connect(&watch, &QProcess::readyReadStandardOutput, &watch,
                     [&] { events.Take(watch.readAllStandardOutput()); });
    watch.start(QStringLiteral(NETFINDRA_BENCH_CLI_PATH),
                {QStringLiteral("watch"), QStringLiteral("--adapter"),
                 QString::fromStdString(testbed.interface), QStringLiteral("--every"),
                 QStringLiteral("0.2"), QStringLiteral("--format"), QStringLiteral("jsonl")});
    if (!watch.waitForStarted(10000)) {
        throw std::runtime_error("netfindra-cli watch did not start");
    }
    // The watch's pid lets its resident memory be read from the bench.
    const std::string pid = std::to_string(watch.processId());
    std::map<std::string, int> appeared;
    std::map<std::string, int> changed;
    std::map<std::string, int> gone;
    std::map<std::string, int> back;
    for (int simulator = 0; simulator < kSimulators; ++simulator) {
        for (int device = 0; device < kPerSimulator; ++device) {
            appeared[SimulatedMac(simulator, device)] = 1;
        }
    }
    // A separate socket sends the configure frames, as another program on the link would.
    QUdpSocket other; // another program, moving devices
    const QHostAddress broadcast(QStringLiteral("10.201.1.255"));
    double residentAfterFirstMinute = 0;
    for (int minute = 0; minute < kMinutes; ++minute) {
        RunFor(30s);
        // leaving is 10 + minute, so minutes 0 to 4 remove simulators 10 to 14. The steady
        // simulators 0 to 9 never leave.
        const int leaving = kSteadySimulators + minute;
        // Resetting the pointer destroys that DeviceSim, so each of its MACs is expected to be
        // gone once.
        simulators[static_cast<std::size_t>(leaving)].reset();
        for (int device = 0; device < kPerSimulator; ++device) {
            gone[SimulatedMac(leaving, device)] += 1;
        }
        if (minute > 0) {
            // The previous minute's leaver returns: simulator 10 at minute 1, and so on. Simulator
            // 14, removed in the last minute, does not return before the end.
            const int returning = leaving - 1;
            simulators[static_cast<std::size_t>(returning)] = Simulator(testbed, returning);
            for (int device = 0; device < kPerSimulator; ++device) {
                back[SimulatedMac(returning, device)] += 1;
            }
        }
        // A hundred devices of the steady half, new each minute, each to an address of its own.
        for (int n = 0; n < kPerSimulator; ++n) {
            // minute % 10 picks a different steady simulator each minute, and the addresses are
            // 10.202.<minute>.<n+1>. Minute 2, device 0, for example, is simulator 2's first
            // device and moves to 10.202.2.1.
            const std::string mac = SimulatedMac(minute % kSteadySimulators, n);
            const std::string frame = BuildFrame(
                cmdConfigure, 7,
                JsonConfigurePayload(
                    false, "10.202." + std::to_string(minute) + "." + std::to_string(n + 1),
                    "255.255.255.0", "10.202.0.254", mac));
            // Broadcast to kDevicePort; each moved MAC is expected to be reported as changed once.
            other.writeDatagram(frame.data(), static_cast<qint64>(frame.size()), broadcast,
                                kDevicePort);
            changed[mac] += 1;
        }
        RunFor(30s);
        // The first sample is taken after minute 0, once the whole fleet is known. It is the
        // baseline for growth.
        if (minute == 0) {
            residentAfterFirstMinute = ResidentMegabytes(pid);
        }
    }
    // The last sample is taken before the watch is stopped.
    const double residentAtEnd = ResidentMegabytes(pid);
    watch.terminate();
    // If the watch does not stop within 10 s of terminate, it is killed.
    if (!watch.waitForFinished(10000)) {
        watch.kill();
    }
    // Output left after exit is read as well, so late events are still counted.
    events.Take(watch.readAllStandardOutput());
    std::size_t right = 0;
    std::size_t wrong = 0;
    for (const auto& [kind, expected] : {std::pair{"appeared", &appeared},
                                         {"changed", &changed},
                                         {"gone", &gone},
                                         {"back", &back}}) {
        const auto [ok, bad] = events.Exactly(kind, *expected);
        std::printf("  %s: %zu devices right, %zu wrong\n", kind, ok, bad);
        right += ok;
        wrong += bad;
    }
    std::printf("  resident memory of the watch: %.2f MiB after the first minute, %.2f at the end; "
                "exit %d; %zu broken lines\n",
                residentAfterFirstMinute, residentAtEnd, watch.exitCode(), events.Broken());
    // The expected maps hold at least the 2000 appeared MACs, so the divisor is never zero.
    report.Add("soak.events_right", Better::Higher,
               static_cast<double>(right) / static_cast<double>(right + wrong),
               Formatted("%zu of %zu device events as expected, %zu broken lines", right,
                      right + wrong, events.Broken()));
    // A 0.01 MiB floor keeps the ratio meaningful. For example, 20.0 MiB at the end against 19.5
    // after the first minute gives about 1.026.
    report.Add(
        "soak.resident_growth", Better::Lower, Ratio(residentAtEnd, residentAfterFirstMinute, 0.01),
        Formatted("%.2f MiB at the end / %.2f MiB after the first minute (+%.2f MiB)", residentAtEnd,
               residentAfterFirstMinute, residentAtEnd - residentAfterFirstMinute));
}
