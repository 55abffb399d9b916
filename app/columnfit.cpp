// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/columnfit.h"

#include "app/devicelistview.h"

#include <numeric>
#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>

ColumnFit::ColumnFit(DeviceListView& view, std::span<const ColumnInfo> columns, int flaggedColumn,
                     int restColumn)
    : QObject(&view), m_view(view), m_flagged(flaggedColumn), m_rest(restColumn),
      m_flaggedWidth(columns[static_cast<std::size_t>(flaggedColumn)].width)
{
    for (const ColumnInfo& column : columns) {
        m_widths.push_back(column.width);
    }
    // The viewport, for its size is the list's room once the view has laid itself out.
    m_viewport = view.viewport();
    view.viewport()->installEventFilter(this);
    const QAbstractItemModel* model = view.model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { Measure(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                Measure(topLeft.row(), bottomRight.row());
            });
    const auto measureShown = [this] { Measure(0, m_view.model()->rowCount() - 1); };
    connect(model, &QAbstractItemModel::layoutChanged, this, measureShown);
    connect(m_view.verticalScrollBar(), &QScrollBar::valueChanged, this, measureShown);
    // A column the user widens or narrows keeps its width when the window is resized.
    connect(view.header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (!m_fitting && section >= 0 && section < static_cast<int>(m_widths.size())) {
            m_widths[static_cast<std::size_t>(section)] = size;
            if (section == m_flagged) {
                m_flaggedWidth = size;
            }
        }
    });
    Fit();
}

std::vector<int> ColumnFit::Widths() const
{
    return {m_widths.begin(), m_widths.end() - (m_rest >= 0 ? 1 : 0)};
}

void ColumnFit::SetWidths(std::vector<int> widths)
{
    if (m_rest >= 0) {
        widths.push_back(m_widths[static_cast<std::size_t>(m_rest)]);
    }
    if (widths.size() != m_widths.size()) {
        return;
    }
    m_widths = std::move(widths);
    m_flaggedWidth = m_widths[static_cast<std::size_t>(m_flagged)];
    Fit();
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event)
{
    // Compared with the viewport kept, not asked of the view: the view may be half destroyed.
    if (event->type() == QEvent::Resize && watched == m_viewport) {
        Fit();
    }
    return QObject::eventFilter(watched, event);
}

void ColumnFit::Measure(int first, int last)
{
    // Only the rows in sight: a burst of replies touches thousands; the others are measured as
    // they are scrolled to.
    const QModelIndex top = m_view.indexAt(QPoint(0, 0));
    const QModelIndex bottom = m_view.indexAt(QPoint(0, m_view.viewport()->height() - 1));
    first = std::max(first, top.isValid() ? top.row() : 0);
    if (bottom.isValid()) {
        last = std::min(last, bottom.row());
    }
    const QAbstractItemModel& model = *m_view.model();
    int widest = m_flaggedWidth;
    for (int row = first; row <= last; ++row) {
        const QModelIndex cell = model.index(row, m_flagged);
        if (!cell.data(Qt::DecorationRole).isNull()) {
            widest = std::max(widest, m_view.sizeHintForIndex(cell).width());
        }
    }
    if (widest > m_flaggedWidth) {
        m_flaggedWidth = widest;
        Fit();
    }
}

void ColumnFit::Fit()
{
    std::vector<int> widths = m_widths;
    widths[static_cast<std::size_t>(m_flagged)] = m_flaggedWidth;
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    const int frame = 2 * m_view.frameWidth();
    const int room = m_view.viewport()->width();
    const int rest = m_rest >= 0 ? widths[static_cast<std::size_t>(m_rest)] : 0;
    if (total > m_view.width() - frame) {
        // Every column in sight: the others give up room in proportion, the flagged one and
        // the rest none.
        const int others = total - m_flaggedWidth - rest;
        const int left = std::max(room - m_flaggedWidth - rest, 0);
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (static_cast<int>(i) != m_flagged && static_cast<int>(i) != m_rest && others > 0) {
                widths[i] = std::max(widths[i] * left / others, 1);
            }
        }
    } else if (m_rest >= 0) {
        widths[static_cast<std::size_t>(m_rest)] += std::max(room - total, 0);
    }
    QHeaderView& header = *m_view.header();
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    // Hidden where no room is left for it, rather than pushed out of sight or crowding the
    // others; its text is in the rows' tool tips still.
    if (m_rest >= 0) {
        header.setSectionHidden(m_rest, widths[static_cast<std::size_t>(m_rest)] <
                                            header.minimumSectionSize());
    }
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (header.sectionSize(static_cast<int>(i)) != widths[i]) {
            header.resizeSection(static_cast<int>(i), widths[i]);
        }
    }
}
