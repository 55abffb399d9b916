// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/descriptorwrite.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

std::int64_t WritePosition(int fd)
{
    struct _stat64 status
    {
    };
    if (_fstat64(fd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        return -1;
    }
    // The runtime cannot say whether a descriptor appends. The end before the write is where a
    // write to a fresh or appended file lands, and cutting back to it never takes what was
    // there before.
    return status.st_size;
}

int WriteAll(int fd, std::string_view text)
{
    // In text mode the runtime would write each LF as CR LF: records are the same bytes as on
    // Linux.
    _setmode(fd, _O_BINARY);
    while (!text.empty()) {
        const auto piece = static_cast<unsigned>(std::min<std::size_t>(text.size(), INT_MAX));
        const int written = _write(fd, text.data(), piece);
        if (written <= 0) {
            return written < 0 ? errno : ENOSPC;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void CutBack(int fd, std::int64_t size)
{
    if (_chsize_s(fd, size) == 0) {
        _lseeki64(fd, size, SEEK_SET);
    }
}
