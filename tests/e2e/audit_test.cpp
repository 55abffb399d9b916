// SPDX-License-Identifier: GPL-3.0-or-later
// The window's audits: the lists compared with a saved inventory, and kept searching.
#include "app/commissiondialog.h"
#include "app/errorreport.h"
#include "app/savedialog.h"
#include "tests/e2e/windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Helpers that read the production list through the view's own model, so they see the rows exactly
// as shown, including the rows a comparison adds.
class AuditTest : public WindowOnTestNetwork
{
protected:
    // The open-path hooks set in these tests capture a local path by reference. Emptying the hook
    // here keeps a later test from calling into a finished one.
    void TearDown() override
    {
        SetOpenPathQuestion({});
        WindowOnTestNetwork::TearDown();
    }

    void Trigger(const char* action)
    {
        Find<DeviceListView>("Production_List").findChild<QAction*>(action)->trigger();
    }

    const QAbstractItemModel& View() { return *Find<DeviceListView>("Production_List").model(); }

    // The shown row whose MAC is `mac`, or -1.
    int RowOf(const char* mac)
    {
        // Column 6 of the shown model holds the MAC. The scan is linear and returns -1 when no row
        // matches.
        for (int row = 0; row < View().rowCount(); ++row) {
            if (View().index(row, 6).data().toString() == QLatin1String(mac)) {
                return row;
            }
        }
        return -1;
    }

    // The cell of the shown row whose MAC is `mac`, in `role`.
    QVariant Shown(const char* mac, int column, int role = Qt::DisplayRole)
    {
        // EXPECT rather than ASSERT lets the test go on. With row -1 the index is invalid, and its
        // data is an empty QVariant.
        const int row = RowOf(mac);
        EXPECT_GE(row, 0) << "no row " << mac;
        return View().index(row, column).data(role);
    }

    bool Greyed(const char* mac)
    {
        // A row counts as greyed when its first cell is drawn in the palette's disabled text
        // colour.
        return Shown(mac, 0, Qt::ForegroundRole).value<QColor>() ==
               QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    }
};

// The header an inventory must start with. Each record below has 15 fields, with source and flags
// left empty.
constexpr const char* kHeader = "family,product,firmware,dhcp,ip,netmask,gateway,mac,http_open,"
                                "http_port,https_open,https_port,adapter,source,flags\n";

// The search hears three devices. Against the inventory, 01 matches as it is, 02 is the same
// device written with colons but with a new ip, 09 was never heard, and 03 is absent from the
// file.
TEST_F(AuditTest, AComparisonMarksNewAndChangedRowsShowsTheMissingAndSendsThemNothing)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "3"});
    SearchFor(0, "Refresh", "Production_List", 3);
    ASSERT_TRUE(WaitForSearchOver());
    QTemporaryDir folder;
    const QString path = folder.filePath("inventory.csv");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(kHeader) +
                   "json,QM7093E,1.0.0,false,10.201.1.100,255.255.255.0,10.201.1.1,"
                   "02-00-00-00-00-01,true,80,false,443,eth0,,\n"
                   "json,QM7093E,1.0.0,false,10.201.1.50,255.255.255.0,10.201.1.1,"
                   "02:00:00:00:00:02,true,80,false,443,eth0,,\n"
                   "json,QM7093E,0.9,true,10.201.1.9,255.255.255.0,10.201.1.1,"
                   "02-00-00-00-00-09,true,80,false,443,eth0,,\n");
        file.close();
        // setFileTime needs an open file, so the file is reopened. The time it sets is the date
        // the tooltips give for the inventory.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 11, 2), QTime(9, 0)),
                                     QFileDevice::FileModificationTime));
    }
    // Answers the file question with the path, so no dialog appears.
    SetOpenPathQuestion([&path](QWidget*, const QString&) { return path; });
    Trigger("CompareInventory");

    EXPECT_EQ(Find<QTabWidget>("PageControl1").tabText(0), "QM7093E (1 new, 1 changed, 1 missing)");
    EXPECT_TRUE(StatusText().endsWith(" · 1 new, 1 changed, 1 missing"))
        << StatusText().toStdString();
    // Three heard rows plus one row for the missing device.
    ASSERT_TRUE(WaitFor([&] { return View().rowCount() == 4; }));
    EXPECT_TRUE(Shown("02-00-00-00-00-01", 0, Qt::DecorationRole).isNull());
    EXPECT_FALSE(Shown("02-00-00-00-00-03", 0, Qt::DecorationRole).isNull());
    EXPECT_EQ(Shown("02-00-00-00-00-03", 1, Qt::ToolTipRole).toString(),
              "New: not in the inventory of 2026-11-02");
    EXPECT_EQ(Shown("02-00-00-00-00-02", 1, Qt::ToolTipRole).toString(),
              "Changed since the inventory of 2026-11-02: ip 10.201.1.50 → 10.201.1.101");
    // The missing device: a row of its own, last, greyed, with what the inventory says.
    EXPECT_EQ(View().index(3, 6).data().toString(), "02-00-00-00-00-09");
    EXPECT_EQ(View().index(3, 3).data().toString(), "10.201.1.9");
    // The missing row shows the inventory's own values, with its "true" dhcp shown as "True".
    EXPECT_EQ(View().index(3, 2).data().toString(), "True");
    EXPECT_EQ(View().index(3, 0).data(Qt::ToolTipRole).toString(),
              "not heard · in inventory of 2026-11-02");
    EXPECT_TRUE(Greyed("02-00-00-00-00-09"));

    // Picked, it is no target, whatever the boxes still say; nor can addresses be assigned.
    ClickRow("Production_List", 0);
    ASSERT_TRUE(Find<QPushButton>("Configure").isEnabled());
    // Row 3 is the missing device, so Configure is disabled whatever the edit boxes still hold
    // from row 0.
    ClickRow("Production_List", 3);
    EXPECT_FALSE(Find<QPushButton>("Configure").isEnabled());
    Trigger("AssignAddresses");
    // Only the text before the first " · " is compared, since the line goes on after it.
    EXPECT_EQ(StatusText().left(StatusText().indexOf(" · ")),
              "02-00-00-00-00-09 was not heard: it is only in the inventory of 2026-11-02: no "
              "addresses assigned");
    EXPECT_TRUE(ConfigurationsReceived(*devices).empty());

    // A new search keeps the comparison; the devices heard again leave the missing rows.
    Click("Refresh");
    ASSERT_TRUE(WaitForSearchOver());
    ASSERT_TRUE(WaitFor([&] { return View().rowCount() == 4; }));
    EXPECT_EQ(View().index(3, 6).data().toString(), "02-00-00-00-00-09");

    // Clearing drops the added row, the marks and the counts in the tab title and on the line.
    Trigger("ClearComparison");
    EXPECT_EQ(View().rowCount(), 3);
    EXPECT_EQ(Find<QTabWidget>("PageControl1").tabText(0), "QM7093E");
    EXPECT_TRUE(Shown("02-00-00-00-00-03", 0, Qt::DecorationRole).isNull());
    EXPECT_FALSE(StatusText().contains("missing")) << StatusText().toStdString();
}

TEST_F(AuditTest, AFileThatIsNoInventoryIsSaidAndNothingIsMarked)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("results.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mac,family,result\n02-00-00-00-00-01,json,verified\n");
    file.close();
    SetOpenPathQuestion([&path](QWidget*, const QString&) { return path; });
    QString reported;
    // The sink is swapped to catch the report and put back at once, before `reported`, which the
    // lambda captures, can go out of scope.
    const ErrorSink previous = SetErrorSink([&reported](const QString& text) { reported = text; });
    Trigger("CompareInventory");
    SetErrorSink(previous);
    EXPECT_EQ(reported, "The lists were not compared: results.csv, line 1: \"result\" is no "
                        "field of a device record");
    // Nothing was compared, so the tab keeps its plain title and there is no comparison to clear.
    EXPECT_EQ(Find<QTabWidget>("PageControl1").tabText(0), "QM7093E");
    EXPECT_FALSE(Find<DeviceListView>("Production_List")
                     .findChild<QAction*>("ClearComparison")
                     ->isEnabled());
}

TEST_F(AuditTest, KeepSearchingGoesOnOverAnAdapterDeletedAndMadeAgain)
{
    const auto devices = Devices(1, {"--family", "json"});
    Form().SetWatchTiming(300, 2);
    SearchFor(0, "Refresh", "Production_List", 1);
    ASSERT_TRUE(WaitForSearchOver());
    auto& keep = Find<QCheckBox>("KeepSearchingCheck");
    keep.click();
    ASSERT_TRUE(keep.isChecked());

    // Deleting the first link greys the device. Remaking the link brings it back, while the box
    // stays checked and the line counts no device as gone.
    DeleteFirstLink();
    ASSERT_TRUE(WaitFor([&] { return Greyed("02-00-00-00-00-01"); }));
    MakeFirstLinkAgain();
    ASSERT_TRUE(WaitFor([&] { return !Greyed("02-00-00-00-00-01"); }))
        << StatusText().toStdString();
    EXPECT_TRUE(keep.isChecked());
    EXPECT_TRUE(StatusText().startsWith("Watching nfeth0 · 1 ")) << StatusText().toStdString();
    EXPECT_FALSE(StatusText().contains("gone")) << StatusText().toStdString();
}

TEST_F(AuditTest, KeepSearchingGreysADeviceThatStopsAnsweringAndRestoresItWhenItIsBack)
{
    const auto first = Devices(1, {"--family", "json"});
    auto second = Devices(
        1, {"--family", "json", "--first-mac", "02-00-00-00-01-01", "--first-ip", "10.201.1.150"});
    Form().SetWatchTiming(300, 2);
    SearchFor(0, "Refresh", "Production_List", 2);
    ASSERT_TRUE(WaitForSearchOver());
    auto& keep = Find<QCheckBox>("KeepSearchingCheck");
    keep.click();
    ASSERT_TRUE(keep.isChecked());
    EXPECT_EQ(StatusText(), "Watching nfeth0 · 2 devices");

    // Destroying the handle stops the second simulated device, so it stops answering.
    second.reset();
    ASSERT_TRUE(WaitFor([&] { return Greyed("02-00-00-00-01-01"); }));
    EXPECT_FALSE(Greyed("02-00-00-00-00-01"));
    EXPECT_TRUE(
        Shown("02-00-00-00-01-01", 1, Qt::ToolTipRole).toString().startsWith("Not heard since "));
    EXPECT_EQ(StatusText(), "Watching nfeth0 · 2 devices · 1 gone");
    ClickRow("Production_List", RowOf("02-00-00-00-01-01"));
    ASSERT_EQ(Edit("MACEdit").text(), "02-00-00-00-01-01");
    Click("Configure");
    EXPECT_TRUE(StatusText().startsWith("02-00-00-00-01-01 has not answered since "))
        << StatusText().toStdString();
    EXPECT_TRUE(StatusText().endsWith(": nothing sent")) << StatusText().toStdString();
    // Nor is it given an address, alone or in a plan.
    Trigger("AssignAddresses");
    EXPECT_TRUE(StatusText().endsWith(": no addresses assigned")) << StatusText().toStdString();
    QTemporaryDir folder;
    const QString path = folder.filePath("plan.csv");
    QFile plan(path);
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write("mac,ip,netmask,gateway\n02-00-00-00-01-01,10.201.1.60,255.255.255.0,10.201.1.1\n");
    plan.close();
    SetOpenPathQuestion([&path](QWidget*, const QString&) { return path; });
    Trigger("ImportPlan");
    auto* dialog = Form().findChild<CommissionDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<QLabel*>("MessageLabel")
                    ->text()
                    .startsWith("The plan is refused, nothing will be sent: line 2: "
                                "02-00-00-00-01-01 has not answered since "))
        << dialog->findChild<QLabel*>("MessageLabel")->text().toStdString();
    // A refused plan leaves Send disabled.
    EXPECT_FALSE(dialog->findChild<QPushButton*>("SendButton")->isEnabled());
    dialog->close();

    // The same MAC and ip answering again clears the grey and the gone count.
    second = Devices(
        1, {"--family", "json", "--first-mac", "02-00-00-00-01-01", "--first-ip", "10.201.1.150"});
    ASSERT_TRUE(WaitFor([&] { return !Greyed("02-00-00-00-01-01"); }));
    EXPECT_EQ(StatusText(), "Watching nfeth0 · 2 devices");

    // Refresh searches once, as ever, and ends the watching.
    Click("Refresh");
    // Refresh unchecks the box at once, before its single search is over.
    EXPECT_FALSE(keep.isChecked());
    ASSERT_TRUE(WaitForSearchOver());
    EXPECT_FALSE(StatusText().startsWith("Watching")) << StatusText().toStdString();
}

} // namespace
