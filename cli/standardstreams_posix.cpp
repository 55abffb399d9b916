// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/standardstreams.h"

#include <csignal>
#include <unistd.h>

void PrepareStandardStreams()
{
    // A reader that has had enough (`| head -1`) ends the output quietly, as it ends any other
    // Unix tool's, whatever the parent left SIGPIPE as.
    std::signal(SIGPIPE, SIG_DFL);
}

bool StandardOutputIsTerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}
