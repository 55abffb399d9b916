// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/flood.h"

#include "app/utility.h"
#include "bench/barereceiver.h"
#include "bench/probes.h"
#include "bench/scenarios.h"
#include "bench/windowdriver.h"
#include "lists/devicelistmodel.h"
#include "protocol/frame.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <QProcess>
#include <stdexcept>
#include <thread>

// Starts the sender through `ip netns exec`, so it runs inside the device namespace and sends to
// the testbed's address on the reply port. `instance` is the instance number written into every
// frame. The process runs on its own and reports only when Finish reads its output.
Flood::Flood(const Testbed& testbed, std::uint32_t instance, int rate, int seconds)
    : m_seconds(seconds)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The sender checks it is where it was meant to run before it sends anything.
    environment.insert(QStringLiteral("NETFINDRA_TEST_NETNS"),
                       QString::fromStdString(NamedNamespaceLink(testbed.deviceNamespace)));
    m_process.setProcessEnvironment(environment);
    // Only the sender's stderr is forwarded to ours. Its stdout stays captured, because Finish
    // parses the count from it.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("ip"),
                    {QStringLiteral("netns"), QStringLiteral("exec"),
                     QString::fromStdString(testbed.deviceNamespace),
                     QStringLiteral(NETFINDRA_BENCH_FLOOD_PATH),
                     QString::fromStdString(testbed.address), QString::number(kReplyPort),
                     QString::number(rate), QString::number(seconds), QString::number(instance)});
}

Flood::~Flood()
{
    // A flood still running, for example because Finish threw or was never called, is asked to
    // stop and given up to five seconds. This keeps it from sending into the next measurement.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
}

unsigned long long Flood::Finish()
{
    // Runs the event loop while waiting, so the window under test keeps handling the flood. The
    // limit is the flood's own length plus ten seconds of slack; with the default of 5 s it waits
    // at most 15 s.
    RunUntil([this] { return m_process.state() == QProcess::NotRunning; },
             std::chrono::seconds{m_seconds + 10});
    const QByteArray output = m_process.readAllStandardOutput();
    // Anything but a clean exit with output beginning "sent " counts as a failed run. The output
    // goes into the message.
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0 ||
        !output.startsWith("sent ")) {
        throw std::runtime_error("the flood did not run: " + output.toStdString());
    }
    // Skips the five characters of "sent ". For example, "sent 1000000\n" gives 1000000.
    return output.mid(5).trimmed().toULongLong();
}

namespace {

using namespace std::chrono_literals;

// One measured flood. `sent` comes from the sender. `read` and `kernelDrops` are differences in
// the namespace's UDP counters taken around the flood. `rows` is set only for the window run.
struct FloodRun
{
    unsigned long long sent = 0;
    std::uint64_t read = 0;
    std::uint64_t kernelDrops = 0;
    double stallMs = 0;
    double cpuSeconds = 0;
    int rows = 0;
};

// The baseline: the same flood taken by a bare receiving thread with the same buffer size the
// window's socket had. No window is involved.
FloodRun BareFlood(const Testbed& testbed, int bufferBytes)
{
    BareReceiver receiver(testbed.address, kReplyPort, bufferBytes);
    std::atomic<bool> stop{false};
    // Reads with no count limit and an hour's timeout, so only `stop` ends it.
    std::thread reader([&] { receiver.Receive(SIZE_MAX, std::chrono::hours{1}, &stop); });
    FloodRun run;
    StallProbe probe;
    const UdpCounters before = ReadUdpCounters();
    const double cpu = ProcessCpuSeconds();
    probe.Start();
    Flood flood(testbed, 1);
    run.sent = flood.Finish();
    // The short wait lets datagrams still queued reach the reader before the stall probe and
    // counters are read.
    RunFor(200ms);
    run.stallMs = probe.Stop();
    // The reader is stopped only after the probe, so the stall figure covers the whole flood. It
    // is joined before the CPU reading so its work is included.
    stop = true;
    reader.join();
    run.cpuSeconds = ProcessCpuSeconds() - cpu;
    const UdpCounters after = ReadUdpCounters();
    // These are system UDP counters, not the reader's own count: `read` is what the kernel
    // delivered, and the rcvbuf errors are datagrams dropped for a full buffer.
    run.read = after.inDatagrams - before.inDatagrams;
    run.kernelDrops = after.rcvbufErrors - before.rcvbufErrors;
    return run;
}

// Measures the window taking the flood. It also reports the receive buffer of the window's socket
// through `bufferBytes`, so BareFlood can run with the same size.
FloodRun WindowFlood(const Testbed& testbed, int& bufferBytes)
{
    WindowDriver window(DeviceFamily::Json);
    window.ChooseAdapter(QString::fromStdString(testbed.interface));
    window.Refresh(); // nobody answers: the window is left listening on the link
    // Looked up after Refresh, once the window's socket is bound to the reply port.
    bufferBytes = ReceiveBufferOfPort(kReplyPort);
    RunFor(200ms);
    FloodRun run;
    StallProbe probe;
    const UdpCounters before = ReadUdpCounters();
    const double cpu = ProcessCpuSeconds();
    probe.Start();
    // Flipping the lowest bit of the window's own instance ID gives a different number, so the
    // frames carry another copy's instance and not the window's.
    Flood flood(testbed, static_cast<std::uint32_t>(window.Form().InstanceID()) ^ 1u);
    run.sent = flood.Finish();
    RunFor(200ms);
    run.stallMs = probe.Stop();
    run.cpuSeconds = ProcessCpuSeconds() - cpu;
    const UdpCounters after = ReadUdpCounters();
    run.read = after.inDatagrams - before.inDatagrams;
    run.kernelDrops = after.rcvbufErrors - before.rcvbufErrors;
    // Counts the rows the window listed after the flood.
    run.rows = window.Rows().rowCount();
    return run;
}

// What a person does to stop a search, each timed from the call to its return.
struct Stops
{
    double refreshMs = 0; // a Refresh on the flooded adapter
    double adapterMs = 0; // a Refresh on the other adapter
    double closeMs = 0;   // the window closed and gone

    // The figure compared between quiet and flooded runs is the slowest of the three stops.
    double Worst() const { return std::max({refreshMs, adapterMs, closeMs}); }
};

// As fast as the sender goes: the stops must hold under the worst a link brings.
constexpr int kStopsRate = 1000000;

// Opens a window listening on the testbed adapter and, if `flooded`, floods it at kStopsRate for 4
// s. It then times a Refresh, a switch to the other adapter, and the window's close. The quiet run
// uses exactly the same steps, so the two can be compared.
Stops TimeStops(const Testbed& testbed, bool flooded)
{
    const auto timed = [](const std::function<void()>& action) {
        const Clock::time_point start = Clock::now();
        action();
        return Milliseconds(Clock::now() - start);
    };
    auto window = std::make_unique<WindowDriver>(DeviceFamily::Json);
    window->ChooseAdapter(QString::fromStdString(testbed.interface));
    window->Refresh();
    std::optional<Flood> flood;
    if (flooded) {
        flood.emplace(testbed, static_cast<std::uint32_t>(window->Form().InstanceID()) ^ 1u,
                      kStopsRate, 4);
    }
    RunFor(1s); // the flood under way, the receiving thread's queue full
    Stops stops;
    // A Refresh while the flood is under way, on the adapter being flooded.
    stops.refreshMs = timed([&] { window->Refresh(); });
    RunFor(300ms);
    window->ChooseAdapter(QString::fromStdString(testbed.otherInterface));
    stops.adapterMs = timed([&] { window->Refresh(); });
    window->ChooseAdapter(QString::fromStdString(testbed.interface));
    // Goes back to the flooded adapter so the close is timed with the window listening where the
    // flood arrives.
    window->Refresh();
    RunFor(300ms);
    // Includes destroying the window through reset, so any wait during teardown counts toward
    // closeMs.
    stops.closeMs = timed([&] {
        window->Form().close();
        window.reset();
    });
    if (flood) {
        // Waits for the flood to run its 4 s out, so the next measurement starts on a quiet link.
        flood->Finish();
    }
    return stops;
}

std::string Describe(const Stops& stops)
{
    return Formatted("Refresh %.1f ms, other adapter %.1f ms, close %.1f ms", stops.refreshMs,
                  stops.adapterMs, stops.closeMs);
}

std::string Describe(const FloodRun& run)
{
    return Formatted("%llu sent, %llu read, %llu dropped by the kernel, stall %.1f ms, %.2f us of "
                  "CPU each",
                  run.sent, static_cast<unsigned long long>(run.read),
                  static_cast<unsigned long long>(run.kernelDrops), run.stallMs,
                  1e6 * run.cpuSeconds / static_cast<double>(std::max<std::uint64_t>(run.read, 1)));
}

} // namespace

void RunFlood(const Testbed& testbed, Report& report)
{
    std::printf("flood: %d junk datagrams a second for %d s\n", Flood::kRate, Flood::kSeconds);
    std::fflush(stdout);
    int bufferBytes = 0;
    // The window runs first because BareFlood needs the buffer size WindowFlood reads from the
    // window's socket.
    const FloodRun window = WindowFlood(testbed, bufferBytes);
    std::printf("  window: %s, %d rows\n", Describe(window).c_str(), window.rows);
    const FloodRun bare = BareFlood(testbed, bufferBytes);
    std::printf("  bare recvmmsg: %s\n", Describe(bare).c_str());
    report.Add("flood.stall_vs_bare", Better::Lower,
               Ratio(window.stallMs, bare.stallMs, kShortestBaselineMs),
               Formatted("longest event-loop stall %.1f ms; with a bare recvmmsg thread under the "
                      "same flood %.1f ms",
                      window.stallMs, bare.stallMs));
    // CPU seconds per datagram the kernel delivered, with the same guard against zero as Describe.
    const auto perDatagram = [](const FloodRun& run) {
        return run.cpuSeconds / static_cast<double>(std::max<std::uint64_t>(run.read, 1));
    };
    report.Add("flood.cpu_per_junk_vs_bare", Better::Lower, perDatagram(window) / perDatagram(bare),
               Formatted("%.2f us of CPU per junk datagram, %llu of %llu read, %llu lost, %d rows; "
                      "bare recvmmsg %.2f us",
                      1e6 * perDatagram(window), static_cast<unsigned long long>(window.read),
                      window.sent, static_cast<unsigned long long>(window.kernelDrops), window.rows,
                      1e6 * perDatagram(bare)));

    std::printf("Refresh during a flood: another copy's frames as fast as they can be sent\n");
    std::fflush(stdout);
    // The quiet run is the baseline for the flooded one. Both run under the same steps.
    const Stops quiet = TimeStops(testbed, false);
    const Stops flooded = TimeStops(testbed, true);
    std::printf("  quiet: %s\n  flooded: %s\n", Describe(quiet).c_str(), Describe(flooded).c_str());
    report.Add("flood.stops_vs_quiet", Better::Lower,
               Ratio(flooded.Worst(), quiet.Worst(), kShortestBaselineMs),
               Formatted("slowest stop under the flood %.1f ms (target 100 ms): %s; without a "
                      "flood: %s",
                      flooded.Worst(), Describe(flooded).c_str(), Describe(quiet).c_str()));
}
