// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/common/clause.h"

#include <QString>
#include <string>

// A file that could not be read; its clause names the file and says why, in the system's words.
class FileError final : public ClauseError
{
public:
    enum class Kind
    {
        NotOpened,  // missing, not permitted, a folder
        ReadFailed, // opened, but reading it stopped short
    };

    FileError(Kind kind, const QString& clause) : ClauseError(clause, Opening::Word), m_kind(kind)
    {}
    Kind What() const { return m_kind; }

private:
    Kind m_kind;
};

// Every byte of the file at `path`, as plans and inventories are read; throws FileError.
std::string ReadWholeFile(const QString& path);
