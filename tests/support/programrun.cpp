// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/programrun.h"

#include <gtest/gtest.h>
#include <QProcess>

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Closing the write channel gives the program end of input at once, so one that reads standard
    // input does not sit waiting until the timeout.
    process.closeWriteChannel();
    ProgramRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits again after the kill so that the exit status and whatever was printed before it
        // are there to read below.
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not end within " << timeoutMs << " ms";
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}
