// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>
#include <string>

// What one run of netfindra-cli printed, and how long it took from its start to its exit.
struct CliOutput
{
    QByteArray output;
    double seconds = 0;
};

// Runs netfindra-cli with `arguments`, its standard error passed through; throws when it cannot
// start.
CliOutput RunCli(const QStringList& arguments);

// `netfindra-cli configure --from` a plan of `plan`'s text on `interface`, forced past its
// questions, verified for up to `verifySeconds`, its results as JSON lines.
CliOutput ConfigureFromPlan(const std::string& interface, const std::string& plan,
                            int verifySeconds);
