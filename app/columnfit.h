// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"

#include <QObject>
#include <span>
#include <vector>

class DeviceListView;

// Keeps a list's columns inside it and a flagged cell's text beside its warning icon. The
// columns have their design widths while those fit; in a narrower list they narrow in
// proportion, so none is cut off. The flagged column widens to its widest flagged cell in sight,
// icon and text, as rows arrive and the list scrolls.
class ColumnFit final : public QObject
{
    Q_OBJECT

public:
    // `restColumn` (none: -1) takes the room the others leave, at least its own width, and gives
    // them none of it: the user's labels come after the family's columns and crowd none.
    ColumnFit(DeviceListView& view, std::span<const ColumnInfo> columns, int flaggedColumn,
              int restColumn = -1);

    // The widths the columns keep: the design's until the user drags a column's edge. The rest
    // column is not among them: it takes whatever room there is.
    std::vector<int> Widths() const;
    void SetWidths(std::vector<int> widths);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Widens the flagged column for the flagged cells in sight among rows `first` to `last`.
    void Measure(int first, int last);
    void Fit();

    DeviceListView& m_view;
    const QWidget* m_viewport = nullptr;
    std::vector<int> m_widths; // the design's, or as the user set them
    bool m_fitting = false;
    int m_flagged;
    int m_rest;
    int m_flaggedWidth; // at least the design's
};
