// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"

#include <QString>
#include <string>
#include <string_view>

// How the lists sort and filter their cells: on the bytes the devices sent, without turning
// every cell into a QString.

// Below zero when `a` sorts before `b` in a column of that ordering, zero when they are the same
// bytes.
int CompareCells(Ordering ordering, std::string_view a, std::string_view b);

// Whether a cell holds a text, ignoring case.
class CellFilter final
{
public:
    explicit CellFilter(const QString& text = {});

    const QString& Text() const { return m_text; }
    bool IsEmpty() const { return m_text.isEmpty(); }
    bool Matches(std::string_view cell) const;

private:
    QString m_text;
    // An ASCII text, lowered, is looked for byte by byte: in UTF-8 and every code page that
    // keeps ASCII, a non-ASCII byte never stands for one of its letters.
    std::string m_ascii;
    bool m_isAscii = true;
};
