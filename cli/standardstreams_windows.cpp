// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standardstreams.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

void PrepareStandardStreams()
{
    // Text mode would write every LF as CRLF (and a CR before it as CR CR LF): records stay
    // the bytes they are on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A console shows the UTF-8 it is given as such, not in the OEM code page; the console is
    // the user's, so it gets its own code page back when the program ends.
    static const UINT given = GetConsoleOutputCP();
    if (given != 0 && given != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        std::atexit([] { SetConsoleOutputCP(given); });
    }
}

bool StandardOutputIsTerminal()
{
    return _isatty(_fileno(stdout)) != 0;
}
