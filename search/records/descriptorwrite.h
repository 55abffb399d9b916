// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

// The system's side of putting a piece of output on a C file descriptor whole: one file for
// each kind of system.

// Where the next write to `fd` lands when it is a regular file (its end when it appends); -1
// for a pipe, a terminal or a device, which cannot be cut back.
std::int64_t WritePosition(int fd);

// Writes all of `text` to `fd`: 0, or the errno of the failure (ENOSPC when the file took
// nothing more).
int WriteAll(int fd, std::string_view text);

// Cuts the file `fd` back to `size` bytes and goes on writing there.
void CutBack(int fd, std::int64_t size);
