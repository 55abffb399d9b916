// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"
#include "search/rows/rowstore.h"

#include <cstdint>
#include <optional>
#include <QString>
#include <string>
#include <string_view>

// How the lists sort and filter their cells: on the bytes the devices sent, without turning
// every cell into a QString.

// True for one or more decimal digits and nothing else: no sign, no space.
bool IsDecimal(std::string_view text);

// The value of such a text when it has at most 18 significant digits; nothing otherwise.
std::optional<std::uint64_t> DecimalValue(std::string_view text);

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
    // Whether one of a row's cells holds the text: the row's bytes are looked through at once,
    // a find that spans two cells counting for neither.
    bool MatchesACellOf(const RowStore::RowBytes& row) const;

private:
    // Where the text next stands in `bytes` from `from` on, in any case; npos: nowhere.
    std::size_t FindAscii(std::string_view bytes, std::size_t from) const;

    QString m_text;
    // An ASCII text, lowered, is looked for byte by byte: in UTF-8 and every code page that
    // keeps ASCII, a non-ASCII byte never stands for one of its letters.
    std::string m_ascii;
    bool m_isAscii = true;
};
