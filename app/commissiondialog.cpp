// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commissiondialog.h"

#include "app/errorreport.h"
#include "app/markpainting.h"
#include "app/plaintips.h"
#include "app/savedialog.h"
#include "app/sendquestion.h"
#include "app/windowlayout.h"
#include "app/windowsettings.h"
#include "lists/listexport.h"
#include "protocol/dottedquad.h"
#include "search/common/celltext.h"
#include "search/common/filetext.h"
#include "search/configuration/addressrange.h"
#include "search/configuration/commissioning.h"
#include "search/searchcontroller.h"
#include "search/silence.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

namespace {

// The progress timer fires once after this interval and is restarted only when it is idle. So the
// message and bar refresh at most once per 100 ms, however many devices change meanwhile.
constexpr int kProgressMs = 100;

QString Product(DeviceFamily family)
{
    // The product name comes as a string_view, so it is converted by its explicit size, not by a
    // terminating null.
    const std::string_view product = FamilyProduct(family);
    return QString::fromLatin1(product.data(), static_cast<qsizetype>(product.size()));
}

// A row whose device answered with an address in use is marked as the list marks it; one back
// at the address it shared before, as a restore may leave it, is noted without a warning.
class ClashedRows final : public QIdentityProxyModel
{
public:
    // The proxy keeps the rows' order and text and overrides only decoration and background.
    explicit ClashedRows(CommissionRows& rows, QObject* parent) : QIdentityProxyModel(parent)
    {
        setSourceModel(&rows);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // A non-empty kClashRole text wins: every cell of the row gets the flag tint, and the
        // Result column also gets the flag icon; other columns get no icon. Only a row without a
        // clash can show the note icon, in its Result column, when kSharesAsBeforeRole is true.
        if (role != Qt::DecorationRole && role != Qt::BackgroundRole) {
            return QIdentityProxyModel::data(index, role);
        }
        const bool result = index.column() == CommissionRows::Result;
        if (!QIdentityProxyModel::data(index, CommissionRows::kClashRole).toString().isEmpty()) {
            return role == Qt::BackgroundRole ? QVariant(FlagTint())
                   : result                   ? QVariant(FlagIcon())
                                              : QVariant();
        }
        if (result && role == Qt::DecorationRole &&
            QIdentityProxyModel::data(index, CommissionRows::kSharesAsBeforeRole).toBool()) {
            return NoteIcon();
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Stands in for the link to tell whether a range needs it: counts the addresses it would be asked
// about, answering for none.
class NeedsTheLink final : public NeighbourProbe
{
public:
    // Used for a dry run of ProposeFreeAddresses or AskTheLink: each call adds how many addresses
    // would be asked, and the empty answer says none is held. A count of zero afterwards means the
    // surroundings already answer everything, so no background check is needed.
    std::vector<HeldAddress> Held(int /*interfaceIndex*/,
                                  const std::vector<std::uint32_t>& addresses,
                                  std::chrono::milliseconds /*deadline*/) const override
    {
        m_asked += addresses.size();
        return {};
    }
    std::size_t Asked() const { return m_asked; }

private:
    // Mutable because Held is const in the interface it overrides.
    mutable std::size_t m_asked = 0;
};

// Gives the phrase that Summarised puts in each line, "n device(s): phrase (MACs)". A value not
// listed gives an empty text.
QString KindText(Question::Kind kind)
{
    switch (kind) {
    case Question::Kind::HostsAddress:
        return CommissionDialog::tr("the IP is one of this computer's own addresses");
    case Question::Kind::HeldByAnother:
        return CommissionDialog::tr("the IP is held by another device heard in the last search");
    case Question::Kind::GatewayOutside:
        return CommissionDialog::tr("the gateway is outside the device's network");
    case Question::Kind::OutsideAdapter:
        return CommissionDialog::tr("the IP is outside the adapter's network: the device will "
                                    "not be reachable from here");
    case Question::Kind::AmbiguousMac:
        return CommissionDialog::tr("devices heard answer as the MAC in two spellings, neither "
                                    "as typed");
    case Question::Kind::SharedBefore:
        return CommissionDialog::tr("the devices go back to an address they shared before");
    case Question::Kind::AnsweredFor:
        return CommissionDialog::tr("another host on the link, which is no device of this list, "
                                    "answers for the IP");
    }
    return {};
}

} // namespace

// A device's question counts only if the batch asks the same kind with the same text. Each such
// question adds a detail "MAC: text" and files the MAC under its kind, with kinds kept in the
// order first met.
Asked Summarised(const std::vector<WantedDevice>& wanted, const Surroundings& around)
{
    // The batch's questions are the ones asked; each device's own tell whose they are.
    const std::vector<Question> batch = QuestionsOf(wanted, around);
    const auto asked = [&batch](const Question& question) {
        return std::any_of(batch.begin(), batch.end(), [&question](const Question& each) {
            return each.kind == question.kind && each.text == question.text;
        });
    };
    std::vector<std::pair<Question::Kind, QStringList>> kinds; // in the order first met
    QStringList details;
    // Filled before the asked test, so a device question the batch left out still keeps that text
    // out of the batch-only lines below.
    QSet<QString> owned; // the texts of the devices' own questions
    for (const WantedDevice& device : wanted) {
        for (const Question& question : QuestionsOf(device, around)) {
            owned.insert(question.text);
            if (!asked(question)) {
                continue;
            }
            const QString mac = CellToQString(device.mac);
            details << QStringLiteral("%1: %2").arg(mac, question.text);
            auto kind = std::find_if(kinds.begin(), kinds.end(), [&question](const auto& each) {
                return each.first == question.kind;
            });
            if (kind == kinds.end()) {
                kind = kinds.insert(kinds.end(), {question.kind, {}});
            }
            kind->second << mac;
        }
    }
    // At most three MACs are named per kind. Example: five MACs of one kind give "a, b, c and 2
    // more", then "5 devices: phrase (a, b, c and 2 more)".
    constexpr qsizetype kNamed = 3;
    QStringList lines;
    for (const auto& [kind, macs] : kinds) {
        QString named = macs.mid(0, kNamed).join(QStringLiteral(", "));
        if (macs.size() > kNamed) {
            named = CommissionDialog::tr("%1 and %n more", nullptr,
                                         static_cast<int>(macs.size() - kNamed))
                        .arg(named);
        }
        lines << CommissionDialog::tr("%n device(s): %1 (%2)", nullptr,
                                      static_cast<int>(macs.size()))
                     .arg(KindText(kind), named);
    }
    // A question of the batch as a whole (devices going back to an address they shared) is no
    // device's own: said as it is.
    for (const Question& question : batch) {
        // A batch question whose text no device produced is added once, as it stands, to both the
        // lines and the details.
        if (!owned.contains(question.text)) {
            lines << question.text;
            details << question.text;
        }
    }
    // The details are one text, a line each, for the confirmation's details.
    return {lines, details.join(QLatin1Char('\n'))};
}

namespace {

// Auto-default is off so that no button becomes the default that Enter would press; keyPressEvent
// decides what Enter does.
QPushButton* Button(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// m_listed copies the rows in the initializer list, before they are moved into m_rows below. The
// order box re-sorts from that copy.
CommissionDialog::CommissionDialog(SearchController& search, DeviceFamily family,
                                   Surroundings around, std::vector<CommissionRow> rows,
                                   Source source, QWidget* parent, WindowSettings* settings)
    : QDialog(parent), m_search(search), m_family(family), m_around(std::move(around)),
      m_source(source), m_settings(settings), m_rows(this), m_listed(rows),
      m_message(new QLabel(this)), m_table(new QTableView(this)), m_bar(new QProgressBar(this)),
      m_send(Button("SendButton", tr("&Send…"), this)),
      m_cancel(Button("CancelRunButton", tr("&Cancel"), this)),
      m_sendAgain(Button("SendAgainButton", tr("Send &again to those not verified"), this)),
      m_restore(Button("RestoreButton", tr("&Restore previous settings"), this)),
      m_export(Button("ExportResultsButton", tr("&Export results…"), this)),
      m_close(Button("CloseButton", tr("C&lose"), this))
{
    setObjectName(QStringLiteral("CommissionDialog"));
    const QString title = source == Source::Range  ? tr("Assign addresses")
                          : source == Source::Plan ? tr("Import plan")
                                                   : tr("Configure selected devices");
    setWindowTitle(QStringLiteral("%1 — %2").arg(title, Product(family)));
    auto* layout = new QVBoxLayout(this);
    // A plan gets no range box, so the boxes stay null. Propose returns early for it, and
    // UpdateButtons tests m_netmask before touching any box.
    if (source != Source::Plan) {
        layout->addWidget(RangeBox());
    }
    m_message->setObjectName(QStringLiteral("MessageLabel"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    // A word wrap cannot break, as a plan's long value, would otherwise set the dialog's width.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_message->setAccessibleName(tr("Message"));
    layout->addWidget(m_message);

    // The rows are moved here, after m_listed has its copy.
    m_rows.SetRows(std::move(rows));
    m_table->setObjectName(QStringLiteral("PlanView"));
    m_table->setAccessibleName(tr("Devices"));
    // The proxy is parented to the table and only reads m_rows.
    m_table->setModel(new ClashedRows(m_rows, m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One stop of the keyboard order: Tab leaves the table, the arrows move in it.
    m_table->setTabKeyNavigation(false);
    ShowTipsAsText(*m_table);
    m_table->verticalHeader()->hide();
    // Rows are the font's height plus six pixels.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Starting widths in pixels; the last column takes whatever width is left.
    m_table->setColumnWidth(CommissionRows::Mac, 140);
    m_table->setColumnWidth(CommissionRows::Product, 90);
    m_table->setColumnWidth(CommissionRows::AddressNow, 120);
    m_table->setColumnWidth(CommissionRows::AddressToBe, 120);
    layout->addWidget(m_table, 1);

    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setAccessibleName(tr("Verified"));
    m_bar->setValue(0);
    // The bar stays hidden until Confirm starts a run and sets its range to the number of devices
    // sent.
    m_bar->setVisible(false);
    layout->addWidget(m_bar);

    // Two rows, in the keyboard's order: one is wider than a small screen at a high scale.
    auto* sending = new QHBoxLayout;
    for (QPushButton* button : {m_send, m_cancel, m_sendAgain}) {
        sending->addWidget(button);
    }
    sending->addStretch(1);
    auto* after = new QHBoxLayout;
    for (QPushButton* button : {m_restore, m_export}) {
        after->addWidget(button);
    }
    after->addStretch(1);
    after->addWidget(m_close);
    layout->addLayout(sending);
    layout->addLayout(after);
    m_restore->setToolTip(tr("Sends the devices selected in the table the settings "
                             "they had before"));

    connect(m_send, &QPushButton::clicked, this, &CommissionDialog::SendPlan);
    // Cancel acts only on a run; a background check is not stopped by it.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_run != nullptr) {
            m_run->Cancel();
        }
    });
    connect(m_sendAgain, &QPushButton::clicked, this, &CommissionDialog::SendAgain);
    connect(m_restore, &QPushButton::clicked, this, &CommissionDialog::Restore);
    connect(m_export, &QPushButton::clicked, this, &CommissionDialog::ExportResults);
    connect(m_close, &QPushButton::clicked, this, &CommissionDialog::reject);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CommissionDialog::UpdateButtons);
    m_progress.setInterval(kProgressMs);
    // Single-shot: DeviceChanged starts the timer only when it is idle, so a burst of changes
    // gives one refresh.
    m_progress.setSingleShot(true);
    connect(&m_progress, &QTimer::timeout, this, [this] {
        // The IsOver test keeps a late timeout from overwriting the summary that Ended has
        // written.
        if (m_run != nullptr && !m_run->IsOver()) {
            const QString text = ProgressText(*m_run);
            m_message->setText(text);
            // The bar counts verified devices, out of the range set in Confirm.
            m_bar->setValue(static_cast<int>(std::count_if(
                m_run->Devices().begin(), m_run->Devices().end(),
                [](const ConfigurationRun::Device& device) { return device.verified; })));
            emit Progress(text);
        }
    });

    if (source != Source::Plan) {
        Propose();
    } else {
        // A plan's addresses are given, so it counts as proposed at once. "Listed" counts the rows
        // with a non-empty before, which are the devices found.
        m_proposed = true;
        const auto listed =
            std::count_if(m_rows.Rows().begin(), m_rows.Rows().end(),
                          [](const CommissionRow& row) { return !row.before.empty(); });
        Say(tr("Listed: %1 of the plan's %n device(s); the rest are not found and will not "
               "be sent anything",
               nullptr, static_cast<int>(m_rows.Rows().size()))
                .arg(listed),
            false);
    }
    // Tab goes as the eye does: the boxes, the table, the buttons.
    QList<QWidget*> order;
    for (QWidget* box :
         std::initializer_list<QWidget*>{m_first, m_netmask, m_gateway, m_dhcp, m_order}) {
        // Null boxes are skipped: a plan has none, and only the JSON family has DHCP. The order
        // box counts only for Range, as it is hidden otherwise.
        if (box != nullptr && (box != m_order || source == Source::Range)) {
            order << box;
        }
    }
    order << m_table << m_send << m_cancel << m_sendAgain << m_restore << m_export << m_close;
    // Chains each stop to the next, from the first box, or from the table for a plan, through to
    // Close.
    for (qsizetype stop = 1; stop < order.size(); ++stop) {
        setTabOrder(order[stop - 1], order[stop]);
    }
    order.front()->setFocus(Qt::OtherFocusReason);
    FitScreen(*this, QSize(760, 480));
    // Called last, once every member it reads is set.
    UpdateButtons();
}

void CommissionDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button and nothing else: it never sends from a box.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A disabled focused button does nothing. The event is accepted in every case, so QDialog
        // never turns Enter into a default-button press.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button != nullptr && button->isEnabled()) {
            button->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

CommissionDialog::~CommissionDialog() = default;

QWidget* CommissionDialog::RangeBox()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Two boxes a row, so that the height goes to the table, on a small screen too.
    int placed = 0;
    const auto place = [this, grid, &placed](const QString& label, QWidget* field) {
        const int row = placed / 2;
        const int column = placed % 2 * 2;
        // An empty label, as for the DHCP check box, takes no caption cell.
        if (!label.isEmpty()) {
            auto* caption = new QLabel(label, this);
            caption->setBuddy(field);
            grid->addWidget(caption, row, column);
        }
        grid->addWidget(field, row, column + 1);
        ++placed;
    };
    const auto edit = [this, &place](const char* name, const QString& label,
                                     std::string_view text) {
        auto* line = new QLineEdit(CellToQString(text), this);
        line->setObjectName(QLatin1String(name));
        // The accessible name drops the & that marks the shortcut.
        line->setAccessibleName(QString(label).remove(QLatin1Char('&')));
        place(label + QLatin1Char(':'), line);
        // Every keystroke in any box proposes again.
        connect(line, &QLineEdit::textChanged, this, &CommissionDialog::Propose);
        return line;
    };
    // The network the devices answer from now is the likeliest one they are to keep.
    const CommissionRow& first = m_listed.front();
    // Reads the first listed row's former settings, so the rows must not be empty here.
    const SettingColumns columns = SettingsOf(m_family);
    if (m_source == Source::Range) {
        // Only a range has a first address, and it starts empty.
        m_first = edit("FirstAddressEdit", tr("&First address"), {});
        m_first->setPlaceholderText(tr("the address the first device is to get"));
    }
    m_netmask = edit("RangeNetmaskEdit", tr("&Netmask"), first.before[columns.netmask]);
    // Only Settings starts from the old gateway. A range starts empty and gets its gateway from
    // OfferGateway.
    m_gateway =
        edit("RangeGatewayEdit", tr("&Gateway"),
             m_source == Source::Settings ? first.before[columns.gateway] : std::string_view{});
    if (m_source == Source::Range) {
        // A gateway is proposed only inside the new network: a factory one rarely is.
        m_gateway->setPlaceholderText(tr("the new network's gateway"));
        if (m_settings != nullptr && !m_settings->CommissionNetmask().isEmpty()) {
            // A kept netmask replaces the device's own. The kept gateway is not shown: it only
            // feeds ProposeGateway.
            m_netmask->setText(m_settings->CommissionNetmask());
            m_keptGateway = QStringToCell(m_settings->CommissionGateway());
        }
    }
    // Only the JSON family gets the DHCP check box.
    if (m_family == DeviceFamily::Json) {
        m_dhcp = new QCheckBox(tr("&DHCP"), this);
        m_dhcp->setObjectName(QStringLiteral("RangeDhcpCheck"));
        m_dhcp->setAccessibleName(tr("DHCP"));
        place(QString(), m_dhcp);
        connect(m_dhcp, &QCheckBox::toggled, this, &CommissionDialog::Propose);
    }
    // Created for every source but a plan, and placed only for a range. Elsewhere it stays hidden
    // but is still disabled with the other boxes.
    m_order = new QComboBox(this);
    m_order->setObjectName(QStringLiteral("OrderBox"));
    m_order->setAccessibleName(tr("Order"));
    m_order->addItems({tr("As listed"), tr("By MAC")});
    if (m_source == Source::Range) {
        place(tr("&Order:"), m_order);
    } else {
        m_order->setVisible(false);
    }
    connect(m_order, &QComboBox::currentIndexChanged, this, [this](int order) {
        // Sorts a copy of m_listed each time, not the current rows, so "As listed" brings back the
        // first order. The stable sort keeps the listed order among equal MAC keys. Propose
        // follows because addresses go by row position.
        std::vector<CommissionRow> rows = m_listed;
        if (order == 1) {
            std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
                return MacKey(a.wanted.mac) < MacKey(b.wanted.mac);
            });
        }
        m_rows.SetRows(std::move(rows));
        Propose();
    });
    return box;
}

void CommissionDialog::Propose()
{
    // A plan has no boxes. Once a run exists the proposal is frozen, and UpdateButtons disables
    // the boxes too.
    if (m_source == Source::Plan || m_run != nullptr) {
        return;
    }
    const std::string netmask = QStringToCell(m_netmask->text().trimmed());
    if (m_source == Source::Range) {
        // Runs before the gateway box is read, since it may just have filled that box.
        OfferGateway(QStringToCell(m_first->text().trimmed()), netmask);
    }
    const std::string gateway = QStringToCell(m_gateway->text().trimmed());
    const std::size_t count = m_rows.Rows().size();
    const std::optional<bool> dhcp =
        m_dhcp != nullptr ? std::optional<bool>(m_dhcp->isChecked()) : std::nullopt;
    if (m_source == Source::Settings) {
        // Each device keeps its current IP, taken from its own before. The proposal stands only
        // when both netmask and gateway are typed.
        const std::size_t ip = SettingsOf(m_family).ip;
        for (std::size_t row = 0; row < count; ++row) {
            WantedDevice wanted = m_rows.Row(row).wanted;
            wanted.ip = m_rows.Row(row).before[ip];
            wanted.netmask = netmask;
            wanted.gateway = gateway;
            wanted.dhcp = dhcp;
            m_rows.SetWanted(row, wanted);
        }
        m_proposed = !netmask.empty() && !gateway.empty();
        Say(tr("%1 keep their addresses and get netmask %2 and gateway %3")
                .arg(DevicesText(count), m_netmask->text().trimmed(), m_gateway->text().trimmed()),
            false);
        UpdateButtons();
        return;
    }
    const std::string first = QStringToCell(m_first->text().trimmed());
    // A range typed again supersedes the check of the last one, and a Send waiting for it.
    m_check.Cancel();
    m_checking = 0;
    m_confirming = false;
    m_sendWhenChecked = false;
    // With no first address, Preview gets an empty range: it clears every proposed IP and asks for
    // the first address.
    if (first.empty()) {
        Preview(first, AddressRange{});
        return;
    }
    // What the link was asked before is shown at once; anything new is asked in the background,
    // as the link may take up to kLinkCheckTime to answer.
    Surroundings known = m_around;
    // A dry run on a copy. m_around takes that copy only when nothing had to be asked, that is,
    // when everything came from what was already known.
    const NeedsTheLink before;
    AddressRange range = ProposeFreeAddresses(first, netmask, gateway, count, known, before);
    if (before.Asked() == 0) {
        m_around = std::move(known);
        Preview(first, range);
        return;
    }
    // Kept for the message, which names how many addresses are being checked.
    m_checking = before.Asked();
    // The job gets copies of the inputs and of m_around; only the probe is shared. Its result runs
    // in the dialog's thread, takes the new surroundings and previews them. If Send was pressed
    // meanwhile, it sends once the proposal stands.
    m_check.Start([first, netmask, gateway, count, around = m_around,
                   &probe = m_search.Neighbours(), this]() mutable -> BackgroundCheck::Result {
        AddressRange checked = ProposeFreeAddresses(first, netmask, gateway, count, around, probe);
        return [this, first, around = std::move(around), checked = std::move(checked)]() mutable {
            m_around = std::move(around);
            m_checking = 0;
            Preview(first, checked);
            // The exchange clears the waiting Send whether or not it is carried out.
            if (std::exchange(m_sendWhenChecked, false) && m_proposed) {
                SendPlan();
            }
        };
    });
    // Meanwhile m_checking is non-zero, so the preview clears the addresses, shows the checking
    // text and leaves nothing proposed.
    Preview(first, AddressRange{});
}

void CommissionDialog::Preview(const std::string& first, const AddressRange& range)
{
    const std::string netmask = QStringToCell(m_netmask->text().trimmed());
    const std::string gateway = QStringToCell(m_gateway->text().trimmed());
    const std::size_t count = m_rows.Rows().size();
    const std::optional<bool> dhcp =
        m_dhcp != nullptr ? std::optional<bool>(m_dhcp->isChecked()) : std::nullopt;
    // Proposed only with a first address, no check outstanding and no problem. Only then are
    // range.addresses read, one for each row.
    m_proposed = !first.empty() && m_checking == 0 && !range.problem;
    for (std::size_t row = 0; row < count; ++row) {
        WantedDevice wanted = m_rows.Row(row).wanted;
        wanted.ip = m_proposed ? range.addresses[row] : std::string{};
        wanted.netmask = netmask;
        wanted.gateway = gateway;
        wanted.dhcp = dhcp;
        m_rows.SetWanted(row, wanted);
    }
    if (first.empty()) {
        Say(tr("Type the first address: %n device(s) get consecutive addresses from it, "
               "passing over those in use",
               nullptr, static_cast<int>(count)),
            false);
    } else if (m_checking > 0) {
        Say(CheckingText(), false);
    } else if (range.problem) {
        // Wrapped in an exception so that Sentence words it as it words other errors.
        Say(Sentence(std::runtime_error(range.problem->toStdString())), true);
    } else {
        QString text = tr("%n device(s) get %1 to %2", nullptr, static_cast<int>(count))
                           .arg(QString::fromStdString(range.addresses.front()),
                                QString::fromStdString(range.addresses.back()));
        QStringList passed;
        for (const HeldAddress& held : range.passedOver) {
            passed << tr("%1 (answered for by %2)")
                          .arg(QString::fromStdString(DottedQuadText(held.ip)),
                               QString::fromStdString(held.hardware));
        }
        if (!passed.isEmpty()) {
            text += tr(", passing over %1").arg(passed.join(QStringLiteral(", ")));
        }
        Say(text, false);
    }
    UpdateButtons();
}

QString CommissionDialog::CheckingText() const
{
    const QString checking = tr("Checking %n address(es) on the link of %1 for hosts already "
                                "holding them…",
                                nullptr, static_cast<int>(m_checking))
                                 .arg(m_around.adapter);
    // While a Send waits for the link, the message says that sending will follow.
    return m_sendWhenChecked ? tr("%1 Sending goes on once the link has answered.").arg(checking)
                             : checking;
}

void CommissionDialog::OfferGateway(const std::string& first, const std::string& netmask)
{
    // Any text but the last proposed is the user's, and stays.
    m_gatewayTyped = m_gatewayTyped || m_gateway->text() != m_gatewayProposed;
    if (m_gatewayTyped) {
        return;
    }
    const QString proposed = CellToQString(ProposeGateway(first, netmask, m_keptGateway, m_around));
    m_gatewayProposed = proposed;
    if (m_gateway->text() != proposed) {
        // Blocked so that setText fires no textChanged, which would call Propose again from inside
        // Propose.
        const QSignalBlocker quiet(m_gateway);
        m_gateway->setText(proposed);
    }
}

void CommissionDialog::Refuse(const QStringList& problems)
{
    // From here on Send stays disabled.
    m_refused = true;
    RefusalList shown;
    for (const QString& problem : problems) {
        shown.Add([&problem] { return problem; });
    }
    Say(tr("The plan is refused, nothing will be sent: %1").arg(shown.Joined()), true);
    UpdateButtons();
}

void CommissionDialog::SendPlan()
{
    // The addresses are not known until the link has answered: nothing is sent unchecked.
    if (m_check.IsRunning()) {
        m_sendWhenChecked = true;
        Say(CheckingText(), false);
        return;
    }
    std::vector<std::size_t> rows;
    std::vector<WantedDevice> wanted;
    for (std::size_t row = 0; row < m_rows.Rows().size(); ++row) {
        // Only rows found in the list, those with a non-empty before, are sent anything.
        if (!m_rows.Row(row).before.empty()) {
            rows.push_back(row);
            wanted.push_back(m_rows.Row(row).wanted);
        }
    }
    const ConfigurationRun* before = m_run;
    Start(rows, wanted,
          (m_source == Source::Settings
               ? tr("Send new settings to %1 on %2? Each keeps its address.")
               : tr("Send new settings to %1 on %2? Each leaves its current address."))
              .arg(DevicesText(rows.size()), m_around.adapter));
    // m_run changes here only when Confirm started a run at once. A confirmation deferred to the
    // background check does not keep the values.
    if (m_source == Source::Range && m_settings != nullptr && m_run != before) {
        m_settings->KeepCommission(m_netmask->text().trimmed(), m_gateway->text().trimmed());
    }
}

std::vector<std::size_t> CommissionDialog::NotVerified() const
{
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < m_rows.Rows().size(); ++row) {
        const std::optional<Verdict> verdict = m_rows.Row(row).verdict;
        // A row never sent has no verdict and is skipped.
        if (verdict && MaySendAgain(*verdict)) {
            rows.push_back(row);
        }
    }
    return rows;
}

void CommissionDialog::SendAgain()
{
    const std::vector<std::size_t> rows = NotVerified();
    std::vector<WantedDevice> wanted;
    wanted.reserve(rows.size());
    for (const std::size_t row : rows) {
        wanted.push_back(m_rows.Row(row).wanted);
    }
    Start(rows, wanted,
          tr("Send the new settings again to %1 on %2?")
              .arg(DevicesText(rows.size()), m_around.adapter));
}

std::vector<std::size_t> CommissionDialog::Restorable() const
{
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows()) {
        const auto row = static_cast<std::size_t>(index.row());
        const std::optional<Verdict> verdict = m_rows.Row(row).verdict;
        // Only selected rows that were found and whose verdict allows a restore.
        if (!m_rows.Row(row).before.empty() && verdict && MayRestore(*verdict)) {
            rows.push_back(row);
        }
    }
    // Sorted, because the selection gives rows in no set order, so the devices go in table order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CommissionDialog::Restore()
{
    const std::vector<std::size_t> rows = Restorable();
    std::vector<WantedDevice> wanted;
    wanted.reserve(rows.size());
    for (const std::size_t row : rows) {
        // Each device is sent what it had before, by RestoreOf.
        wanted.push_back(RestoreOf(m_rows.Row(row).wanted, m_rows.Row(row).before));
    }
    Start(rows, wanted,
          tr("Send %1 on %2 the settings they had before?")
              .arg(DevicesText(rows.size()), m_around.adapter));
}

void CommissionDialog::Start(const std::vector<std::size_t>& rows,
                             const std::vector<WantedDevice>& wanted, const QString& summary)
{
    QStringList refusals;
    for (const Refusal& refusal : RefusalsOf(wanted, m_around)) {
        refusals << refusal.text;
    }
    // Any refusal sends nothing; all of them are named, joined by semicolons.
    if (!refusals.isEmpty()) {
        Say(tr("Nothing was sent: %1").arg(refusals.join(QStringLiteral("; "))), true);
        return;
    }
    // Asked now, for a host may have come since the range was proposed: in the background when
    // there is anything the link has not been asked yet.
    Surroundings around = m_around;
    const NeedsTheLink before;
    AskTheLink(wanted, around, before);
    if (before.Asked() == 0) {
        Confirm(rows, wanted, summary, around);
        return;
    }
    m_checking = before.Asked();
    // While confirming, Send, Send again and Restore stay disabled. A new job on m_check
    // supersedes any check still running, such as Propose's.
    m_confirming = true;
    // The background job starts again from m_around, not from the dry run's copy.
    m_check.Start([rows, wanted, summary, around = m_around, &probe = m_search.Neighbours(),
                   this]() mutable -> BackgroundCheck::Result {
        AskTheLink(wanted, around, probe);
        return [this, rows, wanted, summary, around = std::move(around)] {
            m_checking = 0;
            m_confirming = false;
            Confirm(rows, wanted, summary, around);
        };
    });
    Say(CheckingText(), false);
    UpdateButtons();
}

void CommissionDialog::Confirm(const std::vector<std::size_t>& rows,
                               const std::vector<WantedDevice>& wanted, const QString& summary,
                               const Surroundings& around)
{
    Asked asked = Summarised(wanted, around);
    // Addresses that could not be checked are added as one more point to confirm.
    if (const QString unchecked = UncheckedText(around); !unchecked.isEmpty()) {
        asked.lines << unchecked;
    }
    const QString text = asked.lines.isEmpty()
                             ? summary
                             : tr("%1\n\nThese settings may leave devices where they cannot be "
                                  "reached:\n\n• %2")
                                   .arg(summary, asked.lines.join(QStringLiteral("\n• ")));
    // If the user declines, nothing about the rows or any earlier run changes.
    if (!AskToConfirm(this, text, asked.details)) {
        Say(tr("Nothing was sent"), false);
        UpdateButtons();
        return;
    }
    // Only now do the rows take what is sent, which for Restore is the old settings.
    for (std::size_t device = 0; device < rows.size(); ++device) {
        m_rows.SetWanted(rows[device], wanted[device]);
    }
    if (m_run != nullptr) {
        // A new run replaces the last; the old one is deleted later, after its queued signals.
        m_run->deleteLater();
    }
    m_run = new ConfigurationRun(
        m_search, wanted, m_family == DeviceFamily::Json ? Listening::Json : Listening::Text, this);
    // Maps the run's device index to the table row. Example: a Restore of rows 2 and 5 makes
    // device 0 update row 2 and device 1 update row 5.
    m_runRows = rows;
    connect(m_run, &ConfigurationRun::DeviceChanged, this, [this](std::size_t device) {
        m_rows.TakeResult(m_runRows[device], *m_run, device, m_search.Router());
        if (!m_progress.isActive()) {
            m_progress.start();
        }
    });
    connect(m_run, &ConfigurationRun::Over, this, &CommissionDialog::Ended);
    m_bar->setRange(0, static_cast<int>(rows.size()));
    m_bar->setValue(0);
    m_bar->setVisible(true);
    ConfigurationRun::Checks checks;
    checks.around = m_around;
    // Set because Confirm has just put the questions to the user.
    checks.sendQuestioned = true; // asked above
    try {
        m_run->Start(m_timing, checks);
    } catch (const std::exception& error) {
        qCDebug(lcWindow) << "the run did not start:" << error.what();
        // The run is dropped, so the dialog goes back to how it was before the send and Send is
        // enabled again if proposed.
        m_run->deleteLater();
        m_run = nullptr;
        m_bar->setVisible(false);
        Say(tr("Nothing was sent: %1").arg(Sentence(error)), true);
    }
    UpdateButtons();
}

void CommissionDialog::Ended()
{
    // Stopped so that no later refresh overwrites the summary written below.
    m_progress.stop();
    // Every run row takes its final result, whatever DeviceChanged has already taken.
    for (std::size_t device = 0; device < m_runRows.size(); ++device) {
        m_rows.TakeResult(m_runRows[device], *m_run, device, m_search.Router());
    }
    QString text = VerdictSummary(*m_run);
    bool problem = !m_run->AllGood();
    // Only this run's rows count toward the clash count.
    const auto clashes = std::count_if(m_runRows.begin(), m_runRows.end(), [this](std::size_t row) {
        return !m_rows.Row(row).clash.isEmpty();
    });
    if (clashes > 0) {
        text += QStringLiteral(" · ") +
                tr("%n answer(s) with an address in use", nullptr, static_cast<int>(clashes));
        problem = true;
    }
    if (const std::exception_ptr failure = m_run->Failure()) {
        try {
            // Rethrown only to read its message, which then leads the summary.
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            qCDebug(lcWindow) << "the run stopped:" << error.what();
            text = tr("Sending stopped: %1 (%2)").arg(Sentence(error), text);
        }
        problem = true;
    }
    m_bar->setValue(static_cast<int>(
        std::count_if(m_run->Devices().begin(), m_run->Devices().end(),
                      [](const ConfigurationRun::Device& device) { return device.verified; })));
    Say(text, problem);
    emit Progress(text);
    UpdateButtons();
}

void CommissionDialog::ExportResults()
{
    // The suggested name is in the home folder and carries the product and today's ISO date.
    const QString suggested = QDir::home().filePath(
        tr("%1 results %2.csv").arg(Product(m_family), QDate::currentDate().toString(Qt::ISODate)));
    const QString path = AskSavePath(this, tr("Export results"), suggested);
    if (path.isEmpty()) {
        return;
    }
    const std::optional<Format> format = FileFormatOf(path);
    // The format comes from the path; with no format the file's name is given in the error.
    if (!format) {
        ReportError(tr("The results were not exported to %1: %2")
                        .arg(path, NoFileFormat(QFileInfo(path).fileName())));
        return;
    }
    std::vector<Record> records;
    for (const CommissionRow& row : m_rows.Rows()) {
        // Rows with a result give it. Rows not found give a record of their own, and any other row
        // is left out.
        if (!row.result.empty()) {
            records.push_back(row.result);
        } else if (row.verdict == Verdict::NotFound) {
            records.push_back(NotFoundRecord(row.wanted, m_rows.KnownLabels()));
        }
    }
    std::string bytes;
    // A plan's own columns follow the result's; its rows share them.
    WriteRecords(StringSink(bytes), *format,
                 m_rows.Rows().empty() ? ResultFields() : ResultFields(m_rows.Row(0).wanted),
                 records);
    // SaveText returns a problem text only on failure.
    if (const std::optional<QString> problem = SaveText(path, bytes)) {
        ReportError(tr("The results were not exported to %1: %2").arg(path, *problem));
        return;
    }
    Say(tr("%n result(s) exported to %1", nullptr, static_cast<int>(records.size())).arg(path),
        false);
}

void CommissionDialog::reject()
{
    // Esc or closing stops the waiting first; the results stay to be looked at.
    if (m_run != nullptr && !m_run->IsOver()) {
        m_run->Cancel();
        return;
    }
    QDialog::reject();
}

void CommissionDialog::Say(const QString& text, bool problem)
{
    m_message->setText(text);
    // A problem shows in red. The text also becomes the accessible description, so it is read out
    // as well as seen.
    m_message->setStyleSheet(problem ? QStringLiteral("color: #d32f2f;") : QString());
    m_message->setAccessibleDescription(text);
}

void CommissionDialog::UpdateButtons()
{
    const bool running = m_run != nullptr && !m_run->IsOver();
    const bool ran = m_run != nullptr && m_run->IsOver();
    // Send is also enabled while the link is checked, so a press can wait for the answer. After a
    // run has ended it stays off, and further sends go through Send again or Restore.
    m_send->setEnabled(!running && !ran && !m_refused && !m_confirming &&
                       (m_proposed || m_check.IsRunning()));
    m_cancel->setEnabled(running);
    m_sendAgain->setEnabled(ran && !m_confirming && !NotVerified().empty());
    m_restore->setEnabled(ran && !m_confirming && !Restorable().empty());
    m_export->setEnabled(ran);
    m_close->setEnabled(!running);
    // A null netmask box means a plan, which has no boxes. The boxes lock as soon as any run
    // exists.
    if (m_netmask != nullptr) {
        for (QWidget* box : {static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_netmask),
                             static_cast<QWidget*>(m_gateway), static_cast<QWidget*>(m_order)}) {
            if (box != nullptr) {
                box->setEnabled(m_run == nullptr);
            }
        }
        if (m_dhcp != nullptr) {
            m_dhcp->setEnabled(m_run == nullptr);
        }
    }
}
