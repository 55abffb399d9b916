// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line's standard streams as its records need them on every system: bytes out as
// written (LF line ends, UTF-8), and an early end of the reader ending the program quietly.
// Called once, first thing in main.
void PrepareStandardStreams();

// Whether standard output is a terminal (a console), where tables are the default.
bool StandardOutputIsTerminal();
