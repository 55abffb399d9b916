// SPDX-License-Identifier: GPL-3.0-or-later
// The lists as a user works with them: sorted by a header click, narrowed by the filter, a row's
// menu and keys, the list exported; and the controls as a screen reader finds them.
#include "app/devicelistview.h"
#include "app/listactions.h"
#include "app/savedialog.h"
#include "app/viewrows.h"
#include "lists/devicelistmodel.h"
#include "lists/shownrows.h"
#include "search/records/csv.h"
#include "search/records/devicerecord.h"
#include "tests/app/formfixture.h"
#include "tests/lists/takenrows.h"

#include <algorithm>
#include <csignal>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QHoverEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace {

using Cells = std::vector<std::string>;

// Eleven cells of one row of the JSON family in its column order, with the IP and the MAC where
// JsonColumn::IpAddress and JsonColumn::Mac read them. By default HTTP is open on port 80 and
// HTTPS is closed on 443.
Cells JsonDevice(const std::string& mac, const std::string& ip,
                 const std::string& product = "QM7093E", const std::string& httpOpen = "True",
                 const std::string& httpPort = "80", const std::string& httpsOpen = "False",
                 const std::string& httpsPort = "443")
{
    return {product, "2.1.4",  "False",  ip,        "255.255.255.0", "192.168.1.1",
            mac,     httpOpen, httpPort, httpsOpen, httpsPort};
}

// Six cells of one row of the other family, the one shown in SPListView; it has no web-port cells.
Cells TextDevice(const std::string& mac, const std::string& ip,
                 const std::string& product = "QM7093")
{
    return {product, "1.0.0", ip, "255.255.255.0", "192.168.1.1", mac};
}

class ListsTest : public FormTest
{
protected:
    // Makes the window active so key clicks reach their shortcuts, but only when the base set-up
    // raised no fatal failure.
    void SetUp() override
    {
        FormTest::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(Activate());
        }
    }

    DeviceListView& List(const std::string& name) { return Find<DeviceListView>(name); }

    // Every device is taken before a single Flush; the tests read the view right after this
    // returns, so they rely on Flush making the taken rows visible.
    void Fill(const std::string& list, const std::vector<Cells>& devices)
    {
        DeviceListModel& rows = RowsOf(List(list));
        for (const Cells& device : devices) {
            TakeRow(rows, device);
        }
        rows.Flush();
    }

    // The shown texts of one column, top to bottom.
    std::vector<std::string> Column(const std::string& list, int column)
    {
        // Read through the view's model, so the texts follow the current sort and filter rather
        // than the order in which rows arrived.
        const QAbstractItemModel& shown = *List(list).model();
        std::vector<std::string> texts;
        for (int row = 0; row < shown.rowCount(); ++row) {
            texts.push_back(shown.index(row, column).data().toString().toStdString());
        }
        return texts;
    }

    void ClickHeader(const std::string& list, int section)
    {
        QHeaderView& header = *List(list).header();
        // sectionViewportPosition allows for horizontal scrolling, so the click lands in the
        // middle of the section as it is drawn.
        QTest::mouseClick(
            header.viewport(), Qt::LeftButton, {},
            QPoint(header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                   header.height() / 2));
    }

    void ClickRow(const std::string& list, int row)
    {
        DeviceListView& view = List(list);
        // Clicking the centre of a row's first cell picks that row, as a user would.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(view.model()->index(row, 0)).center());
    }

    // The menu key on the current row.
    QMenu& PressMenuKey(const std::string& list)
    {
        // A Keyboard-reason context menu event at the centre of the current row stands for the
        // menu key. It is sent straight to the viewport, and the menu is then looked up as the
        // view's child named RowMenu.
        DeviceListView& view = List(list);
        const QPoint at = view.visualRect(view.currentIndex()).center();
        QContextMenuEvent key(QContextMenuEvent::Keyboard, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &key);
        return *view.findChild<QMenu*>("RowMenu");
    }

    // A missing entry throws, failing the test with the entry's name.
    QAction& Entry(const std::string& list, const char* name)
    {
        auto* entry = List(list).findChild<QAction*>(QLatin1String(name));
        if (entry == nullptr) {
            throw std::logic_error(std::string("no entry ") + name);
        }
        return *entry;
    }

    static constexpr int kJsonIp = static_cast<int>(JsonColumn::IpAddress);
    static constexpr int kJsonMac = static_cast<int>(JsonColumn::Mac);
};

TEST_F(ListsTest, HeaderClicksSortBothWaysAndBackWhileThePickedRowStaysPicked)
{
    // "not set" must sort after every address in ascending order and before them in descending
    // order.
    Fill("Production_List", {JsonDevice("00-01", "10.0.0.10"), JsonDevice("00-02", "not set"),
                             JsonDevice("00-03", "10.0.0.9")});
    ClickRow("Production_List", 0);
    ASSERT_EQ(Find<QLineEdit>("MACEdit").text(), "00-01");
    QHeaderView& header = *List("Production_List").header();

    ClickHeader("Production_List", kJsonIp);
    EXPECT_EQ(Column("Production_List", kJsonIp),
              (std::vector<std::string>{"10.0.0.9", "10.0.0.10", "not set"}));
    EXPECT_TRUE(header.isSortIndicatorShown());
    EXPECT_EQ(header.sortIndicatorSection(), kJsonIp);
    ClickHeader("Production_List", kJsonIp);
    EXPECT_EQ(Column("Production_List", kJsonIp),
              (std::vector<std::string>{"not set", "10.0.0.10", "10.0.0.9"}));
    // A third click on the same header drops the sort, and the order of arrival returns, checked
    // on the MAC column.
    ClickHeader("Production_List", kJsonIp);
    EXPECT_EQ(Column("Production_List", kJsonMac),
              (std::vector<std::string>{"00-01", "00-02", "00-03"}));

    ClickHeader("Production_List", kJsonIp);
    const QModelIndexList picked = List("Production_List").selectionModel()->selectedRows();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.front().siblingAtColumn(kJsonMac).data().toString(), "00-01");
    EXPECT_EQ(Find<QLineEdit>("MACEdit").text(), "00-01");
}

TEST_F(ListsTest, WhatTheViewSeesKeepsQtsModelRulesThroughSortFilterAndRowsArriving)
{
    // In Fatal mode the tester stops the run at the first broken model rule from here to the end
    // of the test, covering sorting, filtering, inserts and the final emptying.
    QAbstractItemModelTester tester(List("Production_List").model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    Fill("Production_List", {JsonDevice("00-02", "10.0.0.2"), JsonDevice("00-01", "10.0.0.1")});
    ClickHeader("Production_List", static_cast<int>(JsonColumn::IpAddress));
    Find<QLineEdit>("FilterEdit").setText("10.0.0");
    Fill("Production_List", {JsonDevice("00-03", "10.0.0.3"), JsonDevice("00-04", "10.9.9.9")});
    EXPECT_EQ(Column("Production_List", kJsonMac),
              (std::vector<std::string>{"00-01", "00-02", "00-03"}));
    Find<QLineEdit>("FilterEdit").clear();
    // Emptying the source rows while the tester watches checks that removals are signalled
    // correctly through the filtered view.
    EmptyRows(RowsOf(List("Production_List")));
    EXPECT_EQ(List("Production_List").model()->rowCount(), 0);
}

TEST_F(ListsTest, TheFilterNarrowsBothListsAndTheCaptionsCountWhatIsShown)
{
    // "hub" must match both "Hub-7" and "HUB", so the filter ignores case.
    Fill("Production_List", {JsonDevice("00-01", "10.0.0.1", "Hub-7"),
                             JsonDevice("00-02", "10.0.0.2"), JsonDevice("00-03", "10.0.0.3")});
    Fill("SPListView", {TextDevice("00-04", "10.0.0.4"), TextDevice("00-05", "10.0.0.5", "HUB")});
    auto& filter = Find<QLineEdit>("FilterEdit");
    auto& tabs = Find<QTabWidget>("PageControl1");
    EXPECT_EQ(filter.placeholderText(), "Filter (Ctrl+F)");
    // Once the window is up: the first paint goes without it.
    EXPECT_TRUE(QTest::qWaitFor([&filter] { return filter.isClearButtonEnabled(); }));

    filter.setFocus();
    QTest::keyClicks(&filter, "hub");
    EXPECT_EQ(Column("Production_List", kJsonMac), (std::vector<std::string>{"00-01"}));
    EXPECT_EQ(Column("SPListView", static_cast<int>(TextColumn::Mac)),
              (std::vector<std::string>{"00-05"}));
    EXPECT_EQ(tabs.tabText(0), "QM7093E (1 of 3)");
    EXPECT_EQ(tabs.tabText(1), "QM7093 (1 of 2)");
    // A row that arrives while the filter is set raises both counts: 00-06 matches "hub", giving
    // "2 of 4".
    Fill("Production_List", {JsonDevice("00-06", "10.0.0.6", "hub")}); // arrives filtered
    EXPECT_EQ(tabs.tabText(0), "QM7093E (2 of 4)");

    // Escape empties the filter, all four rows come back, and the captions lose their counts.
    QTest::keyClick(&filter, Qt::Key_Escape);
    EXPECT_EQ(filter.text(), "");
    EXPECT_EQ(List("Production_List").model()->rowCount(), 4);
    EXPECT_EQ(tabs.tabText(0), "QM7093E");
    EXPECT_EQ(tabs.tabText(1), "QM7093");
}

// A caption that changes its count but not its width repaints the tab bar alone, not both
// pages; one that grows is laid out whole, every caption in sight.
TEST_F(ListsTest, ACaptionsNewCountRepaintsThePagesOnlyWhenTheTabsChangeSize)
{
    Fill("Production_List",
         {JsonDevice("00-01", "10.0.0.1", "Hub-1"), JsonDevice("00-02", "10.0.0.2", "Hub-2"),
          JsonDevice("00-03", "10.0.0.3")});
    auto& filter = Find<QLineEdit>("FilterEdit");
    auto& tabs = Find<QTabWidget>("PageControl1");
    // Paints of a page's box and of the tab bar; one pass of the window paints both when both
    // need it.
    struct PaintCounter final : QObject
    {
        QObject* page = nullptr;
        int pagePaints = 0;
        int barPaints = 0;
        // Counts paints without consuming them: returning false lets every paint go through.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                ++(watched == page ? pagePaints : barPaints);
            }
            return false;
        }
    } counter;
    counter.page = &Find<QGroupBox>("GroupBox1");
    counter.page->installEventFilter(&counter);
    tabs.tabBar()->installEventFilter(&counter);
    // Clears the page count, changes the filter, then waits for the next tab bar paint; any page
    // paints counted by then belong to this change.
    const auto changeTo = [&](const char* text) {
        const int bar = counter.barPaints;
        counter.pagePaints = 0;
        filter.setText(QString::fromLatin1(text));
        return QTest::qWaitFor([&] { return counter.barPaints > bar; });
    };
    // The caption fits when its tab is wider than the text's advance, meaning it is not elided.
    const auto captionFits = [&tabs] {
        return tabs.tabBar()->tabRect(0).width() >
               tabs.tabBar()->fontMetrics().horizontalAdvance(tabs.tabText(0));
    };

    // "QM7093E" grows to "QM7093E (1 of 3)", so the tabs change size and the window is laid out
    // again, page included.
    ASSERT_TRUE(changeTo("hub-1"));
    EXPECT_EQ(tabs.tabText(0), "QM7093E (1 of 3)");
    EXPECT_TRUE(captionFits()) << "a caption that grew was not laid out";
    EXPECT_GT(counter.pagePaints, 0);

    // Only one digit changes, from 1 to 2, so the caption keeps its width, and the tab bar alone
    // must repaint.
    ASSERT_TRUE(changeTo("hub"));
    EXPECT_EQ(tabs.tabText(0), "QM7093E (2 of 3)");
    EXPECT_TRUE(captionFits());
    EXPECT_EQ(counter.pagePaints, 0) << "a count of the same width repainted the page";
    // Removed before the counter, a local object, goes out of scope.
    counter.page->removeEventFilter(&counter);
    tabs.tabBar()->removeEventFilter(&counter);
}

TEST_F(ListsTest, KeysReachTheFilterAndTheShownTabsRefresh)
{
    // The spies count clicks on each tab's Refresh button, however they were caused.
    QSignalSpy refresh(&Find<QPushButton>("Refresh"), &QPushButton::clicked);
    QSignalSpy spRefresh(&Find<QPushButton>("SPRefresh"), &QPushButton::clicked);
    auto& tabs = Find<QTabWidget>("PageControl1");
    // The searches start on the made-up host's adapters and fail: that is not under test here.
    QTest::keyClick(&Form(), Qt::Key_F5);
    // F5 refreshes only the shown tab: once while the first tab is shown, then twice on the
    // second, giving counts of 1 and 2.
    tabs.setCurrentIndex(1);
    QTest::keyClick(&Form(), Qt::Key_F5);
    QTest::keyClick(&Form(), Qt::Key_F5);
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(spRefresh.count(), 2);

    QTest::keyClick(&Form(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), &Find<QLineEdit>("FilterEdit"));
}

TEST_F(ListsTest, CopyPutsThePickedRowOrOneOfItsCellsOnTheClipboard)
{
    // The second device's product holds a tab and a newline.
    Fill("Production_List",
         {JsonDevice("00-01", "10.0.0.1"), JsonDevice("00-02", "10.0.0.2", "tab\there\nline")});
    ClickRow("Production_List", 1);
    DeviceListView& view = List("Production_List");
    view.setFocus();
    // Ctrl+C reaches the list only while it has focus.
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // Cells are joined by tabs, and the tab and newline inside the product become spaces, so the
    // row stays one line; the empty label cell ends the text with a tab.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "tab here line\t2.1.4\tFalse\t10.0.0.2\t255.255.255.0\t192.168.1.1\t00-02\tTrue\t80\t"
              "False\t443\t"); // no label
    Entry("Production_List", "CopyMac").trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "00-02");
    Entry("Production_List", "CopyIp").trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "10.0.0.2");
}

// A screen reader finds the row menu's entries as menu items named as shown, and each entry has
// a key of its own that the list's description tells.
TEST_F(ListsTest, TheRowMenusEntriesReachScreenReaders)
{
    struct Case
    {
        const char* list;
        Cells device;
        QStringList items;
        QStringList keys;
    };
    // In the first case both web ports are open, so both web page entries are shown; the other
    // family's menu has none. Names and keys are listed in menu order.
    const Case cases[] = {
        {"Production_List",
         JsonDevice("00-01", "10.0.0.1", "Q", "True", "80", "True", "443"),
         {"Open web page", "Open secure web page", "Copy", "Copy MAC address", "Copy IP address",
          "Export list…", "Name this device…", "Names from a file…", "Assign addresses…",
          "Import plan…", "Compare with inventory…", "Clear comparison"},
         {"Shift+Return", "Ctrl+Return", "Ctrl+C", "Ctrl+Shift+C", "Ctrl+Shift+I", "Ctrl+S", "F2",
          "Ctrl+Shift+N", "Ctrl+Shift+A", "Ctrl+O", "Ctrl+I", "Ctrl+Alt+I"}},
        {"SPListView",
         TextDevice("00-02", "10.0.0.2"),
         {"Copy", "Copy MAC address", "Copy IP address", "Export list…", "Name this device…",
          "Names from a file…", "Assign addresses…", "Import plan…", "Compare with inventory…",
          "Clear comparison"},
         {"Ctrl+C", "Ctrl+Shift+C", "Ctrl+Shift+I", "Ctrl+S", "F2", "Ctrl+Shift+N", "Ctrl+Shift+A",
          "Ctrl+O", "Ctrl+I", "Ctrl+Alt+I"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // The bool converts to a tab index: 1 for SPListView, 0 for Production_List.
        Find<QTabWidget>("PageControl1").setCurrentIndex(std::string_view{c.list} == "SPListView");
        Fill(c.list, {c.device});
        ClickRow(c.list, 0);
        QMenu& menu = PressMenuKey(c.list);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QAccessibleInterface* popup = QAccessible::queryAccessibleInterface(&menu);
        EXPECT_EQ(popup->role(), QAccessible::PopupMenu);
        QStringList items;
        QStringList keys;
        for (int i = 0; i < popup->childCount(); ++i) {
            QAccessibleInterface* entry = popup->child(i);
            // Only menu items are kept, so separators and other children of the popup are skipped.
            if (entry->role() == QAccessible::MenuItem) {
                items << entry->text(QAccessible::Name);
                keys << entry->text(QAccessible::Accelerator);
            }
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(keys, c.keys);
        menu.close();
        // The list's accessible description must name every entry's key, so a screen reader user
        // can learn the keys without opening the menu.
        const QString told = List(c.list).accessibleDescription();
        for (const QString& key : c.keys) {
            EXPECT_TRUE(told.contains(key)) << key.toStdString() << " in " << told.toStdString();
        }
    }
}

// A flagged IP cell holds its warning icon and its whole text: the column widens for it.
TEST_F(ListsTest, AFlaggedCellKeepsRoomForItsIconAndText)
{
    DeviceListView& view = List("Production_List");
    const int column = static_cast<int>(JsonColumn::IpAddress);
    const int before = view.header()->sectionSize(column);
    // Both rows share one IP, which the test expects to flag the cell with an icon; the column
    // must then be at least as wide as the cell's size hint and wider than before.
    Fill("Production_List",
         {JsonDevice("00-01", "192.168.100.200"), JsonDevice("00-02", "192.168.100.200")});
    const QModelIndex cell = view.model()->index(0, column);
    ASSERT_FALSE(cell.data(Qt::DecorationRole).isNull()) << "not flagged";
    EXPECT_GE(view.header()->sectionSize(column), view.sizeHintForIndex(cell).width());
    EXPECT_GT(view.header()->sectionSize(column), before);
}

// The list draws its cells itself: the row under the pointer is lit across every cell, not in
// one, and a device's text is shown as the characters it sent, never read as markup.
TEST_F(ListsTest, RowsAreDrawnAsAListDrawsThem)
{
    DeviceListView& view = List("Production_List");
    Fill("Production_List",
         {JsonDevice("00-01", "192.168.1.10"), JsonDevice("00-02", "192.168.1.11", "<u>Q</u>"),
          JsonDevice("00-03", "192.168.1.12")});
    // The middle row is hovered because its product text is markup, which the ink check below
    // measures.
    const QPoint onRow(view.visualRect(view.model()->index(1, 0)).center());
    // As the pointer moves, through the window system.
    QTest::mouseMove(view.viewport(), onRow);
    ASSERT_EQ(view.HoveredRow(), 1);
    const QImage shown = view.viewport()->grab().toImage();
    // Right of the last family column's text, where only the row's background shows.
    const auto background = [&](int row) {
        const QRect cell = view.visualRect(
            view.model()->index(row, static_cast<int>(std::size(kJsonColumns)) - 1));
        return shown.pixelColor(cell.right() - 2, cell.center().y());
    };
    const QColor base = view.palette().color(QPalette::Base);
    EXPECT_EQ(background(0), base);
    EXPECT_EQ(background(2), base);
    EXPECT_NE(background(1), base) << "the hovered row is not lit in its last cell";

    // The ink of the product cell spans the eight characters, not one underlined letter.
    const QRect product = view.visualRect(view.model()->index(1, 0));
    // The hovered background colour, read at the product cell's right edge; the ink ends at the
    // rightmost pixel column of any other colour.
    const QColor lit = shown.pixelColor(product.right() - 1, product.center().y());
    int inkEnd = product.left();
    for (int x = product.left(); x < product.right(); ++x) {
        for (int y = product.top(); y <= product.bottom(); ++y) {
            if (shown.pixelColor(x, y) != lit) {
                inkEnd = x;
            }
        }
    }
    // As plain text the cell shows all eight characters of "<u>Q</u>", so its ink runs wider than
    // "<u>Q"; read as markup it would show a single "Q".
    EXPECT_GT(inkEnd - product.left(), view.fontMetrics().horizontalAdvance(QStringLiteral("<u>Q")))
        << "the cell's text was read as markup";

    // Leaving is sent as a hover event with a position outside the view, after which no row is
    // hovered.
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(onRow));
    QApplication::sendEvent(view.viewport(), &leave);
    EXPECT_EQ(view.HoveredRow(), -1);
}

TEST_F(ListsTest, WebPageEntriesFollowTheDevicesCellsAndNeverBuildAnotherUrl)
{
    struct Case
    {
        const char* name;
        Cells device;
        bool plainShown, plainEnabled;
        const char* plainTip;
        bool secureShown, secureEnabled;
        const char* secureTip;
    };
    // Ports 80 and 443 are left out of the URL and others are written into it. An HTTPS flag that
    // is empty counts as closed, and both entries are hidden. A bad IP or port keeps the entry
    // shown but disabled, with a tip saying why.
    const Case cases[] = {
        {"defaults", JsonDevice("00-01", "10.0.0.1", "Q", "True", "80", "True", "443"), true, true,
         "http://10.0.0.1/", true, true, "https://10.0.0.1/"},
        {"own ports", JsonDevice("00-01", "10.0.0.1", "Q", "True", "8080", "True", "8443"), true,
         true, "http://10.0.0.1:8080/", true, true, "https://10.0.0.1:8443/"},
        {"closed", JsonDevice("00-01", "10.0.0.1", "Q", "False", "80", "", "443"), false, false, "",
         false, false, ""},
        {"script", JsonDevice("00-01", "javascript:alert(1)", "Q", "True", "80", "True", "443"),
         true, false, "The IP address \"javascript:alert(1)\" is not a dotted quad", true, false,
         "The IP address \"javascript:alert(1)\" is not a dotted quad"},
        {"path", JsonDevice("00-01", "1.2.3.4/evil", "Q", "True", "80/../x", "True", "0"), true,
         false, "The IP address \"1.2.3.4/evil\" is not a dotted quad", true, false,
         "The IP address \"1.2.3.4/evil\" is not a dotted quad"},
        {"ports", JsonDevice("00-01", "1.2.3.4", "Q", "True", "80@x", "True", "65536"), true, false,
         "The port \"80@x\" is not a number from 1 to 65535", true, false,
         "The port \"65536\" is not a number from 1 to 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied in each case, so row 0 is always this case's device.
        EmptyRows(RowsOf(List("Production_List")));
        Fill("Production_List", {c.device});
        ClickRow("Production_List", 0);
        QMenu& menu = PressMenuKey("Production_List");
        EXPECT_TRUE(menu.isVisible());
        const QAction& plain = Entry("Production_List", "OpenWebPage");
        const QAction& secure = Entry("Production_List", "OpenSecureWebPage");
        EXPECT_EQ(plain.isVisible(), c.plainShown);
        EXPECT_EQ(plain.isEnabled(), c.plainEnabled);
        // A hidden entry's tip is not checked: the expected value is then the tip itself.
        EXPECT_EQ(plain.toolTip().toStdString(),
                  c.plainShown ? c.plainTip : plain.toolTip().toStdString());
        EXPECT_EQ(secure.isVisible(), c.secureShown);
        EXPECT_EQ(secure.isEnabled(), c.secureEnabled);
        EXPECT_EQ(secure.toolTip().toStdString(),
                  c.secureShown ? c.secureTip : secure.toolTip().toStdString());
        menu.close();
    }
    // The other family reports no web page.
    EXPECT_EQ(List("SPListView").findChild<QAction*>("OpenWebPage"), nullptr);
}

// Answers the save-path question with m_path, which each export sets beforehand; TearDown puts
// back the question that was there before.
class ExportTest : public ListsTest
{
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_previous = SetSavePathQuestion(
            [this](QWidget*, const QString&, const QString&) { return m_path; });
    }

    void TearDown() override
    {
        SetSavePathQuestion(std::move(m_previous));
        ListsTest::TearDown();
    }

    // Ctrl+S is the key of the Export list entry.
    void Export() { QTest::keyClick(&Form(), Qt::Key_S, Qt::ControlModifier); }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be read gives a marker text rather than an empty array, so a failed
        // comparison shows why.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    QTemporaryDir m_dir;
    QString m_path;
    SavePathQuestion m_previous;
};

TEST_F(ExportTest, TheListAsShownReadsBackEqualFromCsvAndJson)
{
    Fill("Production_List",
         {JsonDevice("00-01", "10.0.0.20", "comma, \"quoted\""), JsonDevice("00-02", "10.0.0.3"),
          JsonDevice("00-03", "10.0.0.100", "two\nlines"),
          JsonDevice("00-04", "10.0.0.4",
                     "Gr\xc3\xbc\xc3\x9f"
                     "e \xe2\x9c\x93"),
          JsonDevice("00-05", "10.0.0.5", "=HYPERLINK(\"http://x\")"),
          JsonDevice("00-06", "10.0.0.6", "left out")});
    ClickHeader("Production_List", kJsonIp);
    Find<QLineEdit>("FilterEdit").setText("0.0.");
    // 00-06 is taken again with an address outside "0.0."; since only five rows are shown
    // afterwards, its existing row must have been updated and hidden rather than a second row
    // added.
    TakeRow(RowsOf(List("Production_List")), JsonDevice("00-06", "192.168.9.9", "left out"));
    RowsOf(List("Production_List")).Flush();
    const QAbstractItemModel& shown = *List("Production_List").model();
    ASSERT_EQ(shown.rowCount(), 5);

    // The shown order, as the rows' MACs and products.
    std::vector<std::pair<std::string, std::string>> expected;
    for (int row = 0; row < shown.rowCount(); ++row) {
        expected.emplace_back(shown.index(row, kJsonMac).data().toString().toStdString(),
                              shown.index(row, 0).data().toString().toStdString());
    }
    EXPECT_EQ(expected[0].first, "00-02"); // 10.0.0.3
    EXPECT_EQ(expected[4].first, "00-03"); // 10.0.0.100

    // Device records, as the command line writes them: a header of the fields, typed values.
    m_path = m_dir.filePath("devices.csv");
    Export();
    std::string problem;
    const QByteArray csv = Read(m_path);
    const auto records = ParseCsv({csv.constData(), static_cast<std::size_t>(csv.size())}, problem);
    ASSERT_TRUE(records) << problem;
    // One header record of the device fields, plus one record per shown row, in the shown order.
    ASSERT_EQ(records->size(), expected.size() + 1);
    EXPECT_EQ(records->front().fields,
              std::vector<std::string>(DeviceFields().begin(), DeviceFields().end()));
    for (std::size_t row = 0; row < expected.size(); ++row) {
        const std::vector<std::string>& fields = (*records)[row + 1].fields;
        ASSERT_EQ(fields.size(), DeviceFields().size());
        // Going by these checks, field 0 is the family, field 1 the product, field 3 DHCP written
        // as a lowercase boolean, field 7 the MAC and field 9 the HTTP port.
        EXPECT_EQ(fields[0], "json");
        std::string product = expected[row].second;
        // In CSV a product starting with '=' gets a leading apostrophe; the JSON check below
        // expects the product unchanged.
        if (product.starts_with('=')) {
            product = "'" + product; // a spreadsheet takes it as text
        }
        EXPECT_EQ(fields[1], product);
        EXPECT_EQ(fields[3], "false");
        EXPECT_EQ(fields[7], expected[row].first);
        EXPECT_EQ(fields[9], "80");
    }

    // The extension is upper case, and JSON is still written.
    m_path = m_dir.filePath("devices.JSON");
    Export();
    const QJsonArray array = QJsonDocument::fromJson(Read(m_path)).array();
    ASSERT_EQ(static_cast<std::size_t>(array.size()), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
        const QJsonObject object = array[static_cast<qsizetype>(row)].toObject();
        EXPECT_EQ(static_cast<std::size_t>(object.size()), DeviceFields().size());
        EXPECT_EQ(object["mac"].toString().toStdString(), expected[row].first);
        EXPECT_EQ(object["product"].toString().toStdString(), expected[row].second);
        // Values are typed: DHCP is a JSON boolean, the port a number and flags an array.
        EXPECT_EQ(object["dhcp"], QJsonValue(false));
        EXPECT_EQ(object["http_port"], QJsonValue(80));
        EXPECT_TRUE(object["flags"].isArray());
    }
    EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join("\n").toStdString();
}

TEST_F(ExportTest, AFailedExportSaysWhereAndWhyAndLeavesTheOldFileAsItWas)
{
    Fill("Production_List", {JsonDevice("00-01", "10.0.0.1"), JsonDevice("00-02", "10.0.0.2")});

    // A folder that is a file: nothing can be made there.
    QFile plain(m_dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The path's folder is a plain file, so nothing can be created there, and the error must name
    // the whole path.
    m_path = m_dir.filePath("plain/devices.csv");
    Export();
    ASSERT_EQ(m_errors.Texts().size(), 1) << Find<QLabel>("StatusLabel").text().toStdString();
    EXPECT_TRUE(
        m_errors.Texts().front().startsWith("The list was not exported to " + m_path + ": "))
        << m_errors.Texts().front().toStdString();
    m_errors.Clear();

#ifndef Q_OS_WIN
    // The disk fills up halfway: the old file stays whole. A file size limit holds for root too;
    // Windows has none.
    m_path = m_dir.filePath("old.csv");
    QFile old(m_path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old list\r\n");
    old.close();
    // Limits files to 64 bytes, fewer than the export needs, so the write fails partway. SIGXFSZ
    // is ignored so the process survives and the write reports "File too large". Both settings are
    // restored right after the export, before any ASSERT can end the test with the limit still in
    // force.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Export();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(m_errors.Texts().size(), 1);
    EXPECT_EQ(m_errors.Texts().front(),
              "The list was not exported to " + m_path + ": File too large");
    // The status line says so too, rather than the last export's success.
    EXPECT_EQ(Find<QLabel>("StatusLabel").accessibleDescription(), m_errors.Texts().front());
    EXPECT_EQ(Read(m_path), "the old list\r\n");
    // Only the two files made by the test remain in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"old.csv", "plain"}))
        << "no half-written file is left";
#endif
}

TEST_F(ListsTest, EveryControlHasAnAccessibleNameAndReadOnlyBoxesLookIt)
{
    const std::pair<const char*, const char*> names[] = {
        {"FilterEdit", "Filter"},
        {"PageControl1", "Device families"},
        {"Production_List", "QM7093E"},
        {"SPListView", "QM7093"},
        {"Refresh", "Refresh"},
        {"Configure", "Configure"},
        {"DHCPEdit", "DHCP"},
        {"IPEdit", "IP:"},
        {"NetMaskEdit", "Netmask:"},
        {"GWEdit", "Gateway:"},
        {"MACEdit", "MAC:"},
        {"SPRefresh", "Refresh"},
        {"SPConfigure", "Configure"},
        {"SPIPEdit", "IP:"},
        {"SPNetMaskEdit", "NetMask:"},
        {"SPGWEdit", "GateWay:"},
        {"SPMACEdit", "MAC:"},
    };
    // Each name is read through the accessibility interface, as a screen reader gets it.
    for (const auto& [control, name] : names) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&Find(control));
        ASSERT_NE(accessible, nullptr) << control;
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), name) << control;
    }
    // A combo box's name is its text on Linux; its label is a relation.
    EXPECT_EQ(Find<QLabel>("Label5").buddy(), &Find("AdapterList"));
    EXPECT_EQ(Find("AdapterList").accessibleName(), "Adapter");
    // Read-only MAC boxes are drawn on a different base colour from the editable IP boxes of the
    // same tab.
    EXPECT_NE(Find("MACEdit").palette().color(QPalette::Base),
              Find("IPEdit").palette().color(QPalette::Base));
    EXPECT_NE(Find("SPMACEdit").palette().color(QPalette::Base),
              Find("SPIPEdit").palette().color(QPalette::Base));
}

} // namespace
