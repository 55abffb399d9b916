// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/common/clause.h"

#include <cstddef>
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
        NotRegular, // a pipe, a FIFO or a device where only a file will do
        TooLarge,   // more than kMostFileBytes
    };

    FileError(Kind kind, const QString& clause) : ClauseError(clause, Opening::Word), m_kind(kind)
    {}
    Kind What() const { return m_kind; }

private:
    Kind m_kind;
};

// The most a plan, a results file or an inventory may hold: some 50,000 devices as JSON, while
// whatever a reader builds of it stays within a few hundred megabytes.
inline constexpr std::size_t kMostFileBytes = std::size_t{16} * 1024 * 1024;

enum class FileKind
{
    Regular, // a file, or a link to one: what cannot block or run on
    Any,     // a pipe too, as a shell's <(…) gives, read up to the limit
};

// Every byte of the file at `path`, as plans and inventories are read; throws FileError.
std::string ReadWholeFile(const QString& path, FileKind kind);
