// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/parentconsole.h"

// A POSIX program inherits its standard streams from whoever started it.
void AnswerInParentConsole() {}
