// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/listactions.h"

#include "app/devicelistview.h"
#include "app/errorreport.h"
#include "app/plaintips.h"
#include "app/savedialog.h"
#include "app/statusline.h"
#include "app/viewrows.h"
#include "lists/listexport.h"
#include "search/common/celltext.h"

#include <QAction>
#include <QClipboard>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QShortcut>

namespace {

// Wherever the focus is in the window: only the shown tab's list is visible, so its entry is the
// one a key reaches.
void Windowwide(QAction& entry)
{
    // Overrides the widget-only context Entry sets, so the key works while the focus is anywhere
    // in the window.
    entry.setShortcutContext(Qt::WindowShortcut);
}

} // namespace

// The actions and the menu are parented to the view, so they live as long as it does and the
// stored pointers stay valid.
ListActions::ListActions(DeviceListView& view, DeviceFamily family, StatusLine& status,
                         QWidget& window)
    : QObject(&view), m_view(view), m_family(family), m_status(status), m_menu(new QMenu(&view))
{
    m_menu->setObjectName(QStringLiteral("RowMenu"));
    // A disabled entry says in its tip why.
    m_menu->setToolTipsVisible(true);
    ShowTipsAsText(*m_menu);
    // Only the Json family has web page columns, so only it gets the page entries, double click
    // and Enter.
    if (family == DeviceFamily::Json) {
        m_openPage = &Entry("OpenWebPage", tr("Open web page"), [this] { OpenWebPage(false); });
        m_openPage->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Return));
        m_openSecurePage =
            &Entry("OpenSecureWebPage", tr("Open secure web page"), [this] { OpenWebPage(true); });
        m_openSecurePage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
        m_menu->addSeparator();
        connect(&view, &QAbstractItemView::doubleClicked, this,
                [this] { ReportingErrors([this] { OpenPreferredWebPage(); }); });
        // Return and keypad Enter are distinct keys, so each gets its own shortcut scoped to the
        // view.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            connect(new QShortcut(QKeySequence(key), &view, nullptr, nullptr, Qt::WidgetShortcut),
                    &QShortcut::activated, this,
                    [this] { ReportingErrors([this] { OpenPreferredWebPage(); }); });
        }
    }
    m_copyRow = &Entry("CopyRow", tr("Copy"), [this] { CopyRow(); });
    m_copyRow->setShortcut(QKeySequence::Copy);
    m_copyRow->setShortcutContext(Qt::WidgetShortcut);
    // The MAC and IP column indices are captured by value when the entries are made.
    const std::size_t mac = SettingsOf(family).mac;
    const std::size_t ip = SettingsOf(family).ip;
    m_copyMac = &Entry("CopyMac", tr("Copy MAC address"), [this, mac] { CopyCell(mac); });
    m_copyMac->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_copyIp = &Entry("CopyIp", tr("Copy IP address"), [this, ip] { CopyCell(ip); });
    m_copyIp->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    m_menu->addSeparator();
    // The export entry is also added to the window, and its context is window-wide, so Save
    // reaches it with the focus outside the list.
    m_export = &Entry("ExportList", tr("Export list…"), [this] { ExportList(); });
    m_export->setShortcut(QKeySequence::Save);
    m_export->setShortcutContext(Qt::WindowShortcut);
    window.addAction(m_export);
    DescribeKeys();

    // Custom policy makes the view emit customContextMenuRequested, which ShowMenu handles instead
    // of a default menu.
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&view, &QWidget::customContextMenuRequested, this, &ListActions::ShowMenu);
    connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ListActions::UpdateEntries);
    connect(view.selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ListActions::UpdateEntries);
    // Sets the entries' states before any selection change has been signalled.
    UpdateEntries();
}

void ListActions::DescribeKeys()
{
    // Every entry has a key, and the list tells them: a screen reader reads this when the list
    // takes the focus, whether or not it follows the popup menu.
    QStringList keys;
    // Separators are skipped, so the description reads like "Copy: Ctrl+C; Export list…: Ctrl+S",
    // with each key in the platform's own notation; each Add call rebuilds it so new entries are
    // told too.
    for (const QAction* entry : m_menu->actions()) {
        if (!entry->isSeparator()) {
            keys << QStringLiteral("%1: %2").arg(
                entry->text(), entry->shortcut().toString(QKeySequence::NativeText));
        }
    }
    m_view.setAccessibleDescription(tr("The menu key opens the row's menu. ") +
                                    keys.join(QStringLiteral("; ")));
}

void ListActions::AddCommissioning(std::function<void()> assign, std::function<void()> import)
{
    m_menu->addSeparator();
    m_assign = &Entry("AssignAddresses", tr("Assign addresses…"), std::move(assign));
    m_assign->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    m_import = &Entry("ImportPlan", tr("Import plan…"), std::move(import));
    m_import->setShortcut(QKeySequence::Open);
    // Assign and Import act on the list without the focus in it, so their keys work window-wide.
    Windowwide(*m_assign);
    Windowwide(*m_import);
    DescribeKeys();
    // The new entries get their enabled state at once, not on the next selection change.
    UpdateEntries();
}

void ListActions::AddLabels(std::function<void()> name, std::function<void()> fromFile)
{
    m_menu->addSeparator();
    m_name = &Entry("NameDevice", tr("Name this device…"), std::move(name));
    m_name->setShortcut(QKeySequence(Qt::Key_F2));
    m_namesFromFile = &Entry("NamesFromFile", tr("Names from a file…"), std::move(fromFile));
    m_namesFromFile->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    DescribeKeys();
    UpdateEntries();
}

void ListActions::AddInventory(std::function<void()> compare, std::function<void()> clear,
                               std::function<bool()> compared)
{
    m_menu->addSeparator();
    // The compare entry is not kept: nothing ever disables it.
    QAction& compareEntry =
        Entry("CompareInventory", tr("Compare with inventory…"), std::move(compare));
    compareEntry.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    m_clearComparison = &Entry("ClearComparison", tr("Clear comparison"), std::move(clear));
    m_clearComparison->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    Windowwide(compareEntry);
    Windowwide(*m_clearComparison);
    // Stored before UpdateEntries, which calls it once m_clearComparison exists; an empty
    // std::function would throw there.
    m_compared = std::move(compared);
    DescribeKeys();
    UpdateEntries();
}

QAction& ListActions::Entry(const char* name, const QString& text, std::function<void()> handler)
{
    // Added to the view as well as the menu, since a widget-scoped shortcut only fires for actions
    // of the focused widget; each handler runs inside ReportingErrors.
    auto* entry = new QAction(text, &m_view);
    entry->setObjectName(QLatin1String(name));
    entry->setShortcutContext(Qt::WidgetShortcut);
    m_view.addAction(entry);
    m_menu->addAction(entry);
    connect(entry, &QAction::triggered, this,
            [handler = std::move(handler)] { ReportingErrors(handler); });
    return *entry;
}

void ListActions::SetShown(bool shown)
{
    // Only export has a window-wide key; enabling it just for the shown list leaves Save to that
    // list's entry alone.
    m_export->setEnabled(shown);
}

WebPage ListActions::PageOf(int row, bool secure) const
{
    const DeviceListModel& rows = RowsOf(m_view);
    const auto cell = [&rows, row](JsonColumn column) -> std::string_view {
        return rows.Cell(row, column);
    };
    // Each kind of page is built from its own open flag and port cells and the shared IP address
    // cell.
    return secure ? WebPageOf(true, cell(JsonColumn::HttpsOpen), cell(JsonColumn::IpAddress),
                              cell(JsonColumn::HttpsPort))
                  : WebPageOf(false, cell(JsonColumn::HttpOpen), cell(JsonColumn::IpAddress),
                              cell(JsonColumn::HttpPort));
}

void ListActions::UpdateEntries()
{
    const int row = PickedRowOf(m_view);
    // Copy entries need a picked row; many-device entries need any selection.
    for (QAction* entry : {m_copyRow, m_copyMac, m_copyIp}) {
        entry->setEnabled(row >= 0);
    }
    if (m_assign != nullptr) {
        m_assign->setEnabled(m_view.selectionModel()->hasSelection());
    }
    if (m_name != nullptr) {
        // A missing device's row names no device of the list.
        const bool listed = row >= 0 && static_cast<std::size_t>(row) < RowsOf(m_view).Size();
        m_name->setEnabled(listed);
        m_namesFromFile->setEnabled(m_view.selectionModel()->hasSelection());
    }
    if (m_clearComparison != nullptr) {
        m_clearComparison->setEnabled(m_compared());
    }
    for (const bool secure : {false, true}) {
        QAction* entry = secure ? m_openSecurePage : m_openPage;
        if (entry == nullptr) {
            continue;
        }
        // With no picked row, a default WebPage stands in for the page.
        const WebPage page = row >= 0 ? PageOf(row, secure) : WebPage{};
        entry->setVisible(page.offered);
        // An offered page without a URL stays visible but disabled, its tip telling why; with a
        // URL, the tip shows it.
        entry->setEnabled(page.offered && !page.url.isEmpty());
        entry->setToolTip(page.url.isEmpty() ? page.why : page.url.toString());
    }
}

void ListActions::ShowMenu(const QPoint& at)
{
    // The right button picks the row it is pressed on, and the menu is that row's; pressed on
    // a row of a selection, it keeps the selection for the entries on many devices.
    const QModelIndex under = m_view.indexAt(at);
    if (under.isValid()) {
        // Inside a selection NoUpdate only moves the current row; elsewhere the clicked row alone
        // becomes selected. A click on empty space changes neither.
        m_view.selectionModel()->setCurrentIndex(
            under, m_view.selectionModel()->isRowSelected(under.row())
                       ? QItemSelectionModel::NoUpdate
                       : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Cells may have changed since the row was picked.
    UpdateEntries();
    // `at` is in viewport coordinates, so it is mapped to the screen before the menu pops up.
    m_menu->popup(m_view.viewport()->mapToGlobal(at));
}

void ListActions::OpenWebPage(bool secure)
{
    const int row = PickedRowOf(m_view);
    if (row < 0) {
        return;
    }
    const WebPage page = PageOf(row, secure);
    // A page not offered is silently ignored; one offered without a URL tells the status line why.
    if (!page.offered) {
        return;
    }
    if (page.url.isEmpty()) {
        m_status.Say(m_family, tr("The web page was not opened: %1").arg(page.why));
        return;
    }
    // openUrl's false result is the only sign no browser started, so it is reported.
    if (!QDesktopServices::openUrl(page.url)) {
        m_status.Say(m_family,
                     tr("No web browser could be started for %1").arg(page.url.toString()));
    }
}

void ListActions::OpenPreferredWebPage()
{
    const int row = PickedRowOf(m_view);
    if (row < 0) {
        return;
    }
    // Secure wins when offered; if only the plain page is offered, secure is false and the plain
    // page opens; if neither, the status names the device's MAC.
    const bool secure = PageOf(row, true).offered;
    if (!secure && !PageOf(row, false).offered) {
        m_status.Say(m_family, tr("%1 offers no web page")
                                   .arg(CellToQString(RowsOf(m_view).Cell(row, JsonColumn::Mac))));
        return;
    }
    OpenWebPage(secure);
}

void ListActions::CopyRow()
{
    // Every selected row, a line each, in the order shown.
    QModelIndexList picked = m_view.selectionModel()->selectedRows();
    // selectedRows returns rows in selection order, so they are sorted to match the list from top
    // to bottom.
    std::sort(picked.begin(), picked.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& row : picked) {
        lines << RowAsText(*m_view.model(), row.row());
    }
    // With nothing selected the clipboard keeps what it had.
    if (!lines.isEmpty()) {
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    }
}

void ListActions::CopyCell(std::size_t column)
{
    const int row = PickedRowOf(m_view);
    if (row >= 0) {
        // Only the picked row's cell is copied, even when more rows are selected.
        QGuiApplication::clipboard()->setText(
            GuardedCell(CellToQString(RowsOf(m_view).Cell(row, static_cast<int>(column)))));
    }
}

void ListActions::ExportList()
{
    // The name is the family's product, "devices" and today's date as YYYY-MM-DD, placed in the
    // home folder.
    const QString suggested = QDir::home().filePath(
        tr("%1 devices %2.csv")
            .arg(QLatin1String(FamilyProduct(m_family).data(),
                               static_cast<qsizetype>(FamilyProduct(m_family).size())),
                 QDate::currentDate().toString(Qt::ISODate)));
    const QString path = AskSavePath(m_view.window(), tr("Export list"), suggested);
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    if (const std::optional<QString> problem = SaveList(path, ShownRowsOf(m_view))) {
        // The line would go on telling the last success: screen readers read it.
        const QString text = tr("The list was not exported to %1: %2").arg(path, *problem);
        // The failure goes to the status line and to the error report alike.
        m_status.Say(m_family, text);
        ReportError(text);
        return;
    }
    // The rows exported: a missing device's row is no device of the list.
    const int rows = ShownRowsOf(m_view).rowCount();
    m_status.Say(m_family, tr("%n row(s) exported to %1", nullptr, rows).arg(path));
}
