// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/descriptorwrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::int64_t WritePosition(int fd)
{
    struct stat status
    {
    };
    // Anything but a regular file gives -1.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return -1;
    }
    // With O_APPEND the write lands at the end; otherwise it lands at the current offset. When
    // lseek fails, it also returns -1.
    return lseek(fd, 0, (fcntl(fd, F_GETFL) & O_APPEND) != 0 ? SEEK_END : SEEK_CUR);
}

int WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        // An interrupted write is retried.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that takes zero bytes is reported as ENOSPC.
            return written < 0 ? errno : ENOSPC;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void CutBack(int fd, std::int64_t size)
{
    // The seek happens only after a successful truncate.
    if (ftruncate(fd, size) == 0) {
        lseek(fd, size, SEEK_SET);
    }
}
