// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commissiondialog.h"
#include "app/devicelistview.h"
#include "app/errorreport.h"
#include "app/savedialog.h"
#include "app/sendquestion.h"
#include "app/utility.h"
#include "app/viewrows.h"
#include "lists/devicelistmodel.h"
#include "protocol/frame.h"
#include "search/searchcontroller.h"
#include "search/transport/endpoints.h"
#include "search/transport/udplink.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakedevices.h"
#include "tests/support/isolation.h"

#include <optional>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <stdexcept>
#include <vector>

namespace {

using Inventory = std::optional<std::vector<TAdapterInfo>>;

// Opens the main form through FormTest over fake adapter inventories and checks the adapter box,
// the state it starts in, every control's place at the design size and after resizing, the Tab
// order and the Alt letters. Further tests click Refresh with fake devices answering on a
// recording link and inspect the bytes sent; they run the commission dialog from the list's
// actions, with the open-file and confirm questions replaced; and one builds two forms on real UDP
// sockets to see the second refused the listening port. Each replaced question hook is set back
// from the value its setter returned before the test ends. kLayout is the design table the layout
// and resize tests share.
QString TextOf(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) {
        return edit->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        return button->text();
    }
    // Combo boxes, tab widgets and group boxes have no branch here, which is why kLayout gives
    // them a nullptr text and never reads it.
    throw std::logic_error("no text to read from " + control.objectName().toStdString());
}

QStringList Items(const QComboBox& box)
{
    // Item texts in index order; an empty box gives an empty list.
    QStringList items;
    for (int i = 0; i < box.count(); ++i) {
        items << box.itemText(i);
    }
    return items;
}

TEST_F(FormTest, LoadAdaptersFillsTheAdapterBoxInInventoryOrder)
{
    // A nullopt inventory stands for a failed one; value_or turns it into an empty vector before
    // it reaches FakeHost, so it must end exactly as the empty inventory does.
    struct Case
    {
        const char* name;
        Inventory inventory;
        QStringList items;
        int selected;
    };
    const Case cases[] = {
        {"three adapters", ThreeAdapters(), {"enp3s0", "wlp2s0", "virbr0"}, 0},
        {"one adapter", std::vector{ThreeAdapters()[1]}, {"wlp2s0"}, 0},
        {"inventory failed", std::nullopt, {}, -1},
        {"empty inventory", std::vector<TAdapterInfo>{}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a further form over its own inventory, and the controls below are looked
        // up on it.
        TForm1& form = Open(FakeHost(c.inventory.value_or(std::vector<TAdapterInfo>{})));
        const auto& box = Find<QComboBox>("AdapterList");
        EXPECT_EQ(Items(box), c.items);
        // An empty box has currentIndex −1; with adapters the first one is chosen.
        EXPECT_EQ(box.currentIndex(), c.selected);
        // The form keeps the inventory as given and in its order, and AdapterCount follows its
        // size.
        EXPECT_EQ(form.Adapters, c.inventory.value_or(std::vector<TAdapterInfo>{}));
        EXPECT_EQ(form.AdapterCount, static_cast<std::int32_t>(form.Adapters.size()));
    }
}

TEST_F(FormTest, WhatWaitsForTheFirstPaintChangesNothingItShows)
{
    // Captured as soon as the form is shown, before work it puts off until after the first paint
    // has run.
    const QImage first = Form().grab().toImage();
    auto& filter = Find<QLineEdit>("FilterEdit");
    // qWaitFor keeps the event loop running until the condition holds; the clear button being on
    // is taken as the sign the deferred work is done.
    ASSERT_TRUE(QTest::qWaitFor([&filter] { return filter.isClearButtonEnabled(); }));
    EXPECT_FALSE(Form().windowIcon().isNull());
    // Pixel for pixel the same: the deferred steps may add the icon and the clear button but must
    // change nothing that was drawn.
    EXPECT_EQ(Form().grab().toImage(), first);
}

TEST_F(FormTest, StartsOnTheFirstTabWithEmptyListsAndConfigureDisabled)
{
    const auto& tabs = Find<QTabWidget>("PageControl1");
    EXPECT_EQ(tabs.currentWidget(), &Find("TabSheet1"));
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.widget(1), &Find("TabSheet2"));
    EXPECT_EQ(tabs.tabText(0), "QM7093E");
    EXPECT_EQ(tabs.tabText(1), "QM7093");
    EXPECT_EQ(Form().windowTitle(), "Netfindra");
    // 0 before any search; the Refresh test below shows it is 1 once Refresh is clicked.
    EXPECT_EQ(Form().SearchMode(), 0);

    for (const char* name : {"Refresh", "SPRefresh"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Find(name).isEnabled());
    }
    for (const char* name : {"Configure", "SPConfigure"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Find(name).isEnabled());
    }
    EXPECT_FALSE(Find<QComboBox>("AdapterList").isEditable());
    EXPECT_FALSE(Find<QAbstractButton>("DHCPEdit").isChecked());

    struct Edit
    {
        const char* name;
        const char* text;
        bool readOnly;
    };
    // Only the first tab's address boxes start filled, and the MAC boxes on both tabs are
    // read-only.
    const Edit edits[] = {
        {"IPEdit", "192.168.1.10", false}, {"NetMaskEdit", "255.255.255.0", false},
        {"GWEdit", "192.168.1.1", false},  {"MACEdit", "", true},
        {"SPIPEdit", "", false},           {"SPNetMaskEdit", "", false},
        {"SPGWEdit", "", false},           {"SPMACEdit", "", true},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const auto& edit = Find<QLineEdit>(e.name);
        EXPECT_EQ(edit.text(), e.text);
        EXPECT_EQ(edit.isReadOnly(), e.readOnly);
    }
}

TEST_F(FormTest, ListsStartEmptyWithTheirColumns)
{
    struct Column
    {
        const char* caption;
        // Width in pixels at the design size.
        int width;
    };
    struct List
    {
        const char* name;
        std::vector<Column> columns;
    };
    const List lists[] = {
        {"Production_List",
         {{"Production", 70},
          {"Firmware", 100},
          {"DHCP", 50},
          {"IP Address", 100},
          {"Netmask", 100},
          {"Gateway", 120},
          {"MAC", 120},
          {"HttpOpen", 70},
          {"HttpPort", 70},
          {"HttpsOpen", 70},
          {"HttpsPort", 70}}},
        {"SPListView",
         {{"Production", 70},
          {"Firmware", 100},
          {"IP Address", 100},
          {"NetMask", 100},
          {"GateWay", 120},
          {"MAC", 120}}},
    };
    for (const List& l : lists) {
        SCOPED_TRACE(l.name);
        const auto& view = Find<DeviceListView>(l.name);
        const QAbstractItemModel& rows = *view.model();
        EXPECT_EQ(rows.rowCount(), 0);
        // The family's columns, then the user's labels in the room they leave.
        ASSERT_EQ(rows.columnCount(), static_cast<int>(l.columns.size()) + 1);
        EXPECT_EQ(rows.headerData(rows.columnCount() - 1, Qt::Horizontal).toString(), "Label");
        // Stops short of the Label column, whose width the table does not fix.
        for (int i = 0; i + 1 < rows.columnCount(); ++i) {
            SCOPED_TRACE(i);
            const Column& expected = l.columns[static_cast<std::size_t>(i)];
            EXPECT_EQ(rows.headerData(i, Qt::Horizontal).toString(), expected.caption);
            EXPECT_EQ(view.header()->sectionSize(i), expected.width);
        }
        // Whole rows are selected, several at a time, and no cell can be edited in place.
        EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(view.selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
        // A list, not a grid: no row numbers, no cell lines, Tab goes on to the next control.
        EXPECT_TRUE(view.verticalHeader()->isHidden());
        EXPECT_FALSE(view.showGrid());
        EXPECT_FALSE(view.tabKeyNavigation());
        // Mouse tracking is on, which Qt needs to report the mouse over a row when no button is
        // held.
        EXPECT_TRUE(view.hasMouseTracking());
    }
}

struct Placed
{
    const char* name;
    // The parent's object name; the geometry is relative to that parent.
    const char* parent;
    QRect geometry;
    // Empty strings are checked too: an empty box or an uncaptioned check box must show nothing.
    const char* text; // nullptr where the control shows none
};

// Every control of the window, as it is laid out at 96 dpi.
const Placed kLayout[] = {
    {"Panel1", "Form1", {0, 0, 977, 41}, nullptr},
    {"Label5", "Panel1", {10, 16, 40, 13}, "Adapter:"},
    {"AdapterList", "Panel1", {56, 11, 298, 21}, nullptr},
    {"FilterEdit", "Panel1", {370, 11, 150, 21}, ""},
    {"KeepSearchingCheck", "Panel1", {530, 12, 112, 19}, "Keep searching"},
    {"PageControl1", "Form1", {0, 41, 977, 389}, nullptr},
    {"Production_List", "TabSheet1", {10, 30, 951, 219}, nullptr},
    {"Refresh", "TabSheet1", {12, 270, 75, 25}, "Refresh"},
    {"GroupBox1", "TabSheet1", {98, 260, 863, 89}, nullptr},
    {"Label6", "GroupBox1", {10, 14, 33, 13}, "DHCP:"},
    {"DHCPEdit", "GroupBox1", {52, 12, 97, 17}, ""},
    {"Label1", "GroupBox1", {10, 38, 13, 13}, "IP:"},
    {"IPEdit", "GroupBox1", {52, 34, 121, 21}, "192.168.1.10"},
    {"Label2", "GroupBox1", {185, 38, 45, 13}, "Netmask:"},
    {"NetMaskEdit", "GroupBox1", {243, 34, 121, 21}, "255.255.255.0"},
    {"Label4", "GroupBox1", {384, 38, 45, 13}, "Gateway:"},
    {"GWEdit", "GroupBox1", {450, 34, 121, 21}, "192.168.1.1"},
    {"Label3", "GroupBox1", {10, 63, 26, 13}, "MAC:"},
    {"MACEdit", "GroupBox1", {52, 59, 121, 21}, ""},
    {"Configure", "TabSheet1", {12, 302, 75, 25}, "Configure"},
    {"SPListView", "TabSheet2", {10, 22, 615, 247}, nullptr},
    {"SPRefresh", "TabSheet2", {12, 286, 75, 25}, "Refresh"},
    {"SPConfigure", "TabSheet2", {12, 320, 75, 25}, "Configure"},
    {"GroupBox2", "TabSheet2", {98, 279, 529, 66}, nullptr},
    {"Label7", "GroupBox2", {10, 16, 13, 13}, "IP:"},
    {"SPIPEdit", "GroupBox2", {64, 12, 121, 21}, ""},
    {"Label8", "GroupBox2", {10, 42, 46, 13}, "NetMask:"},
    {"SPNetMaskEdit", "GroupBox2", {64, 38, 121, 21}, ""},
    {"Label10", "GroupBox2", {194, 16, 48, 13}, "GateWay:"},
    {"SPGWEdit", "GroupBox2", {248, 12, 121, 21}, ""},
    {"Label9", "GroupBox2", {206, 42, 26, 13}, "MAC:"},
    {"SPMACEdit", "GroupBox2", {248, 38, 121, 21}, ""},
};

// Labels keep their place but grow to fit their caption, as the system's font may be wider.
void ExpectInPlace(const QWidget& control, const QRect& design)
{
    // A label may keep its design position and only grow; any other control must sit exactly at
    // its design rectangle.
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        EXPECT_EQ(label->pos(), design.topLeft());
        // expandedTo returns the size unchanged only when both width and height are at least the
        // design's, so this tests "no smaller" in both directions.
        EXPECT_EQ(label->size(), label->size().expandedTo(design.size()));
        // The width must hold the whole caption in the label's own font, so a wider system font
        // cannot cut it off.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    } else {
        EXPECT_EQ(control.geometry(), design);
    }
}

TEST_F(FormTest, LaysOutEveryControlInPlace)
{
    // 977×430 is the design size every kLayout rectangle is measured against.
    EXPECT_EQ(Form().size(), QSize(977, 430));
    EXPECT_LE(Form().font().pixelSize(), 11) << "text no taller than the layout was made for";
    for (const Placed& p : kLayout) {
        SCOPED_TRACE(p.name);
        const QWidget& control = Find(p.name);
        // Checks the parent too, since a control with the right rectangle inside the wrong box
        // would be elsewhere on screen.
        EXPECT_EQ(control.parentWidget()->objectName(), p.parent);
        ExpectInPlace(control, p.geometry);
        if (p.text != nullptr) {
            EXPECT_EQ(TextOf(control), p.text);
        }
        // No control, a grown label least of all, covers another.
        for (const Placed& q : kLayout) {
            const QWidget& other = Find(q.name);
            // Only siblings are compared, because geometries are relative to the parent and boxes
            // in different parents do not share coordinates.
            if (&other != &control && other.parentWidget() == control.parentWidget()) {
                EXPECT_FALSE(control.geometry().intersects(other.geometry())) << q.name;
            }
        }
    }
}

// Beyond its design size the lists take the room, the group boxes its width, and the buttons
// below the lists move down; narrower, the lists and boxes narrow as far as their contents let
// them; everything else keeps its place.
TEST_F(FormTest, ResizingStretchesThePanelAndTabsAndTheListsTakeTheRoom)
{
    // wide makes the width grow with the window but never below least; tall makes the height grow,
    // otherwise the control moves down by the same amount.
    struct Follows
    {
        const char* name;
        bool wide;
        bool tall;
        int least;
    };
    const Follows follows[] = {
        {"Production_List", true, true, 200}, {"SPListView", true, true, 200},
        {"GroupBox1", true, false, 580},      {"GroupBox2", true, false, 378},
        {"Refresh", false, false, 0},         {"Configure", false, false, 0},
        {"SPRefresh", false, false, 0},       {"SPConfigure", false, false, 0},
    };
    // The design size comes last, so the form is left as it started and shows that shrinking is
    // undone.
    for (const QSize size : {QSize(1280, 720), QSize(640, 300), QSize(977, 430)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        Form().resize(size);
        EXPECT_EQ(Form().size(), size);
        // Panel1 and PageControl1 are checked here with their exact rectangles, which is why the
        // loop below skips Form1's children.
        EXPECT_EQ(Find("Panel1").geometry(), QRect(0, 0, size.width(), 41));
        EXPECT_EQ(Find("PageControl1").geometry(), QRect(0, 41, size.width(), size.height() - 41));
        const int wider = size.width() - 977;
        // At 1280×720 this is wider 303 and taller 290: Production_List grows to 1254×509 and
        // Refresh moves from y 270 to 560. At 640×300 it is wider −337 and taller −100 (not −130):
        // Production_List becomes 614×119 and GroupBox1 stops at its least width 580 instead of
        // 526.
        const int taller = std::max(size.height() - 430, -100); // the lists give up to 100
        for (const Placed& p : kLayout) {
            if (p.parent == std::string_view("Form1")) {
                continue;
            }
            SCOPED_TRACE(p.name);
            QRect expected = p.geometry;
            for (const Follows& f : follows) {
                // Controls that are not in follows, such as the labels and edits inside the group
                // boxes, keep their design rectangle.
                if (p.name == std::string_view(f.name)) {
                    if (f.wide) {
                        expected.setWidth(std::max(expected.width() + wider, f.least));
                    }
                    if (f.tall) {
                        expected.setHeight(expected.height() + taller);
                    } else {
                        expected.translate(0, taller);
                    }
                }
            }
            ExpectInPlace(Find(p.name), expected);
        }
    }
}

// The controls that Tab visits from the adapter box until it comes back there.
std::vector<QString> TabWalk(QWidget& first, QTabWidget& tabs)
{
    // Focus is set as Tab would set it, so the walk starts as a keyboard user's would.
    first.setFocus(Qt::TabFocusReason);
    std::vector<QString> visited;
    // Forty steps bound the walk should Tab circle without coming back to the first control; the
    // tables below have at most twelve stops.
    for (int step = 0; step < 40; ++step) {
        const QWidget* focused = QApplication::focusWidget();
        // At step 0 focus is on the first control by design, so only a later return ends the walk.
        if (focused == nullptr || (step > 0 && focused == &first)) {
            break;
        }
        // The tab strip is the tab control's own part.
        if (focused->parentWidget() == &tabs && qobject_cast<const QTabBar*>(focused)) {
            focused = &tabs;
        }
        visited.push_back(focused->objectName());
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // Sent to whatever has focus now, since focused may have been replaced by the tab widget
        // above.
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
    }
    return visited;
}

TEST_F(FormTest, KeyboardOrderFollowsTheScreen)
{
    // Focus only moves in the active window, so the test waits for the form to become active
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    auto& tabs = Find<QTabWidget>("PageControl1");
    // Without any click, the adapter box must already hold focus when the window comes up.
    EXPECT_EQ(QApplication::focusWidget(), &Find("AdapterList")) << "the first stop has the focus";

    struct Case
    {
        int tab;
        std::vector<QString> order;
    };
    const Case cases[] = {
        {0,
         {"AdapterList", "FilterEdit", "KeepSearchingCheck", "PageControl1", "Production_List",
          "DHCPEdit", "IPEdit", "NetMaskEdit", "GWEdit", "MACEdit", "Refresh", "Configure"}},
        {1,
         {"AdapterList", "FilterEdit", "KeepSearchingCheck", "PageControl1", "SPListView",
          "SPIPEdit", "SPNetMaskEdit", "SPGWEdit", "SPMACEdit", "SPRefresh", "SPConfigure"}},
    };
    // Disabled buttons are passed over; enabled, they take their place in the order.
    Find("Configure").setEnabled(true);
    Find("SPConfigure").setEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // Only the current page's controls can take focus, so each tab gives its own order after
        // the shared top row.
        tabs.setCurrentIndex(c.tab);
        EXPECT_EQ(TabWalk(Find("AdapterList"), tabs), c.order);
    }
}

TEST_F(FormTest, AltAndALetterReachTheShownTabsButtonsAndBoxesWithCaptionsUnchanged)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    auto& tabs = Find<QTabWidget>("PageControl1");
    struct Case
    {
        int tab;
        Qt::Key key;
        const char* control; // focused, or clicked for a button
    };
    // D only on the first tab, where the DHCP box is; the other letters reach the matching control
    // of whichever tab is shown.
    const Case cases[] = {
        {0, Qt::Key_A, "AdapterList"},   {0, Qt::Key_D, "DHCPEdit"},    {0, Qt::Key_I, "IPEdit"},
        {0, Qt::Key_N, "NetMaskEdit"},   {0, Qt::Key_G, "GWEdit"},      {0, Qt::Key_M, "MACEdit"},
        {0, Qt::Key_R, "Refresh"},       {0, Qt::Key_C, "Configure"},   {1, Qt::Key_I, "SPIPEdit"},
        {1, Qt::Key_N, "SPNetMaskEdit"}, {1, Qt::Key_G, "SPGWEdit"},    {1, Qt::Key_M, "SPMACEdit"},
        {1, Qt::Key_R, "SPRefresh"},     {1, Qt::Key_C, "SPConfigure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // A search that started leaves its tab without a target, and Configure disabled.
        Find("Configure").setEnabled(true);
        Find("SPConfigure").setEnabled(true);
        // The tab is chosen before the key, because only the shown tab's controls answer their
        // letters.
        tabs.setCurrentIndex(c.tab);
        // The key goes to the filter box, which is not the target, so a change of focus or a click
        // shows the letter worked.
        Find("FilterEdit").setFocus();
        auto* button = qobject_cast<QAbstractButton*>(&Find(c.control));
        std::optional<QSignalSpy> clicks;
        // Only push buttons are watched for clicks; DHCPEdit is a button as well but is expected
        // to take focus instead.
        if (button != nullptr && qobject_cast<QPushButton*>(button) != nullptr) {
            clicks.emplace(button, &QAbstractButton::clicked);
        }
        QTest::keyClick(&Find("FilterEdit"), c.key, Qt::AltModifier);
        if (clicks) {
            // A key clicks as the mouse would, the button drawn pressed a moment first.
            EXPECT_TRUE(QTest::qWaitFor([&] { return clicks->count() == 1; }));
        } else {
            EXPECT_EQ(QApplication::focusWidget(), &Find(c.control));
        }
        // Whatever a click reported is cleared here, so it does not carry over into the next case.
        m_errors.Clear();
    }
    for (const char* button : {"Refresh", "Configure", "SPRefresh", "SPConfigure"}) {
        // The text comes back with no '&', so the Alt letters are not set by marking the captions;
        // each SP button shows the same word as its first-tab twin.
        EXPECT_EQ(Find<QPushButton>(button).text(), QString(button).remove("SP")) << button;
    }
}

TEST_F(FormTest, EnterInABoxPressesItsTabsConfigure)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    for (const char* tab : {"Configure", "SPConfigure"}) {
        SCOPED_TRACE(tab);
        // true for the first tab's button, whose boxes have no SP prefix.
        const bool first = std::string_view{tab} == "Configure";
        Find<QTabWidget>("PageControl1").setCurrentIndex(first ? 0 : 1);
        QSignalSpy clicks(&Find<QPushButton>(tab), &QAbstractButton::clicked);
        // Nothing to address yet: Enter sends nothing.
        QTest::keyClick(&Find(first ? "IPEdit" : "SPIPEdit"), Qt::Key_Return);
        EXPECT_EQ(clicks.count(), 0);
        Find(tab).setEnabled(true);
        // Each of the three address boxes clicks the button once, 3 in all; the MAC box is not
        // among them.
        for (const char* box : {"IPEdit", "NetMaskEdit", "GWEdit"}) {
            const std::string name = first ? box : std::string("SP") + box;
            QTest::keyClick(&Find(name), Qt::Key_Return);
        }
        EXPECT_EQ(clicks.count(), 3);
        m_errors.Clear();
    }
}

TEST_F(FormTest, TheAdapterBoxTellsEachAdaptersFactsAndGreysThoseThatCannotSearch)
{
    const auto& box = Find<QComboBox>("AdapterList");
    struct Case
    {
        const char* adapter;
        const char* facts;
        bool greyed;
    };
    // Each tip gives the IPv4 addresses with their prefix, the state and the MAC; an adapter with
    // no IPv4 address is greyed through its foreground.
    const Case cases[] = {
        {"enp3s0", "192.168.1.23/24 · up · MAC 00-1A-2B-3C-4D-5E", false},
        {"wlp2s0", "10.0.0.5/24, 192.168.50.7/24 · up · MAC 3C-A9-F4-12-34-56", false},
        {"virbr0", "no IPv4 address · up · MAC 52-54-00-9A-BC-DE", true},
    };
    // Asserted first, so indexing the three cases by item stays in bounds.
    ASSERT_EQ(box.count(), 3);
    for (int item = 0; item < box.count(); ++item) {
        const Case& c = cases[item];
        SCOPED_TRACE(c.adapter);
        EXPECT_EQ(box.itemText(item), c.adapter); // the order and texts as before
        EXPECT_EQ(box.itemData(item, Qt::ToolTipRole).toString(), c.facts);
        EXPECT_EQ(box.itemData(item, Qt::ForegroundRole).isValid(), c.greyed);
        // Still selectable.
        EXPECT_TRUE(qobject_cast<QStandardItemModel*>(box.model())->item(item)->isEnabled());
    }
    Find<QComboBox>("AdapterList").setCurrentIndex(1);
    // Choosing an item puts its facts on the box itself, as tooltip and accessible description.
    EXPECT_EQ(box.toolTip(), cases[1].facts);
    EXPECT_EQ(box.accessibleDescription(), cases[1].facts);
}

TEST_F(FormTest, TheListsTakeWhatAWindowLargerThanItsDesignGives)
{
    // Design geometries are read before resizing, so the growth can be measured against them.
    const QSize design = Form().size();
    const QRect list = Find("Production_List").geometry();
    const QRect configure = Find("Configure").geometry();
    Form().resize(1900, 1000);
    // The resize may be applied later, so the test waits until the form reports the new size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form().size() == QSize(1900, 1000); }));
    const int wider = 1900 - design.width();
    const int taller = 1000 - design.height();
    // Here wider is 923 and taller 570: the list grows from 951×219 to 1874×789 while its top-left
    // stays put.
    EXPECT_EQ(Find("Production_List").geometry(), list.adjusted(0, 0, wider, taller));
    EXPECT_EQ(Find("Configure").geometry(), configure.translated(0, taller));
    ExpectWhollyUsable();
    Find<QTabWidget>("PageControl1").setCurrentIndex(1);
    // Checked on the second tab too, since each tab shows its own controls.
    ExpectWhollyUsable();
    // Back at the design size, everything is where it was.
    Form().resize(design);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form().size() == design; }));
    EXPECT_EQ(Find("Production_List").geometry(), list);
    EXPECT_EQ(Find("Configure").geometry(), configure);
}

TEST_F(FormTest, InstanceIDIsDrawnAnewForEachWindow)
{
    const std::int32_t first = Form().InstanceID();
    const std::int32_t second = Open(FakeHost(ThreeAdapters())).InstanceID();
    for (const std::int32_t id : {first, second}) {
        // The range runs from 0 to 2147483646, one below the largest 32-bit signed value.
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 2147483646);
    }
    // A second form must not reuse the first one's identifier.
    EXPECT_NE(first, second);
}

TEST_F(FormTest, RefreshSendsOneDiscoveryOutOfTheChosenAdapterAndListsItsFamilysAnswers)
{
    // The fake devices answer on the recording link; the two share one address but differ in MAC
    // and family.
    FakeDevices devices(Recording());
    FakeDevice json;
    json.mac = "02-00-00-00-00-AA";
    json.ip = "192.168.1.40";
    devices.Add(json);
    FakeDevice text = json;
    text.family = DeviceFamily::Text;
    text.mac = "02-00-00-00-00-BB";
    devices.Add(text);

    Find<QPushButton>("Refresh").click();
    const std::vector<RecordingLink::Request> sent = Recording().Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes,
              BuildFrame(cmdDiscover, static_cast<std::uint32_t>(Form().InstanceID()), {}));
    // Sent from the address of the first adapter, enp3s0, to the broadcast address on port 51446.
    EXPECT_EQ(sent[0].from.address, QHostAddress(QStringLiteral("192.168.1.23")));
    EXPECT_EQ(sent[0].host, QStringLiteral("255.255.255.255"));
    EXPECT_EQ(sent[0].port, 51446);
    // One search has started.
    EXPECT_EQ(Form().SearchMode(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return RowsOf(Find<DeviceListView>("Production_List")).rowCount() == 1; }));
    EXPECT_EQ(Recording().Waiting(), 0u);
    EXPECT_EQ(Search().Drops().otherFamily, 1u);
    // The second tab's list stays empty, as its search did not run.
    EXPECT_EQ(RowsOf(Find<DeviceListView>("SPListView")).rowCount(), 0);
    EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
}

// A rack renumbered in place from a plan: B leaves .107 for .97 before A takes it, and nothing is
// asked beyond the send itself.
TEST_F(FormTest, AShiftedPlanIsSentLeaverFirst)
{
    FakeDevices devices(Recording());
    // The plan moves 0D-01 from .106 to .107, which 0D-02 holds, and moves 0D-02 to .97; 0D-02
    // must leave before 0D-01 may arrive.
    const std::pair<const char*, const char*> rack[] = {{"02-00-00-00-0D-01", "192.168.1.106"},
                                                        {"02-00-00-00-0D-02", "192.168.1.107"}};
    for (const auto& [mac, ip] : rack) {
        FakeDevice device;
        device.mac = mac;
        device.ip = ip;
        device.gateway = "192.168.1.1";
        devices.Add(device);
    }
    QTemporaryDir folder;
    const QString plan = folder.filePath(QStringLiteral("plan.csv"));
    QFile file(plan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mac,ip,netmask,gateway\n"
               "02-00-00-00-0D-01,192.168.1.107,255.255.255.0,192.168.1.1\n"
               "02-00-00-00-0D-02,192.168.1.97,255.255.255.0,192.168.1.1\n");
    file.close();
    // The hook returns the plan's path instead of showing a file dialog; the previous hook is kept
    // to be set back at the end.
    const OpenPathQuestion opening =
        SetOpenPathQuestion([&plan](QWidget*, const QString&) { return plan; });
    QStringList asked;
    const ConfirmQuestion confirming =
        SetConfirmQuestion([&asked](QWidget*, const QString& text, const QString&) {
            asked << text;
            return true;
        });
    Find<QPushButton>("Refresh").click();
    auto& list = Find<DeviceListView>("Production_List");
    ASSERT_TRUE(QTest::qWaitFor([&list] { return RowsOf(list).rowCount() == 2; }));
    // The list's action named ImportPlan reads the plan and opens a CommissionDialog as a child of
    // the form.
    for (QAction* entry : list.actions()) {
        if (entry->objectName() == QLatin1String("ImportPlan")) {
            entry->trigger();
        }
    }
    auto* dialog = Form().findChild<CommissionDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->SetTiming({500, 3000, 100});
    dialog->findChild<QPushButton*>("SendButton")->click();
    // Waits up to 10000 ms for a run to exist and be over; on failure the questions asked are
    // printed to help find where it stopped.
    ASSERT_TRUE(QTest::qWaitFor(
        [dialog] { return dialog->Run() != nullptr && dialog->Run()->IsOver(); }, 10000))
        << asked.join(u'|').toStdString();
    EXPECT_TRUE(dialog->Run()->AllGood());
    ASSERT_EQ(asked.size(), 1);
    // The one question asked does not speak of an address being held, so the shift inside the plan
    // is not taken for a clash.
    EXPECT_FALSE(asked.front().contains(QStringLiteral("held by"))) << asked.front().toStdString();
    const std::vector<RecordingLink::Request> sent = Recording().SentOf(cmdConfigure);
    ASSERT_EQ(sent.size(), 2u);
    // 0D-02 is configured first and 0D-01 second, the order the plan's overlap requires.
    EXPECT_NE(sent[0].payload.find("02-00-00-00-0D-02"), std::string::npos);
    EXPECT_NE(sent[1].payload.find("02-00-00-00-0D-01"), std::string::npos);
    // Both hooks go back to what they were before this test.
    SetOpenPathQuestion(opening);
    SetConfirmQuestion(confirming);
    dialog->close();
}

// Devices from the box, all at one address, are given a range and then given it back from the
// dialog: asked once, sent, and each verified by its MAC. The table notes them as back at the
// address they shared, not as clashing; a device outside the batch that holds it meanwhile is
// a clash all the same.
class FactoryBatchTest : public FormTest, public testing::WithParamInterface<bool>
{
};

TEST_P(FactoryBatchTest, IsRestoredFromTheDialogAndMarkedAsSharingAsBefore)
{
    // true runs the case where another device turns up at the shared address during the restore.
    const bool outsider = GetParam();
    FakeDevices devices(Recording());
    for (const char* mac : {"02-00-00-00-0C-01", "02-00-00-00-0C-02", "02-00-00-00-0C-03"}) {
        FakeDevice device;
        device.mac = mac;
        device.ip = "192.168.1.10";
        device.gateway = "192.168.1.1";
        devices.Add(device);
    }
    QStringList asked;
    const ConfirmQuestion before =
        SetConfirmQuestion([&asked](QWidget*, const QString& text, const QString&) {
            asked << text;
            return true;
        });
    Find<QPushButton>("Refresh").click();
    auto& list = Find<DeviceListView>("Production_List");
    ASSERT_TRUE(QTest::qWaitFor([&list] { return RowsOf(list).rowCount() == 3; }));
    list.selectAll();
    for (QAction* entry : list.actions()) {
        if (entry->objectName() == QLatin1String("AssignAddresses")) {
            entry->trigger();
        }
    }
    auto* dialog = Form().findChild<CommissionDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->SetTiming({500, 3000, 100});
    // Typed through the keyboard, so the box's own input handling applies as it would for a user.
    QTest::keyClicks(dialog->findChild<QLineEdit*>("FirstAddressEdit"), "192.168.1.71");
    // Not the adapter's network: no gateway is proposed.
    QTest::keyClicks(dialog->findChild<QLineEdit*>("RangeGatewayEdit"), "192.168.1.1");
    // Waits up to 10000 ms for the dialog's current run to be over; used for both the assign run
    // and the restore run.
    const auto runOver = [dialog] {
        return QTest::qWaitFor(
            [dialog] { return dialog->Run() != nullptr && dialog->Run()->IsOver(); }, 10000);
    };
    dialog->findChild<QPushButton*>("SendButton")->click();
    ASSERT_TRUE(runOver());
    ASSERT_TRUE(dialog->Run()->AllGood());
    // One request lost on its way, so the run has to discover again once the others are back.
    devices[0].ignoresConfigures = outsider ? 1 : 0;

    auto& table = *dialog->findChild<QTableView*>("PlanView");
    // All rows are selected, so Restore takes back every device of the batch.
    table.selectAll();
    const ConfigurationRun* assigned = dialog->Run();
    dialog->findChild<QPushButton*>("RestoreButton")->click();
    // Restore starts a new run object, so the old pointer and the new one must differ.
    ASSERT_NE(dialog->Run(), assigned) << asked.join(u'|').toStdString();
    // Outlives the block below: the connection made there lasts as long as the run.
    bool plugged = false;
    if (outsider) {
        // Another box plugged in as the first device is back, at the factory address.
        QObject::connect(dialog->Run(), &ConfigurationRun::DeviceChanged, dialog,
                         [&, dialog](std::size_t device) {
                             // Only the first device to be verified counts, and plugged keeps it
                             // to one addition.
                             if (plugged || !dialog->Run()->Devices()[device].verified) {
                                 return;
                             }
                             plugged = true;
                             // Deferred with a zero timer, so the device is added after the signal
                             // has returned rather than while the run is emitting.
                             QTimer::singleShot(0, dialog, [&devices] {
                                 FakeDevice other;
                                 other.mac = "02-00-00-00-0C-09";
                                 other.ip = "192.168.1.10";
                                 other.gateway = "192.168.1.1";
                                 devices.Add(other);
                             });
                         });
    }
    ASSERT_TRUE(runOver());
    // Two questions in all: one for the assign and one for the restore, and the restore's names
    // the shared address just once.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.back().count(QStringLiteral("3 devices go back to 192.168.1.10, which they "
                                                "shared before")),
              1)
        << asked.back().toStdString();
    for (const CommissionRow& row : dialog->Rows().Rows()) {
        EXPECT_EQ(row.verdict, Verdict::Verified) << row.wanted.mac;
        EXPECT_EQ(row.wanted.ip, "192.168.1.10");
    }
    const QAbstractItemModel& shown = *table.model();
    for (int row = 0; row < shown.rowCount(); ++row) {
        SCOPED_TRACE(row);
        const QModelIndex result = shown.index(row, CommissionRows::Result);
        const QString tip = shown.data(result, Qt::ToolTipRole).toString();
        // Every result cell has an icon whether or not there is a clash.
        EXPECT_FALSE(shown.data(result, Qt::DecorationRole).value<QIcon>().isNull());
        if (outsider) {
            EXPECT_TRUE(tip.startsWith("Same IP address as ")) << tip.toStdString();
            EXPECT_FALSE(shown.data(result, CommissionRows::kClashRole).toString().isEmpty());
            // With the outsider present each row is reported as a clash, with its clash text and a
            // background.
            EXPECT_TRUE(shown.data(result, Qt::BackgroundRole).isValid());
        } else {
            EXPECT_TRUE(tip.startsWith("Back at 192.168.1.10, which it shared with other devices "
                                       "of this batch before"))
                << tip.toStdString();
            // Without an outsider, sharing the address the batch had before is no clash: no
            // background and no clash text.
            EXPECT_FALSE(shown.data(result, Qt::BackgroundRole).isValid());
            EXPECT_TRUE(shown.data(result, CommissionRows::kClashRole).toString().isEmpty());
        }
    }
    // The dialog's message speaks of an address in use exactly when the outsider was there.
    EXPECT_EQ(dialog->findChild<QLabel*>("MessageLabel")->text().contains("address in use"),
              outsider)
        << dialog->findChild<QLabel*>("MessageLabel")->text().toStdString();
    SetConfirmQuestion(before);
    dialog->close();
}

// Runs the test twice, named Alone for false and WithAnOutsiderAtItsAddress for true.
INSTANTIATE_TEST_SUITE_P(FormTest, FactoryBatchTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& outsider) {
                             return outsider.param ? "WithAnOutsiderAtItsAddress" : "Alone";
                         });

TEST_F(FormTest, ASecondWindowCannotTakeTheListenersPortAndSaysWhy)
{
    // Two copies of the program, on the host's sockets: the first holds port 55332.
    REQUIRE_ISOLATED_NETWORK();
    // Real UDP links rather than the recording one, so the two forms compete for the host's port.
    UdpLink firstLink;
    SearchController firstCore(firstLink, FakeHost(ThreeAdapters()));
    const TForm1 first(firstCore);
    UdpLink secondLink;
    SearchController secondCore(secondLink, FakeHost(ThreeAdapters()));
    // Building the second form must throw; reaching the next line fails the test.
    try {
        const TForm1 second(secondCore);
        FAIL() << "a second window was made";
    } catch (const EndpointError& error) {
        // Sentence gives the text shown to the user, which names the port and what to do.
        EXPECT_EQ(
            Sentence(error),
            "Port 55332 is already in use: is another copy of Netfindra running? Close it, or the "
            "program holding that port, and start again.");
    }
    // The first window goes on listening.
    QUdpSocket probe;
    // DontShareAddress makes the bind fail while any socket holds the port, so a failed bind shows
    // the first form kept it after the second was refused.
    EXPECT_FALSE(probe.bind(QHostAddress::AnyIPv4, 55332, QAbstractSocket::DontShareAddress));
}

} // namespace
