// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHeaderView>
#include <QTableView>

// A device list: one row per device under a header of the family's columns, looking and
// answering the keyboard as a plain list does. Rows are placed by one fixed height rather than
// laid out one by one, so that rows arriving, a new sort and a new filter cost the view work in
// proportion to the rows in sight, not to every row listed.
class DeviceListView final : public QTableView
{
    Q_OBJECT

public:
    explicit DeviceListView(QWidget* parent = nullptr);

    // The column header, under the name every list view gives it.
    QHeaderView* header() const { return horizontalHeader(); }

    // The row under the pointer, lit across the whole row; -1 for none.
    int HoveredRow() const { return m_hovered; }

protected:
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void changeEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent* event) override;

private:
    void Hover(int row);
    void RepaintRow(int row);
    // One row's height for all: a line of text as the style draws a cell, and padding; once
    // after every change of style or font.
    void TakeRowHeight();

    int m_hovered = -1;
    bool m_rowHeightTaken = false;
};
