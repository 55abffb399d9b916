// netfindra-bench-window [ROWS]: opens the program's window as main() does and prints
// "shown" when it is first painted, then "empty MIB" (resident memory). With ROWS, it then
// searches the JSON tab out of nfeth0 and prints "rows COUNT MIB" once ROWS rows are listed.
// Run by netfindra-bench inside scripts/testnet, with simulated devices behind nfeth0.
#include "app/devicelistmodel.h"
#include "app/errorreport.h"
#include "app/utility.h"
#include "bench/shownsignal.h"
#include "bench/windowdriver.h"
#include "tests/support/isolation.h"

#include <cstdio>
#include <cstdlib>
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SilenceOffscreenNotes();
    if (const testing::AssertionResult isolated = InIsolatedNetwork(); !isolated) {
        std::fprintf(stderr, "netfindra-bench-window: %s\n", isolated.message());
        return 1;
    }
    const int rows = argc > 1 ? std::atoi(argv[1]) : 0;
    SetErrorSink([](const QString& text) {
        std::fprintf(stderr, "netfindra-bench-window: %s\n", qPrintable(text));
    });
    WindowDriver window(Family::Json);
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
