// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-cli on a bad day: output that cannot be written, a batch stopped or cut off part way.
#include "tests/cli/clifixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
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

// A reader that closes the pipe early ends the output quietly, even where the parent ignores
// SIGPIPE; a disk that fills up part way is a failure, said, never a success.
TEST_F(CliFaultsTest, AClosedPipeEndsQuietlyAndAFullDiskFails)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "500"});
    const QString search = QStringLiteral("%1 search --adapter nfeth0 --wait 1 --format jsonl")
                               .arg(NETFINDRA_CLI_PATH);
    struct Case
    {
        const char* name;
        QString script; // prints the command line's exit status last
        std::string status;
        std::string said;
    };
    const Case cases[] = {
        {"a closed pipe",
         QStringLiteral("%1 | head -1 >/dev/null; echo ${PIPESTATUS[0]}").arg(search), "141", ""},
        {"a closed pipe, SIGPIPE ignored",
         QStringLiteral("trap '' PIPE; %1 | head -1 >/dev/null; echo ${PIPESTATUS[0]}").arg(search),
         "141", ""},
        // A small disk of the test's own, seen by nothing outside it.
        {"a full disk",
         QStringLiteral("d=$(mktemp -d); mount -t tmpfs -o size=8k tmpfs $d; %1 > $d/out; "
                        "echo $?; umount $d; rmdir $d")
             .arg(search),
         "1", "netfindra-cli: cannot write the output: No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run =
            RunProgram(QStringLiteral("unshare"),
                       {"--mount", "--propagation", "private", "bash", "-c", c.script},
                       QProcessEnvironment::systemEnvironment(), 30000);
        EXPECT_EQ(run.out, c.status + "\n");
        EXPECT_EQ(run.err, c.said);
    }
}

// Each device's address as a search finds it, by MAC.
std::map<std::string, std::string> AddressesHeard(const CliTest::Run& search)
{
    std::map<std::string, std::string> addresses;
    for (const std::string& line : search.Lines()) {
        // family,product,firmware,dhcp,ip,netmask,gateway,mac,...
        std::vector<std::string> cells;
        for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
            end = line.find(',', start);
            cells.push_back(line.substr(start, end == std::string::npos ? end : end - start));
        }
        if (cells.size() > 7 && cells[0] != "family") {
            addresses[cells[7]] = cells[4];
        }
    }
    return addresses;
}

// What was sent cannot be taken back: a result the output cannot take goes to standard error
// whole, a file never ends in half a record, and the file restores the devices it holds.
TEST_F(CliFaultsTest, NoResultOfADeviceSentItsSettingsIsLostToAFullOutput)
{
    constexpr int kDevices = 60;
    std::string plan = "mac,ip,netmask,gateway\n";
    for (int i = 0; i < kDevices; ++i) {
        plan += QStringLiteral("02-00-00-00-00-%1,10.201.1.%2,255.255.255.0,10.201.1.1\n")
                    .arg(i + 1, 2, 16, QLatin1Char('0'))
                    .arg(160 + i)
                    .toUpper()
                    .toStdString();
    }
    const std::string planFile = File(plan);
    for (const char* format : {"csv", "json", "jsonl", "table"}) {
        for (const bool device : {true, false}) {
            SCOPED_TRACE(std::string(format) + (device ? " to /dev/full" : " to a 4 KiB disk"));
            const auto devices = Devices(1, {"--family", "json", "--count", "60"});
            const std::string kept = File("");
            const QString configure =
                QStringLiteral("%1 configure --adapter nfeth0 --from %2 --verify 10 --format %3")
                    .arg(NETFINDRA_CLI_PATH, QString::fromStdString(planFile),
                         QString::fromLatin1(format));
            const QString script =
                device ? QStringLiteral("%1 >/dev/full; echo $?").arg(configure)
                       : QStringLiteral("d=$(mktemp -d); mount -t tmpfs -o size=4k tmpfs $d; "
                                        "%1 >$d/out; echo $?; cp $d/out %2; umount $d; rmdir $d")
                             .arg(configure, QString::fromStdString(kept));
            const ProgramRun run =
                RunProgram(QStringLiteral("unshare"),
                           {"--mount", "--propagation", "private", "bash", "-c", script},
                           QProcessEnvironment::systemEnvironment(), 60000);
            EXPECT_EQ(run.out, "1\n");
            std::ifstream in(kept, std::ios::binary);
            const std::string file{std::istreambuf_iterator<char>(in), {}};
            const std::map<std::string, std::string> now = AddressesHeard(
                Cli({"search", "--adapter", "nfeth0", "--format", "csv", "--wait", "1"}));
            ASSERT_EQ(now.size(), std::size_t{kDevices});
            std::size_t moved = 0;
            for (const auto& [mac, ip] : now) {
                const int index = std::stoi(mac.substr(15), nullptr, 16) - 1;
                if (ip == "10.201.1." + std::to_string(100 + index)) {
                    continue;
                }
                ++moved;
                EXPECT_TRUE(file.find(mac) != std::string::npos ||
                            run.err.find(mac) != std::string::npos)
                    << mac << " moved, and its result is nowhere";
            }
            if (std::string_view(format) != "jsonl") {
                // The opening proves the output before anything is sent.
                EXPECT_EQ(moved == 0, device) << run.err;
            }
            if (std::string_view(format) == "csv" && !device) {
                EXPECT_TRUE(file.ends_with("\r\n")) << "a record cut in half";
                const Run restore = Cli({"configure", "--adapter", "nfeth0", "--from",
                                         QString::fromStdString(kept), "--restore"});
                EXPECT_EQ(restore.exitCode, 0) << restore.err;
            }
        }
    }
}

// Counts the results named `result` in jsonl output.
std::size_t Results(const std::string& out, const std::string& result)
{
    const std::string field = "\"result\":\"" + result + "\"";
    std::size_t count = 0;
    for (std::size_t at = 0; (at = out.find(field, at)) != std::string::npos; ++at) {
        ++count;
    }
    return count;
}

bool SentToAll(const std::vector<std::string>& lines, long devices)
{
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.starts_with("02"); }) >= devices;
}

// Stopped by a signal or cut off from its adapter part way, a batch still says what became of
// every device; an adapter back within the time for answers costs nothing.
TEST_F(CliFaultsTest, ABatchStoppedOrCutOffPartWaySaysWhatBecameOfEachDevice)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> devices;
        std::string plan;    // besides the three devices
        QString verify;      // seconds
        long sentBeforeStop; // requests the devices have heard when it is stopped (discovery
                             // requests carry no MAC)
        std::function<void(QProcess&)> stop;
        int exitCode;
        std::map<std::string, std::size_t> results;
        std::string said; // the last line on standard error
        // Discovery requests the devices have heard when it is stopped: a second one goes out
        // only once the first was answered.
        long discoveriesBeforeStop = 1;
    };
    const std::string absent = "02-00-00-00-00-09,10.201.1.49,255.255.255.0,10.201.1.1\n";
    const auto down = [](QProcess&) {
        ASSERT_EQ(QProcess::execute("ip", {"link", "set", "nfeth0", "down"}), 0);
    };
    // Down across the moment the requests are due (the end of the one-second discovery).
    const auto flap = [](QProcess&) {
        ASSERT_EQ(QProcess::execute("ip", {"link", "set", "nfeth0", "down"}), 0);
        std::this_thread::sleep_for(1500ms);
        ASSERT_EQ(QProcess::execute("ip", {"link", "set", "nfeth0", "up"}), 0);
    };
    const Case cases[] = {
        {"SIGINT while verifying",
         {"--ignore-configure"},
         "",
         "30",
         3,
         [](QProcess& cli) { ::kill(static_cast<pid_t>(cli.processId()), SIGINT); },
         130,
         {{"sent", 3}},
         "netfindra-cli: stopped by SIGINT: nothing more was sent"},
        {"SIGTERM while looking for the devices",
         {},
         absent,
         "30",
         0,
         [](QProcess& cli) { cli.terminate(); },
         143,
         {{"interrupted", 4}},
         "netfindra-cli: stopped by SIGTERM: nothing more was sent"},
        {"down while verifying",
         {"--ignore-configure"},
         "",
         "3",
         3,
         down,
         1,
         {{"adapter-lost", 3}},
         "netfindra-cli: nfeth0 went down during the run and was not back in time, so not "
         "every device could be sent its settings and heard with them"},
        {"down for a moment when the requests are due",
         {},
         absent,
         "10",
         0,
         flap,
         3,
         {{"verified", 3}, {"not-found", 1}},
         "netfindra-cli: 3 verified, 1 not-found",
         2},
        // Last: the adapter does not come back.
        {"deleted while verifying",
         {"--ignore-configure"},
         "",
         "30",
         3,
         [](QProcess&) {
             ASSERT_EQ(QProcess::execute("ip", {"link", "del", "nfeth0"}), 0);
         },
         1,
         {{"adapter-lost", 3}},
         "netfindra-cli: nfeth0 left this computer during the run, so not every device could be "
         "sent its settings and heard with them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options{"--family", "json", "--count", "3"};
        options.insert(options.end(), c.devices.begin(), c.devices.end());
        const auto devices = Devices(1, options);
        const std::string plan = File("mac,ip,netmask,gateway\n"
                                      "02-00-00-00-00-01,10.201.1.41,255.255.255.0,10.201.1.1\n"
                                      "02-00-00-00-00-02,10.201.1.42,255.255.255.0,10.201.1.1\n"
                                      "02-00-00-00-00-03,10.201.1.43,255.255.255.0,10.201.1.1\n" +
                                      c.plan);
        QProcess cli;
        cli.start(QStringLiteral(NETFINDRA_CLI_PATH),
                  {"configure", "--adapter", "nfeth0", "--from", QString::fromStdString(plan),
                   "--wait", "1", "--verify", c.verify, "--format", "jsonl"});
        ASSERT_TRUE(cli.waitForStarted(10000));
        // The discovery that finds the devices first, then their requests.
        ASSERT_TRUE(WaitForLog(*devices, [&c](const std::vector<std::string>& lines) {
            const auto discoveries =
                std::count_if(lines.begin(), lines.end(),
                              [](const auto& line) { return !line.starts_with("02"); });
            return discoveries >= c.discoveriesBeforeStop && SentToAll(lines, c.sentBeforeStop);
        }));
        c.stop(cli);
        ASSERT_TRUE(cli.waitForFinished(40000));
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), c.exitCode);
        const std::string out = cli.readAllStandardOutput().toStdString();
        std::size_t records = 0;
        for (const auto& [result, count] : c.results) {
            EXPECT_EQ(Results(out, result), count) << result << "\n" << out;
            records += count;
        }
        EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')), records)
            << out;
        const QString err = QString::fromUtf8(cli.readAllStandardError()).trimmed();
        EXPECT_EQ(err.section('\n', -1).toStdString(), c.said) << err.toStdString();
        QProcess::execute("ip", {"link", "set", "nfeth0", "up"});
    }
}

// Each result is out as soon as it is known: a script reading along sees the verified device
// while the run still waits for the others.
TEST_F(CliFaultsTest, EachResultIsPrintedAsSoonAsItIsKnown)
{
    const auto taking = Devices(1, {"--family", "json"});
    const auto stubborn = Devices(1, {"--family", "json", "--first-mac", "02-00-00-00-00-02",
                                      "--first-ip", "10.201.1.101", "--ignore-configure"});
    QProcess cli;
    for (const char* format : {"jsonl", "csv"}) {
        SCOPED_TRACE(format);
        const std::string plan = File("mac,ip,netmask,gateway\n"
                                      "02-00-00-00-00-02,10.201.1.42,255.255.255.0,10.201.1.1\n"
                                      "02-00-00-00-00-01,10.201.1.41,255.255.255.0,10.201.1.1\n");
        cli.start(QStringLiteral(NETFINDRA_CLI_PATH),
                  {"configure", "--adapter", "nfeth0", "--from", QString::fromStdString(plan),
                   "--verify", "30", "--format", format});
        ASSERT_TRUE(cli.waitForStarted(10000));
        std::string out;
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (out.find("verified") == std::string::npos &&
               std::chrono::steady_clock::now() < until) {
            cli.waitForReadyRead(200);
            out += cli.readAllStandardOutput().toStdString();
        }
        EXPECT_NE(out.find("02-00-00-00-00-01"), std::string::npos) << out;
        EXPECT_EQ(out.find("02-00-00-00-00-02"), std::string::npos) << out;
        EXPECT_EQ(cli.state(), QProcess::Running);
        cli.terminate();
        ASSERT_TRUE(cli.waitForFinished(10000));
        out += cli.readAllStandardOutput().toStdString();
        EXPECT_EQ(cli.exitCode(), 143);
        EXPECT_NE(out.find("02-00-00-00-00-02"), std::string::npos) << out;
        // The address back, for the next format's run.
        ASSERT_EQ(Cli({"configure", "--adapter", "nfeth0", "--mac", "02-00-00-00-00-01", "--ip",
                       "10.201.1.100", "--netmask", "255.255.255.0", "--gateway", "10.201.1.1"})
                      .exitCode,
                  0);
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

// A search cut short by its adapter going down or losing its address is no inventory: what it
// heard is printed, and it fails saying why rather than taking the silence for devices that are
// not there.
TEST_F(CliFaultsTest, ASearchCutShortByItsAdapterSaysSoAndPrintsWhatItHeard)
{
    struct Case
    {
        const char* name;
        std::vector<QStringList> change;
        const char* said;
    };
    const Case cases[] = {
        {"down",
         {{"link", "set", "nfeth0", "down"}},
         "netfindra-cli: nfeth0 went down during the search, so devices may be missing from the "
         "list\n"},
        {"renumbered",
         {{"addr", "del", "10.201.1.1/24", "dev", "nfeth0"},
          {"addr", "add", "10.201.1.5/24", "dev", "nfeth0"}},
         "netfindra-cli: nfeth0 lost the address 10.201.1.1 during the search, so devices may be "
         "missing from the list\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto devices = Devices(1, {"--family", "json"});
        QProcess cli;
        cli.start(QStringLiteral(NETFINDRA_CLI_PATH),
                  {"search", "--adapter", "nfeth0", "--wait", "3", "--format", "jsonl"});
        ASSERT_TRUE(cli.waitForStarted(10000));
        ASSERT_TRUE(WaitForLog(
            *devices, [](const std::vector<std::string>& lines) { return !lines.empty(); }));
        for (const QStringList& change : c.change) {
            ASSERT_EQ(QProcess::execute("ip", change), 0);
        }
        ASSERT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitCode(), 1);
        const std::string out = cli.readAllStandardOutput().toStdString();
        EXPECT_NE(out.find("\"mac\":\"02-00-00-00-00-01\""), std::string::npos) << out;
        EXPECT_EQ(cli.readAllStandardError().toStdString(), c.said);
        QProcess::execute("ip", {"link", "set", "nfeth0", "up"});
    }
}

} // namespace
