// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/shownrows.h"

#include "protocol/dottedquad.h"

#include <algorithm>
#include <numeric>

// The rows already in the list are taken in by TakeReset at the end, once the orderings are set
// and the signals connected.
ShownRows::ShownRows(DeviceListModel& rows, std::span<const ColumnInfo> columns, QObject* parent)
    : QAbstractProxyModel(parent), m_rows(rows)
{
    for (const ColumnInfo& column : columns) {
        m_orderings.push_back(column.ordering);
    }
    // The label column, after the family's own.
    m_orderings.resize(static_cast<std::size_t>(rows.columnCount()), Ordering::Text);
    QAbstractProxyModel::setSourceModel(&rows);
    connect(&rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { TakeInserted(first, last); });
    connect(&rows, &QAbstractItemModel::dataChanged, this, &ShownRows::TakeChanged);
    connect(&rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&rows, &QAbstractItemModel::modelReset, this, &ShownRows::TakeReset);
    TakeReset();
}

bool ShownRows::Accepts(int row) const
{
    if (m_filter.IsEmpty()) {
        return true;
    }
    // A row passes when any byte cell holds the text, or when its label does.
    return m_filter.MatchesACellOf(m_rows.BytesAt(static_cast<std::size_t>(row))) ||
           m_filter.Matches(m_rows.LabelAt(static_cast<std::size_t>(row)));
}

// Call this only while m_sortColumn is a column whose ordering is Address or Number. An address
// gives its 32-bit value, and any other text gives 2^63, so that text comes after every address. A
// decimal gives its value, and one that DecimalValue cannot hold gives 2^62, which is above any
// 18-digit number. For example, "8080" gives 8080 and "abc" gives 2^63. Rows with equal keys are
// left for Before to settle by their cells.
std::uint64_t ShownRows::KeyOf(int row) const
{
    const auto column = static_cast<std::size_t>(m_sortColumn);
    const std::string_view cell = m_rows.CellAt(static_cast<std::size_t>(row), column);
    constexpr std::uint64_t kNotANumber = std::uint64_t{1} << 63;
    if (m_orderings[column] == Ordering::Address) {
        const std::optional<std::uint32_t> address = DottedQuadValue(cell);
        return address ? *address : kNotANumber;
    }
    // Ordering::Number: up to 18 digits fit; longer numbers sort above them, among themselves
    // by their cells.
    if (!IsDecimal(cell)) {
        return kNotANumber;
    }
    return DecimalValue(cell).value_or(std::uint64_t{1} << 62);
}

void ShownRows::TakeRow(std::size_t row)
{
    // m_keys is empty unless sorting by a keyed column, so the key is written only in that case.
    m_accepted[row] = Accepts(static_cast<int>(row));
    if (m_keyed) {
        m_keys[row] = KeyOf(static_cast<int>(row));
    }
}

bool ShownRows::Before(int a, int b) const
{
    if (m_keyed) {
        const std::uint64_t x = m_keys[static_cast<std::size_t>(a)];
        const std::uint64_t y = m_keys[static_cast<std::size_t>(b)];
        if (x != y) {
            // Comparing the result with the ascending flag reverses the key order in one step when
            // sorting descending.
            return (x < y) == (m_sortOrder == Qt::AscendingOrder);
        }
    }
    const auto column = static_cast<std::size_t>(m_sortColumn);
    int order =
        CompareCells(m_orderings[column], m_rows.CellAt(static_cast<std::size_t>(a), column),
                     m_rows.CellAt(static_cast<std::size_t>(b), column));
    if (m_sortOrder == Qt::DescendingOrder) {
        order = -order;
    }
    // Equal rows fall back to source row index, ascending in both directions. This keeps arrival
    // order among ties and gives std::sort a strict ordering.
    return order != 0 ? order < 0 : a < b;
}

bool ShownRows::InPlace(std::size_t sorted) const
{
    // Only the two neighbours are compared. This relies on m_sorted having been in order before
    // the row changed.
    const int row = m_sorted[sorted];
    return (sorted == 0 || Before(m_sorted[sorted - 1], row)) &&
           (sorted + 1 == m_sorted.size() || Before(row, m_sorted[sorted + 1]));
}

void ShownRows::SortAll()
{
    if (m_sortColumn < 0) {
        // With no sort column, sorting by source row number restores the order in which the
        // devices first answered.
        std::sort(m_sorted.begin(), m_sorted.end());
    } else {
        std::sort(m_sorted.begin(), m_sorted.end(), [this](int a, int b) { return Before(a, b); });
    }
    // m_sortedPlace must be rebuilt after every sort, because TakeChanged looks rows up through
    // it.
    for (std::size_t place = 0; place < m_sorted.size(); ++place) {
        m_sortedPlace[static_cast<std::size_t>(m_sorted[place])] = static_cast<int>(place);
    }
}

void ShownRows::ShowAccepted()
{
    m_shown.clear();
    // Every entry is reset to -1 first, so that rows now filtered out no longer map to a shown
    // row.
    std::fill(m_place.begin(), m_place.end(), -1);
    for (const int row : m_sorted) {
        if (m_accepted[static_cast<std::size_t>(row)] != 0) {
            m_place[static_cast<std::size_t>(row)] = static_cast<int>(m_shown.size());
            m_shown.push_back(row);
        }
    }
}

// layoutAboutToBeChanged must be emitted before the persistent indexes are read.
// changePersistentIndexList must run before layoutChanged, so views see the new rows together with
// their moved selections.
void ShownRows::Relayout(const std::function<void()>& change)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> devices;
    devices.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before) {
        // This is read before change() runs, while m_shown still holds the old layout.
        devices.push_back(m_shown[static_cast<std::size_t>(index.row())]);
    }
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int place = m_place[static_cast<std::size_t>(devices[static_cast<std::size_t>(i)])];
        // A device that the change hid gets an invalid index, so the views drop it from their
        // selections.
        after << (place < 0 ? QModelIndex() : index(place, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit CountsChanged();
}

void ShownRows::SetFilter(const QString& text)
{
    // An unchanged text returns early, so views are not relaid out for nothing.
    if (text == m_filter.Text()) {
        return;
    }
    m_filter = CellFilter(text);
    // A filter change leaves m_sorted untouched. It only re-tests each row and rebuilds the shown
    // list.
    Relayout([this] {
        for (std::size_t row = 0; row < m_accepted.size(); ++row) {
            m_accepted[row] = Accepts(static_cast<int>(row));
        }
        ShowAccepted();
    });
}

void ShownRows::sort(int column, Qt::SortOrder order)
{
    // Any column outside the model, such as -1, means arrival order, which is always ascending.
    if (column < 0 || column >= static_cast<int>(m_orderings.size())) {
        column = -1;
        order = Qt::AscendingOrder;
    }
    if (column == m_sortColumn && order == m_sortOrder) {
        return;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    // Text columns are compared cell by cell in Before, so only Address and Number columns get
    // keys.
    m_keyed = column >= 0 && m_orderings[static_cast<std::size_t>(column)] != Ordering::Text;
    // The keys must be filled before Relayout, because SortAll compares rows through them.
    m_keys.assign(m_keyed ? m_accepted.size() : 0, 0);
    for (std::size_t row = 0; row < m_keys.size(); ++row) {
        m_keys[row] = KeyOf(static_cast<int>(row));
    }
    Relayout([this] {
        SortAll();
        ShowAccepted();
    });
}

void ShownRows::TakeInserted(int first, int last)
{
    const auto begin = static_cast<std::size_t>(first);
    const auto end = static_cast<std::size_t>(last) + 1;
    // This assumes the source appends rows at its end, so each per-row vector only grows to `end`.
    m_place.resize(end, -1);
    m_sortedPlace.resize(end, -1);
    m_accepted.resize(end, 0);
    m_keys.resize(m_keyed ? end : 0, 0);
    std::vector<int> accepted;
    for (std::size_t row = begin; row < end; ++row) {
        TakeRow(row);
        if (m_accepted[row] != 0) {
            accepted.push_back(static_cast<int>(row));
        }
    }
    const std::size_t oldSize = m_sorted.size();
    for (std::size_t row = begin; row < end; ++row) {
        m_sorted.push_back(static_cast<int>(row));
    }
    if (m_sortColumn < 0) {
        // Arrival order: the new rows go below the others, in one insertion.
        for (std::size_t row = begin; row < end; ++row) {
            // The new rows keep their arrival order and are placed after the old rows.
            m_sortedPlace[row] = static_cast<int>(oldSize + row - begin);
        }
        if (!accepted.empty()) {
            // The accepted new rows are added below the shown ones in one insertion. With 10 shown
            // rows and 3 accepted new ones, the new rows become shown rows 10 to 12.
            const int at = static_cast<int>(m_shown.size());
            beginInsertRows({}, at, at + static_cast<int>(accepted.size()) - 1);
            for (const int row : accepted) {
                m_place[static_cast<std::size_t>(row)] = static_cast<int>(m_shown.size());
                m_shown.push_back(row);
            }
            endInsertRows();
        }
        emit CountsChanged();
        return;
    }
    const auto before = [this](int a, int b) { return Before(a, b); };
    const auto middle = m_sorted.begin() + static_cast<std::ptrdiff_t>(oldSize);
    // Only the new rows are sorted, and inplace_merge then joins them to the old prefix, which is
    // already in order.
    std::sort(middle, m_sorted.end(), before);
    std::inplace_merge(m_sorted.begin(), middle, m_sorted.end(), before);
    for (std::size_t place = 0; place < m_sorted.size(); ++place) {
        m_sortedPlace[static_cast<std::size_t>(m_sorted[place])] = static_cast<int>(place);
    }
    if (accepted.size() == 1) {
        const int row = accepted.front();
        // m_shown is ordered by Before, so lower_bound finds the new row's place. Each row after
        // that place moves down by one, so m_place is rewritten from `at` to the end. For example,
        // shown [4, 1, 7] with new row 9 landing at 1 gives [4, 9, 1, 7], and rows 9, 1 and 7 get
        // places 1, 2 and 3.
        const auto at = static_cast<int>(
            std::lower_bound(m_shown.begin(), m_shown.end(), row, before) - m_shown.begin());
        beginInsertRows({}, at, at);
        m_shown.insert(m_shown.begin() + at, row);
        for (std::size_t shown = static_cast<std::size_t>(at); shown < m_shown.size(); ++shown) {
            m_place[static_cast<std::size_t>(m_shown[shown])] = static_cast<int>(shown);
        }
        endInsertRows();
        emit CountsChanged();
    } else if (!accepted.empty()) {
        // Rows spread through the list: one layout change rather than one insertion each.
        Relayout([this] { ShowAccepted(); });
    } else {
        // Nothing new is shown, but the count of all rows has still grown.
        emit CountsChanged();
    }
}

void ShownRows::TakeChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                            const QList<int>& roles)
{
    bool moved = false;
    bool shownOrHidden = false;
    int firstShown = -1;
    int lastShown = -1;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // TakeRow refreshes the key before InPlace reads it, so the row's new cells are what get
        // checked.
        TakeRow(static_cast<std::size_t>(row));
        const int place = m_place[static_cast<std::size_t>(row)];
        // A row whose filter result no longer matches whether it is shown has to appear or
        // disappear.
        if ((place >= 0) != (m_accepted[static_cast<std::size_t>(row)] != 0)) {
            shownOrHidden = true;
        }
        if (m_sortColumn >= 0 &&
            !InPlace(static_cast<std::size_t>(m_sortedPlace[static_cast<std::size_t>(row)]))) {
            moved = true;
        }
        if (place >= 0) {
            firstShown = firstShown < 0 ? place : std::min(firstShown, place);
            lastShown = std::max(lastShown, place);
        }
    }
    // The list is sorted again only if some row is out of place. A change that only shows or hides
    // rows keeps the order and just rebuilds the shown list.
    if (moved || shownOrHidden) {
        Relayout([this, moved] {
            if (moved) {
                SortAll();
            }
            ShowAccepted();
        });
        return;
    }
    if (firstShown >= 0) {
        // The changed rows can be spread out in shown order. This range covers them all, so it may
        // also include unchanged rows between them.
        emit dataChanged(index(firstShown, topLeft.column()),
                         index(lastShown, bottomRight.column()), roles);
    }
}

void ShownRows::TakeReset()
{
    const auto rows = static_cast<std::size_t>(m_rows.rowCount());
    m_sorted.resize(rows);
    // Rows start in arrival order before SortAll applies the current sort.
    std::iota(m_sorted.begin(), m_sorted.end(), 0);
    m_sortedPlace.assign(rows, -1);
    m_place.assign(rows, -1);
    m_accepted.assign(rows, 0);
    m_keys.assign(m_keyed ? rows : 0, 0);
    for (std::size_t row = 0; row < rows; ++row) {
        TakeRow(row);
    }
    SortAll();
    ShowAccepted();
    // This closes the beginResetModel that was started from the source's modelAboutToBeReset.
    endResetModel();
    emit CountsChanged();
}

QModelIndex ShownRows::index(int row, int column, const QModelIndex& parent) const
{
    // The list is flat, so any parent index and any row beyond the shown count give an invalid
    // index.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return {};
    }
    return createIndex(row, column);
}

QModelIndex ShownRows::parent(const QModelIndex&) const
{
    return {};
}

int ShownRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int ShownRows::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.columnCount();
}

bool ShownRows::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_shown.empty();
}

Qt::ItemFlags ShownRows::flags(const QModelIndex& index) const
{
    // Every row alike, answered here: a view asks for every row at every layout.
    return index.isValid() ? kRowFlags : Qt::NoItemFlags;
}

QModelIndex ShownRows::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid()) {
        return {};
    }
    return m_rows.index(SourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex ShownRows::mapFromSource(const QModelIndex& sourceIndex) const
{
    // A source row past the end of m_place gives an invalid index instead of reading out of range.
    if (!sourceIndex.isValid() || static_cast<std::size_t>(sourceIndex.row()) >= m_place.size()) {
        return {};
    }
    const int place = m_place[static_cast<std::size_t>(sourceIndex.row())];
    return place < 0 ? QModelIndex() : index(place, sourceIndex.column());
}

QVariant ShownRows::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers are left empty, so the view shows no source row numbers.
    return orientation == Qt::Horizontal ? m_rows.headerData(section, orientation, role)
                                         : QVariant();
}
