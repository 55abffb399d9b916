#include "app/devicelistmodel.h"

#include "app/celltext.h"

#include <QTimer>

#include <algorithm>
#include <utility>
#include <cassert>

DeviceListModel::DeviceListModel(QStringList captions, int keyColumn, QObject* parent)
    : QAbstractTableModel(parent), m_captions(std::move(captions)),
      m_columns(static_cast<std::size_t>(m_captions.size())),
      m_keyColumn(static_cast<std::size_t>(keyColumn))
{
    assert(m_keyColumn < m_columns);
}

void DeviceListModel::Upsert(std::span<const std::string> cells)
{
    assert(cells.size() == m_columns);
    const auto [found, added] = m_rowByKey.try_emplace(cells[m_keyColumn], m_rows);
    const std::size_t row = found->second;
    if (added) {
        m_cells.insert(m_cells.end(), cells.begin(), cells.end());
        ++m_rows;
    } else {
        auto target = m_cells.begin() + static_cast<std::ptrdiff_t>(row * m_columns);
        for (std::size_t column = 0; column < m_columns; ++column) {
            if (column != m_keyColumn) {
                target[static_cast<std::ptrdiff_t>(column)] = cells[column];
            }
        }
        if (row < m_shownRows) {
            if (m_firstChanged == m_endChanged) {
                m_firstChanged = row;
                m_endChanged = row + 1;
            } else {
                m_firstChanged = std::min(m_firstChanged, row);
                m_endChanged = std::max(m_endChanged, row + 1);
            }
        }
    }
    ScheduleFlush();
}

void DeviceListModel::Clear()
{
    beginResetModel();
    m_cells.clear();
    m_rowByKey.clear();
    m_rows = m_shownRows = 0;
    m_firstChanged = m_endChanged = 0;
    endResetModel();
}

void DeviceListModel::Flush()
{
    m_flushQueued = false;
    if (m_firstChanged != m_endChanged) {
        const int first = static_cast<int>(m_firstChanged);
        const int last = static_cast<int>(m_endChanged) - 1;
        m_firstChanged = m_endChanged = 0;
        emit dataChanged(index(first, 0), index(last, static_cast<int>(m_columns) - 1),
                         {Qt::DisplayRole});
    }
    if (m_shownRows < m_rows) {
        beginInsertRows({}, static_cast<int>(m_shownRows), static_cast<int>(m_rows) - 1);
        m_shownRows = m_rows;
        endInsertRows();
    }
}

const std::string& DeviceListModel::Cell(int row, int column) const
{
    assert(row >= 0 && static_cast<std::size_t>(row) < m_shownRows);
    assert(column >= 0 && static_cast<std::size_t>(column) < m_columns);
    return m_cells[static_cast<std::size_t>(row) * m_columns + static_cast<std::size_t>(column)];
}

int DeviceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shownRows);
}

int DeviceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns);
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    return CellToQString(Cell(index.row(), index.column()));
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
    if (!m_flushQueued) {
        m_flushQueued = true;
        QTimer::singleShot(0, this, &DeviceListModel::Flush);
    }
}
