// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commissiondialog.h"

#include "app/errorreport.h"
#include "app/markpainting.h"
#include "app/savedialog.h"
#include "app/sendquestion.h"
#include "app/windowsettings.h"
#include "lists/listexport.h"
#include "protocol/dottedquad.h"
#include "search/common/celltext.h"
#include "search/configuration/addressrange.h"
#include "search/configuration/commissioning.h"
#include "search/searchcontroller.h"
#include "search/silence.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kProgressMs = 100;

QString Product(DeviceFamily family)
{
    const std::string_view product = FamilyProduct(family);
    return QString::fromLatin1(product.data(), static_cast<qsizetype>(product.size()));
}

// A row whose device answered with an address in use is marked as the list marks it.
class ClashedRows final : public QIdentityProxyModel
{
public:
    explicit ClashedRows(CommissionRows& rows, QObject* parent) : QIdentityProxyModel(parent)
    {
        setSourceModel(&rows);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role != Qt::DecorationRole && role != Qt::BackgroundRole) ||
            QIdentityProxyModel::data(index, CommissionRows::kClashRole).toString().isEmpty()) {
            return QIdentityProxyModel::data(index, role);
        }
        if (role == Qt::DecorationRole) {
            return index.column() == CommissionRows::Result ? FlagIcon() : QVariant();
        }
        return FlagTint();
    }
};

QPushButton* Button(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

CommissionDialog::CommissionDialog(SearchController& search, DeviceFamily family,
                                   Surroundings around, std::vector<CommissionRow> rows,
                                   Source source, QWidget* parent, WindowSettings* settings)
    : QDialog(parent), m_search(search), m_family(family), m_around(std::move(around)),
      m_source(source), m_settings(settings), m_rows(this), m_listed(rows),
      m_message(new QLabel(this)), m_table(new QTableView(this)), m_bar(new QProgressBar(this)),
      m_send(Button("SendButton", tr("Send…"), this)),
      m_cancel(Button("CancelRunButton", tr("Cancel"), this)),
      m_sendAgain(Button("SendAgainButton", tr("Send again to those not verified"), this)),
      m_restore(Button("RestoreButton", tr("Restore previous settings"), this)),
      m_export(Button("ExportResultsButton", tr("Export results…"), this)),
      m_close(Button("CloseButton", tr("Close"), this))
{
    setObjectName(QStringLiteral("CommissionDialog"));
    setWindowTitle(QStringLiteral("%1 — %2").arg(
        source == Source::Range ? tr("Assign addresses") : tr("Import plan"), Product(family)));
    auto* layout = new QVBoxLayout(this);
    if (source == Source::Range) {
        layout->addWidget(RangeBox());
    }
    m_message->setObjectName(QStringLiteral("MessageLabel"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAccessibleName(tr("Message"));
    layout->addWidget(m_message);

    m_rows.SetRows(std::move(rows));
    m_table->setObjectName(QStringLiteral("PlanView"));
    m_table->setAccessibleName(tr("Devices"));
    m_table->setModel(new ClashedRows(m_rows, m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(CommissionRows::Mac, 140);
    m_table->setColumnWidth(CommissionRows::Product, 90);
    m_table->setColumnWidth(CommissionRows::AddressNow, 120);
    m_table->setColumnWidth(CommissionRows::AddressToBe, 120);
    layout->addWidget(m_table, 1);

    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setAccessibleName(tr("Verified"));
    m_bar->setValue(0);
    m_bar->setVisible(false);
    layout->addWidget(m_bar);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_send, m_cancel, m_sendAgain, m_restore, m_export}) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    m_restore->setToolTip(tr("Sends the devices selected in the table the settings "
                             "they had before"));

    connect(m_send, &QPushButton::clicked, this, &CommissionDialog::SendPlan);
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
    m_progress.setSingleShot(true);
    connect(&m_progress, &QTimer::timeout, this, [this] {
        if (m_run != nullptr && !m_run->IsOver()) {
            const QString text = ProgressText(*m_run);
            m_message->setText(text);
            m_bar->setValue(static_cast<int>(std::count_if(
                m_run->Devices().begin(), m_run->Devices().end(),
                [](const ConfigurationRun::Device& device) { return device.verified; })));
            emit Progress(text);
        }
    });

    if (source == Source::Range) {
        Propose();
    } else {
        m_proposed = true;
        const auto listed =
            std::count_if(m_rows.Rows().begin(), m_rows.Rows().end(),
                          [](const CommissionRow& row) { return !row.before.empty(); });
        Say(tr("%1 of the plan's %2 are listed; the rest are not found and will not "
               "be sent anything")
                .arg(DevicesText(static_cast<std::size_t>(listed)))
                .arg(m_rows.Rows().size()),
            false);
    }
    resize(760, 480);
    UpdateButtons();
}

CommissionDialog::~CommissionDialog() = default;

QWidget* CommissionDialog::RangeBox()
{
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    const auto edit = [this, form](const char* name, const QString& label, std::string_view text) {
        auto* line = new QLineEdit(CellToQString(text), this);
        line->setObjectName(QLatin1String(name));
        line->setAccessibleName(label);
        form->addRow(label + QLatin1Char(':'), line);
        connect(line, &QLineEdit::textChanged, this, &CommissionDialog::Propose);
        return line;
    };
    // The network the devices answer from now is the likeliest one they are to keep.
    const CommissionRow& first = m_listed.front();
    const SettingColumns columns = SettingsOf(m_family);
    m_first = edit("FirstAddressEdit", tr("First address"), {});
    m_first->setPlaceholderText(tr("the address the first device is to get"));
    m_netmask = edit("RangeNetmaskEdit", tr("Netmask"), first.before[columns.netmask]);
    m_gateway = edit("RangeGatewayEdit", tr("Gateway"), first.before[columns.gateway]);
    // Unless the last range went out with others: commissioning goes on where it was left.
    if (m_settings != nullptr && !m_settings->CommissionNetmask().isEmpty()) {
        m_netmask->setText(m_settings->CommissionNetmask());
        m_gateway->setText(m_settings->CommissionGateway());
    }
    if (m_family == DeviceFamily::Json) {
        m_dhcp = new QCheckBox(tr("DHCP"), this);
        m_dhcp->setObjectName(QStringLiteral("RangeDhcpCheck"));
        m_dhcp->setAccessibleName(tr("DHCP"));
        form->addRow(QString(), m_dhcp);
        connect(m_dhcp, &QCheckBox::toggled, this, &CommissionDialog::Propose);
    }
    m_order = new QComboBox(this);
    m_order->setObjectName(QStringLiteral("OrderBox"));
    m_order->setAccessibleName(tr("Order"));
    m_order->addItems({tr("As listed"), tr("By MAC")});
    form->addRow(tr("Order:"), m_order);
    connect(m_order, &QComboBox::currentIndexChanged, this, [this](int order) {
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
    if (m_source != Source::Range || m_run != nullptr) {
        return;
    }
    const std::string first = QStringToCell(m_first->text().trimmed());
    const std::string netmask = QStringToCell(m_netmask->text().trimmed());
    const std::string gateway = QStringToCell(m_gateway->text().trimmed());
    const std::size_t count = m_rows.Rows().size();
    const AddressRange range =
        first.empty()
            ? AddressRange{}
            : ProposeFreeAddresses(first, netmask, gateway, count, m_around, m_search.Neighbours());
    m_proposed = !first.empty() && !range.problem;
    for (std::size_t row = 0; row < count; ++row) {
        WantedDevice wanted = m_rows.Row(row).wanted;
        wanted.ip = m_proposed ? range.addresses[row] : std::string{};
        wanted.netmask = netmask;
        wanted.gateway = gateway;
        wanted.dhcp = m_dhcp != nullptr ? std::optional<bool>(m_dhcp->isChecked()) : std::nullopt;
        m_rows.SetWanted(row, wanted);
    }
    if (first.empty()) {
        Say(tr("Type the first address: %1 get consecutive addresses from it, "
               "passing over those in use")
                .arg(DevicesText(count)),
            false);
    } else if (range.problem) {
        Say(Sentence(std::runtime_error(range.problem->toStdString())), true);
    } else {
        QString text = tr("%1 get %2 to %3")
                           .arg(DevicesText(count), QString::fromStdString(range.addresses.front()),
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

void CommissionDialog::Refuse(const QStringList& problems)
{
    m_refused = true;
    Say(tr("The plan is refused, nothing will be sent: %1")
            .arg(problems.join(QStringLiteral("; "))),
        true);
    UpdateButtons();
}

void CommissionDialog::SendPlan()
{
    std::vector<std::size_t> rows;
    std::vector<WantedDevice> wanted;
    for (std::size_t row = 0; row < m_rows.Rows().size(); ++row) {
        if (!m_rows.Row(row).before.empty()) {
            rows.push_back(row);
            wanted.push_back(m_rows.Row(row).wanted);
        }
    }
    const ConfigurationRun* before = m_run;
    Start(rows, wanted,
          tr("Send new settings to %1 on %2? Each leaves its current address.")
              .arg(DevicesText(rows.size()), m_around.adapter));
    if (m_source == Source::Range && m_settings != nullptr && m_run != before) {
        m_settings->KeepCommission(m_netmask->text().trimmed(), m_gateway->text().trimmed());
    }
}

std::vector<std::size_t> CommissionDialog::NotVerified() const
{
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < m_rows.Rows().size(); ++row) {
        const std::optional<Verdict> verdict = m_rows.Row(row).verdict;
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
        if (!m_rows.Row(row).before.empty() && verdict && MayRestore(*verdict)) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CommissionDialog::Restore()
{
    const std::vector<std::size_t> rows = Restorable();
    std::vector<WantedDevice> wanted;
    wanted.reserve(rows.size());
    for (const std::size_t row : rows) {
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
    if (!refusals.isEmpty()) {
        Say(tr("Nothing was sent: %1").arg(refusals.join(QStringLiteral("; "))), true);
        return;
    }
    // Asked now, for a host may have come since the range was proposed.
    Surroundings around = m_around;
    AskTheLink(wanted, around, m_search.Neighbours());
    QStringList reasons;
    for (const Question& question : QuestionsOf(wanted, around)) {
        reasons << question.text;
    }
    if (const QString unchecked = UncheckedText(around); !unchecked.isEmpty()) {
        reasons << unchecked;
    }
    const QString text = reasons.isEmpty()
                             ? summary
                             : tr("%1\n\nThese settings may leave devices where they cannot be "
                                  "reached:\n\n• %2")
                                   .arg(summary, reasons.join(QStringLiteral("\n• ")));
    if (!AskToConfirm(this, text)) {
        Say(tr("Nothing was sent"), false);
        return;
    }
    for (std::size_t device = 0; device < rows.size(); ++device) {
        m_rows.SetWanted(rows[device], wanted[device]);
    }
    if (m_run != nullptr) {
        m_run->deleteLater();
    }
    m_run = new ConfigurationRun(
        m_search, wanted, m_family == DeviceFamily::Json ? Listening::Json : Listening::Text, this);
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
    checks.sendQuestioned = true; // asked above
    try {
        m_run->Start(m_timing, checks);
    } catch (const std::exception& error) {
        qCDebug(lcWindow) << "the run did not start:" << error.what();
        m_run->deleteLater();
        m_run = nullptr;
        m_bar->setVisible(false);
        Say(tr("Nothing was sent: %1").arg(Sentence(error)), true);
        return;
    }
    UpdateButtons();
}

void CommissionDialog::Ended()
{
    m_progress.stop();
    for (std::size_t device = 0; device < m_runRows.size(); ++device) {
        m_rows.TakeResult(m_runRows[device], *m_run, device, m_search.Router());
    }
    QString text = VerdictSummary(*m_run);
    bool problem = !m_run->AllGood();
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
    const QString suggested = QDir::home().filePath(
        tr("%1 results %2.csv").arg(Product(m_family), QDate::currentDate().toString(Qt::ISODate)));
    const QString path = AskSavePath(this, tr("Export results"), suggested);
    if (path.isEmpty()) {
        return;
    }
    std::vector<Record> records;
    for (const CommissionRow& row : m_rows.Rows()) {
        if (!row.result.empty()) {
            records.push_back(row.result);
        } else if (row.verdict == Verdict::NotFound) {
            records.push_back(NotFoundRecord(row.wanted));
        }
    }
    std::string bytes;
    WriteRecords(StringSink(bytes), ExportFormatOf(path), ResultFields(), records);
    if (const std::optional<QString> problem = SaveText(path, bytes)) {
        ReportError(tr("The results were not exported to %1: %2").arg(path, *problem));
        return;
    }
    Say(tr("%1 results exported to %2").arg(records.size()).arg(path), false);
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
    m_message->setStyleSheet(problem ? QStringLiteral("color: #d32f2f;") : QString());
    m_message->setAccessibleDescription(text);
}

void CommissionDialog::UpdateButtons()
{
    const bool running = m_run != nullptr && !m_run->IsOver();
    const bool ran = m_run != nullptr && m_run->IsOver();
    m_send->setEnabled(!running && !ran && !m_refused && m_proposed);
    m_cancel->setEnabled(running);
    m_sendAgain->setEnabled(ran && !NotVerified().empty());
    m_restore->setEnabled(ran && !Restorable().empty());
    m_export->setEnabled(ran);
    m_close->setEnabled(!running);
    if (m_first != nullptr) {
        for (QWidget* box : {static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_netmask),
                             static_cast<QWidget*>(m_gateway), static_cast<QWidget*>(m_order)}) {
            box->setEnabled(m_run == nullptr);
        }
        if (m_dhcp != nullptr) {
            m_dhcp->setEnabled(m_run == nullptr);
        }
    }
}
