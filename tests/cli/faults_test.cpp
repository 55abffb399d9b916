// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-cli on a bad day: output that cannot be written, a batch stopped or cut off part way.
#include "tests/cli/clifixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <QProcess>
#include <thread>

namespace {

using CliFaultsTest = CliTest;
using namespace std::chrono_literals;

// Waits until the simulator's log holds what `done` looks for.
bool WaitForLog(const DeviceSim& devices,
                const std::function<bool(const std::vector<std::string>&)>& done)
{
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done(devices.LogLines())) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A failure to write is a failure, said, never a success.
TEST_F(CliFaultsTest, OutputThatCannotBeWrittenFailsAndSaysWhy)
{
    const auto devices = Devices(1, {"--family", "json"});
    const std::string inventory = File("mac,family\n02-00-00-00-00-09,json\n");
    const QStringList commands[] = {
        {"adapters", "--format", "json"},
        {"search", "--adapter", "nfeth0", "--format", "jsonl"},
        {"search", "--adapter", "nfeth0", "--format", "table"},
        {"configure", "--adapter", "nfeth0", "--mac", "02-00-00-00-00-01", "--ip", "10.201.1.42",
         "--netmask", "255.255.255.0", "--gateway", "10.201.1.1"},
        {"diff", QString::fromStdString(inventory), QString::fromStdString(inventory), "--all"},
    };
    for (const QStringList& arguments : commands) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess cli;
        cli.setStandardOutputFile(QStringLiteral("/dev/full"));
        cli.start(QStringLiteral(NETFINDRA_CLI_PATH), arguments);
        ASSERT_TRUE(cli.waitForFinished(30000));
        EXPECT_EQ(cli.exitCode(), 1);
        EXPECT_TRUE(cli.readAllStandardError().endsWith(
            "netfindra-cli: cannot write the output: No space left on device\n"));
    }
}

// Stopped by a signal or cut off from its adapter part way, a batch still says what it sent.
TEST_F(CliFaultsTest, ABatchStoppedPartWayStillSaysWhatWasSent)
{
    struct Case
    {
        const char* name;
        std::function<void(QProcess&)> stop;
        int exitCode;
        std::string said; // the last line on standard error
    };
    const Case cases[] = {
        {"SIGINT", [](QProcess& cli) { ::kill(static_cast<pid_t>(cli.processId()), SIGINT); }, 130,
         "netfindra-cli: stopped by SIGINT: nothing more was sent"},
        {"SIGTERM", [](QProcess& cli) { cli.terminate(); }, 143,
         "netfindra-cli: stopped by SIGTERM: nothing more was sent"},
        {"adapter down",
         [](QProcess&) {
             ASSERT_EQ(QProcess::execute("ip", {"link", "set", "nfeth0", "down"}), 0);
         },
         1, "netfindra-cli: nfeth0 is down, so the request was not sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto devices = Devices(1, {"--family", "json", "--count", "3", "--ignore-configure"});
        const std::string plan = File("mac,ip,netmask,gateway\n"
                                      "02-00-00-00-00-01,10.201.1.41,255.255.255.0,10.201.1.1\n"
                                      "02-00-00-00-00-02,10.201.1.42,255.255.255.0,10.201.1.1\n"
                                      "02-00-00-00-00-03,10.201.1.43,255.255.255.0,10.201.1.1\n");
        QProcess cli;
        cli.start(QStringLiteral(NETFINDRA_CLI_PATH),
                  {"configure", "--adapter", "nfeth0", "--from", QString::fromStdString(plan),
                   "--verify", "30", "--format", "jsonl"});
        ASSERT_TRUE(cli.waitForStarted(10000));
        // Sent, not verified: the devices keep their settings.
        ASSERT_TRUE(WaitForLog(*devices, [](const std::vector<std::string>& lines) {
            return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                       return line.starts_with("02");
                   }) >= 3;
        }));
        c.stop(cli);
        ASSERT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), c.exitCode);
        const std::string out = cli.readAllStandardOutput().toStdString();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
        std::size_t sent = 0;
        for (std::size_t at = 0; (at = out.find("\"result\":\"sent\"", at)) != std::string::npos;
             ++at) {
            ++sent;
        }
        EXPECT_EQ(sent, 3u) << out;
        QString err = QString::fromUtf8(cli.readAllStandardError()).trimmed();
        EXPECT_EQ(err.section('\n', -1).toStdString(), c.said);
        EXPECT_TRUE(err.contains("netfindra-cli: 3 sent")) << err.toStdString();
        QProcess::execute("ip", {"link", "set", "nfeth0", "up"});
    }
}

// A host with loopback alone has nothing to offer in place of a name that is not there.
TEST_F(CliFaultsTest, OnAHostWithOnlyLoopbackAnUnknownAdapterIsSaidPlainly)
{
    QProcess cli;
    cli.start(QStringLiteral("unshare"),
              {"--net", QStringLiteral(NETFINDRA_CLI_PATH), "search", "--adapter", "lo"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 2);
    EXPECT_EQ(cli.readAllStandardError().toStdString(),
              "netfindra-cli: lo is not on this computer: it has no network adapter but "
              "loopback\n");
}

// A search cut short by its adapter going down is no inventory: what it heard is printed, and it
// fails saying why rather than taking the silence for devices that are not there.
TEST_F(CliFaultsTest, ASearchWhoseAdapterGoesDownSaysSoAndPrintsWhatItHeard)
{
    const auto devices = Devices(1, {"--family", "json"});
    QProcess cli;
    cli.start(QStringLiteral(NETFINDRA_CLI_PATH),
              {"search", "--adapter", "nfeth0", "--wait", "3", "--format", "jsonl"});
    ASSERT_TRUE(cli.waitForStarted(10000));
    ASSERT_TRUE(
        WaitForLog(*devices, [](const std::vector<std::string>& lines) { return !lines.empty(); }));
    ASSERT_EQ(QProcess::execute("ip", {"link", "set", "nfeth0", "down"}), 0);
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_EQ(cli.exitCode(), 1);
    const std::string out = cli.readAllStandardOutput().toStdString();
    EXPECT_NE(out.find("\"mac\":\"02-00-00-00-00-01\""), std::string::npos) << out;
    EXPECT_EQ(cli.readAllStandardError().toStdString(),
              "netfindra-cli: nfeth0 went down during the search, so devices may be missing from "
              "the list\n");
}

} // namespace
