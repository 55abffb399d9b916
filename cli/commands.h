// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/commandline.h"

#include <QLoggingCategory>
#include <QString>
#include <stdexcept>

// A command that could not be carried out (exit code 1); the text says why, in one line.
class RunError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the command line catches and goes on from: off by default; on with
// QT_LOGGING_RULES="netfindra.cli.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcCli)

// One line for people on standard error, after whatever the records have put out so far, with
// the program's name first.
void Say(const QString& text);

// Each prints its records on standard output and returns the exit code: 0 success, 3 nothing
// found, not every device verified, or changes found. They throw UsageError, RunError and the
// search library's EndpointError and FrameError.
int RunAdapters(const AdaptersCommand& command);
int RunSearch(const SearchCommand& command);
int RunConfigure(const ConfigureCommand& command);
int RunDiff(const DiffCommand& command);
// Runs until SIGINT or SIGTERM, then returns 0 after the last record it began.
int RunWatch(const WatchCommand& command);
