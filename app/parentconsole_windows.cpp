// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/parentconsole.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

bool Redirected(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// The same bytes as on Linux (LF line ends), as the command line writes them.
void WriteBytesAsGiven()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

} // namespace

void AnswerInParentConsole()
{
    // A window program has no console: Windows starts it with no standard streams unless the
    // caller redirected them.
    if (Redirected(STD_OUTPUT_HANDLE) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        WriteBytesAsGiven();
        return;
    }
    std::FILE* ignored = nullptr;
    freopen_s(&ignored, "CONOUT$", "w", stdout);
    if (!Redirected(STD_ERROR_HANDLE)) {
        freopen_s(&ignored, "CONOUT$", "w", stderr);
    }
    WriteBytesAsGiven();
}
