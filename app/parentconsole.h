// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Makes what a run without a window prints (help, the version, a refusal) reach the console
// the program was started from, where the system gives a window program none of its own, as the
// bytes they are on Linux. Left alone: where output a caller redirected goes, and a program
// started without a console.
void AnswerInParentConsole();
