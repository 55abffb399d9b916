// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the window over a made-up host and a few devices into a PNG file (docs/screenshot.png),
// on Qt's offscreen platform. The window owns UDP sockets, so this runs only inside a network
// namespace of its own; from the source folder:
//   unshare --net bash -c 'ip link set lo up; export NETFINDRA_TEST_NETNS=$(readlink
//       /proc/self/ns/net); build/default/tests/app/window_screenshot docs/screenshot.png'
// A second argument picks the tab shown (0, the default, or 1). With --search instead, the window
// searches the first tab on nfeth0 for real, sorted and filtered, and is drawn once the search is
// over with a row's menu open: run it inside
// scripts/testnet with devices behind nfeth0 (as scripts/screenshot does). With --commission
// RESULTS.png, the devices found are all given addresses from 10.201.1.20: the commissioning
// dialog is drawn with its preview into OUTPUT.png and, once the run is over, with its results
// into RESULTS.png; with QUESTION.png after it, the question asked first, for a gateway outside
// the new network, is drawn there and answered No.

#include "app/commissiondialog.h"
#include "app/devicelistview.h"
#include "app/sendquestion.h"
#include "app/utility.h"
#include "app/viewrows.h"
#include "app/windowsettings.h"
#include "lists/devicelistmodel.h"
#include "search/searchcontroller.h"
#include "search/transport/udplink.h"
#include "tests/app/fakehost.h"
#include "tests/lists/takenrows.h"
#include "tests/support/isolation.h"
#include "tests/support/offscreenscreen.h"
#include "translations/languages.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Wait(int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void Fill(TForm1& form, const char* listName, std::span<const std::vector<std::string>> rows)
{
    auto* view = form.findChild<DeviceListView*>(listName);
    auto* model = &RowsOf(*view);
    for (const auto& row : rows) {
        TakeRow(*model, row);
    }
    model->Flush();
    view->selectionModel()->select(ViewIndexOf(*view, 1),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

int main(int argc, char** argv)
{
    // --lang CODE first draws the window in that language; else it is English, whatever the
    // locale.
    QString language = QStringLiteral("en");
    if (argc > 2 && std::string_view{argv[1]} == "--lang") {
        language = QString::fromLocal8Bit(argv[2]);
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: %s [--lang CODE] OUTPUT.png [TAB | --search [WIDTHxHEIGHT] | --commission "
            "RESULTS.png]\n",
            argv[0]);
        return 2;
    }
    if (const testing::AssertionResult isolated = InIsolatedNetwork(); !isolated) {
        std::fprintf(stderr, "%s\n", isolated.message());
        return 2;
    }
    QTemporaryDir platform;
    if (!UseOffscreenScreen(platform, 1920, 1080)) {
        return 1;
    }
    QApplication application(argc, argv);
    const Translations speaking({language});
    const bool search = argc > 2 && std::string_view{argv[2]} == "--search";
    const bool commission = argc > 3 && std::string_view{argv[2]} == "--commission";
    UdpLink link;
    SearchController core(link, search || commission ? AdapterInventory(TakeHostAdapters)
                                                     : FakeHost(ThreeAdapters()));
    if (search) {
        // The user's settings folder, for the labels it holds.
        WindowSettings settings(WindowSettings::UserFile());
        TForm1 form(core, &settings);
        if (argc > 3) {
            const QStringList size = QString::fromLocal8Bit(argv[3]).split(QLatin1Char('x'));
            form.resize(size.value(0).toInt(), size.value(1).toInt());
        }
        form.show();
        auto* adapters = form.findChild<QComboBox*>("AdapterList");
        adapters->setCurrentIndex(adapters->findText("nfeth0"));
        // Sorted by address, highest first, and narrowed to the products with a suffix.
        form.findChild<QLineEdit*>("FilterEdit")->setText("QM7093E-");
        auto* view = form.findChild<DeviceListView*>("Production_List");
        view->sortByColumn(static_cast<int>(JsonColumn::IpAddress), Qt::DescendingOrder);
        form.RefreshClick();
        Wait(2500);
        // The second row picked, its menu open.
        const QModelIndex picked = view->model()->index(1, 0);
        view->selectionModel()->setCurrentIndex(picked, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        emit view->customContextMenuRequested(view->visualRect(picked).center());
        Wait(200);
        auto* menu = view->findChild<QMenu*>("RowMenu");
        QImage image = form.grab().toImage();
        QPainter painter(&image);
        painter.drawPixmap(menu->geometry().topLeft() - form.geometry().topLeft(), menu->grab());
        painter.end();
        return image.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    }
    if (commission) {
        TForm1 form(core);
        form.show();
        auto* adapters = form.findChild<QComboBox*>("AdapterList");
        adapters->setCurrentIndex(adapters->findText("nfeth0"));
        form.RefreshClick();
        Wait(2500);
        auto* view = form.findChild<DeviceListView*>("Production_List");
        view->selectAll();
        view->findChild<QAction*>("AssignAddresses")->trigger();
        auto* dialog = form.findChild<CommissionDialog*>();
        dialog->SetTiming({2000, 3000, 500});
        dialog->findChild<QLineEdit*>("FirstAddressEdit")->setText("10.201.1.20");
        auto* gateway = dialog->findChild<QLineEdit*>("RangeGatewayEdit");
        gateway->setText("10.201.1.1");
        // The preview is drawn once the link has answered who holds the range's addresses.
        Wait(2 * static_cast<int>(kLinkCheckTime.count()) + 200);
        if (!dialog->grab().save(QString::fromLocal8Bit(argv[1]))) {
            return 1;
        }
        if (argc > 4) {
            gateway->setText("192.168.1.1");
            bool drawn = false;
            SetConfirmQuestion([&drawn, path = QString::fromLocal8Bit(argv[4])](
                                   QWidget* parent, const QString& text, const QString& details) {
                const std::unique_ptr<QMessageBox> box = QuestionBox(parent, text, details);
                box->show();
                Wait(200);
                drawn = box->grab().save(path);
                return false;
            });
            dialog->findChild<QPushButton*>("SendButton")->click();
            if (!drawn) {
                return 1;
            }
            gateway->setText("10.201.1.1");
        }
        SetConfirmQuestion([](QWidget*, const QString&, const QString&) { return true; });
        dialog->findChild<QPushButton*>("SendButton")->click();
        QElapsedTimer waited;
        waited.start();
        while (!dialog->Run()->IsOver() && waited.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        Wait(200);
        return dialog->grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    TForm1 form(core);

    const std::vector<std::vector<std::string>> production = {
        {"QM7093E", "2.1.4", "False", "192.168.1.20", "255.255.255.0", "192.168.1.1",
         "00-11-22-33-44-55", "True", "80", "False", "443"},
        {"QM7093E", "2.1.4", "True", "192.168.1.57", "255.255.255.0", "192.168.1.1",
         "00-11-22-33-44-A7", "True", "80", "True", "443"},
        {"QM7093E-L", "2.0.9", "False", "192.168.1.102", "255.255.255.0", "192.168.1.254",
         "00-11-22-33-45-02", "False", "8080", "True", "8443"},
    };
    const std::vector<std::vector<std::string>> sp = {
        {"X1", "2.05", "192.168.1.30", "255.255.255.0", "192.168.1.1", "00-11-22-33-44-66"},
        {"X1", "2.05", "192.168.1.31", "255.255.255.0", "192.168.1.1", "00-11-22-33-44-67"},
        {"X1 Pro", "2.10", "10.0.0.40", "255.0.0.0", "10.0.0.1", "00-11-22-33-44-68"},
    };
    Fill(form, "Production_List", production);
    Fill(form, "SPListView", sp);
    form.Production_ListClick();
    form.SPListViewClick();
    const int tab = argc > 2 ? std::stoi(argv[2]) : 0;
    form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(tab);

    form.show();
    return form.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
