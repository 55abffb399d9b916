// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-bench-window: the program's window in a process of its own, for the figures that
// need a fresh process. Run by netfindra-bench inside scripts/testnet, devices behind nfeth0.
//
//   netfindra-bench-window [ROWS]
//     Opens the window as main() does; prints "shown" when it is first painted, then
//     "empty MIB" (resident memory). With ROWS, it then searches the JSON tab and prints
//     "rows COUNT MIB" once ROWS rows are listed.
//   netfindra-bench-window drain json|text ROWS
//     Searches the family's tab (nobody answers yet) and prints "listening INSTANCE CPU"; the
//     caller then stops this process, has the replies queued in its socket and lets it go on.
//     Prints "drained COUNT NS CPU" once ROWS rows are listed, or rows stopped coming: NS the
//     steady clock when the last came in, CPU this process's CPU seconds.
#include "app/errorreport.h"
#include "app/utility.h"
#include "app/windowsettings.h"
#include "bench/shownsignal.h"
#include "bench/windowdriver.h"
#include "lists/devicelistmodel.h"
#include "tests/support/isolation.h"
#include "translations/languages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QApplication>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;

int Drain(DeviceFamily family, int rows)
{
    WindowDriver window(family);
    window.ChooseAdapter(QStringLiteral("nfeth0"));
    RunFor(200ms);
    Clock::time_point last{};
    QObject::connect(&window.Rows(), &QAbstractItemModel::rowsInserted,
                     [&last] { last = Clock::now(); });
    window.Refresh();
    std::printf("listening %d %.6f\n", window.Form().InstanceID(), ProcessCpuSeconds());
    std::fflush(stdout);
    // Done with every row in, or once rows stop coming when some were lost.
    RunUntil(
        [&] {
            return window.Rows().rowCount() >= rows ||
                   (last != Clock::time_point{} && Clock::now() - last > 2s);
        },
        60s);
    std::printf("drained %d %lld %.6f\n", window.Rows().rowCount(),
                static_cast<long long>(last.time_since_epoch().count()), ProcessCpuSeconds());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // What main() does before the window: its language, and its settings (a file of this run's
    // own, so that no earlier run's place or sorting changes the figures).
    const Translations speaking(WantedLanguages({}, ProcessEnvironment));
    const QTemporaryDir folder;
    WindowSettings settings(folder.filePath(QStringLiteral("netfindra.conf")));
    SilenceOffscreenNotes();
    if (const testing::AssertionResult isolated = InIsolatedNetwork(); !isolated) {
        std::fprintf(stderr, "netfindra-bench-window: %s\n", isolated.message());
        return 1;
    }
    SetErrorSink([](const QString& text) {
        std::fprintf(stderr, "netfindra-bench-window: %s\n", qPrintable(text));
    });
    if (argc == 4 && std::strcmp(argv[1], "drain") == 0) {
        return Drain(std::strcmp(argv[2], "text") == 0 ? DeviceFamily::Text : DeviceFamily::Json,
                     std::atoi(argv[3]));
    }
    const int rows = argc > 1 ? std::atoi(argv[1]) : 0;
    WindowDriver window(DeviceFamily::Json, &settings);
    ShownSignal shown(window.Form(), [&window, rows] {
        if (rows > 0) {
            window.ChooseAdapter(QStringLiteral("nfeth0"));
            window.Refresh();
            RunUntil([&] { return window.Rows().rowCount() >= rows; }, std::chrono::seconds{30});
            RunFor(std::chrono::milliseconds{300});
            std::printf("rows %d %.2f\n", window.Rows().rowCount(), ResidentMegabytes());
            std::fflush(stdout);
        }
        QApplication::quit();
    });
    return QApplication::exec();
}
