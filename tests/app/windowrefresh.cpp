// SPDX-License-Identifier: GPL-3.0-or-later
// The window on the system's own platform, over the host's adapters and sockets: both tabs
// searched on ADAPTER with their Refresh buttons, and the window, its first tab showing, saved
// into OUTPUT.png once each list holds the rows expected. Prints each list's rows; exits 0 when
// both lists were full within the time, 1 otherwise. scripts/windows e2e runs it under Wine on
// an X display of its own, inside its test network:
//   window_refresh.exe ADAPTER JSON_ROWS TEXT_ROWS OUTPUT.png

#include "app/utility.h"
#include "search/searchcontroller.h"
#include "search/transport/udplink.h"
#include "tests/support/isolation.h"
#include "translations/languages.h"

#include <cstdio>
#include <functional>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The search's own rounds are within a few seconds; Wine on a busy machine is slower.
constexpr int kListedWithinMs = 20000;

bool WaitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(kListedWithinMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

int Rows(const TForm1& form, const char* list)
{
    return form.findChild<QAbstractItemView*>(QString::fromLatin1(list))->model()->rowCount();
}

// Clicks the tab's Refresh and waits for `rows` rows in its list.
bool Listed(TForm1& form, int tab, const char* refresh, const char* list, int rows)
{
    form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(tab);
    form.findChild<QPushButton*>(QString::fromLatin1(refresh))->click();
    const bool listed = WaitFor([&] { return Rows(form, list) == rows; });
    std::printf("%s %d\n", list, Rows(form, list));
    return listed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s ADAPTER JSON_ROWS TEXT_ROWS OUTPUT.png\n", argv[0]);
        return 2;
    }
    if (const testing::AssertionResult isolated = InIsolatedNetwork(); !isolated) {
        std::fprintf(stderr, "%s\n", isolated.message());
        return 2;
    }
    QApplication application(argc, argv);
    const Translations speaking({QStringLiteral("en")});
    UdpLink link;
    SearchController core(link, TakeHostAdapters);
    TForm1 form(core);
    form.show();
    auto* adapters = form.findChild<QComboBox*>(QStringLiteral("AdapterList"));
    adapters->setCurrentIndex(adapters->findText(QString::fromLocal8Bit(argv[1])));
    const bool json = Listed(form, 0, "Refresh", "Production_List", QByteArray(argv[2]).toInt());
    const bool text = Listed(form, 1, "SPRefresh", "SPListView", QByteArray(argv[3]).toInt());
    form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
    QApplication::processEvents();
    const bool saved = form.grab().save(QString::fromLocal8Bit(argv[4]));
    return json && text && saved ? 0 : 1;
}
