// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/devicelistview.h"
#include "app/utility.h"
#include "bench/barereceiver.h"
#include "bench/probes.h"
#include "bench/scenarios.h"
#include "bench/windowdriver.h"
#include "lists/devicelistmodel.h"
#include "protocol/dottedquad.h"
#include "protocol/frame.h"
#include "protocol/jsonreply.h"
#include "protocol/textreply.h"
#include "search/rows/rowstore.h"
#include "tests/support/devicesim.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <QCoreApplication>
#include <QProcess>
#include <QUdpSocket>
#include <rapidjson/reader.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Burst sizes run for each device family by RunBursts: a thousand, ten thousand and fifty thousand
// simulated devices, each answering once.
constexpr std::size_t kDeviceCounts[] = {1000, 10000, 50000};
// The one size used for the throughput and command-line drains and for the bare baselines, so that
// their rates compare.
constexpr std::size_t kThroughputDevices = 50000;
// The instance number carried by every request the bench itself sends; the reply reader is later
// given the same number, so that the collected replies pass its gate.
constexpr std::uint32_t kBareInstance = 0x2468ACE;
// 256 << 20 bytes is 256 MiB, applied both to the bare receiver and, through SO_RCVBUFFORCE, to
// the Qt socket, so that both drains start from the same full queue.
constexpr int kDrainBufferBytes = 256 << 20; // holds every reply of the largest burst
// How long the wire, a socket queue or the model must stay still before a burst counts as over.
constexpr auto kQuiet = 300ms;
constexpr int kDrains = 3; // of each bare baseline, the fastest counting

// Every measured loop adds its results here, so that the parsing and scanning it times are not
// optimised away.
std::atomic<std::size_t> g_sink;

// Takes the vector by value so that sorting does not touch the caller's copy.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Returns 0 for no values; for an even count it takes the upper of the two middle values, so
    // {1, 2, 3, 4} gives 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

// The worst of the runs' longest event-loop stalls, against the idle loop's.
void ReportStall(Report& report, const std::string& name, const std::vector<double>& stalls,
                 double idleStallMs)
{
    // Expects at least one run in `stalls`; the reported figure is the worst of them, not the
    // median, which only appears in the text.
    const double worst = *std::max_element(stalls.begin(), stalls.end());
    // The ratio of the worst stall to the idle loop's goes through Ratio with kShortestBaselineMs,
    // and a lower ratio is better.
    report.Add(name + ".stall_vs_idle", Better::Lower,
               Ratio(worst, idleStallMs, kShortestBaselineMs),
               Formatted("longest event-loop stall %.1f ms (worst; median %.1f); idle loop %.1f ms",
                      worst, Median(stalls), idleStallMs));
}

std::string Mib(double bytes)
{
    // Divides by 1 << 20 and rounds, so 268435456 bytes prints as "256 MiB".
    return Formatted("%.0f MiB", bytes / (1 << 20));
}

// A list sorted and filtered while the burst comes in; after it, the filter changed.
struct ListSetup
{
    // Applied before the burst starts, so that every arriving row is filtered as it comes in.
    QString filter;
    // A column index into the view, applied with sortByColumn together with `order`.
    int sortColumn;
    Qt::SortOrder order;
    QStringList laterFilters; // applied one by one once the burst is in
};

// The figures of one window run over one burst, with each time measured from the wire as seen by
// an ArrivalWatch.
struct WindowBurst
{
    // Rows in the device model itself, before any filter, as opposed to `listed`.
    std::size_t shown = 0;
    std::size_t listed = 0;     // rows the view shows
    double listedTailMs = 0;    // the view's last change after the last reply on the wire
    double listedTakenInMs = 0; // first reply on the wire to the view's last change
    double filterMs = 0;        // the slowest of the later filters, until painted
    double paintMs = 0;         // a repaint of the list as it then stands, alone
    double tailMs = 0;          // last row in the model after the last reply on the wire
    double burstMs = 0;         // first to last reply on the wire
    double takenInMs = 0;       // first reply on the wire to the last row in the model
    double stallMs = 0;         // longest event-loop stall from the click until the burst is in
    double cpuSeconds = 0;      // the process, from the click to the last row
    // The rise in the UDP receive-buffer error counter over the run, taken from ReadUdpCounters
    // before and after.
    std::uint64_t kernelDrops = 0;
    int bufferBytes = 0; // the listener's receive buffer
};

// Runs one burst through a full window: chooses the adapter, applies the optional list setup, then
// clicks refresh and times the model and the view against the wire. The simulator must already be
// answering on the testbed's namespace.
WindowBurst RunWindowBurst(const Testbed& testbed, DeviceFamily family, std::size_t devices,
                           const ListSetup* list = nullptr)
{
    WindowDriver window(family);
    window.ChooseAdapter(QString::fromStdString(testbed.interface));
    DeviceListView& view = window.View();
    if (list != nullptr) {
        window.Filter(list->filter);
        view.sortByColumn(list->sortColumn, list->order);
    }
    // Lets the window settle after the adapter, filter and sort are set, so that none of that work
    // falls inside the measured span.
    RunFor(200ms);
    DeviceListModel& rows = window.Rows();
    // Starts at the clock's epoch; if the view never changes, the listed times come out far
    // negative rather than missing.
    Clock::time_point lastListed{};
    const auto listed = [&lastListed] { lastListed = Clock::now(); };
    // The model the view displays; its row count and its signals give the `listed` figures, while
    // `rows` gives `shown`.
    const QAbstractItemModel& shownRows = *view.model();
    const auto inserted = QObject::connect(&shownRows, &QAbstractItemModel::rowsInserted, listed);
    // A sorted view may move rows in place rather than insert them, so both kinds of change stamp
    // the time of the last view change.
    const auto relaid = QObject::connect(&shownRows, &QAbstractItemModel::layoutChanged, listed);

    ArrivalWatch watch(testbed.interface, devices);
    StallProbe probe;
    WindowBurst burst;
    Clock::time_point lastRow{};
    bool complete = false;
    // Stamps the time of each insertion into the device model and closes the CPU span once the
    // model first holds `devices` rows.
    const auto connection = QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&] {
        lastRow = Clock::now();
        if (!complete && static_cast<std::size_t>(rows.rowCount()) >= devices) {
            complete = true;
            // Here burst.cpuSeconds still holds the starting reading taken just before the click,
            // so this line replaces it with the span; the `complete` flag makes sure it runs once.
            burst.cpuSeconds = ProcessCpuSeconds() - watch.CpuSeconds() - burst.cpuSeconds;
        }
    });
    const UdpCounters before = ReadUdpCounters();
    // The starting reading: process CPU time less watch.CpuSeconds(), which the completion handler
    // or the fallback after the loop subtracts again.
    burst.cpuSeconds = ProcessCpuSeconds() - watch.CpuSeconds();
    // The stall probe is started before the click so that the refresh's own handling is measured
    // too.
    probe.Start();
    window.Refresh();
    // Read after the refresh, once the listener's socket is bound on the reply port, and later
    // handed to the bare burst so that both get the same buffer.
    burst.bufferBytes = ReceiveBufferOfPort(kReplyPort);
    RunUntil(
        [&] {
            // Ends once packets have been seen, the wire has been quiet for kQuiet, and either
            // every row is in or no row has come for kQuiet; since lastRow starts at the epoch, a
            // run with no rows at all ends as soon as the wire is quiet, and in any case after
            // thirty seconds.
            return watch.Packets() > 0 && watch.Quiet(kQuiet) &&
                   (complete || Clock::now() - lastRow > kQuiet);
        },
        30s);
    burst.stallMs = probe.Stop();
    // Disconnected before the later filters run, so that their insertions do not move lastRow or
    // the CPU span.
    QObject::disconnect(connection);
    if (!complete) {
        // A run that never reached `devices` rows still gets its CPU span, ending here instead of
        // at the last row.
        burst.cpuSeconds = ProcessCpuSeconds() - watch.CpuSeconds() - burst.cpuSeconds;
    }
    QObject::disconnect(inserted);
    QObject::disconnect(relaid);
    burst.shown = static_cast<std::size_t>(rows.rowCount());
    burst.listed = static_cast<std::size_t>(shownRows.rowCount());
    // Negative when the view's last change came before the last reply was seen on the wire.
    burst.listedTailMs = Milliseconds(lastListed - watch.Completed());
    burst.listedTakenInMs = Milliseconds(lastListed - watch.FirstArrival());
    // Only list runs carry later filters; without a setup the loop runs over an empty list.
    for (const QString& filter : list != nullptr ? list->laterFilters : QStringList()) {
        const Clock::time_point start = Clock::now();
        window.Filter(filter);
        view.viewport()->repaint(); // the list as the user then sees it
        // Processes what the filter change queued, so the time covers the filter, the repaint and
        // the events they caused; the slowest of the filters is kept.
        QCoreApplication::processEvents();
        burst.filterMs = std::max(burst.filterMs, Milliseconds(Clock::now() - start));
    }
    if (list != nullptr) {
        const Clock::time_point start = Clock::now();
        // A repaint with nothing changed, to separate the cost of painting from the cost of
        // filtering.
        view.viewport()->repaint();
        QCoreApplication::processEvents();
        burst.paintMs = Milliseconds(Clock::now() - start);
    }
    burst.tailMs = Milliseconds(lastRow - watch.Completed());
    burst.burstMs = Milliseconds(watch.Completed() - watch.FirstArrival());
    burst.takenInMs = Milliseconds(lastRow - watch.FirstArrival());
    // The counter difference spans the whole run, later filters included.
    burst.kernelDrops = ReadUdpCounters().rcvbufErrors - before.rcvbufErrors;
    return burst;
}

// The same burst taken by a bare socket with no program work, as the yardstick for a WindowBurst.
struct BareBurst
{
    std::size_t delivered = 0;
    double tailMs = 0;
    // Measured against the same ArrivalWatch, so it compares directly with WindowBurst::takenInMs.
    double takenInMs = 0; // first reply on the wire to the last datagram read
    std::uint64_t kernelDrops = 0;
};

// Binds the reply port itself with the window's buffer size, so the bare socket and the window
// meet the burst under the same kernel limits. Called after the window run, with the same
// simulator still answering.
BareBurst RunBareBurst(const Testbed& testbed, std::size_t devices, int bufferBytes)
{
    BareReceiver receiver(testbed.address, kReplyPort, bufferBytes);
    ArrivalWatch watch(testbed.interface, devices);
    const UdpCounters before = ReadUdpCounters();
    // Sent with kBareInstance from the receiver's own socket, so the replies queue there.
    receiver.SendDiscovery(kBareInstance);
    // No stop flag: the read ends when `devices` datagrams are in or nothing came for kQuiet.
    const BareReceiver::Stream stream = receiver.Receive(devices, kQuiet, nullptr);
    // Waits for the wire to fall quiet before reading the watch, so that Completed() marks the
    // true last reply even if the receiver stopped early.
    while (!watch.Quiet(100ms)) {
        std::this_thread::sleep_for(10ms);
    }
    BareBurst burst;
    burst.delivered = stream.datagrams;
    // Negative when the receiver read its last datagram before the watch had seen the last reply.
    burst.tailMs = Milliseconds(stream.last - watch.Completed());
    burst.takenInMs = Milliseconds(stream.last - watch.FirstArrival());
    burst.kernelDrops = ReadUdpCounters().rcvbufErrors - before.rcvbufErrors;
    return burst;
}

// How fast the same replies can be taken by bare means, each from a queue already full.
struct Baselines
{
    // The count of the last bare drain, not of every drain.
    std::size_t datagrams = 0;
    // The fastest of the kDrains drains, in datagrams per second.
    double recvmmsgPerSecond = 0;
    // Same measure for Qt's hasPendingDatagrams and readDatagram loop over a queue filled the same
    // way.
    double qtPerSecond = 0;
    double parsePerSecond = 0;  // bare RapidJSON (JSON family) or a bare comma split (text)
    double readerPerSecond = 0; // the program's gate and reply reader
};

// Calls `work` over all of `items` until `minimum` has passed; calls per second.
template <typename Work>
double Rate(const std::vector<std::string>& items, Work work, Clock::duration minimum = 300ms)
{
    // `calls` counts items handed to `work`, not passes over the list.
    std::size_t calls = 0;
    std::size_t sink = 0;
    const Clock::time_point start = Clock::now();
    // The clock is checked only between whole passes, so at least one full pass always runs; with
    // 50000 items taking 20 ms a pass, fifteen passes fill 300 ms and the rate is 750000 / 0.3 s,
    // about 2.5 million per second. An empty list gives zero.
    while (Clock::now() - start < minimum) {
        for (const std::string& item : items) {
            sink += work(item);
        }
        calls += items.size();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    g_sink += sink; // keeps the work from being optimised away
    // Divides by the span actually elapsed, which can exceed `minimum` by up to one pass.
    return static_cast<double>(calls) / seconds;
}

std::size_t BareJsonParse(const std::string& datagram)
{
    // The datagram must hold at least the whole frame header; the payload starts right after it,
    // and its length is the header's last byte read as unsigned, at most 255. A length past the
    // end is clamped by substr.
    const std::string_view payload = std::string_view{datagram}.substr(
        kFrameHeaderSize, static_cast<unsigned char>(datagram[kFrameHeaderSize - 1]));
    // Parsed with the base handler, which does nothing with the values, so this measures parsing
    // alone.
    rapidjson::Reader reader;
    rapidjson::BaseReaderHandler<> handler;
    rapidjson::MemoryStream stream(payload.data(), payload.size());
    // Counts one for each payload that parses without error.
    return reader.Parse(stream, handler).IsError() ? 0 : 1;
}

std::size_t BareTextSplit(const std::string& datagram)
{
    // Frames the payload the same way as BareJsonParse.
    std::string_view payload = std::string_view{datagram}.substr(
        kFrameHeaderSize, static_cast<unsigned char>(datagram[kFrameHeaderSize - 1]));
    // Keeps at most eight fields; after eight, the rest of the payload is not split.
    std::array<std::string_view, 8> fields{};
    std::size_t count = 0;
    while (count < fields.size()) {
        const std::size_t comma = payload.find(',');
        // With no comma left, substr(0, npos) takes the rest as the last field.
        fields[count++] = payload.substr(0, comma);
        if (comma == std::string_view::npos) {
            break;
        }
        payload.remove_prefix(comma + 1);
    }
    // Mixes the first field's length into the result so the split's output is used; "a,bc,d" gives
    // three fields and returns 3 + 1 = 4.
    return count + fields[0].size();
}

// Fills a bare socket with the devices' replies `kDrains` times and takes the fastest drain,
// the steadiest measure of what the kernel can hand over; keeps the replies of the last.
Baselines MeasureBaselines(const Testbed& testbed, DeviceFamily family)
{
    // Simulates kThroughputDevices devices for the whole measurement; it is torn down when the
    // function returns.
    const DeviceSim simulator(testbed.deviceNamespace, {"--family", FamilyText(family), "--count",
                                                        std::to_string(kThroughputDevices)});
    Baselines baselines;
    std::vector<std::string> datagrams;
    {
        // Bound in a scope of its own so that it is gone before the Qt socket binds the same port
        // without sharing it.
        BareReceiver receiver(testbed.address, kReplyPort, kDrainBufferBytes);
        // Each drain sends a fresh discovery and waits for the queue to stop growing, so every
        // drain reads from a queue already full.
        for (int drains = 0; drains < kDrains; ++drains) {
            receiver.SendDiscovery(kBareInstance);
            WaitUntilQueueSettles(receiver.Descriptor(), kQuiet, 30s);
            const BareReceiver::Drain drain = receiver.DrainQueued();
            // Overwritten each round, so it ends as the count of the last drain.
            baselines.datagrams = drain.datagrams;
            baselines.recvmmsgPerSecond = std::max(
                baselines.recvmmsgPerSecond, static_cast<double>(drain.datagrams) / drain.seconds);
        }
        // One more burst, collected with copies, so that the copying stays out of the timed
        // drains; these datagrams feed the parse and reader rates below.
        receiver.SendDiscovery(kBareInstance);
        WaitUntilQueueSettles(receiver.Descriptor(), kQuiet, 30s);
        datagrams = receiver.TakeQueued();
    }
    {
        QUdpSocket socket;
        // Binds with DontShareAddress on the reply port, the same port as the bare receiver used.
        socket.bind(QHostAddress(QString::fromStdString(testbed.address)), kReplyPort,
                    QAbstractSocket::DontShareAddress);
        const int fd = static_cast<int>(socket.socketDescriptor());
        // Forces the same 256 MiB buffer as the bare receiver past the system cap; SO_RCVBUFFORCE
        // on Linux needs the network-administration capability.
        setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &kDrainBufferBytes, sizeof kDrainBufferBytes);
        // The same discovery frame with kBareInstance, built here because the Qt socket sends it
        // itself.
        const std::string frame = BuildFrame(cmdDiscover, kBareInstance, {});
        // 65536 bytes holds any UDP datagram.
        std::vector<char> buffer(65536);
        for (int drains = 0; drains < kDrains; ++drains) {
            socket.writeDatagram(frame.data(), static_cast<qint64>(frame.size()),
                                 QHostAddress(QString::fromLatin1(kBroadcastAddress.data())),
                                 kDevicePort);
            WaitUntilQueueSettles(fd, kQuiet, 30s);
            std::size_t read = 0;
            const Clock::time_point start = Clock::now();
            // Reads until Qt reports nothing pending; the timed span starts after the queue has
            // settled, so it covers reading alone.
            while (socket.hasPendingDatagrams()) {
                socket.readDatagram(buffer.data(), static_cast<qint64>(buffer.size()));
                ++read;
            }
            baselines.qtPerSecond =
                std::max(baselines.qtPerSecond,
                         static_cast<double>(read) /
                             std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    if (family == DeviceFamily::Json) {
        // Parses the collected datagrams with RapidJSON alone, the lower bound for the reply
        // path's own JSON work.
        baselines.parsePerSecond = Rate(datagrams, BareJsonParse);
        // Into cells kept from reply to reply, as the reply path reads.
        JsonCells cells;
        // The program's own gate and reader; a payload that fails either step counts zero, so a
        // wrong instance would show up as a zero rate in the work sum rather than as an error.
        baselines.readerPerSecond = Rate(datagrams, [&cells](const std::string& datagram) {
            const auto payload = ReadReply(datagram, kBareInstance);
            return payload && ReadJsonReply(*payload, cells) ? std::size_t{1} : std::size_t{0};
        });
    } else {
        // The text family's bare yardstick is the comma split.
        baselines.parsePerSecond = Rate(datagrams, BareTextSplit);
        TextCells cells;
        baselines.readerPerSecond = Rate(datagrams, [&cells](const std::string& datagram) {
            const auto payload = ReadReply(datagram, kBareInstance);
            return payload && ReadTextReply(*payload, cells) ? std::size_t{1} : std::size_t{0};
        });
    }
    return baselines;
}

// Waits until the burst's packets have all passed `watch`, and a little more.
void WaitForBurst(const ArrivalWatch& watch, std::size_t devices)
{
    const Clock::time_point limit = Clock::now() + 30s;
    // Waits until at least `devices` packets have passed and the wire has been quiet for 100 ms;
    // if fewer arrive, it waits the full thirty seconds.
    while ((watch.Packets() < devices || !watch.Quiet(100ms)) && Clock::now() < limit) {
        std::this_thread::sleep_for(10ms);
    }
}

struct CliDrain
{
    std::size_t printed = 0; // jsonl records
    // Starts at SIGCONT and ends once the process has exited and its output has been read whole.
    double seconds = 0;      // from letting it go on to its exit, its output read whole
    std::uint64_t kernelDrops = 0;
};

// `netfindra-cli search --format jsonl` taking replies already queued in its socket: stopped
// once its request is out, let go once the devices' answers, held back by the simulator, are
// all in. Its wait is over by then, so it prints at once.
CliDrain MeasureCliDrain(const Testbed& testbed, DeviceFamily family, std::size_t devices)
{
    // The two-second reply delay leaves time to stop the command-line process before any answer
    // reaches it.
    const DeviceSim simulator(
        testbed.deviceNamespace,
        {"--family", FamilyText(family), "--count", std::to_string(devices), "--delay-ms", "2000"});
    const UdpCounters before = ReadUdpCounters();
    ArrivalWatch watch(testbed.interface, devices);
    QProcess cli;
    // Forwards its errors to the bench's own stderr, while its standard output is collected below.
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cli.start(QStringLiteral(NETFINDRA_BENCH_CLI_PATH),
              {QStringLiteral("search"), QStringLiteral("--adapter"),
               QString::fromStdString(testbed.interface), QStringLiteral("--family"),
               QString::fromLatin1(FamilyText(family)), QStringLiteral("--wait"),
               QStringLiteral("1"), QStringLiteral("--format"), QStringLiteral("jsonl")});
    if (!cli.waitForStarted(10000)) {
        throw std::runtime_error("netfindra-cli did not start");
    }
    const auto pid = static_cast<pid_t>(cli.processId());
    const Clock::time_point limit = Clock::now() + 10s;
    // A first log line from the simulator shows the request has reached it, so the process has
    // sent its request; waits at most ten seconds for it.
    while (simulator.LogLines().empty() && Clock::now() < limit) {
        std::this_thread::sleep_for(1ms);
    }
    // Stopped with its request out, so every reply queues in its socket; the kernel drops counted
    // next are those that overflowed that queue while it was stopped.
    kill(pid, SIGSTOP);
    WaitForBurst(watch, devices);
    CliDrain drain;
    drain.kernelDrops = ReadUdpCounters().rcvbufErrors - before.rcvbufErrors;
    const Clock::time_point resumed = Clock::now();
    kill(pid, SIGCONT);
    QByteArray output;
    // Keeps reading until the process has exited and nothing is left in its output, so no trailing
    // records are lost.
    while (cli.state() != QProcess::NotRunning || cli.bytesAvailable() > 0) {
        cli.waitForReadyRead(100);
        output += cli.readAll();
    }
    drain.seconds = std::chrono::duration<double>(Clock::now() - resumed).count();
    // One jsonl record per line, so counting newlines counts printed devices.
    drain.printed = static_cast<std::size_t>(output.count('\n'));
    return drain;
}

struct PathDrain
{
    // The row count the child reports on its "drained" line.
    int rows = 0;
    double seconds = 0;    // from letting the window go on to its last row
    // The difference between the CPU readings on the child's "drained" and "listening" lines.
    double cpuSeconds = 0; // the window process's, over the same span
    std::uint64_t kernelDrops = 0;
};

// The whole reply path taking replies already queued in its socket, as the bare drain does:
// the window (`program`, the probe) runs in a process of its own, stopped while the replies
// arrive.
PathDrain MeasurePathDrain(const Testbed& testbed, DeviceFamily family, std::size_t devices,
                           const QString& program)
{
    // The child is expected to print "listening <instance> <cpu>" once its socket is bound and
    // later "drained <rows> <time> <cpu>".
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The environment names the bench's offscreen screen.
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(program, {QStringLiteral("drain"), QString::fromLatin1(FamilyText(family)),
                           QString::number(devices)});
    // Waits up to sixty seconds per read for a whole line, then splits it on spaces; a timeout
    // yields a short or empty line, which the checks below turn into an error.
    const auto readLine = [&window] {
        while (!window.canReadLine() && window.waitForReadyRead(60000)) {
        }
        return window.readLine().trimmed().split(' ');
    };
    const QList<QByteArray> listening = readLine();
    if (listening.size() != 3 || listening[0] != "listening") {
        throw std::runtime_error("the window for the drain did not start listening");
    }
    const auto pid = static_cast<pid_t>(window.processId());
    // Stopped after it is listening, so that the whole burst queues in its socket before it reads
    // anything.
    kill(pid, SIGSTOP);
    PathDrain drain;
    Clock::time_point resumed;
    {
        // Scoped so that the simulator ends once the window has been let go.
        const DeviceSim simulator(testbed.deviceNamespace, {"--family", FamilyText(family),
                                                            "--count", std::to_string(devices)});
        const UdpCounters before = ReadUdpCounters();
        ArrivalWatch watch(testbed.interface, devices);
        // From a port of its own: the replies go to the window's.
        BareReceiver requester(testbed.address, 0, 1 << 16);
        // The discovery carries the child's own instance number, so the child's reader accepts the
        // replies even though this socket sent the request.
        requester.SendDiscovery(listening[1].toUInt());
        WaitForBurst(watch, devices);
        drain.kernelDrops = ReadUdpCounters().rcvbufErrors - before.rcvbufErrors;
        resumed = Clock::now();
        kill(pid, SIGCONT);
    }
    // Read before waiting for the child to finish, so the line is taken while the process is still
    // running.
    const QList<QByteArray> drained = readLine();
    window.waitForFinished(10000);
    if (drained.size() != 4 || drained[0] != "drained") {
        throw std::runtime_error("the window did not report its drain");
    }
    drain.rows = drained[1].toInt();
    // The child reports its last row as a count of Clock ticks, compared here with `resumed` taken
    // in this process; the two must share Clock's epoch for the span to hold.
    drain.seconds = std::chrono::duration<double>(
                        Clock::time_point{Clock::duration{drained[2].toLongLong()}} - resumed)
                        .count();
    drain.cpuSeconds = drained[3].toDouble() - listening[2].toDouble();
    return drain;
}

void ReportCli(DeviceFamily family, const Testbed& testbed, const Baselines& bare, Report& report)
{
    std::printf("cli: %zu %s replies\n", kThroughputDevices, FamilyText(family));
    std::fflush(stdout);
    std::vector<CliDrain> cliDrains;
    // Runs the command-line drain `repeats` times, printing each so progress shows as it goes.
    for (int repeat = 0; repeat < testbed.repeats; ++repeat) {
        cliDrains.push_back(MeasureCliDrain(testbed, family, kThroughputDevices));
        const CliDrain& d = cliDrains.back();
        std::printf("  netfindra-cli printed %zu in %.1f ms, %llu dropped by the kernel\n",
                    d.printed, d.seconds * 1e3, static_cast<unsigned long long>(d.kernelDrops));
    }
    // The fewest records printed across the repeats, for the completeness figure.
    const auto fewest = std::min_element(
        cliDrains.begin(), cliDrains.end(),
        [](const CliDrain& a, const CliDrain& b) { return a.printed < b.printed; });
    // The run with the highest printed-per-second rate, chosen separately from the fewest, so the
    // two figures may come from different runs.
    const auto fastest = std::max_element(cliDrains.begin(), cliDrains.end(),
                                          [](const CliDrain& a, const CliDrain& b) {
                                              return static_cast<double>(a.printed) / a.seconds <
                                                     static_cast<double>(b.printed) / b.seconds;
                                          });
    const std::string cli = std::string{"cli."} + FamilyText(family);
    // A fraction of the devices: 49000 of 50000 printed gives 0.98.
    report.Add(cli + ".printed", Better::Higher,
               static_cast<double>(fewest->printed) / kThroughputDevices,
               Formatted("worst of %d: %zu of %zu devices printed by search --format jsonl",
                      testbed.repeats, fewest->printed, kThroughputDevices));
    const double printedPerSecond = static_cast<double>(fastest->printed) / fastest->seconds;
    // Compares the command line's rate with the bare recvmmsg drain's, from baselines measured for
    // the same family.
    report.Add(
        cli + ".search_vs_recvmmsg", Better::Higher, printedPerSecond / bare.recvmmsgPerSecond,
        Formatted("queued replies to printed jsonl and exit %.0f devices/s (best of %d, "
               "%.1f ms); bare recvmmsg drain %.0f/s",
               printedPerSecond, testbed.repeats, fastest->seconds * 1e3, bare.recvmmsgPerSecond));
}

void ReportThroughput(DeviceFamily family, const Testbed& testbed, Report& report)
{
    std::printf("throughput: %zu %s replies\n", kThroughputDevices, FamilyText(family));
    std::fflush(stdout);
    // The fastest of the drains, as for the baselines.
    const auto drainFastest = [&testbed, family](const QString& program, const char* which) {
        std::vector<PathDrain> drains;
        for (int repeat = 0; repeat < testbed.repeats; ++repeat) {
            drains.push_back(MeasurePathDrain(testbed, family, kThroughputDevices, program));
            const PathDrain& d = drains.back();
            std::printf("  %s drained %d in %.1f ms, %.3f s of CPU, %llu dropped by the kernel\n",
                        which, d.rows, d.seconds * 1e3, d.cpuSeconds,
                        static_cast<unsigned long long>(d.kernelDrops));
        }
        return *std::max_element(drains.begin(), drains.end(),
                                 [](const PathDrain& a, const PathDrain& b) {
                                     return a.rows / a.seconds < b.rows / b.seconds;
                                 });
    };
    const PathDrain best = drainFastest(QStringLiteral(NETFINDRA_BENCH_WINDOW_PATH), "window");
    // The portable build is measured only when the testbed names its program; otherwise no
    // portable figure is reported.
    const std::optional<PathDrain> portable =
        testbed.portableWindow.empty()
            ? std::nullopt
            : std::optional<PathDrain>(drainFastest(QString::fromStdString(testbed.portableWindow),
                                                    "window (portable receive)"));
    // The bare baselines are taken after the window drains, each with its own simulator.
    const Baselines bare = MeasureBaselines(testbed, family);
    const double path = best.rows / best.seconds;
    // CPU time per listed row, not per reply sent.
    const double cpuPerReply = best.cpuSeconds / best.rows;
    const std::string name = std::string{"throughput."} + FamilyText(family);
    // The whole path's rate as a fraction of the bare recvmmsg drain's; 1.0 would mean the program
    // takes replies as fast as the bare socket.
    report.Add(name + ".path_vs_recvmmsg", Better::Higher, path / bare.recvmmsgPerSecond,
               Formatted("whole path %.0f replies/s (best of %d drains; %d of %zu queued replies "
                      "listed, %.2f us of CPU each); bare recvmmsg drain %.0f/s (%.2f us each)",
                      path, testbed.repeats, best.rows, kThroughputDevices, 1e6 * cpuPerReply,
                      bare.recvmmsgPerSecond, 1e6 / bare.recvmmsgPerSecond));
    if (portable) {
        const double portablePath = portable->rows / portable->seconds;
        report.Add(name + ".portable_vs_recvmmsg", Better::Higher,
                   portablePath / bare.recvmmsgPerSecond,
                   Formatted("whole path built with the portable receive path (Qt's datagram API) "
                          "%.0f replies/s (best of %d; %d of %zu listed); the recvmmsg path's "
                          "%.0f/s",
                          portablePath, testbed.repeats, portable->rows, kThroughputDevices, path));
    }
    // Whole-path rate against the bare parse or split alone, per family.
    report.Add(name + ".path_vs_parse", Better::Higher, path / bare.parsePerSecond,
               Formatted("bare %s %.0f/s (%.2f us each)",
                      family == DeviceFamily::Json ? "RapidJSON parse" : "comma split",
                      bare.parsePerSecond, 1e6 / bare.parsePerSecond));
    // Isolates the program's reader from receiving by comparing two rates measured on the same
    // collected datagrams.
    report.Add(name + ".reader_vs_parse", Better::Higher,
               bare.readerPerSecond / bare.parsePerSecond,
               Formatted("the program's gate and reply reader alone %.0f/s (%.2f us each)",
                      bare.readerPerSecond, 1e6 / bare.readerPerSecond));
    // Qt's plain datagram loop against recvmmsg, both draining a queue filled the same way.
    report.Add(name + ".qt_readdatagram_vs_recvmmsg", Better::Higher,
               bare.qtPerSecond / bare.recvmmsgPerSecond,
               Formatted("QUdpSocket hasPendingDatagrams/readDatagram loop %.0f/s", bare.qtPerSecond));
}

} // namespace

// For each family and burst size, runs `repeats` window bursts, each followed by a bare burst from
// the same simulator, and reports the worst completeness, the median time to take the burst in
// against the bare socket, and the worst stall.
void RunBursts(const Testbed& testbed, double idleStallMs, Report& report)
{
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        for (const std::size_t devices : kDeviceCounts) {
            std::printf("burst: %zu %s devices\n", devices, FamilyText(family));
            std::fflush(stdout);
            // One simulator per family and size, shared by every repeat of both kinds of run.
            DeviceSim simulator(testbed.deviceNamespace, {"--family", FamilyText(family), "--count",
                                                          std::to_string(devices)});
            std::vector<WindowBurst> windows;
            std::vector<BareBurst> bares;
            for (int repeat = 0; repeat < testbed.repeats; ++repeat) {
                windows.push_back(RunWindowBurst(testbed, family, devices));
                // The bare run gets the buffer size the window's listener actually had.
                bares.push_back(RunBareBurst(testbed, devices, windows.back().bufferBytes));
                const WindowBurst& w = windows.back();
                std::printf("  window %zu shown, tail %.1f ms, burst %.1f ms, stall %.1f ms, "
                            "cpu %.3f s, kernel drops %llu; bare %zu, tail %.1f ms, drops %llu\n",
                            w.shown, w.tailMs, w.burstMs, w.stallMs, w.cpuSeconds,
                            static_cast<unsigned long long>(w.kernelDrops), bares.back().delivered,
                            bares.back().tailMs,
                            static_cast<unsigned long long>(bares.back().kernelDrops));
                std::fflush(stdout);
            }
            // The run with the fewest rows shown; its drops and buffer are reported with it.
            const auto worstShown = std::min_element(
                windows.begin(), windows.end(),
                [](const WindowBurst& a, const WindowBurst& b) { return a.shown < b.shown; });
            const auto worstBare = std::min_element(
                bares.begin(), bares.end(),
                [](const BareBurst& a, const BareBurst& b) { return a.delivered < b.delivered; });
            std::vector<double> tails, bareTails, stalls, takenIn, bareTakenIn;
            for (std::size_t i = 0; i < windows.size(); ++i) {
                tails.push_back(windows[i].tailMs);
                stalls.push_back(windows[i].stallMs);
                takenIn.push_back(windows[i].takenInMs);
                bareTails.push_back(bares[i].tailMs);
                bareTakenIn.push_back(bares[i].takenInMs);
            }
            const double n = static_cast<double>(devices);
            const std::string name = Formatted("burst.%s.%zu", FamilyText(family), devices);
            report.Add(name + ".shown", Better::Higher, static_cast<double>(worstShown->shown) / n,
                       Formatted("worst of %d: %zu of %zu shown, %llu dropped by the kernel, "
                              "buffer %s; bare recvmmsg got %.3f (%zu)",
                              testbed.repeats, worstShown->shown, devices,
                              static_cast<unsigned long long>(worstShown->kernelDrops),
                              Mib(worstShown->bufferBytes).c_str(),
                              static_cast<double>(worstBare->delivered) / n, worstBare->delivered));
            // Medians are compared through Ratio; the worst tail appears only in the text.
            report.Add(name + ".taken_in_vs_bare", Better::Lower,
                       Ratio(Median(takenIn), Median(bareTakenIn), kShortestBaselineMs),
                       Formatted("last row %.1f ms after the last reply (worst; median %.1f; bare "
                              "recvmmsg %.1f); whole burst in the model %.1f ms after its first "
                              "reply, bare recvmmsg done after %.1f (medians)",
                              *std::max_element(tails.begin(), tails.end()), Median(tails),
                              Median(bareTails), Median(takenIn), Median(bareTakenIn)));
            ReportStall(report, name, stalls, idleStallMs);
        }
    }
}

void RunThroughput(const Testbed& testbed, Report& report)
{
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        ReportThroughput(family, testbed, report);
    }
}

// The same search of every row's cells as the filter, without the lists around it: a plain
// find per cell.
double BareScanMs(const RowStore& rows, const std::string& needle)
{
    // Times a scan of every row, counting each row with any matching cell once, without any filter
    // or view around it.
    const Clock::time_point start = Clock::now();
    std::size_t found = 0;
    for (std::size_t row = 0; row < rows.Size(); ++row) {
        for (std::size_t column = 0; column < rows.Columns(); ++column) {
            if (rows.Cell(row, column).find(needle) != std::string::npos) {
                ++found;
                // Stops at the first match in a row, so a row counts once however many of its
                // cells match.
                break;
            }
        }
    }
    g_sink += found;
    return Milliseconds(Clock::now() - start);
}

// Runs json bursts of ten and fifty thousand devices into a sorted, filtered list and compares the
// list's completion, stall and later refiltering against a bare socket and a bare scan.
void RunLists(const Testbed& testbed, double idleStallMs, Report& report)
{
    // Half the devices carry a product name the filter keeps; the list is sorted by address,
    // highest first, so that new rows keep going in above the others.
    const ListSetup list{QStringLiteral("-H"),
                         static_cast<int>(JsonColumn::IpAddress),
                         Qt::DescendingOrder,
                         {QStringLiteral("qm7093e"), QStringLiteral("-h")}};
    for (const std::size_t devices : {std::size_t{10000}, std::size_t{50000}}) {
        std::printf("lists: %zu json devices, sorted and half filtered\n", devices);
        std::fflush(stdout);
        const std::string half = std::to_string(devices / 2);
        // Two simulators split the devices in half: one plain, one whose products carry the mark
        // the filter keeps.
        const DeviceSim plain(testbed.deviceNamespace, {"--family", "json", "--count", half});
        // Given its own first MAC and IP so that its half does not collide with the plain half's
        // addresses.
        const DeviceSim marked(testbed.deviceNamespace,
                               {"--family", "json", "--count", half, "--first-mac",
                                "02-00-01-00-00-00", "--first-ip", "10.210.0.1", "--product",
                                "QM7093E-H"});
        std::vector<WindowBurst> windows;
        std::vector<BareBurst> bares;
        std::vector<double> scans;
        for (int repeat = 0; repeat < testbed.repeats; ++repeat) {
            // Each repeat applies `list`: the filter and sort before the burst, then the later
            // filters.
            windows.push_back(RunWindowBurst(testbed, DeviceFamily::Json, devices, &list));
            bares.push_back(RunBareBurst(testbed, devices, windows.back().bufferBytes));
            const WindowBurst& w = windows.back();
            std::printf("  window %zu in, %zu listed, list tail %.1f ms, stall %.1f ms, filter "
                        "%.1f ms; bare %zu, tail %.1f ms\n",
                        w.shown, w.listed, w.listedTailMs, w.stallMs, w.filterMs,
                        bares.back().delivered, bares.back().tailMs);
            std::fflush(stdout);
        }
        {
            // The bare scan over rows like the devices', in a list of its own.
            RowStore rows(DeviceFamily::Json);
            for (std::size_t row = 0; row < devices; ++row) {
                // Addresses run upward from a fixed starting value, one per row.
                const std::string ip = DottedQuadText(0x0AC90164 + static_cast<std::uint32_t>(row));
                // The MAC's last four bytes are the row number, so row 258 gives
                // 02-00-00-00-01-02.
                const std::string mac = Formatted("02-00-%02zX-%02zX-%02zX-%02zX", row >> 24 & 0xff,
                                               row >> 16 & 0xff, row >> 8 & 0xff, row & 0xff);
                // Eleven cells per row, one per JSON column; even rows carry the plain product and
                // odd rows the marked one, so half the rows match.
                rows.Upsert(std::array<std::string, kJsonColumnCount>{
                    row % 2 == 0 ? "QM7093E" : "QM7093E-H", "1.0.0", "False", ip, "255.255.255.0",
                    "10.201.1.1", mac, "True", "80", "False", "443"});
            }
            // Five scans of the same store, later reduced to their median.
            for (int scan = 0; scan < 5; ++scan) {
                scans.push_back(BareScanMs(rows, "-h"));
            }
        }
        std::vector<double> tails, stalls, takenIn, bareTakenIn, filters, paints;
        // Starts at the device count, so the minimum over the runs can only fall from there.
        std::size_t worstIn = devices;
        std::size_t worstListed = devices;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            tails.push_back(windows[i].listedTailMs);
            stalls.push_back(windows[i].stallMs);
            takenIn.push_back(windows[i].listedTakenInMs);
            bareTakenIn.push_back(bares[i].takenInMs);
            filters.push_back(windows[i].filterMs);
            paints.push_back(windows[i].paintMs);
            worstIn = std::min(worstIn, windows[i].shown);
            worstListed = std::min(worstListed, windows[i].listed);
        }
        const double n = static_cast<double>(devices);
        const std::string name = Formatted("lists.json.%zu", devices);
        // The expected listed count is half the devices, the marked simulator's share.
        report.Add(name + ".in_model", Better::Higher, static_cast<double>(worstIn) / n,
                   Formatted("worst of %d: %zu of %zu replies in the model, %zu of %zu listed "
                          "under the filter",
                          testbed.repeats, worstIn, devices, worstListed, devices / 2));
        report.Add(name + ".listed_vs_bare", Better::Lower,
                   Ratio(Median(takenIn), Median(bareTakenIn), kShortestBaselineMs),
                   Formatted("last change of the sorted, filtered list %.1f ms after the last "
                          "reply (worst; median %.1f); whole burst listed %.1f ms after its "
                          "first reply, bare recvmmsg done after %.1f (medians)",
                          *std::max_element(tails.begin(), tails.end()), Median(tails),
                          Median(takenIn), Median(bareTakenIn)));
        ReportStall(report, name, stalls, idleStallMs);
        // The slowest later filter per run, reduced to its median, against the median bare scan.
        report.Add(name + ".filter_vs_scan", Better::Lower,
                   Ratio(Median(filters), Median(scans), kShortestBaselineMs),
                   Formatted("a new filter text applied and painted in %.1f ms (worst; median "
                          "%.1f); a bare scan of the cells %.1f ms (median); the list's paint "
                          "alone %.1f ms (median)",
                          *std::max_element(filters.begin(), filters.end()), Median(filters),
                          Median(scans), Median(paints)));
    }
}

void RunCli(const Testbed& testbed, Report& report)
{
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        // Measures fresh baselines for each family before its command-line runs, since ReportCli
        // compares with their recvmmsg rate.
        ReportCli(family, testbed, MeasureBaselines(testbed, family), report);
    }
}
