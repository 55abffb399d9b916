// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/commissionrows.h"

#include "lists/flagtexts.h"
#include "search/common/celltext.h"
#include "search/configuration/configurationrun.h"
#include "search/rows/replyrouter.h"

#include <algorithm>

namespace {

// A text field of a result record; none when it is null or missing.
const std::string* TextOf(const Record& result, std::string_view name)
{
    // The first field of that name decides. get_if gives nullptr when its value holds any
    // alternative other than a string.
    const auto field = std::find_if(result.begin(), result.end(),
                                    [name](const Field& f) { return f.name == name; });
    return field == result.end() ? nullptr : std::get_if<std::string>(&field->value);
}

// One missing field makes the whole line "not known". Otherwise it reads as "ip / netmask /
// gateway" in that order.
QString Settings(const Record& result, const char* ip, const char* netmask, const char* gateway)
{
    QStringList texts;
    for (const char* name : {ip, netmask, gateway}) {
        const std::string* text = TextOf(result, name);
        if (text == nullptr) {
            return CommissionRows::tr("not known");
        }
        texts << QString::fromStdString(*text);
    }
    return texts.join(QStringLiteral(" / "));
}

} // namespace

CommissionRows::CommissionRows(QObject* parent) : QAbstractTableModel(parent) {}

void CommissionRows::SetRows(std::vector<CommissionRow> rows)
{
    // A reset, not a change: the row count changes, and so can the column count, which follows the
    // first row's kept names.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CommissionRows::SetWanted(std::size_t row, const WantedDevice& wanted)
{
    // `row` must be an existing row; there is no bounds check.
    m_rows[row].wanted = wanted;
    Changed(row);
}

void CommissionRows::TakeResult(std::size_t row, const ConfigurationRun& run, std::size_t device,
                                const ReplyRouter& router)
{
    const ConfigurationRun::Device& taken = run.Devices()[device];
    CommissionRow& commissioned = m_rows[row];
    // The clash and the shared-as-before note are cleared first, so a row taken again drops what
    // an earlier run said. Only an answered device that is listed can get either back.
    commissioned.verdict = run.VerdictOf(taken);
    commissioned.result = ResultRecord(run, taken, m_labels);
    commissioned.clash.clear();
    commissioned.sharesAsBefore = false;
    if (taken.answered) {
        const DeviceFamily family = *taken.wanted.family;
        if (const std::optional<std::size_t> listed = router.Rows(family).RowOf(taken.wanted.mac)) {
            const RowId id{family, *listed};
            // Two answerers as its MAC are the run's to judge, by the addresses it heard itself
            // (a conflict verdict): the list remembers the address a moved device left as well.
            const std::uint8_t clashes =
                router.Flags().FlagsOf(id) & (AddressFlags::SameIp | AddressFlags::OwnAddress);
            // A batch given back its factory address shares it as it did before.
            const bool asBefore = clashes == AddressFlags::SameIp && run.SharesAsBefore(taken);
            // asBefore needs SameIp to be the only flag of the two. An OwnAddress flag, a clash
            // with this computer, is always reported.
            if (clashes != 0 && !asBefore) {
                commissioned.clash = WhyFlagged(router, id);
            }
            commissioned.sharesAsBefore = asBefore;
        }
    }
    Changed(row);
}

void CommissionRows::Changed(std::size_t row)
{
    const int at = static_cast<int>(row);
    // Repaints the five fixed columns only; the plan's kept columns are not named.
    emit dataChanged(index(at, 0), index(at, Columns - 1));
}

int CommissionRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CommissionRows::columnCount(const QModelIndex& parent) const
{
    // Five fixed columns plus the kept names. For example, a plan with 2 kept names gives 7
    // columns.
    return parent.isValid() ? 0 : Columns + static_cast<int>(KeptNames().size());
}

const std::vector<std::string>& CommissionRows::KeptNames() const
{
    // Read from the first row alone, since the rows share them. The static empty vector keeps the
    // returned reference valid when there are no rows.
    static const std::vector<std::string> none;
    return m_rows.empty() || !m_rows.front().wanted.keptNames ? none
                                                              : *m_rows.front().wanted.keptNames;
}

QVariant CommissionRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const CommissionRow& row = m_rows[static_cast<std::size_t>(index.row())];
    // The two user roles answer for any column, before the column is looked at.
    if (role == kClashRole) {
        return row.clash;
    }
    if (role == kSharesAsBeforeRole) {
        return row.sharesAsBefore;
    }
    // What its answer says beyond the verdict: the clash, or the address shared as before.
    const QString note = row.sharesAsBefore
                             ? CommissionRows::tr("Back at %1, which it shared with other "
                                                  "devices of this batch before")
                                   .arg(CellToQString(row.wanted.ip))
                             : row.clash;
    if (role == Qt::ToolTipRole) {
        // Only the Result column of a row that has a result record gets a tool tip.
        if (index.column() != Result || row.result.empty()) {
            return {};
        }
        const QString settings =
            CommissionRows::tr("Before: %1\nAfter: %2")
                .arg(Settings(row.result, "previous_ip", "previous_netmask", "previous_gateway"),
                     Settings(row.result, "ip", "netmask", "gateway"));
        return note.isEmpty() ? settings : note + QLatin1Char('\n') + settings;
    }
    if (role == Qt::AccessibleTextRole && index.column() == Result && !note.isEmpty()) {
        // Asks itself again for the display text, so the screen reader hears the verdict first and
        // then the note.
        return QStringLiteral("%1: %2").arg(data(index).toString(), note);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case Mac:
        return CellToQString(row.wanted.mac);
    case Product:
        return CellToQString(row.product);
    case AddressNow:
        // The address the device answered with comes first. Without one, the listed cell from
        // before is used, at its family's ip column; a row that is not listed shows nothing.
        if (const std::string* answered = TextOf(row.result, "ip")) {
            return CellToQString(*answered);
        }
        return row.before.empty() ? QString()
                                  : CellToQString(row.before[SettingsOf(*row.wanted.family).ip]);
    case AddressToBe:
        return CellToQString(row.wanted.ip);
    case Result: {
        if (!row.verdict) {
            return QString();
        }
        return VerdictText(*row.verdict);
    }
    default: {
        // The plan's kept columns. A row with fewer kept values than names shows an empty cell
        // there.
        const auto kept = static_cast<std::size_t>(index.column() - Columns);
        return kept < row.wanted.kept.size() ? QString::fromStdString(row.wanted.kept[kept])
                                             : QVariant();
    }
    }
}

QVariant CommissionRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case Mac:
        return CommissionRows::tr("MAC");
    case Product:
        return CommissionRows::tr("Product");
    case AddressNow:
        return CommissionRows::tr("Address now");
    case AddressToBe:
        return CommissionRows::tr("Address to be");
    case Result:
        return CommissionRows::tr("Result");
    default: {
        const auto kept = static_cast<std::size_t>(section - Columns);
        return kept < KeptNames().size() ? QString::fromStdString(KeptNames()[kept]) : QVariant();
    }
    }
}

// Counts each device of the run once per field. Verified is set against those sent, not against
// all devices.
QString ProgressText(const ConfigurationRun& run)
{
    std::size_t sent = 0;
    std::size_t verified = 0;
    std::size_t silent = 0;
    for (const ConfigurationRun::Device& device : run.Devices()) {
        sent += device.sent ? 1 : 0;
        verified += device.verified ? 1 : 0;
        // Sent but not answered: still waiting, not yet counted as failed.
        silent += device.sent && !device.answered ? 1 : 0;
    }
    QString text = CommissionRows::tr("Verified %1 of %2").arg(verified).arg(sent);
    if (silent > 0) {
        text += QStringLiteral(" · ") + CommissionRows::tr("%1 not answering yet").arg(silent);
    }
    return text;
}
