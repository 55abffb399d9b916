// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/cellorder.h"

#include "protocol/dottedquad.h"
#include "search/common/celltext.h"

#include <algorithm>
#include <compare>
#include <cstring>

namespace {

// Folds only the ASCII letters A to Z; every other byte, including each byte above 0x7f, comes
// back unchanged, so a UTF-8 sequence is never altered by folding.
unsigned char Lowered(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Turns a three-way result into -1, 0 or 1, the form every comparison here returns.
int Sign(std::strong_ordering order)
{
    return std::is_lt(order) ? -1 : (std::is_gt(order) ? 1 : 0);
}

// Compares with case folded first; only texts that fold equal fall back to plain byte order. So
// "ABC" sorts before "abc" ('A' is below 'a'), and zero means the very same bytes.
int CompareText(std::string_view a, std::string_view b)
{
    const auto folded = std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return Lowered(x) <=> Lowered(y); });
    if (std::is_neq(folded)) {
        return Sign(folded);
    }
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Decimal texts of any length by their value.
int CompareDecimals(std::string_view a, std::string_view b)
{
    // find_first_not_of gives npos for a text of zeros only, and the min clamps it to the size. So
    // "000" and "0" both become empty and compare equal.
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    // With leading zeros gone, the longer text is the larger value. For example, "100" and "0099"
    // become "100" and "99": 3 digits against 2 gives 1. Texts of the same length compare digit by
    // digit.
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
    // Counts digits after the leading zeros. Eighteen of them stay below 10^18, which the uint64
    // fits. For example, "00123" counts as 3 digits, and its leading zeros add nothing in the
    // loop.
    if (!IsDecimal(text) || text.size() - std::min(text.find_first_not_of('0'), text.size()) > 18) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// For Address and Number, a cell that parses sorts before one that does not. Two cells that both
// fail compare by text. For example, in Number, "9" sorts before "x", and "10" against "9" gives 1
// by length.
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
        // Both addresses unreadable: byValue stays 0 and the text decides below.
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

// Stops at the first character above 0x7f. m_ascii is then left partial and unused, and Matches
// goes through QString instead. An empty text leaves m_isAscii true with nothing lowered.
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

// The empty text matches every cell and returns before FindAscii is reached.
bool CellFilter::Matches(std::string_view cell) const
{
    if (m_text.isEmpty()) {
        return true;
    }
    if (!m_isAscii) {
        return CellToQString(cell).contains(m_text, Qt::CaseInsensitive);
    }
    return FindAscii(cell, 0) != std::string_view::npos;
}

// row.ends holds each cell's end offset in row.bytes, so cell i spans from the previous end up to
// ends[i].
bool CellFilter::MatchesACellOf(const RowStore::RowBytes& row) const
{
    if (m_text.isEmpty()) {
        return true;
    }
    if (!m_isAscii) {
        std::uint32_t begin = 0;
        for (const std::uint32_t end : row.ends) {
            if (Matches(row.bytes.substr(begin, end - begin))) {
                return true;
            }
            begin = end;
        }
        return false;
    }
    // The finds come in rising order, so the cell index only moves forward. For example, with ends
    // {3, 7}, "ab" found at 2 lies in cell 0; it ends at 4, past 3, so the search goes on from 3.
    std::size_t cell = 0; // the cell a find starts in
    for (std::size_t at = FindAscii(row.bytes, 0); at != std::string_view::npos;
         at = FindAscii(row.bytes, at + 1)) {
        while (row.ends[cell] <= at) {
            ++cell;
        }
        if (at + m_ascii.size() <= row.ends[cell]) {
            return true;
        }
    }
    return false;
}

std::size_t CellFilter::FindAscii(std::string_view bytes, std::size_t from) const
{
    // Where the first letter stands, in either case, is found with memchr: a whole list is
    // looked through at every key the user types.
    const std::size_t length = m_ascii.size();
    // Also rejects a `from` past the last place the text could start, so `last` below never lies
    // before `from`.
    if (bytes.size() < length || from > bytes.size() - length) {
        return std::string_view::npos;
    }
    const char lower = m_ascii.front();
    const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
    const std::string_view rest = std::string_view{m_ascii}.substr(1);
    const char* const last = bytes.data() + (bytes.size() - length); // the last place it fits
    const char* atLower = nullptr;
    // A first character without case (a digit, a dot) puts the upper-case search past the end, so
    // the min below always picks the lower-case find.
    const char* atUpper = upper == lower ? last + 1 : nullptr;
    for (const char* at = bytes.data() + from; at <= last; ++at) {
        // Each case's next place is looked for once it has been passed.
        const auto next = [&](const char*& found, char c) {
            // Searches again only when this case was never searched, or its find has been passed
            // and lies within range. The sentinel last + 1 means "not there", and it stops any
            // further search for that case.
            if (found == nullptr || (found < at && found <= last)) {
                found = static_cast<const char*>(
                    std::memchr(at, c, static_cast<std::size_t>(last - at) + 1));
                if (found == nullptr) {
                    found = last + 1;
                }
            }
        };
        next(atLower, lower);
        if (upper != lower) {
            next(atUpper, upper);
        }
        // Jumps to the nearer candidate of the two cases. A failed match then resumes one byte
        // after it, through the loop's ++at.
        at = std::min(atLower, atUpper);
        if (at > last) {
            break;
        }
        // The rest of m_ascii is already lowered, so only the row's bytes are folded for the
        // comparison.
        if (std::equal(rest.begin(), rest.end(), at + 1, [](char wanted, char c) {
                return Lowered(c) == static_cast<unsigned char>(wanted);
            })) {
            return static_cast<std::size_t>(at - bytes.data());
        }
    }
    return std::string_view::npos;
}
