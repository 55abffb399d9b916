// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standardstreams.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

void PrepareStandardStreams()
{
    // Text mode would write every LF as CRLF (and a CR before it as CR CR LF): records stay
    // the bytes they are on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A console shows the UTF-8 it is given as such, not in the OEM code page.
    SetConsoleOutputCP(CP_UTF8);
}

bool StandardOutputIsTerminal()
{
    return _isatty(_fileno(stdout)) != 0;
}
