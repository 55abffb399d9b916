// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/cellorder.h"

#include "protocol/dottedquad.h"
#include "search/celltext.h"

#include <algorithm>
#include <compare>
#include <cstring>

namespace {

unsigned char Lowered(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

int Sign(std::strong_ordering order)
{
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int CompareText(std::string_view a, std::string_view b)
{
    const auto folded = std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return Lowered(x) <=> Lowered(y); });
    if (folded != 0) {
        return Sign(folded);
    }
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Decimal texts of any length by their value.
int CompareDecimals(std::string_view a, std::string_view b)
{
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

} // namespace

bool IsDecimal(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> DecimalValue(std::string_view text)
{
    if (!IsDecimal(text) || text.size() - std::min(text.find_first_not_of('0'), text.size()) > 18) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

int CompareCells(Ordering ordering, std::string_view a, std::string_view b)
{
    int byValue = 0;
    switch (ordering) {
    case Ordering::Text:
        return CompareText(a, b);
    case Ordering::Address: {
        const auto x = DottedQuadValue(a);
        const auto y = DottedQuadValue(b);
        if (x.has_value() != y.has_value()) {
            return x ? -1 : 1;
        }
        byValue = x ? Sign(*x <=> *y) : 0;
        break;
    }
    case Ordering::Number: {
        const bool x = IsDecimal(a);
        const bool y = IsDecimal(b);
        if (x != y) {
            return x ? -1 : 1;
        }
        byValue = x ? CompareDecimals(a, b) : 0;
        break;
    }
    }
    // Equal values written differently ("080", "80") still sort the same way every time.
    return byValue != 0 ? byValue : CompareText(a, b);
}

CellFilter::CellFilter(const QString& text) : m_text(text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f) {
            m_isAscii = false;
            return;
        }
        m_ascii.push_back(static_cast<char>(Lowered(static_cast<char>(c.unicode()))));
    }
}

bool CellFilter::Matches(std::string_view cell) const
{
    if (m_text.isEmpty()) {
        return true;
    }
    if (!m_isAscii) {
        return CellToQString(cell).contains(m_text, Qt::CaseInsensitive);
    }
    // Where the first letter stands, in either case, is found with memchr: a whole list is
    // looked through at every key the user types.
    const std::size_t length = m_ascii.size();
    if (cell.size() < length) {
        return false;
    }
    const char lower = m_ascii.front();
    const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
    const std::string_view rest = std::string_view{m_ascii}.substr(1);
    const auto restMatches = [&rest](const char* at) {
        return std::equal(rest.begin(), rest.end(), at, [](char wanted, char c) {
            return Lowered(c) == static_cast<unsigned char>(wanted);
        });
    };
    const char* const last = cell.data() + (cell.size() - length); // the last place it fits
    for (const char* from = cell.data(); from <= last;) {
        const auto room = static_cast<std::size_t>(last - from) + 1;
        const auto* atLower = static_cast<const char*>(std::memchr(from, lower, room));
        const auto* atUpper =
            upper == lower ? nullptr : static_cast<const char*>(std::memchr(from, upper, room));
        const char* at = atLower == nullptr   ? atUpper
                         : atUpper == nullptr ? atLower
                                              : std::min(atLower, atUpper);
        if (at == nullptr) {
            return false;
        }
        if (restMatches(at + 1)) {
            return true;
        }
        from = at + 1;
    }
    return false;
}
