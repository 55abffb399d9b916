// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/clirun.h"

#include "bench/probes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

// Standard error is forwarded to this process's own standard error, so `output` holds only what
// the program wrote to standard output. The clock starts before `start()`, so `seconds` includes
// launching the program as well as running it.
CliOutput RunCli(const QStringList& arguments)
{
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const Clock::time_point started = Clock::now();
    cli.start(QStringLiteral(NETFINDRA_BENCH_CLI_PATH), arguments);
    if (!cli.waitForStarted(10000)) {
        throw std::runtime_error("netfindra-cli did not start");
    }
    CliOutput run;
    // Reading goes on after the process has exited while bytes are still buffered, so nothing
    // written just before exit is lost. Each wait is capped at 100 ms, so the loop notices the
    // exit within about that long even when the program prints nothing.
    while (cli.state() != QProcess::NotRunning || cli.bytesAvailable() > 0) {
        cli.waitForReadyRead(100);
        run.output += cli.readAll();
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    return run;
}

CliOutput ConfigureFromPlan(const std::string& interface, const std::string& plan,
                            int verifySeconds)
{
    // The temporary folder and its plan file last until this function returns. `RunCli` only
    // returns once the program has exited, so the file exists for the whole time the program may
    // read it.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plan.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(plan.data(), static_cast<qint64>(plan.size())) !=
            static_cast<qint64>(plan.size())) {
        throw std::runtime_error("cannot write the plan");
    }
    file.close();
    // `--force` and `--verify` go to every run, so `verifySeconds` is the only setting a caller
    // can change besides the adapter and the plan.
    return RunCli({QStringLiteral("configure"), QStringLiteral("--adapter"),
                   QString::fromStdString(interface), QStringLiteral("--from"), path,
                   QStringLiteral("--force"), QStringLiteral("--verify"),
                   QString::number(verifySeconds), QStringLiteral("--format"),
                   QStringLiteral("jsonl")});
}
