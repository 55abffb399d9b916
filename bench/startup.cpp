// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/probes.h"
#include "bench/scenarios.h"
#include "bench/windowdriver.h"
#include "tests/support/devicesim.h"

#include <algorithm>
#include <cstdio>
#include <QProcess>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The three runs alternate so that any drift in the machine touches each program alike. With nine
// values, the median is the fifth.
constexpr int kStarts = 9; // of each program, taken in turns
constexpr int kRows = 10000;

// shownMs is measured by the bench from just before launch to the "shown" line. The memory figures
// and the row count are what the child prints.
struct Start
{
    double shownMs = 0;
    double emptyMib = 0;
    double rowsMib = 0;
    int rows = 0;
};

// Starts `program` and reads what it prints (see windowprobe.cpp and barewindow.cpp).
Start Run(const char* program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The environment names the bench's offscreen screen.
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Start start;
    // The clock starts before the process is launched, so shownMs includes the time to start the
    // program.
    const Clock::time_point begin = Clock::now();
    process.start(QString::fromLatin1(program), arguments);
    if (!process.waitForStarted(10000)) {
        throw std::runtime_error(std::string{"cannot start "} + program);
    }
    // Lines are read until the process has exited and none is left. If no output comes for 30 s,
    // the loop gives up.
    while (process.state() == QProcess::Running || process.canReadLine()) {
        if (!process.canReadLine() && !process.waitForReadyRead(30000)) {
            break;
        }
        // The lines understood are "shown", "empty <MiB>" and "rows <count> <MiB>"; any other line
        // is ignored.
        const QList<QByteArray> words = process.readLine().trimmed().split(' ');
        if (words.front() == "shown") {
            start.shownMs = Milliseconds(Clock::now() - begin);
        } else if (words.front() == "empty" && words.size() == 2) {
            start.emptyMib = words[1].toDouble();
        } else if (words.front() == "rows" && words.size() == 3) {
            start.rows = words[1].toInt();
            start.rowsMib = words[2].toDouble();
        }
    }
    process.waitForFinished(10000);
    // A shownMs of 0 means the "shown" line never came.
    if (start.shownMs == 0) {
        throw std::runtime_error(std::string{program} + " never showed its window");
    }
    return start;
}

// Sorts its own copy and takes index size/2, so with nine values it picks the fifth.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

void RunStartup(const Testbed& testbed, Report& report)
{
    std::printf("start-up: %d starts of each window\n", kStarts);
    std::fflush(stdout);
    std::vector<double> window, bare, listed, windowMib, bareMib;
    // Each turn starts the window, the bare window and the bare window with --list, in that order.
    for (int i = 0; i < kStarts; ++i) {
        const Start ours = Run(NETFINDRA_BENCH_WINDOW_PATH, {});
        const Start plain = Run(NETFINDRA_BENCH_BAREWINDOW_PATH, {});
        const Start withList = Run(NETFINDRA_BENCH_BAREWINDOW_PATH, {QStringLiteral("--list")});
        window.push_back(ours.shownMs);
        windowMib.push_back(ours.emptyMib);
        bare.push_back(plain.shownMs);
        bareMib.push_back(plain.emptyMib);
        listed.push_back(withList.shownMs);
        std::printf("  window %.1f ms, %.1f MiB; bare %.1f ms, %.1f MiB; bare with a label and a "
                    "list %.1f ms\n",
                    ours.shownMs, ours.emptyMib, plain.shownMs, plain.emptyMib, withList.shownMs);
    }
    report.Add("startup.window_vs_listed", Better::Lower,
               Ratio(Median(window), Median(listed), kShortestBaselineMs),
               Formatted("window shown after %.1f ms (median of %d); a bare Qt window with one label "
                      "and one empty list view of eleven captions %.1f ms",
                      Median(window), kStarts, Median(listed)));
    report.Add("startup.window_vs_bare", Better::Lower,
               Ratio(Median(window), Median(bare), kShortestBaselineMs),
               Formatted("bare Qt window, no text, %.1f ms", Median(bare)));

    std::printf("memory: %d rows\n", kRows);
    std::fflush(stdout);
    // The simulator's kRows devices stay up while the window, given that row count as its
    // argument, fills its list.
    const DeviceSim simulator(testbed.deviceNamespace,
                              {"--family", "json", "--count", std::to_string(kRows)});
    const Start filled = Run(NETFINDRA_BENCH_WINDOW_PATH, {QString::number(kRows)});
    // This is a plain quotient with no floor, because a resident size is never near zero.
    report.Add("memory.empty_vs_bare", Better::Lower, filled.emptyMib / Median(bareMib),
               Formatted("empty window %.1f MiB resident; bare Qt window %.1f MiB", filled.emptyMib,
                      Median(bareMib)));
    // Both figures come from the same process, before and after the rows are listed.
    report.Add("memory.rows_vs_empty", Better::Lower, filled.rowsMib / filled.emptyMib,
               Formatted("%d rows: %.1f MiB resident, %.1f MiB above the empty window", filled.rows,
                      filled.rowsMib, filled.rowsMib - filled.emptyMib));
}
