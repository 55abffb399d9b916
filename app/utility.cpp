// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/utility.h"

#include "app/adaptercombobox.h"
#include "app/columnfit.h"
#include "app/commissiondialog.h"
#include "app/comparison.h"
#include "app/errorreport.h"
#include "app/labelling.h"
#include "app/listactions.h"
#include "app/markpainting.h"
#include "app/plaintips.h"
#include "app/savedialog.h"
#include "app/sendquestion.h"
#include "app/statusline.h"
#include "app/viewrows.h"
#include "app/watching.h"
#include "app/windowlayout.h"
#include "app/windowsettings.h"
#include "lists/devicelistmodel.h"
#include "lists/keptlabels.h"
#include "lists/shownrows.h"
#include "search/common/celltext.h"
#include "search/common/searchplace.h"
#include "search/common/wholefile.h"
#include "search/configuration/commissioning.h"
#include "search/configuration/configuration.h"
#include "search/configuration/configurationrun.h"
#include "search/configuration/plan.h"
#include "search/records/inventory.h"
#include "search/searchcontroller.h"
#include "ui_utility.h"

#include <algorithm>
#include <limits>
#include <map>
#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <span>

namespace {

// What the user can do about an answer that could not come back: the window's words.
EndpointError WithRemedy(const EndpointError& error)
{
    QString remedy;
    switch (error.What()) {
    case EndpointError::Kind::NotListening:
        remedy = TForm1::tr(": press Refresh first");
        break;
    case EndpointError::Kind::AddressGone:
        remedy = TForm1::tr(": press Refresh");
        break;
    default:
        return error;
    }
    return EndpointError(error.What(), QString::fromStdString(error.what()) + remedy,
                         error.OpensWithName() ? ClauseError::Opening::Name
                                               : ClauseError::Opening::Word);
}

// A family's columns and the labels' after them.
std::span<const ColumnInfo> LabelledColumns(DeviceFamily family)
{
    static const auto labelled = [](std::span<const ColumnInfo> columns) {
        std::vector<ColumnInfo> all(columns.begin(), columns.end());
        ColumnInfo label{}; // the model gives its caption; it takes the room left
        all.push_back(label);
        return all;
    };
    static const std::vector<ColumnInfo> json = labelled(kJsonColumns);
    static const std::vector<ColumnInfo> text = labelled(kTextColumns);
    return family == DeviceFamily::Json ? json : text;
}

// Shows `rows` in `view`, in the family's columns and the labels', sorted by a click on a
// column's header.
ShownRows& AttachRows(DeviceListView* view, DeviceListModel& rows, ColumnFit*& fit)
{
    const std::span<const ColumnInfo> columns = LabelledColumns(rows.Family());
    static const MarkPainting painting;
    auto* shown = new ShownRows(rows, columns, view);
    view->setModel(new FlaggedRows(*shown, painting, view));
    QHeaderView* header = view->header();
    header->setSectionsMovable(false);
    fit = new ColumnFit(*view, columns, rows.FlaggedColumn(), *rows.LabelColumn());
    // Rows come in the order the devices answered until a header is clicked; a third click on
    // it brings that order back.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorClearable(true);
    view->setSortingEnabled(true);
    return *shown;
}

// An adapter's addresses, state and MAC, for its item's tool tip.
QString AdapterFacts(const HostAdapter& adapter)
{
    QStringList addresses;
    for (const AdapterAddress& address : adapter.ipv4) {
        addresses << QStringLiteral("%1/%2")
                         .arg(QString::fromStdString(address.ip))
                         .arg(address.prefixLength);
    }
    const QString mac = CellToQString(adapter.info.MACAddress);
    return QStringLiteral("%1 · %2 · %3")
        .arg(addresses.isEmpty() ? TForm1::tr("no IPv4 address")
                                 : addresses.join(QStringLiteral(", ")),
             adapter.up ? TForm1::tr("up") : TForm1::tr("down"),
             mac.isEmpty() ? TForm1::tr("no MAC address") : TForm1::tr("MAC %1").arg(mac));
}

// Device texts travel through the edit boxes as QString. A box remembers the bytes it was filled
// with, so that a text which is not valid in the code page still goes out exactly as it came.
const char* const kCellBytes = "netfindraCellBytes";

void SetCellText(QLineEdit& edit, std::string_view cell)
{
    edit.setText(CellToQString(cell));
    edit.setProperty(kCellBytes, QByteArray(cell.data(), static_cast<qsizetype>(cell.size())));
}

std::string FilledText(const QLineEdit& edit)
{
    const QByteArray filled = edit.property(kCellBytes).toByteArray();
    return {filled.constData(), static_cast<std::size_t>(filled.size())};
}

// A box is the user's once its text is no longer what it was filled with.
bool Edited(const QLineEdit& edit)
{
    return CellToQString(FilledText(edit)) != edit.text();
}

std::string CellText(const QLineEdit& edit)
{
    return Edited(edit) ? QStringToCell(edit.text()) : FilledText(edit);
}

// The DHCP box remembers what it was set to as the boxes do.
const char* const kFilledDhcp = "netfindraFilledDhcp";

void SetDhcp(QCheckBox& box, bool on)
{
    box.setChecked(on);
    box.setProperty(kFilledDhcp, on);
}

bool Edited(const QCheckBox& box)
{
    return box.isChecked() != box.property(kFilledDhcp).toBool();
}

QString SettingsText(std::string_view ip, std::string_view netmask, std::string_view gateway,
                     std::optional<bool> dhcp)
{
    QString text = TForm1::tr("IP %1, netmask %2, gateway %3")
                       .arg(CellToQString(ip), CellToQString(netmask), CellToQString(gateway));
    if (dhcp) {
        text += *dhcp ? TForm1::tr(", DHCP on") : TForm1::tr(", DHCP off");
    }
    return text;
}

} // namespace

// The boxes of one tab that a configuration is read from.
struct SettingBoxes
{
    QLineEdit* ip;
    QLineEdit* netmask;
    QLineEdit* gateway;
    QLineEdit* mac;

    QLineEdit* Of(SettingField field) const
    {
        switch (field) {
        case SettingField::Ip:
            return ip;
        case SettingField::Netmask:
            return netmask;
        case SettingField::Gateway:
            return gateway;
        default:
            return mac;
        }
    }

    WantedDevice Wanted(DeviceFamily family, std::optional<bool> dhcp) const
    {
        return {CellText(*mac),     CellText(*ip), CellText(*netmask),
                CellText(*gateway), dhcp,          family};
    }
};

TForm1::TForm1(SearchController& search, WindowSettings* settings, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TForm1>()), m_search(&search),
      m_settings(settings),
      m_labels(new KeptLabels(settings != nullptr ? settings->LabelsFile() : QString(), this))
{
    m_ui->setupUi(this);
    m_layout = std::make_unique<WindowLayout>(*this, *m_ui);
    // A read-only box looks it: the panel's colour rather than a field's.
    for (QLineEdit* box : {m_ui->MACEdit, m_ui->SPMACEdit}) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        box->setPalette(palette);
    }
    // The window opens on the adapter box, the first stop of the keyboard order.
    m_ui->AdapterList->setFocus();
    ConnectHandlers();
    ConnectKeys();

    // The endpoints are active from the window's creation.
    try {
        m_search->Activate();
    } catch (const EndpointError& error) {
        if (error.What() != EndpointError::Kind::AddressInUse) {
            throw;
        }
        throw EndpointError(error.What(), QString::fromUtf8(error.what()) +
                                              tr(": is another copy of Netfindra running? Close "
                                                 "it, or the program holding that port, and "
                                                 "start again."));
    }
    m_search->Router().AddObserver(*this);
    // The lists are the views' children, gone before the search core.
    m_rows = {
        new DeviceListModel(m_search->Router(), DeviceFamily::Json, m_ui->Production_List,
                            m_labels),
        new DeviceListModel(m_search->Router(), DeviceFamily::Text, m_ui->SPListView, m_labels)};
    m_shown = {&AttachRows(m_ui->Production_List, *m_rows[0], m_fits[0]),
               &AttachRows(m_ui->SPListView, *m_rows[1], m_fits[1])};
    KeepPicking(*m_ui->Production_List, DeviceFamily::Json, &TForm1::Production_ListClick);
    KeepPicking(*m_ui->SPListView, DeviceFamily::Text, &TForm1::SPListViewClick);
    // The status line takes the rest of the top panel, right of the filter.
    m_keepSearching = m_ui->KeepSearchingCheck;
    m_status = new StatusLine(*new QLabel(m_ui->Panel1), m_keepSearching->geometry().right() + 12,
                              *m_search, *m_ui->Production_List, *m_ui->SPListView);
    m_actions = {new ListActions(*m_ui->Production_List, DeviceFamily::Json, *m_status, *this),
                 new ListActions(*m_ui->SPListView, DeviceFamily::Text, *m_status, *this)};
    const std::array flagged{&FlaggedOf(DeviceFamily::Json), &FlaggedOf(DeviceFamily::Text)};
    m_labelling = new Labelling(*m_labels, *m_status, *this);
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        m_actions[SlotOf(family)]->AddLabels(
            [this, family] { m_labelling->NameDevice(ListOf(family), family); },
            [this, family] { m_labelling->NamesFromFile(ListOf(family), family); });
        if (m_labels->Problem()) {
            m_status->Say(family, tr("The labels were not read: %1").arg(*m_labels->Problem()));
        }
    }
    m_comparison = std::make_unique<Comparison>(
        *this, m_rows, flagged, m_actions, [this](DeviceFamily family) { ShowCounts(family); },
        [this](DeviceFamily family) { return m_searched[SlotOf(family)]; });
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        m_actions[SlotOf(family)]->AddCommissioning([this, family] { AssignAddresses(family); },
                                                    [this, family] { ImportPlan(family); });
        m_actions[SlotOf(family)]->AddInventory([this] { m_comparison->CompareWithInventory(); },
                                                [this] { m_comparison->Clear(); },
                                                [this] { return m_comparison->IsOn(); });
    }
    m_watching =
        std::make_unique<Watching>(*m_search, std::array{m_ui->Production_List, m_ui->SPListView},
                                   m_rows, flagged, *m_status, *m_keepSearching);
    connect(m_keepSearching, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            ReportingErrors([this] { StartWatching(); });
        } else {
            m_watching->Stop();
        }
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F6), this), &QShortcut::activated, m_keepSearching,
            &QCheckBox::toggle);
    ConnectListKeys();
    // The MAC boxes too: whether another device holds the IP depends on which device it is.
    for (QLineEdit* box : {m_ui->IPEdit, m_ui->NetMaskEdit, m_ui->GWEdit, m_ui->MACEdit,
                           m_ui->SPIPEdit, m_ui->SPNetMaskEdit, m_ui->SPGWEdit, m_ui->SPMACEdit}) {
        connect(box, &QLineEdit::textChanged, this, &TForm1::CheckAddressBoxes);
    }
    CheckAddressBoxes();

    FormCreate();
    if (std::none_of(m_hostAdapters.begin(), m_hostAdapters.end(),
                     [](const HostAdapter& adapter) { return !adapter.ipv4.empty(); })) {
        for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
            m_status->Say(family, Sentence(AdapterError(AdapterError::Kind::NoneFound)));
        }
    }
    if (m_settings != nullptr) {
        RestoreSettings();
    }
}

void TForm1::RestoreSettings()
{
    if (const std::optional<WindowPlace> kept = m_settings->KeptWindowPlace()) {
        m_layout->PlaceAsKept(*kept);
    }
    if (const std::optional<int> tab = m_settings->Tab(m_ui->PageControl1->count())) {
        m_ui->PageControl1->setCurrentIndex(*tab);
    }
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        DeviceListView& view = ListOf(family);
        const int columns = static_cast<int>(ColumnsOf(family).size());
        if (std::vector<int> widths = m_settings->WidthsOf(family, columns); !widths.empty()) {
            m_fits[SlotOf(family)]->SetWidths(std::move(widths));
        }
        if (const std::optional<WindowSettings::Sorting> sorting =
                m_settings->SortingOf(family, columns)) {
            view.header()->setSortIndicator(sorting->column, sorting->order);
        }
        connect(view.header(), &QHeaderView::sortIndicatorChanged, this,
                [this, family](int column, Qt::SortOrder order) {
                    m_settings->KeepSorting(family, {column, order});
                });
    }
    connect(m_ui->PageControl1, &QTabWidget::currentChanged, this,
            [this](int tab) { m_settings->KeepTab(tab); });
    QAction& notify = m_watching->NotifyEntry();
    notify.setChecked(m_settings->Notifying());
    connect(&notify, &QAction::toggled, this, [this](bool on) { m_settings->KeepNotifying(on); });
}

void TForm1::ChooseKeptAdapter()
{
    const QString kept = m_settings->Adapter();
    if (kept.isEmpty() || m_ui->AdapterList->count() == 0) {
        return;
    }
    const int found = m_ui->AdapterList->findText(kept);
    if (found >= 0) {
        m_ui->AdapterList->setCurrentIndex(found);
        return;
    }
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        m_status->Say(family, tr("%1, chosen last time, is not on this computer: searching on %2")
                                  .arg(kept, m_ui->AdapterList->currentText()));
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_settings != nullptr) {
        KeepSettings();
    }
    QWidget::closeEvent(event);
}

void TForm1::KeepSettings()
{
    m_settings->KeepWindowPlace({normalGeometry(), isMaximized()});
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        m_settings->KeepWidths(family, m_fits[SlotOf(family)]->Widths());
    }
}

bool TForm1::event(QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, &TForm1::AfterFirstPaint);
    }
    return QWidget::event(event);
}

void TForm1::AfterFirstPaint()
{
    // Both load images, the first of which costs milliseconds: the window opens sooner without
    // them and shows the same, for the clear button appears only once there is text to clear.
    // The icon is the menu entry's (data/icons), so the task bar shows the same one.
    setWindowIcon(QIcon(QStringLiteral(":/org.netfindra.Netfindra.png")));
    m_ui->FilterEdit->setClearButtonEnabled(true);
}

void TForm1::KeepPicking(DeviceListView& view, DeviceFamily family, void (TForm1::*click)())
{
    // The highlighted row is the device the boxes show and Configure addresses, however it came
    // to be highlighted: either button, the keyboard, a search or the filter moving it.
    connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, family, click] {
                FollowPick(family, click);
                ShowSelected(family);
            });
    // Within a selection of many the current row is the one picked.
    connect(view.selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, family, click] { FollowPick(family, click); });
    // After a search has emptied the list, or the filter hidden the row, the device picked
    // before is picked again when it is shown; its boxes keep what the user may be editing.
    DeviceListModel& rows = *m_rows[SlotOf(family)];
    const auto repick = [this, &view, &rows, family, click] {
        const std::string& mac = m_picked[SlotOf(family)];
        if (!mac.empty() && !view.selectionModel()->hasSelection()) {
            const std::optional<std::size_t> row = rows.RowOf(mac);
            const QModelIndex shown = row && *row < static_cast<std::size_t>(rows.rowCount())
                                          ? ViewIndexOf(view, static_cast<int>(*row))
                                          : QModelIndex();
            if (shown.isValid()) {
                const QScopedValueRollback<bool> quiet(m_repicking, true);
                view.selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
                Target(family, true);
            }
        }
        FollowPick(family, click);
    };
    ShownRows& shown = *m_shown[SlotOf(family)];
    connect(&shown, &QAbstractItemModel::rowsInserted, this, repick);
    connect(&shown, &QAbstractItemModel::rowsRemoved, this, repick);
    connect(&shown, &QAbstractItemModel::modelReset, this, repick);
    connect(&shown, &QAbstractItemModel::layoutChanged, this, repick);
}

void TForm1::FollowPick(DeviceFamily family, void (TForm1::*click)())
{
    if (m_repicking) {
        return;
    }
    const std::size_t tab = SlotOf(family);
    const int row = PickedRowOf(ListOf(family));
    if (row < 0) {
        Target(family, false);
    } else if (m_rows[tab]->Cell(row, static_cast<int>(KeyColumn(family))) != m_picked[tab] ||
               !ConfigureButton(family).isEnabled()) {
        ReportingErrors([this, click] { (this->*click)(); });
    }
}

void TForm1::Target(DeviceFamily family, bool shown)
{
    // A device no longer in the list is no target: nothing would answer a request for it.
    QLineEdit& mac = family == DeviceFamily::Json ? *m_ui->MACEdit : *m_ui->SPMACEdit;
    if (shown) {
        const std::size_t tab = SlotOf(family);
        SetCellText(mac, m_picked[tab]);
    } else {
        mac.clear();
    }
    ConfigureButton(family).setEnabled(shown);
}

DeviceListView& TForm1::ListOf(DeviceFamily family) const
{
    return family == DeviceFamily::Json ? *m_ui->Production_List : *m_ui->SPListView;
}

QPushButton& TForm1::ConfigureButton(DeviceFamily family) const
{
    return family == DeviceFamily::Json ? *m_ui->Configure : *m_ui->SPConfigure;
}

void TForm1::ConnectKeys()
{
    // Alt and a letter, as a label's mnemonic would, though the captions stay as they are. A
    // hidden tab's keys are not taken, so each letter is the shown tab's.
    const auto focusBy = [](QWidget* page, Qt::Key key, QWidget* target) {
        QObject::connect(
            new QShortcut(QKeySequence(Qt::ALT | key), page, nullptr, nullptr, Qt::WindowShortcut),
            &QShortcut::activated, target, [target] { target->setFocus(Qt::ShortcutFocusReason); });
    };
    focusBy(this, Qt::Key_A, m_ui->AdapterList);
    struct Tab
    {
        QWidget* page;
        QPushButton* refresh;
        QPushButton* configure;
        SettingBoxes boxes;
        QWidget* dhcp;
    };
    const Tab tabs[] = {
        {m_ui->TabSheet1,
         m_ui->Refresh,
         m_ui->Configure,
         {m_ui->IPEdit, m_ui->NetMaskEdit, m_ui->GWEdit, m_ui->MACEdit},
         m_ui->DHCPEdit},
        {m_ui->TabSheet2,
         m_ui->SPRefresh,
         m_ui->SPConfigure,
         {m_ui->SPIPEdit, m_ui->SPNetMaskEdit, m_ui->SPGWEdit, m_ui->SPMACEdit},
         nullptr},
    };
    for (const Tab& tab : tabs) {
        tab.refresh->setShortcut(QKeySequence(Qt::ALT | Qt::Key_R));
        tab.configure->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
        focusBy(tab.page, Qt::Key_I, tab.boxes.ip);
        focusBy(tab.page, Qt::Key_N, tab.boxes.netmask);
        focusBy(tab.page, Qt::Key_G, tab.boxes.gateway);
        focusBy(tab.page, Qt::Key_M, tab.boxes.mac);
        if (tab.dhcp != nullptr) {
            focusBy(tab.page, Qt::Key_D, tab.dhcp);
        }
        // Enter in a box sends what the boxes say, as the tab's Configure would.
        for (QLineEdit* box : {tab.boxes.ip, tab.boxes.netmask, tab.boxes.gateway, tab.boxes.mac}) {
            connect(box, &QLineEdit::returnPressed, tab.configure, [configure = tab.configure] {
                if (configure->isEnabled()) {
                    configure->click();
                }
            });
        }
    }
}

void TForm1::ConnectListKeys()
{
    // Typing in the filter narrows both lists at once; Esc empties it.
    connect(m_ui->FilterEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        for (ShownRows* shown : m_shown) {
            shown->SetFilter(text);
        }
    });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), m_ui->FilterEdit, nullptr, nullptr,
                          Qt::WidgetShortcut),
            &QShortcut::activated, m_ui->FilterEdit, &QLineEdit::clear);
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        m_ui->FilterEdit->setFocus(Qt::ShortcutFocusReason);
        m_ui->FilterEdit->selectAll();
    });
    // F5 presses the shown tab's Refresh.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
        (m_ui->PageControl1->currentIndex() == 0 ? m_ui->Refresh : m_ui->SPRefresh)->click();
    });
    const auto follow = [this](int tab) {
        m_actions[0]->SetShown(tab == 0);
        m_actions[1]->SetShown(tab == 1);
        m_status->ShowTab(tab == 0 ? DeviceFamily::Json : DeviceFamily::Text);
    };
    connect(m_ui->PageControl1, &QTabWidget::currentChanged, this, follow);
    follow(m_ui->PageControl1->currentIndex());
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        connect(m_shown[SlotOf(family)], &ShownRows::CountsChanged, this,
                [this, family] { ShowCounts(family); });
    }
}

void TForm1::ShowCounts(DeviceFamily family)
{
    const ShownRows& shown = *m_shown[SlotOf(family)];
    const std::string_view product = FamilyProduct(family);
    QString caption = QString::fromLatin1(product.data(), static_cast<qsizetype>(product.size()));
    QStringList counts;
    if (!shown.Filter().isEmpty()) {
        counts << tr("%1 of %2").arg(shown.rowCount()).arg(shown.Rows().rowCount());
    }
    const qsizetype selected = ListOf(family).selectionModel()->selectedRows().size();
    if (selected > 1) {
        counts << tr("%1 selected").arg(selected);
    }
    const QString changes = m_comparison->Summary(family);
    if (!changes.isEmpty()) {
        counts << changes;
    }
    m_status->SetComparison(family, changes);
    if (!counts.isEmpty()) {
        caption += QStringLiteral(" (%1)").arg(counts.join(QStringLiteral(", ")));
    }
    // Said after every batch of rows: the tab bar lays itself out again only when it changes.
    const auto tab = static_cast<int>(SlotOf(family));
    if (m_ui->PageControl1->tabText(tab) != caption) {
        // Through the tab bar: the tab widget's own setTabText lays out and repaints both
        // pages whatever the caption's width (see SteadyTabs in app/windowlayout.cpp).
        m_ui->PageControl1->tabBar()->setTabText(tab, caption);
    }
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_layout->Anchor();
    m_status->Place();
}

void TForm1::CheckAddressBoxes()
{
    const auto mark = [](QLineEdit& box, const QString& problem) {
        const QString sheet = problem.isEmpty() ? QString()
                                                : QStringLiteral("QLineEdit { border: 1px solid "
                                                                 "#d32f2f; }");
        if (box.styleSheet() != sheet) {
            box.setStyleSheet(sheet);
            // A style sheet set and taken away leaves the application's font behind.
            box.setFont(box.parentWidget()->font());
        }
        box.setToolTip(problem);
        ShowTipsAsText(box);
    };
    // What Configure would refuse, marked as it is typed; an empty box is left for Configure to
    // say.
    const auto check = [this, &mark](const SettingBoxes& boxes, DeviceFamily family) {
        const WantedDevice wanted = boxes.Wanted(family, std::nullopt);
        const Surroundings around = Around();
        std::map<QLineEdit*, QString> problems;
        for (const Refusal& refusal : RefusalsOf(wanted, around)) {
            QLineEdit* box = boxes.Of(refusal.field);
            if (box != boxes.mac && !box->text().isEmpty()) {
                problems.emplace(box, refusal.text);
            }
        }
        // What Configure would ask about is marked too.
        for (const Question& question : QuestionsOf(wanted, around)) {
            problems.emplace(boxes.Of(question.field), question.text);
        }
        for (QLineEdit* box : {boxes.ip, boxes.netmask, boxes.gateway}) {
            const auto problem = problems.find(box);
            mark(*box, problem == problems.end() ? QString() : problem->second);
        }
    };
    check(BoxesOf(DeviceFamily::Json), DeviceFamily::Json);
    check(BoxesOf(DeviceFamily::Text), DeviceFamily::Text);
}

TForm1::~TForm1() = default;

void TForm1::ConnectHandlers()
{
    // Every user action runs through ReportingErrors: an error raised in a handler becomes an
    // error box and the window carries on.
    const auto bind = [this](const auto* control, auto signal, void (TForm1::*handler)()) {
        connect(control, signal, this,
                [this, handler] { ReportingErrors([this, handler] { (this->*handler)(); }); });
    };
    bind(m_ui->Refresh, &QPushButton::clicked, &TForm1::RefreshClick);
    bind(m_ui->SPRefresh, &QPushButton::clicked, &TForm1::SPRefreshClick);
    bind(m_ui->Configure, &QPushButton::clicked, &TForm1::ConfigureClick);
    bind(m_ui->SPConfigure, &QPushButton::clicked, &TForm1::SPConfigureClick);
    // A click picks a row (the keyboard does too, see KeepPicking).
    bind(m_ui->Production_List, &QAbstractItemView::clicked, &TForm1::Production_ListClick);
    bind(m_ui->SPListView, &QAbstractItemView::clicked, &TForm1::SPListViewClick);
    // The list follows the system: adapters come, go and change their addresses while the
    // window is open.
    connect(m_ui->AdapterList, &AdapterComboBox::PopupAboutToShow, this, &TForm1::FollowAdapters);
    // The closed box tells the chosen adapter's facts as its items do.
    connect(m_ui->AdapterList, &QComboBox::currentIndexChanged, this, &TForm1::ShowChosenAdapter);
}

std::int32_t TForm1::InstanceID() const
{
    return static_cast<std::int32_t>(m_search->Instance());
}

std::int32_t TForm1::SearchMode() const
{
    switch (m_search->Mode()) {
    case Listening::Json:
        return 1;
    case Listening::Text:
        return 2;
    default:
        return 0;
    }
}

void TForm1::FormCreate()
{
    m_search->DrawInstance();
    LoadAdapters();
}

void TForm1::LoadAdapters()
{
    AdapterCount = 0;
    Adapters.clear();
    m_hostAdapters.clear();
    m_ui->AdapterList->clear();
    std::vector<HostAdapter> found = m_search->HostAdapters();
    if (found.empty()) {
        return;
    }
    FillAdapters(std::move(found));
    m_ui->AdapterList->setCurrentIndex(0);
    if (m_settings != nullptr) {
        ChooseKeptAdapter();
        // Kept as soon as chosen: a window that is killed still knows it next time.
        connect(m_ui->AdapterList, &QComboBox::currentIndexChanged, this, [this](int item) {
            if (item >= 0) {
                m_settings->KeepAdapter(m_ui->AdapterList->itemText(item));
            }
        });
    }
}

void TForm1::FillAdapters(std::vector<HostAdapter> adapters)
{
    const QSignalBlocker quiet(m_ui->AdapterList);
    AdapterCount = 0;
    Adapters.clear();
    m_ui->AdapterList->clear();
    m_hostAdapters = std::move(adapters);
    QComboBox& box = *m_ui->AdapterList;
    for (const HostAdapter& adapter : m_hostAdapters) {
        Adapters.push_back(adapter.info);
        ++AdapterCount;
        box.addItem(CellToQString(adapter.info.Description));
        const int item = box.count() - 1;
        box.setItemData(item, AdapterFacts(adapter), Qt::ToolTipRole);
        // One that cannot search looks it, yet can be chosen: the search then says why.
        if (!adapter.up || adapter.ipv4.empty()) {
            box.setItemData(item, box.palette().brush(QPalette::Disabled, QPalette::Text),
                            Qt::ForegroundRole);
        }
    }
}

void TForm1::ShowChosenAdapter()
{
    QComboBox& box = *m_ui->AdapterList;
    const QString facts = box.itemData(box.currentIndex(), Qt::ToolTipRole).toString();
    box.setToolTip(facts);
    box.setAccessibleDescription(facts);
    ShowTipsAsText(box);
    ShowTipsAsText(*box.view());
}

void TForm1::FollowAdapters()
{
    const QString chosen = m_ui->AdapterList->currentText();
    FillAdapters(m_search->HostAdapters());
    const int index = m_ui->AdapterList->findText(chosen, Qt::MatchExactly);
    m_ui->AdapterList->setCurrentIndex(index >= 0 ? index : (AdapterCount > 0 ? 0 : -1));
    ShowChosenAdapter(); // its facts may have changed while it stayed chosen
}

const HostAdapter& TForm1::ChosenAdapter()
{
    const QString chosen = m_ui->AdapterList->currentText();
    if (m_ui->AdapterList->currentIndex() < 0) {
        FollowAdapters();
        throw AdapterError(AdapterCount == 0 ? AdapterError::Kind::NoneFound
                                             : AdapterError::Kind::NoneChosen);
    }
    FollowAdapters();
    const int index = m_ui->AdapterList->findText(chosen, Qt::MatchExactly);
    if (index < 0) {
        throw AdapterError(AdapterError::Kind::Unknown, chosen);
    }
    const HostAdapter& adapter = m_hostAdapters[static_cast<std::size_t>(index)];
    if (adapter.ipv4.empty()) {
        throw AdapterError(AdapterError::Kind::NoIpv4, chosen);
    }
    return adapter;
}

void TForm1::RefreshClick()
{
    Search(DeviceFamily::Json);
}

void TForm1::SPRefreshClick()
{
    Search(DeviceFamily::Text);
}

void TForm1::Search(DeviceFamily family)
{
    // Refresh empties the list and searches once: the watch ends with it.
    m_watching->Stop();
    EndConfiguring(family);
    try {
        const HostAdapter& adapter = ChosenAdapter();
        m_search->Search({PlaceOf(adapter)},
                         family == DeviceFamily::Json ? Listening::Json : Listening::Text);
        m_status->SearchStarted(adapter, family);
        m_searched[SlotOf(family)] = true;
    } catch (const std::exception& error) {
        // The library's clause, in a sentence of the window's; the box comes from the caller.
        m_status->Say(family,
                      tr("The search did not start: %1").arg(QString::fromUtf8(error.what())));
        throw;
    }
}

void TForm1::IdUDPServer1UDPRead(const HeardReply& reply)
{
    m_status->Heard(reply);
    FollowPicked(reply.family, reply.row);
}

SettingBoxes TForm1::BoxesOf(DeviceFamily family) const
{
    return family == DeviceFamily::Json
               ? SettingBoxes{m_ui->IPEdit, m_ui->NetMaskEdit, m_ui->GWEdit, m_ui->MACEdit}
               : SettingBoxes{m_ui->SPIPEdit, m_ui->SPNetMaskEdit, m_ui->SPGWEdit, m_ui->SPMACEdit};
}

void TForm1::FollowPicked(DeviceFamily family, std::size_t row)
{
    const RowStore& rows = m_search->Rows(family);
    const std::string& picked = m_picked[SlotOf(family)];
    if (picked.empty() || row >= rows.Size() || rows.Cell(row, KeyColumn(family)) != picked) {
        return;
    }
    const SettingBoxes boxes = BoxesOf(family);
    const SettingColumns columns = SettingsOf(family);
    for (const auto& [box, column] :
         {std::pair{boxes.ip, columns.ip}, std::pair{boxes.netmask, columns.netmask},
          std::pair{boxes.gateway, columns.gateway}}) {
        if (!Edited(*box)) {
            SetCellText(*box, rows.Cell(row, column));
        }
    }
    if (family == DeviceFamily::Json && !Edited(*m_ui->DHCPEdit)) {
        SetDhcp(*m_ui->DHCPEdit, rows.Cell(row, JsonColumn::Dhcp) == "True");
    }
}

QString TForm1::MovedSincePick(const WantedDevice& wanted, const SettingBoxes& boxes) const
{
    const DeviceFamily family = *wanted.family;
    const RowStore& rows = m_search->Rows(family);
    const std::optional<std::size_t> row = rows.RowOf(wanted.mac);
    if (!row) {
        return {};
    }
    const SettingColumns columns = SettingsOf(family);
    bool moved = false;
    for (const auto& [box, column] :
         {std::pair{boxes.ip, columns.ip}, std::pair{boxes.netmask, columns.netmask},
          std::pair{boxes.gateway, columns.gateway}}) {
        moved = moved || FilledText(*box) != rows.Cell(*row, column);
    }
    std::optional<bool> dhcpNow;
    if (family == DeviceFamily::Json) {
        dhcpNow = rows.Cell(*row, JsonColumn::Dhcp) == "True";
        moved = moved || m_ui->DHCPEdit->property(kFilledDhcp).toBool() != *dhcpNow;
    }
    // What the boxes would send is what it has now, say after the boxes' own last send: nothing
    // would be undone.
    const bool asNow = wanted.ip == rows.Cell(*row, columns.ip) &&
                       wanted.netmask == rows.Cell(*row, columns.netmask) &&
                       wanted.gateway == rows.Cell(*row, columns.gateway) &&
                       (!dhcpNow || wanted.dhcp.value_or(false) == *dhcpNow);
    if (!moved || asNow) {
        return {};
    }
    return tr("%1 has changed since it was picked: it now has %2. The boxes would send %3.")
        .arg(CellToQString(wanted.mac),
             SettingsText(rows.Cell(*row, columns.ip), rows.Cell(*row, columns.netmask),
                          rows.Cell(*row, columns.gateway), dhcpNow),
             SettingsText(wanted.ip, wanted.netmask, wanted.gateway, wanted.dhcp));
}

std::string_view TForm1::ProductionCell(int row, JsonColumn column) const
{
    return m_rows[0]->Cell(row, column);
}

std::string_view TForm1::SPCell(int row, TextColumn column) const
{
    return m_rows[1]->Cell(row, column);
}

void TForm1::Production_ListClick()
{
    const int row = PickedRowOf(*m_ui->Production_List);
    if (row < 0) {
        return;
    }
    m_picked[static_cast<std::size_t>(DeviceFamily::Json)] = ProductionCell(row, JsonColumn::Mac);
    SetDhcp(*m_ui->DHCPEdit, ProductionCell(row, JsonColumn::Dhcp) == "True");
    SetCellText(*m_ui->IPEdit, ProductionCell(row, JsonColumn::IpAddress));
    SetCellText(*m_ui->NetMaskEdit, ProductionCell(row, JsonColumn::Netmask));
    SetCellText(*m_ui->GWEdit, ProductionCell(row, JsonColumn::Gateway));
    SetCellText(*m_ui->MACEdit, ProductionCell(row, JsonColumn::Mac));
    m_ui->Configure->setEnabled(true);
}

void TForm1::ConfigureClick()
{
    if (ConfigureSelected(DeviceFamily::Json)) {
        return;
    }
    const SettingBoxes boxes = BoxesOf(DeviceFamily::Json);
    Configure(boxes.Wanted(DeviceFamily::Json, m_ui->DHCPEdit->isChecked()), boxes);
}

FlaggedRows& TForm1::FlaggedOf(DeviceFamily family) const
{
    return *static_cast<FlaggedRows*>(ListOf(family).model());
}

void TForm1::StartWatching()
{
    const auto family =
        m_ui->PageControl1->currentIndex() == 0 ? DeviceFamily::Json : DeviceFamily::Text;
    if (!m_search->IsListening() || m_search->Places().empty()) {
        Search(family);
    }
    m_watching->Start();
    // Every round searches both families.
    m_searched = {true, true};
}

void TForm1::SetWatchTiming(int everyMs, int goneAfter)
{
    m_watching->SetTiming(everyMs, goneAfter);
}

void TForm1::SPListViewClick()
{
    const int row = PickedRowOf(*m_ui->SPListView);
    if (row < 0) {
        return;
    }
    m_picked[static_cast<std::size_t>(DeviceFamily::Text)] = SPCell(row, TextColumn::Mac);
    SetCellText(*m_ui->SPIPEdit, SPCell(row, TextColumn::IpAddress));
    SetCellText(*m_ui->SPNetMaskEdit, SPCell(row, TextColumn::Netmask));
    SetCellText(*m_ui->SPGWEdit, SPCell(row, TextColumn::Gateway));
    SetCellText(*m_ui->SPMACEdit, SPCell(row, TextColumn::Mac));
    m_ui->SPConfigure->setEnabled(true);
}

void TForm1::SPConfigureClick()
{
    if (ConfigureSelected(DeviceFamily::Text)) {
        return;
    }
    const SettingBoxes boxes = BoxesOf(DeviceFamily::Text);
    if (Configure(boxes.Wanted(DeviceFamily::Text, std::nullopt), boxes)) {
        // The family's state after the change, which the run judges the device by.
        SPRefreshClick();
    }
}

Surroundings TForm1::Around() const
{
    // The request leaves where the last search listened.
    Surroundings around = SurroundingsOf(m_hostAdapters, m_search->Places());
    AddHeard(around, m_search->Router());
    return around;
}

bool TForm1::Configure(const WantedDevice& wanted, const SettingBoxes& boxes)
{
    if (const QString stale = m_watching->StaleTarget(*wanted.family, wanted.mac);
        !stale.isEmpty()) {
        m_status->Say(*wanted.family, stale + tr(": nothing sent"));
        return false;
    }
    Surroundings around = Around();
    const std::vector<Refusal> refusals = RefusalsOf(wanted, around);
    if (!refusals.empty()) {
        boxes.Of(refusals.front().field)->setFocus();
        m_status->Say(*wanted.family, refusals.front().text + tr(": nothing sent"));
        return false;
    }
    AskTheLink({wanted}, around, m_search->Neighbours());
    QStringList reasons;
    for (const Question& question : QuestionsOf(wanted, around)) {
        reasons << question.text;
    }
    if (const QString unchecked = UncheckedText(around); !unchecked.isEmpty()) {
        reasons << unchecked;
    }
    // Boxes the user edited before the device changed would undo the change: asked once, with
    // whatever else there is to ask.
    if (const QString moved = MovedSincePick(wanted, boxes); !moved.isEmpty()) {
        QString text = moved;
        if (!reasons.isEmpty()) {
            text += QStringLiteral("\n\n• ") + reasons.join(QStringLiteral("\n• "));
        }
        if (!AskToConfirm(this, text + QStringLiteral("\n\n") + tr("Send what the boxes say?"))) {
            m_status->Say(*wanted.family, moved + tr(" Nothing sent."));
            return false;
        }
    } else if (!reasons.isEmpty() && !AskToSend(this, reasons)) {
        m_status->Say(*wanted.family, reasons.front() + tr(": nothing sent"));
        return false;
    }
    const DeviceFamily family = *wanted.family;
    EndConfiguring();
    // Said at once rather than waited out: a request no answer can come back to is not sent.
    try {
        m_search->CheckAnswersCanArrive();
    } catch (const EndpointError& error) {
        const EndpointError said = WithRemedy(error);
        // The line would go on telling the last verdict; the box comes from the caller.
        m_status->Say(family, tr("Nothing was sent: %1").arg(Sentence(said)));
        throw said;
    }
    // The text family's Configure is followed by a search of its own, which hears its answer.
    const Listening before = m_search->Mode();
    auto run = std::make_unique<ConfigurationRun>(*m_search, std::vector<WantedDevice>{wanted},
                                                  family == DeviceFamily::Json ? Listening::Json
                                                                               : Listening::Text);
    connect(run.get(), &ConfigurationRun::Decided, this,
            [this, run = run.get()] { m_status->ConfigurationDecided(*run); });
    ConfigurationRun::Checks checks;
    // The run adds the devices listed.
    checks.around = SurroundingsOf(m_hostAdapters, m_search->Places());
    checks.sendQuestioned = true; // asked above
    checks.sendAlreadySet = true; // Configure sends what the boxes say, whatever the device has
    // A device has this long to answer with its new settings, and is asked again each second.
    // Its row is listed, so nothing is discovered first unless the row was heard from two
    // addresses: then a discovery tells a device that moved from a second answerer.
    constexpr ConfigurationRun::Timing kTiming{
        .discoveryMs = 1000, .verifyMs = 3000, .rediscoverMs = 1000};
    std::exception_ptr failure;
    try {
        run->Start(kTiming, checks);
        failure = run->Failure();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Not sent: the mode stays as it was.
        m_search->Router().SetMode(before);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            m_status->Say(family, tr("Nothing was sent: %1").arg(Sentence(error)));
            throw;
        }
    }
    m_status->ConfigurationSent(wanted);
    m_configuring = std::move(run);
    return true;
}

void TForm1::EndConfiguring(std::optional<DeviceFamily> searched)
{
    if (m_configuring == nullptr) {
        return;
    }
    const DeviceFamily family = *m_configuring->Devices().front().wanted.family;
    if (searched == DeviceFamily::Text && family == DeviceFamily::Text) {
        return;
    }
    m_configuring.reset();
    m_status->WaitEnded(family);
}

void TForm1::ShowSelected(DeviceFamily family)
{
    ShowCounts(family);
    m_status->SetSelected(family, ListOf(family).selectionModel()->selectedRows().size());
}

CommissionRow TForm1::Listed(DeviceFamily family, int row) const
{
    const DeviceListModel& rows = *m_rows[SlotOf(family)];
    CommissionRow listed;
    listed.wanted.mac = rows.Cell(row, static_cast<int>(KeyColumn(family)));
    listed.wanted.family = family;
    listed.product = rows.Cell(row, 0);
    for (int column = 0; column < rows.columnCount(); ++column) {
        listed.before.emplace_back(rows.Cell(row, column));
    }
    return listed;
}

void TForm1::AssignAddresses(DeviceFamily family)
{
    if (const QString stale = m_watching->StaleRows(family); !stale.isEmpty()) {
        m_status->Say(family, stale + tr(": no addresses assigned"));
        return;
    }
    CommissionSelected(family, CommissionSource::Range);
}

void TForm1::CommissionSelected(DeviceFamily family, CommissionSource source)
{
    std::vector<CommissionRow> rows;
    for (const int row : SelectedRowsOf(ListOf(family))) {
        rows.push_back(Listed(family, row));
    }
    if (!rows.empty()) {
        Commission(family, std::move(rows), source, {});
    }
}

bool TForm1::ConfigureSelected(DeviceFamily family)
{
    if (ListOf(family).selectionModel()->selectedRows().size() < 2) {
        return false;
    }
    // Several devices are never changed one by one behind the user's back: they all keep their
    // addresses and get the same netmask and gateway, on the commissioning dialog's road.
    if (const QString stale = m_watching->StaleRows(family); !stale.isEmpty()) {
        m_status->Say(family, stale + tr(": nothing sent"));
    } else {
        CommissionSelected(family, CommissionSource::Settings);
    }
    return true;
}

void TForm1::ImportPlan(DeviceFamily family)
{
    const QString path = AskOpenPath(this, tr("Import plan"));
    if (path.isEmpty()) {
        return;
    }
    std::vector<WantedDevice> plan;
    try {
        plan = ReadPlan(ReadWholeFile(path, FileKind::Regular), QFileInfo(path).fileName());
    } catch (const ClauseError& error) { // PlanError, FileError
        qCDebug(lcWindow) << "plan refused:" << error.what();
        ReportError(tr("The plan was not imported: %1").arg(QString::fromUtf8(error.what())));
        return;
    }
    QStringList refusals;
    for (const Refusal& refusal : RefusalsOf(plan, Around())) {
        refusals << refusal.text;
    }
    // Only the devices of this tab's list are sent anything, every row it has taken in shown.
    m_rows[SlotOf(family)]->Flush();
    const std::vector<std::optional<std::size_t>> matched =
        MatchPlan(plan, family, m_search->Rows(family));
    std::vector<CommissionRow> rows;
    for (std::size_t device = 0; device < plan.size(); ++device) {
        const WantedDevice& wanted = plan[device];
        CommissionRow& row = rows.emplace_back();
        if (const std::optional<std::size_t> listed = matched[device]) {
            if (const QString gone = m_watching->GoneReason({family, *listed}); !gone.isEmpty()) {
                refusals << tr("line %1: %2").arg(wanted.line).arg(gone);
            }
            row = Listed(family, static_cast<int>(*listed));
            const std::string mac = row.wanted.mac;
            row.wanted = wanted;
            row.wanted.mac = mac;
            row.wanted.family = family;
        } else {
            row.wanted = wanted;
            row.verdict = Verdict::NotFound;
        }
    }
    Commission(family, std::move(rows), CommissionSource::Plan, refusals);
}

void TForm1::Commission(DeviceFamily family, std::vector<CommissionRow> rows,
                        CommissionSource source, const QStringList& refusals)
{
    // The dialog's runs listen where the window's would.
    EndConfiguring();
    auto* dialog = new CommissionDialog(*m_search, family, Around(), std::move(rows), source, this,
                                        m_settings);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetLabels(m_labels->Current());
    connect(dialog, &CommissionDialog::Progress, this,
            [this, family](const QString& text) { m_status->Say(family, text); });
    if (!refusals.isEmpty()) {
        dialog->Refuse(refusals);
    }
    dialog->open();
}
