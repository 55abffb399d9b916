// SPDX-License-Identifier: GPL-3.0-or-later
// The highlighted row is the device Configure addresses, whether it was picked by mouse or
// keyboard, and stays picked across a search.
#include "tests/e2e/windowfixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

namespace {

using PickingTest = WindowOnTestNetwork;

TEST_F(PickingTest, TheKeyboardPicksTheRowConfigureAddresses)
{
    struct Case
    {
        int tab;
        const char* family;
        const char* refresh;
        const char* list;
        const char* mac;
        const char* configure;
    };
    const Case cases[] = {
        {0, "json", "Refresh", "Production_List", "MACEdit", "Configure"},
        {1, "text", "SPRefresh", "SPListView", "SPMACEdit", "SPConfigure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Each case starts its own simulator, which is destroyed at the end of the iteration.
        const auto devices = Devices(1, {"--family", c.family, "--count", "3"});
        SearchFor(c.tab, c.refresh, c.list, 3);
        ClickRow(c.list, 0);
        EXPECT_EQ(Edit(c.mac).text(), "02-00-00-00-00-01");
        auto& view = Find<DeviceListView>(c.list);
        view.setFocus();
        // Down moves from row 0 to row 1 and End moves to row 2. Home then Down returns to row 1,
        // so Configure must name 02-00-00-00-00-02.
        QTest::keyClick(&view, Qt::Key_Down);
        EXPECT_EQ(Edit(c.mac).text(), "02-00-00-00-00-02");
        QTest::keyClick(&view, Qt::Key_End);
        EXPECT_EQ(Edit(c.mac).text(), "02-00-00-00-00-03");
        QTest::keyClick(&view, Qt::Key_Home);
        QTest::keyClick(&view, Qt::Key_Down);
        Click(c.configure);
        ASSERT_TRUE(WaitFor([&] { return devices->LogLines().size() >= 2; }));
        // The configuration names the highlighted device.
        EXPECT_NE(devices->LogLines()[1].find(DeviceSim::LogLineOf("02-00-00-00-00-02")),
                  std::string::npos);
        // The device's answer, or the text family's search after it, before the next tab.
        ASSERT_TRUE(WaitFor([&] {
            // Waits until the status line no longer starts with "Sent" or "Searching on", so the
            // next case's search does not overlap this one.
            return !StatusText().startsWith("Sent") && !StatusText().startsWith("Searching on");
        })) << StatusText().toStdString();
    }
}

TEST_F(PickingTest, TheDevicePickedBeforeASearchIsPickedAgainWithoutTouchingTheBoxes)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "3"});
    SearchFor(0, "Refresh", "Production_List", 3);
    ClickRow("Production_List", 2);
    // A new search picks row 2's device again without refilling the boxes, so the typed IP
    // survives and the MAC still names 02-00-00-00-00-03.
    Edit("IPEdit").setText("10.201.1.250"); // being edited
    Click("Refresh");
    ASSERT_TRUE(WaitFor([&] { return Rows("Production_List").rowCount() == 3; }));
    const QModelIndexList picked =
        Find<DeviceListView>("Production_List").selectionModel()->selectedRows();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.front().row(), 2);
    EXPECT_EQ(Edit("IPEdit").text(), "10.201.1.250");
    EXPECT_EQ(Edit("MACEdit").text(), "02-00-00-00-00-03");
}

TEST_F(PickingTest, SortedAndFilteredWhileRepliesArriveThePickedRowStaysTheDeviceConfigured)
{
    // 30 devices answering over 1.5 s; the filter keeps 02-00-00-00-00-10 to -1E.
    const auto devices = Devices(1, {"--family", "json", "--count", "30", "--jitter-ms", "1500"});
    auto& view = Find<DeviceListView>("Production_List");
    auto& filter = Edit("FilterEdit");
    // The filter and sort are set before the search, so replies arrive into an already sorted,
    // filtered view.
    filter.setText("00-00-1");
    view.sortByColumn(static_cast<int>(JsonColumn::IpAddress), Qt::DescendingOrder);
    ChooseAdapter("nfeth0");
    Click("Refresh");
    // The pick is made on the shown view once two rows are visible. With 1.5 s of jitter, more
    // rows keep arriving and re-sorting afterwards.
    ASSERT_TRUE(WaitFor([&] { return view.model()->rowCount() >= 2; }));
    ClickRow("Production_List", 1);
    const QString picked = Edit("MACEdit").text();
    ASSERT_TRUE(picked.startsWith("02-00-00-00-00-1")) << picked.toStdString();

    // Rows() is the full model with 30 rows, while view.model() holds the shown rows. Devices 0x01
    // to 0x1E include 0x10 to 0x1E, which is 15 MACs containing "00-00-1".
    ASSERT_TRUE(WaitFor([&] { return Rows("Production_List").rowCount() == 30; }));
    const QAbstractItemModel& shown = *view.model();
    ASSERT_EQ(shown.rowCount(), 15);
    const auto cell = [&shown](int row, JsonColumn column) {
        return shown.index(row, static_cast<int>(column)).data().toString();
    };
    // Each shown row's last IP octet is greater than the next one's, so the view stayed in
    // descending order.
    for (int row = 0; row + 1 < shown.rowCount(); ++row) {
        EXPECT_GT(cell(row, JsonColumn::IpAddress).section('.', 3).toInt(),
                  cell(row + 1, JsonColumn::IpAddress).section('.', 3).toInt());
        EXPECT_TRUE(cell(row, JsonColumn::Mac).contains("00-00-1"));
    }
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // The selection followed the device through the re-sorts, and the MAC box agrees with it.
    EXPECT_EQ(cell(selected.front().row(), JsonColumn::Mac), picked);
    EXPECT_EQ(Edit("MACEdit").text(), picked);
    // The tab title counts the shown rows and the total.
    EXPECT_EQ(Find<QTabWidget>("PageControl1").tabText(0), "QM7093E (15 of 30)");

    Click("Configure");
    ASSERT_TRUE(WaitFor([&] { return devices->LogLines().size() >= 2; }));
    EXPECT_NE(devices->LogLines()[1].find(DeviceSim::LogLineOf(picked.toStdString())),
              std::string::npos);
}

// Whatever picked the highlighted row, Configure names that device.
TEST_F(PickingTest, EveryWayOfPickingARowIsTheDeviceConfigureAddresses)
{
    struct Case
    {
        const char* name;
        std::function<void(DeviceListView&)> pick;
    };
    // The centre of the row's first cell, in viewport coordinates, as mouse events need.
    const auto rowAt = [](DeviceListView& view, int row) {
        return view.visualRect(view.model()->index(row, 0)).center();
    };
    const Case cases[] = {
        {"the left button", [&](DeviceListView&) { ClickRow("Production_List", 2); }},
        {"the right button, the menu then closed",
         [&](DeviceListView& view) {
             // A right click followed by the context-menu event; the menu must open, and closing
             // it with Escape must leave row 2 picked.
             QTest::mouseClick(view.viewport(), Qt::RightButton, {}, rowAt(view, 2));
             // What the system sends after the button, as it does.
             QContextMenuEvent menuKey(QContextMenuEvent::Mouse, rowAt(view, 2),
                                       view.viewport()->mapToGlobal(rowAt(view, 2)));
             QApplication::sendEvent(view.viewport(), &menuKey);
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             // A failed ASSERT inside the lambda only returns from it, which is why the loop
             // checks HasFatalFailure after each pick.
             ASSERT_NE(menu, nullptr);
             QTest::keyClick(menu, Qt::Key_Escape);
         }},
        {"the keyboard",
         [&](DeviceListView& view) {
             // From row 0, two Downs reach row 2.
             view.setFocus();
             QTest::keyClick(&view, Qt::Key_Down);
             QTest::keyClick(&view, Qt::Key_Down);
         }},
        {"a sort moving the picked row",
         [&](DeviceListView& view) {
             ClickRow("Production_List", 2);
             // Sorting by MAC in descending order moves 02-00-00-00-00-03 to the top, and the pick
             // must follow it.
             view.sortByColumn(static_cast<int>(JsonColumn::Mac), Qt::DescendingOrder);
         }},
        {"the filter narrowing the list to it",
         [&](DeviceListView&) {
             ClickRow("Production_List", 2);
             // "00-03" leaves only 02-00-00-00-00-03 in the list.
             Edit("FilterEdit").setText("00-03");
         }},
        {"a search picking it again",
         [&](DeviceListView&) {
             ClickRow("Production_List", 2);
             Click("Refresh");
             ASSERT_TRUE(WaitFor([&] { return Rows("Production_List").rowCount() == 3; }));
         }},
    };
    // One simulator serves every case, so its received frames accumulate and the checks look at
    // the last one.
    const auto devices = Devices(1, {"--family", "json", "--count", "3"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchFor(0, "Refresh", "Production_List", 3);
        auto& view = Find<DeviceListView>("Production_List");
        // Every case starts with row 0 picked, so each pick has to move the selection to row 2's
        // device.
        ClickRow("Production_List", 0);
        c.pick(view);
        ASSERT_FALSE(HasFatalFailure());
        const QModelIndexList highlighted = view.selectionModel()->selectedRows();
        ASSERT_EQ(highlighted.size(), 1);
        const QString mac = highlighted.front()
                                .siblingAtColumn(static_cast<int>(JsonColumn::Mac))
                                .data()
                                .toString();
        EXPECT_EQ(mac, "02-00-00-00-00-03");
        EXPECT_EQ(Edit("MACEdit").text(), mac);
        Click("Configure");
        const std::vector<std::string> received = ReceivedBy(*devices, Env("NETFINDRA_DEV1_ADDR"));
        ASSERT_FALSE(received.empty());
        EXPECT_TRUE(received.back().starts_with("02")) << received.back();
        EXPECT_NE(received.back().find(DeviceSim::LogLineOf(mac.toStdString())), std::string::npos);
        // Clearing the filter and sorting column -1 return the list to its unsorted, unfiltered
        // state for the next case.
        Edit("FilterEdit").clear();
        view.sortByColumn(-1, Qt::AscendingOrder);
        // The next case starts only after the Configure status has cleared.
        ASSERT_TRUE(WaitFor([&] { return !StatusText().startsWith("Sent"); }));
    }
}

// A device that is not in the list any more is no target: Configure cannot send to it.
TEST_F(PickingTest, WithThePickedDeviceGoneFromTheListNothingCanBeSentToIt)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "3"});
    SearchFor(0, "Refresh", "Production_List", 3);
    ClickRow("Production_List", 1);
    ASSERT_TRUE(Find<QPushButton>("Configure").isEnabled());

    // Hidden by the filter, then shown again.
    Edit("FilterEdit").setText("00-03");
    // Hiding the picked device disables Configure and clears the MAC box; clearing the filter
    // brings back both the button and the MAC.
    EXPECT_FALSE(Find<QPushButton>("Configure").isEnabled());
    EXPECT_EQ(Edit("MACEdit").text(), "");
    Edit("FilterEdit").clear();
    EXPECT_TRUE(Find<QPushButton>("Configure").isEnabled());
    EXPECT_EQ(Edit("MACEdit").text(), "02-00-00-00-00-02");

    // Another adapter, where nothing answers.
    ChooseAdapter("nfeth1");
    Click("Refresh");
    ASSERT_TRUE(WaitForSearchOver());
    EXPECT_EQ(Rows("Production_List").rowCount(), 0);
    EXPECT_FALSE(Find<QPushButton>("Configure").isEnabled());
    EXPECT_EQ(Edit("MACEdit").text(), "");
    EXPECT_EQ(Edit("IPEdit").text(), "10.201.1.101"); // what was typed or picked stays
    Click("Configure");
    // The Configure click sent nothing: the device still holds just the one frame from the first
    // search.
    EXPECT_EQ(ReceivedBy(*devices, Env("NETFINDRA_DEV1_ADDR")).size(), 1u); // the first search
}

} // namespace
