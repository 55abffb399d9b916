// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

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
