// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/devicelistmodel.h"

#include "lists/flagtexts.h"
#include "lists/keptlabels.h"
#include "search/common/celltext.h"

#include <algorithm>
#include <cassert>
#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace {

// While changes keep coming, the views are redrawn this often at most. Redrawing a list costs
// milliseconds; after every turn it would take as long as the replies themselves.
constexpr std::chrono::milliseconds kBusyFlushInterval{50};

// The caption is copied into a std::string so translate gets a terminated text, looked up in the
// "Columns" context.
QStringList CaptionsOf(DeviceFamily family)
{
    QStringList captions;
    for (const ColumnInfo& column : ColumnsOf(family)) {
        captions << QCoreApplication::translate("Columns", std::string{column.caption}.c_str());
    }
    return captions;
}

} // namespace

// m_shownRows starts at the store's current size, so rows already there are shown without any
// insertion. The Label column goes after the family's own columns.
DeviceListModel::DeviceListModel(ReplyRouter& router, DeviceFamily family, QObject* parent,
                                 const KeptLabels* labels)
    : QAbstractTableModel(parent), m_router(router), m_family(family), m_labels(labels),
      m_captions(CaptionsOf(family)), m_shownRows(router.Rows(family).Size())
{
    m_router.AddObserver(*this);
    if (m_labels != nullptr) {
        m_captions << tr("Label");
        // Any change of labels may touch any row, so every shown row and column is repainted.
        connect(m_labels, &KeptLabels::Changed, this, [this] {
            if (m_shownRows > 0) {
                emit dataChanged(index(0, 0),
                                 index(static_cast<int>(m_shownRows) - 1, columnCount() - 1));
            }
        });
    }
}

std::optional<int> DeviceListModel::LabelColumn() const
{
    if (m_labels == nullptr) {
        return std::nullopt;
    }
    // The Label column's index is the family's column count, the first column after them.
    return static_cast<int>(ColumnsOf(m_family).size());
}

const Labels& DeviceListModel::KnownLabels() const
{
    static const Labels kNone;
    return m_labels != nullptr ? m_labels->Current() : kNone;
}

std::string_view DeviceListModel::LabelAt(std::size_t row) const
{
    // Asked of every row the filter looks through: no MAC is spelt out while none is named.
    if (m_labels == nullptr || m_labels->Current().Size() == 0) {
        return {};
    }
    // A row's label is looked up by its cell in the family's key column.
    return m_labels->Current().Of(Store().Cell(row, KeyColumn(m_family)));
}

DeviceListModel::~DeviceListModel() = default;

std::size_t DeviceListModel::Size() const
{
    return Store().Size();
}

std::uint8_t DeviceListModel::FlagsOf(std::size_t row) const
{
    return m_router.Flags().FlagsOf({m_family, row});
}

void DeviceListModel::Heard(const HeardReply& reply)
{
    // A newly added row is not marked: it appears at the next Flush through its insertion. Touched
    // rows of other families are ignored.
    if (reply.family == m_family && !reply.added) {
        MarkChanged(reply.row);
    }
    bool mine = reply.family == m_family;
    for (const RowId& touched : reply.touched) {
        if (touched.family == m_family) {
            MarkChanged(touched.row);
            mine = true;
        }
    }
    if (mine) {
        ScheduleFlush();
    }
}

void DeviceListModel::Retouched(std::span<const RowId> touched)
{
    bool mine = false;
    for (const RowId& row : touched) {
        if (row.family == m_family) {
            MarkChanged(row.row);
            mine = true;
        }
    }
    if (mine) {
        ScheduleFlush();
    }
}

void DeviceListModel::AboutToClear(DeviceFamily family)
{
    if (family == m_family) {
        // Pairs with Cleared: the reset opened here is closed there.
        beginResetModel();
    }
}

void DeviceListModel::Cleared(DeviceFamily family)
{
    if (family == m_family) {
        // With no rows shown and no range pending, the next Flush inserts everything the store
        // holds from row 0.
        m_shownRows = 0;
        m_firstChanged = m_endChanged = 0;
        endResetModel();
    }
}

std::optional<std::size_t> DeviceListModel::RowOf(std::string_view key) const
{
    return Store().RowOf(key);
}

void DeviceListModel::MarkChanged(std::size_t row)
{
    if (row >= m_shownRows) {
        return; // shown with its insertion
    }
    // A single range [first, end) covers every change, and equal bounds mean no change. For
    // example, rows 4 and 9 give [4, 10), so rows 5 to 8 are repainted too.
    if (m_firstChanged == m_endChanged) {
        m_firstChanged = row;
        m_endChanged = row + 1;
    } else {
        m_firstChanged = std::min(m_firstChanged, row);
        m_endChanged = std::max(m_endChanged, row + 1);
    }
}

void DeviceListModel::Flush()
{
    m_lastFlush = std::chrono::steady_clock::now();
    // Changes go out before insertions, so dataChanged only names rows the views already know.
    if (m_firstChanged != m_endChanged) {
        const int first = static_cast<int>(m_firstChanged);
        const int last = static_cast<int>(m_endChanged) - 1;
        m_firstChanged = m_endChanged = 0;
        emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
    }
    const std::size_t rows = Store().Size();
    if (m_shownRows < rows) {
        beginInsertRows({}, static_cast<int>(m_shownRows), static_cast<int>(rows) - 1);
        m_shownRows = rows;
        endInsertRows();
    }
}

std::string_view DeviceListModel::Cell(int row, int column) const
{
    // Only shown rows may be asked for here. CellAt has no such bound and also serves rows not yet
    // inserted.
    assert(row >= 0 && static_cast<std::size_t>(row) < m_shownRows);
    return CellAt(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
}

std::string_view DeviceListModel::CellAt(std::size_t row, std::size_t column) const
{
    // Any column past the family's own is the label.
    if (column >= ColumnsOf(m_family).size()) {
        return LabelAt(row);
    }
    return Store().Cell(row, column);
}

int DeviceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shownRows);
}

int DeviceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_captions.size());
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return CellToQString(Cell(index.row(), index.column()));
    case kFlagsRole:
        return FlagsOf(row);
    case Qt::ToolTipRole: {
        QStringList tip;
        // The label, then why the row is flagged, each on a line of its own. A row with neither
        // gets no tip.
        if (const std::string_view label = LabelAt(row); !label.empty()) {
            tip << CellToQString(label);
        }
        if (FlagsOf(row) != 0) {
            tip << WhyFlagged(m_router, {m_family, row});
        }
        if (tip.isEmpty()) {
            return {};
        }
        return tip.join(QLatin1Char('\n'));
    }
    default:
        return {};
    }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= m_captions.size()) {
        return {};
    }
    return m_captions.at(section);
}

void DeviceListModel::ScheduleFlush()
{
    // Notes that a change came since the last look. At most one call is queued at any time.
    m_changedSinceLook = true;
    if (!m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, &DeviceListModel::FlushWhenDue);
    }
}

void DeviceListModel::FlushWhenDue()
{
    m_flushQueued = false;
    // Flushes when a whole turn brought no change, or when 50 ms have passed since the last flush.
    // Otherwise the call is queued again behind the waiting replies. While replies keep coming on
    // every turn, this redraws once each 50 ms.
    const bool quiet = !std::exchange(m_changedSinceLook, false);
    if (quiet || std::chrono::steady_clock::now() - m_lastFlush >= kBusyFlushInterval) {
        Flush();
        return;
    }
    m_flushQueued = true;
    QTimer::singleShot(0, this, &DeviceListModel::FlushWhenDue);
}
