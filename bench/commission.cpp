// SPDX-License-Identifier: GPL-3.0-or-later
// Commissioning many devices: the window's dialog, driven by code, against the same plan
// through netfindra-cli configure --from, each on a fresh set of simulated devices.
#include "app/commissiondialog.h"
#include "app/devicelistview.h"
#include "app/sendquestion.h"
#include "app/utility.h"
#include "bench/clirun.h"
#include "bench/probes.h"
#include "bench/scenarios.h"
#include "bench/windowdriver.h"
#include "lists/devicelistmodel.h"
#include "tests/support/devicesim.h"

#include <cstdio>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// The same count sizes the simulator, the number of rows the window must list before going on, and
// the denominator in the report.
constexpr std::size_t kDevices = 1000;

// The devices answer from 10.201.1.100 on; the plan moves them into a network of their own,
// which the window asks about and the command line is forced past.
std::vector<std::string> Simulated()
{
    // Both runs start a simulator with exactly these arguments, so the command line meets the same
    // devices at the same starting addresses as the window did.
    return {"--family", "json", "--count", std::to_string(kDevices)};
}

// One window run: its timing, the longest stall on its event loop, its verified count, and the
// plan it produced.
struct WindowRun
{
    double seconds = 0; // from the confirmation to the last device verified
    double stallMs = 0;
    std::size_t verified = 0;
    std::string plan; // what was sent, as the command line's batch
};

// The simulator lives only for this function. The command-line run later starts a new one, so its
// devices have not been moved by this run.
WindowRun CommissionFromTheWindow(const Testbed& testbed)
{
    const DeviceSim simulator(testbed.deviceNamespace, Simulated());
    WindowDriver window(DeviceFamily::Json);
    window.ChooseAdapter(QString::fromStdString(testbed.interface));
    window.Refresh();
    // Waits up to 30 s for all 1000 rows to appear and throws if they do not, so the selection
    // below always covers the whole fleet.
    if (!RunUntil([&] { return window.View().model()->rowCount() == static_cast<int>(kDevices); },
                  30s)) {
        throw std::runtime_error("the window did not list every device");
    }
    window.View().selectAll();
    window.View().findChild<QAction*>("AssignAddresses")->trigger();
    auto* dialog = window.Form().findChild<CommissionDialog*>();
    dialog->SetTiming({2000, 30000, 1000});
    dialog->findChild<QLineEdit*>("RangeNetmaskEdit")->setText("255.255.0.0");
    dialog->findChild<QLineEdit*>("RangeGatewayEdit")->setText("10.202.0.1");
    dialog->findChild<QLineEdit*>("FirstAddressEdit")->setText("10.202.0.10");
    // The confirmation question is answered yes without asking, so the Send click goes ahead with
    // no dialog shown. The previous handler is put back after the run.
    const ConfirmQuestion previous =
        SetConfirmQuestion([](QWidget*, const QString&, const QString&) { return true; });
    WindowRun run;
    StallProbe stalls;
    stalls.Start();
    // The clock starts only here, so listing, selecting and filling in the dialog are not counted
    // in `seconds`.
    const Clock::time_point confirmed = Clock::now();
    dialog->findChild<QPushButton*>("SendButton")->click();
    // Returns once the run reports it is over, or after 60 s. The time and verdicts below are read
    // either way.
    RunUntil([&] { return dialog->Run() != nullptr && dialog->Run()->IsOver(); }, 60s);
    run.seconds = std::chrono::duration<double>(Clock::now() - confirmed).count();
    run.stallMs = stalls.Stop();
    SetConfirmQuestion(previous);
    run.plan = "mac,ip,netmask,gateway,family\n";
    for (const CommissionRow& row : dialog->Rows().Rows()) {
        run.plan += row.wanted.mac + "," + row.wanted.ip + "," + row.wanted.netmask + "," +
                    row.wanted.gateway + ",json\n";
        // Only rows whose verdict is `Verified` are counted. Any other verdict, including one from
        // an unfinished run, adds nothing.
        run.verified += row.verdict == Verdict::Verified ? 1U : 0U;
    }
    return run;
}

struct CliRun
{
    double seconds = 0; // from its start to its exit
    std::size_t verified = 0;
};

// The command line verifies for up to 30 s.
CliRun CommissionFromTheCommandLine(const Testbed& testbed, const std::string& plan)
{
    const DeviceSim simulator(testbed.deviceNamespace, Simulated());
    const CliOutput cli = ConfigureFromPlan(testbed.interface, plan, 30);
    CliRun run;
    run.seconds = cli.seconds;
    // Counts occurrences of the exact text `"result":"verified"` in the JSON-lines output, so each
    // verified device must appear with that key and value written without spaces.
    run.verified = static_cast<std::size_t>(cli.output.count("\"result\":\"verified\""));
    return run;
}

} // namespace

// The window runs first because the plan it produces is what the command-line run is given.
void RunCommission(const Testbed& testbed, double idleStallMs, Report& report)
{
    std::printf("commissioning: %zu json devices given a range\n", kDevices);
    const WindowRun window = CommissionFromTheWindow(testbed);
    std::printf("  window: %zu verified in %.3f s, longest stall %.1f ms\n", window.verified,
                window.seconds, window.stallMs);
    const CliRun cli = CommissionFromTheCommandLine(testbed, window.plan);
    std::printf("  netfindra-cli configure --from: %zu verified in %.3f s\n", cli.verified,
                cli.seconds);
    // Both durations are passed in milliseconds. Lower is better, so the window scores well when
    // it commissions faster than the command line does with the same plan.
    report.Add("commission.window_vs_cli", Better::Lower,
               Ratio(window.seconds * 1000, cli.seconds * 1000, kShortestBaselineMs),
               Formatted("%.3f s / %.3f s, %zu and %zu of %zu verified", window.seconds,
                         cli.seconds, window.verified, cli.verified, kDevices));
    // Stalls during commissioning are set against `idleStallMs`, the value the caller passes in.
    report.Add("commission.window_stall", Better::Lower, Ratio(window.stallMs, idleStallMs, 0.01),
               Formatted("%.1f ms / idle %.2f ms", window.stallMs, idleStallMs));
}
