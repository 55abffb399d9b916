// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <QString>
#include <stdexcept>
#include <string_view>

// What the search library says to people is a clause: it begins in lower case unless it opens
// with a name (an adapter's keeps its case), and ends without a full stop. The command line
// prints it after its own name as it stands; the window makes a sentence of it.
class ClauseError : public std::runtime_error
{
public:
    enum class Opening
    {
        Word,
        Name,
    };

    ClauseError(const QString& clause, Opening opening)
        : std::runtime_error(clause.toStdString()), m_opening(opening)
    {}
    bool OpensWithName() const { return m_opening == Opening::Name; }

private:
    Opening m_opening;
};

// How many of the bytes, from the first, are well-formed UTF-8: all of them, or up to the first
// that is not.
std::size_t Utf8Prefix(std::string_view bytes);

// Bytes from outside (a file, a device) as a message shows them: a NUL, control bytes and
// bytes that are not UTF-8 as \xNN, never cut short by them; past `most` characters cut,
// with the whole one's size: "… (200000000 bytes)".
QString EchoedText(std::string_view bytes, qsizetype most = 80);
