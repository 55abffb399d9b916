// SPDX-License-Identifier: GPL-3.0-or-later
// A bad half hour at full speed, for the window and for the command line alike: 5,000 devices
// searched again and again while some vanish and come back and others are moved by another
// program, batches configured, junk arriving at 50,000 frames a second, tabs and adapters
// switched. Every search must list every device there is; memory, descriptors and threads must
// stay flat once warm, and the window's event loop must never stall for long.
#include "app/commissiondialog.h"
#include "app/devicelistview.h"
#include "app/sendquestion.h"
#include "app/utility.h"
#include "app/viewrows.h"
#include "bench/flood.h"
#include "bench/probes.h"
#include "bench/scenarios.h"
#include "bench/windowdriver.h"
#include "lists/devicelistmodel.h"
#include "protocol/frame.h"
#include "protocol/payload.h"
#include "tests/support/devicesim.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;

// With `kJsonEach` and `kTextEach` this gives 10 × 400 + 2 × 500 = 5,000 devices, the figure the
// start-up lines print.
constexpr int kJsonSimulators = 10; // of 400 devices each
constexpr int kTextSimulators = 2;  // of 500
constexpr int kJsonEach = 400;
constexpr int kTextEach = 500;
constexpr int kJunkRate = 50000;
// `kBatch` is both the number of MACs `Steady` returns and the amount added to `batched` each
// round.
constexpr int kBatch = 50; // devices configured each round
// `kMovedEachRound` is the number of configure frames sent each round. It is also where `Steady`
// starts, so the batch never includes a device the other program moves.
constexpr int kMovedEachRound = 100;
// Once this much time has passed, the warm holdings are taken; in the window soak, stall
// measurement begins at that point too.
constexpr auto kWarmUp = 2min;

// `QProcess::execute` waits for `ip` to finish and returns its exit code, or a negative value if
// it could not start or crashed. Any nonzero result throws, with the full command in the message.
void Ip(const QStringList& arguments)
{
    if (QProcess::execute(QStringLiteral("ip"), arguments) != 0) {
        throw std::runtime_error("ip " + arguments.join(' ').toStdString() + " failed");
    }
}

// The simulated fleet behind the testbed's link and what of it is there now. Simulator 0 of
// each family stays; the others take turns being away, one at a time, and another program
// moves a hundred devices of the first each round. The link's network is widened to a /16 for
// the fleet to fit in it.
class Fleet final
{
public:
    explicit Fleet(const Testbed& testbed) : m_testbed(testbed)
    {
        Renumber("24", "16");
        for (int simulator = 0; simulator < kJsonSimulators + kTextSimulators; ++simulator) {
            m_simulators.push_back(Start(simulator));
        }
    }

    // Narrows the link back to /24. The simulators are still running at that point, because
    // members are destroyed only after this body finishes.
    ~Fleet() { Renumber("16", "24"); }
    Fleet(const Fleet&) = delete;
    Fleet& operator=(const Fleet&) = delete;

    // Counts only the simulators that are running now, each contributing its full size. JSON
    // simulators are indexes 0–9 and text simulators are 10–11, for example 9 × 400 = 3600 while
    // one is away.
    int JsonPresent() const { return Present(0, kJsonSimulators, kJsonEach); }
    int TextPresent() const { return Present(kJsonSimulators, kTextSimulators, kTextEach); }

    // One JSON simulator leaves, the one away before comes back; a hundred devices move.
    void Churn(int round)
    {
        // `away` cycles through 1 to 9, so simulator 0 never leaves. For example, round 0 stops
        // simulator 1; round 1 stops 2 and restarts 1; round 9 stops 1 again. Only one JSON
        // simulator is ever away at a time.
        const auto away = static_cast<std::size_t>(1 + round % (kJsonSimulators - 1));
        for (std::size_t simulator = 1; simulator < kJsonSimulators; ++simulator) {
            if (simulator == away) {
                m_simulators[simulator].reset();
            } else if (!m_simulators[simulator]) {
                m_simulators[simulator] = Start(static_cast<int>(simulator));
            }
        }
        for (int n = 0; n < kMovedEachRound; ++n) {
            const std::string frame =
                BuildFrame(cmdConfigure, 7,
                           JsonConfigurePayload(false,
                                                "10.201." + std::to_string(100 + round % 100) +
                                                    "." + std::to_string(n + 1),
                                                "255.255.0.0", "10.201.0.1", SimulatedMac(0, n)));
            m_other.writeDatagram(frame.data(), static_cast<qint64>(frame.size()),
                                  QHostAddress(QStringLiteral("10.201.255.255")), kDevicePort);
        }
    }

    // The MACs a batch may move: the first simulator's, never away, past the hundred the other
    // program moves.
    static std::set<std::string> Steady()
    {
        std::set<std::string> macs;
        // Returns simulator 0's devices 100–149. Their simulator never stops and the other program
        // never moves them, so only the batch changes their addresses. The set is ordered by MAC
        // text.
        for (int device = kMovedEachRound; device < kMovedEachRound + kBatch; ++device) {
            macs.insert(SimulatedMac(0, device));
        }
        return macs;
    }

private:
    // The old prefix is removed before the new one is added. If the delete fails, `Ip` throws and
    // the add is not attempted.
    void Renumber(const char* from, const char* to) const
    {
        const QString address = QString::fromStdString(m_testbed.address);
        const QString adapter = QString::fromStdString(m_testbed.interface);
        Ip({"addr", "del", address + '/' + from, "dev", adapter});
        Ip({"addr", "add", address + '/' + to, "dev", adapter});
    }

    std::unique_ptr<DeviceSim> Start(int simulator) const
    {
        const bool json = simulator < kJsonSimulators;
        return std::make_unique<DeviceSim>(
            m_testbed.deviceNamespace,
            std::vector<std::string>{"--family", json ? "json" : "text", "--count",
                                     std::to_string(json ? kJsonEach : kTextEach), "--first-mac",
                                     SimulatedMac(simulator, 0), "--first-ip",
                                     "10.201." + std::to_string(10 + 2 * simulator) + ".1",
                                     "--netmask", "255.255.0.0"});
    }

    int Present(int first, int count, int each) const
    {
        int present = 0;
        for (int simulator = first; simulator < first + count; ++simulator) {
            present += m_simulators[static_cast<std::size_t>(simulator)] ? each : 0;
        }
        return present;
    }

    const Testbed& m_testbed;
    std::vector<std::unique_ptr<DeviceSim>> m_simulators;
    // Frames sent from this socket come from neither the window nor the command line, so to them
    // the devices appear to be moved by another program.
    QUdpSocket m_other; // another program, moving devices
};

// `directory_iterator` skips `.` and `..`, so on `/proc/<pid>/fd` and `/proc/<pid>/task` this
// yields the descriptor and thread counts. It throws `filesystem_error` if the folder cannot be
// opened.
std::size_t Entries(const std::string& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

// What a process holds: its resident memory, descriptors and threads.
struct Holdings
{
    double residentMiB = 0;
    std::size_t files = 0;
    std::size_t threads = 0;
};

// `process` is either a process id or `"self"`, which `/proc` resolves to the calling process.
Holdings HoldingsOf(const std::string& process)
{
    return {ResidentMegabytes(process), Entries("/proc/" + process + "/fd"),
            Entries("/proc/" + process + "/task")};
}

// The running totals for one soak; `warm` and `end` are the holdings at warm-up and at the end.
struct SoakFigures
{
    int rounds = 0;
    long long searchedFor = 0; // devices the searches should have listed
    long long lost = 0;        // of those, not listed
    long long batched = 0;     // devices sent settings in a batch
    long long unverified = 0;  // of those
    double worstStallMs = 0;
    Holdings warm;
    Holdings end;
};

// Every twentieth round, how it is going.
void Progress(const SoakFigures& figures, Clock::time_point start, const Holdings& now)
{
    // Runs after `rounds` has been incremented, so the first report comes at round 20, never at
    // round 0.
    if (figures.rounds % 20 == 0) {
        std::printf("    %4.1f min, %d rounds: %lld of %lld not listed, %lld of %lld not verified; "
                    "%.2f MiB\n",
                    std::chrono::duration<double>(Clock::now() - start).count() / 60,
                    figures.rounds, figures.lost, figures.searchedFor, figures.unverified,
                    figures.batched, now.residentMiB);
        // Flushes so progress appears at once even when standard output is a pipe or a file.
        std::fflush(stdout);
    }
}

void Print(const char* who, const SoakFigures& figures, Report& report)
{
    std::printf("  %s: %d rounds; %lld of %lld devices not listed; %lld of %lld batched not "
                "verified; resident %.2f MiB warm, %.2f at the end; descriptors %zu, %zu; threads "
                "%zu, %zu; longest stall %.1f ms\n",
                who, figures.rounds, figures.lost, figures.searchedFor, figures.unverified,
                figures.batched, figures.warm.residentMiB, figures.end.residentMiB,
                figures.warm.files, figures.end.files, figures.warm.threads, figures.end.threads,
                figures.worstStallMs);
    const std::string name = std::string{"soak."} + who;
    // The listed share is 1 − lost / searchedFor, so 10 lost out of 50,000 gives 0.9998. The `max`
    // with 1 makes a soak of zero rounds score 1.0 instead of dividing by zero.
    report.Add(name + ".listed", Better::Higher,
               1.0 - static_cast<double>(figures.lost) /
                         static_cast<double>(std::max(figures.searchedFor, 1LL)),
               Formatted("%lld of %lld devices listed over %d rounds; %lld of %lld batched verified",
                      figures.searchedFor - figures.lost, figures.searchedFor, figures.rounds,
                      figures.batched - figures.unverified, figures.batched));
    // Compares the resident size at the end with the size once warm; 0.01 is passed as `Ratio`'s
    // third argument. In the command-line soak, both figures are peaks across its runs.
    report.Add(name + ".resident_growth", Better::Lower,
               Ratio(figures.end.residentMiB, figures.warm.residentMiB, 0.01),
               Formatted("%.2f MiB at the end / %.2f MiB once warm (%+.2f MiB; descriptors %zu then "
                      "%zu, threads %zu then %zu)",
                      figures.end.residentMiB, figures.warm.residentMiB,
                      figures.end.residentMiB - figures.warm.residentMiB, figures.warm.files,
                      figures.end.files, figures.warm.threads, figures.end.threads));
}

// The window, driven by code as a person would drive it.
class SoakedWindow final
{
public:
    SoakedWindow() : m_window(DeviceFamily::Json) {}

    // The longest each step a person takes held the window's thread, in milliseconds.
    const std::map<std::string, double>& Steps() const { return m_steps; }

    // Searches the family's tab through `adapter` and waits until the search is over; the rows
    // it lists.
    int Search(DeviceFamily family, const std::string& adapter)
    {
        // Picks the tab from `SlotOf(family)`, chooses the adapter, and times only the button
        // click, since the search goes on after the click returns. The end of the search is taken
        // to be when the status label's accessible description stops starting with "Searching on".
        // The row count is read after at most 30 s, whether or not that happened.
        Find<QTabWidget>(m_window.Form(), "PageControl1")
            .setCurrentIndex(static_cast<int>(SlotOf(family)));
        m_window.ChooseAdapter(QString::fromStdString(adapter));
        Timed("Refresh", [&] {
            Find<QPushButton>(m_window.Form(),
                              family == DeviceFamily::Json ? "Refresh" : "SPRefresh")
                .click();
        });
        RunUntil([this] { return !StatusText().startsWith(QStringLiteral("Searching on")); }, 30s);
        return View(family).model()->rowCount();
    }

    // Assigns the steady devices a range through the commissioning dialog; those not verified.
    int Commission(int round)
    {
        DeviceListView& view = View(DeviceFamily::Json);
        const std::set<std::string> steady = Fleet::Steady();
        Timed("select fifty rows", [&] {
            // All matching rows are gathered into one selection and applied once with
            // `ClearAndSelect | Rows`. This replaces any earlier selection and selects whole rows.
            // Each row's MAC cell is looked up in `steady`, and each model row goes through
            // `ViewIndexOf` to get the view's index.
            QItemSelection selection;
            const DeviceListModel& rows = RowsOf(view);
            for (int row = 0; row < rows.rowCount(); ++row) {
                if (steady.contains(std::string{rows.Cell(row, JsonColumn::Mac)})) {
                    const QModelIndex index = ViewIndexOf(view, row);
                    selection.select(index, index);
                }
            }
            view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
        });
        Timed("Assign addresses", [&] { view.findChild<QAction*>("AssignAddresses")->trigger(); });
        auto* dialog = m_window.Form().findChild<CommissionDialog*>();
        dialog->SetTiming({2000, 10000, 1000});
        dialog->findChild<QLineEdit*>("RangeNetmaskEdit")->setText("255.255.0.0");
        dialog->findChild<QLineEdit*>("RangeGatewayEdit")->setText("10.201.0.1");
        // The first address is 10.201.(200 + round % 50).1; round 7, for instance, starts at
        // 10.201.207.1. This third octet stays within 200–249, apart from the 100–199 range the
        // other program uses.
        dialog->findChild<QLineEdit*>("FirstAddressEdit")
            ->setText(QStringLiteral("10.201.%1.1").arg(200 + round % 50));
        // Confirmation is skipped only around Send, then the previous handler is restored.
        const ConfirmQuestion previous =
            SetConfirmQuestion([](QWidget*, const QString&, const QString&) { return true; });
        Timed("Send", [&] { dialog->findChild<QPushButton*>("SendButton")->click(); });
        RunUntil([&] { return dialog->Run() != nullptr && dialog->Run()->IsOver(); }, 30s);
        SetConfirmQuestion(previous);
        int unverified = 0;
        // Counts every verdict other than `Verified`, including rows still unfinished when the 30
        // s wait ends.
        for (const CommissionRow& row : dialog->Rows().Rows()) {
            unverified += row.verdict == Verdict::Verified ? 0 : 1;
        }
        // Posted deferred deletions are run inside the timed step. Any deletion the Close click
        // schedules is therefore counted in "Close" and completed before the next round looks up a
        // `CommissionDialog`.
        Timed("Close", [&] {
            dialog->findChild<QPushButton*>("CloseButton")->click();
            // As the window's own event loop would once the click is handled.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        return unverified;
    }

    TForm1& Form() { return m_window.Form(); }

private:
    // `m_steps[step]` inserts 0.0 the first time a step is timed, so the first measurement becomes
    // the maximum. After that, only longer runs replace it.
    void Timed(const std::string& step, const std::function<void()>& action)
    {
        const Clock::time_point start = Clock::now();
        action();
        double& longest = m_steps[step];
        longest = std::max(longest, Milliseconds(Clock::now() - start));
    }

    QString StatusText()
    {
        return Find<QLabel>(m_window.Form(), "StatusLabel").accessibleDescription();
    }
    DeviceListView& View(DeviceFamily family)
    {
        return Find<DeviceListView>(
            m_window.Form(), family == DeviceFamily::Json ? "Production_List" : "SPListView");
    }

    WindowDriver m_window;
    std::map<std::string, double> m_steps;
};

// One run of netfindra-cli to its end: its output, and what it held at its largest.
struct CliRun
{
    QByteArray out;
    Holdings most;
};

// Unlike the `RunCli` that returns `CliOutput`, this one samples the child's `/proc` entry about
// every 50 ms while it runs. Each of the three figures keeps its own maximum, so they may come
// from different samples. Standard output is read after each wait and once more after exit, to
// collect the rest; standard error is forwarded.
CliRun RunCli(const QStringList& arguments)
{
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cli.start(QStringLiteral(NETFINDRA_BENCH_CLI_PATH), arguments);
    if (!cli.waitForStarted(10000)) {
        throw std::runtime_error("netfindra-cli did not start");
    }
    CliRun run;
    // The process id is read only after `waitForStarted` has succeeded.
    const std::string pid = std::to_string(cli.processId());
    while (cli.state() != QProcess::NotRunning) {
        const Holdings now = HoldingsOf(pid);
        run.most = {std::max(run.most.residentMiB, now.residentMiB),
                    std::max(run.most.files, now.files), std::max(run.most.threads, now.threads)};
        cli.waitForFinished(50);
        run.out += cli.readAllStandardOutput();
    }
    run.out += cli.readAllStandardOutput();
    return run;
}

// Each output line counts as one result, so a search's listed devices equal its number of output
// lines.
int Lines(const QByteArray& out)
{
    return static_cast<int>(out.count('\n'));
}

} // namespace

// The leading 02 marks the address as locally administered. The fourth byte is simulator + 1, and
// the last two bytes are device + 1 as a 16-bit big-endian number. For example, simulator 0,
// device 299 gives 300 = 0x012C, so the MAC is 02-00-00-01-01-2C.
std::string SimulatedMac(int simulator, int device)
{
    char mac[32];
    std::snprintf(mac, sizeof mac, "02-00-00-%02X-%02X-%02X", simulator + 1, (device + 1) >> 8,
                  (device + 1) & 0xFF);
    return mac;
}

// The fleet is built first and destroyed last, so the link is narrowed only after the flood and
// the window are gone. The flood uses the window's instance ID with its lowest bit flipped, which
// is never the window's own ID. It runs two minutes longer than the soak.
void RunWindowSoak(const Testbed& testbed, int minutes, Report& report)
{
    std::printf("soak: the window for %d minutes, %d devices, junk at %d frames a second\n",
                minutes, kJsonSimulators * kJsonEach + kTextSimulators * kTextEach, kJunkRate);
    std::fflush(stdout);
    Fleet fleet(testbed);
    SoakedWindow window;
    const Flood junk(testbed, static_cast<std::uint32_t>(window.Form().InstanceID()) ^ 1u,
                     kJunkRate, minutes * 60 + 120);
    SoakFigures figures;
    StallProbe stalls;
    const Clock::time_point start = Clock::now();
    bool warm = false;
    // Device counts are read before each search, so they reflect the previous round's churn. Only
    // a shortfall counts as lost: 3600 present and 3595 listed adds 5, while 3610 listed adds 0.
    while (Clock::now() - start < std::chrono::minutes{minutes}) {
        if (!warm && Clock::now() - start >= kWarmUp) {
            warm = true;
            figures.warm = HoldingsOf("self");
            stalls.Start(); // the start-up's first layouts are not the soak's
        }
        const int json = fleet.JsonPresent();
        figures.lost += std::max(0, json - window.Search(DeviceFamily::Json, testbed.interface));
        const int text = fleet.TextPresent();
        figures.lost += std::max(0, text - window.Search(DeviceFamily::Text, testbed.interface));
        figures.searchedFor += json + text;
        // The other adapter has no devices: its search is over empty, and back again.
        window.Search(DeviceFamily::Json, testbed.otherInterface);
        window.Search(DeviceFamily::Json, testbed.interface);
        figures.unverified += window.Commission(figures.rounds);
        figures.batched += kBatch;
        fleet.Churn(figures.rounds);
        ++figures.rounds;
        Progress(figures, start, HoldingsOf("self"));
        // Each round's stall is measured from the last `Start`, and the largest value `Stop`
        // returns is kept before the probe starts again.
        if (warm) {
            figures.worstStallMs = std::max(figures.worstStallMs, stalls.Stop());
            stalls.Start();
        }
    }
    figures.end = HoldingsOf("self");
    for (const auto& [step, longest] : window.Steps()) {
        std::printf("    the longest %s: %.1f ms\n", step.c_str(), longest);
    }
    Print("window", figures, report);
    // The stall is divided by the 100 ms target, so 150 ms scores 1.5, and anything above 1.0
    // misses the target.
    report.Add("soak.window.stall", Better::Lower, figures.worstStallMs / 100.0,
               Formatted("longest event-loop stall after warm-up %.1f ms (target 100 ms)",
                      figures.worstStallMs));
}

void RunCliSoak(const Testbed& testbed, int minutes, Report& report)
{
    std::printf("soak: netfindra-cli for %d minutes, %d devices, junk at %d frames a second\n",
                minutes, kJsonSimulators * kJsonEach + kTextSimulators * kTextEach, kJunkRate);
    std::fflush(stdout);
    Fleet fleet(testbed);
    // The command line draws a new instance number each run: every frame is another copy's.
    const Flood junk(testbed, 1, kJunkRate, minutes * 60 + 120);
    QTemporaryDir folder;
    SoakFigures figures;
    const Clock::time_point start = Clock::now();
    bool warm = false;
    Holdings most;
    const QString adapter = QString::fromStdString(testbed.interface);
    // Each search waits 1.5 s and counts its output lines as devices listed. Its peak holdings are
    // folded into `most`.
    const auto search = [&](const char* family) {
        const CliRun run = RunCli({"search", "--adapter", adapter, "--family", family, "--wait",
                                   "1.5", "--format", "jsonl"});
        most = {std::max(most.residentMiB, run.most.residentMiB),
                std::max(most.files, run.most.files), std::max(most.threads, run.most.threads)};
        return Lines(run.out);
    };
    while (Clock::now() - start < std::chrono::minutes{minutes}) {
        // At warm-up, the peak of the runs so far becomes `warm` and `most` starts over. The end
        // figure is therefore the peak of the runs after warm-up only.
        if (!warm && Clock::now() - start >= kWarmUp) {
            warm = true;
            figures.warm = most;
            most = {};
        }
        const int json = fleet.JsonPresent();
        figures.lost += std::max(0, json - search("json"));
        const int text = fleet.TextPresent();
        figures.lost += std::max(0, text - search("text"));
        figures.searchedFor += json + text;
        // This search's output and holdings are both discarded.
        RunCli({"search", "--adapter", QString::fromStdString(testbed.otherInterface), "--wait",
                "0.5", "--format", "jsonl"});
        // This plan has no family column. Hosts 1 to 50 are given out in the set's sorted MAC
        // order, all in 10.201.(200 + round % 50).
        std::string plan = "mac,ip,netmask,gateway\n";
        int host = 1;
        for (const std::string& mac : Fleet::Steady()) {
            plan += mac + ",10.201." + std::to_string(200 + figures.rounds % 50) + "." +
                    std::to_string(host++) + ",255.255.0.0,10.201.0.1\n";
        }
        // The same file is overwritten each round. The folder lasts for the whole soak.
        const QString path = folder.filePath(QStringLiteral("plan.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(plan.data(), static_cast<qint64>(plan.size())) !=
                static_cast<qint64>(plan.size())) {
            throw std::runtime_error("cannot write the plan");
        }
        file.close();
        // Unlike `ConfigureFromPlan`, this run is not given `--force`.
        const CliRun batch = RunCli({"configure", "--adapter", adapter, "--from", path, "--verify",
                                     "10", "--format", "jsonl"});
        figures.batched += kBatch;
        figures.unverified += kBatch - static_cast<int>(batch.out.count("\"result\":\"verified\""));
        fleet.Churn(figures.rounds);
        ++figures.rounds;
        // Progress shows the peak resident size since warm-up, or since the start before warm-up,
        // not the current size.
        Progress(figures, start, most);
    }
    figures.end = most;
    Print("cli", figures, report);
}
