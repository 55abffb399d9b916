// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <QString>
#include <QStringList>
#include <string_view>
#include <utility>

// What the readers of plans, results and inventories hold every file to, besides its size
// (kMostFileBytes): the bounds keep what a reader builds of a file small, and far above what
// a network segment's devices fill.

// Records: lines of a CSV or JSON lines file, a JSON array's objects.
inline constexpr std::size_t kMostRecords = 50000;
// Fields of a CSV record.
inline constexpr std::size_t kMostFields = 64;
// Bytes of one field or value; a device's own texts are a few dozen, a label (the user's own
// name for a device, a note in a spreadsheet's cell) may run to pages.
inline constexpr std::size_t kMostFieldBytes = 16384;

// Why `text` cannot be read as a text file, or nothing: UTF-16 (a spreadsheet's "Unicode
// text"), or bytes that are not UTF-8, with their line. A byte-order mark is taken off `text`.
std::optional<QString> TextProblem(std::string_view& text, const QString& source);

// The line of a byte offset, counting from 1.
int LineAt(std::string_view text, std::size_t offset);

// The refusals of a file as one message lists them: the first few in full, then how many more.
class RefusalList final
{
public:
    // `refusal` makes the text, called only for one that is shown: a file of 50,000 bad lines
    // costs no 50,000 messages.
    template <typename Refusal> void Add(Refusal&& refusal)
    {
        if (m_shown.size() < kShown) {
            m_shown << std::forward<Refusal>(refusal)();
        } else {
            ++m_more;
        }
    }
    bool Empty() const { return m_shown.isEmpty(); }
    // "line 2: …; line 3: …; … and 999,990 more"
    QString Joined() const;

private:
    // Enough to see what is wrong without a message the size of the file.
    static constexpr qsizetype kShown = 10;
    QStringList m_shown;
    std::size_t m_more = 0;
};
