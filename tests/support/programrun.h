// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

// How a program run by a test ended, and what it printed.
struct ProgramRun
{
    int exitCode = -1; // -1 when it crashed or was killed
    std::string out;
    std::string err;
};

// Runs `program` to its end with nothing on its standard input; one that is still running after
// `timeoutMs` is killed and fails the test.
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs);
