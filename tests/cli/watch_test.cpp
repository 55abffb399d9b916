// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-cli watch against simulated devices that appear, change, vanish and come back.
#include "protocol/frame.h"
#include "protocol/payload.h"
#include "tests/cli/clifixture.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <QHostAddress>
#include <QProcess>
#include <QUdpSocket>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A watch running in the background, its output read as it comes.
class Watch final
{
public:
    // Starts the CLI at NETFINDRA_CLI_PATH as "watch --adapter nfeth0" plus the given options,
    // without waiting on its output. A start that takes over 10 s fails the test, but the object
    // is still built.
    explicit Watch(const QStringList& options)
    {
        m_process.setProgram(QStringLiteral(NETFINDRA_CLI_PATH));
        m_process.setArguments(QStringList{"watch", "--adapter", "nfeth0"} + options);
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted(10000));
    }
    // Kills a watch that is still running, so a test that fails midway leaves no process behind.
    // Waiting lets the process be reaped.
    ~Watch()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Waits, on the process's output, until it has printed `count` lines.
    bool WaitForLines(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        // Only lines ended by a newline are counted, so a half-printed record does not satisfy the
        // wait.
        return WaitFor([&] { return Lines().size() >= count; }, timeout);
    }

    // Waits, on the process's output, until `done` says so.
    template <typename Done> bool WaitFor(Done done, std::chrono::milliseconds timeout = 10s)
    {
        // Polls in steps of up to 100 ms, appending whatever standard output has arrived. done may
        // look at something other than the output, such as a hook's log file, and the output keeps
        // being drained meanwhile.
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < until) {
            m_process.waitForReadyRead(100);
            m_out += m_process.readAllStandardOutput().toStdString();
        }
        // Checked once more after the loop, so a condition met on the last read still counts as
        // met.
        return done();
    }

    // Sends `signal`, then returns the exit code once it has ended.
    int Stop(int signal)
    {
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
        // Up to 10 s for the process to end. Any output it printed while shutting down is then
        // collected.
        EXPECT_TRUE(m_process.waitForFinished(10000));
        m_out += m_process.readAllStandardOutput().toStdString();
        // -1 when the process was ended by a signal rather than by exiting, so a crash or kill can
        // never pass as exit code 0.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    const std::string& Out() const { return m_out; }
    // What it has said on standard error so far.
    const std::string& Err()
    {
        // Standard error is read only here. Each call appends what has arrived since the last one.
        m_err += m_process.readAllStandardError().toStdString();
        return m_err;
    }
    std::vector<std::string> Lines() const
    {
        // Splits the collected output at each '\n'. Text after the last newline is held back until
        // its line is complete.
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = m_out.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(m_out.substr(start, end - start));
        }
        return lines;
    }

private:
    QProcess m_process;
    // Everything read from standard output so far. Only WaitFor and Stop add to it.
    std::string m_out;
    // Standard error read so far, filled only by Err.
    std::string m_err;
};

// The lines of a file, none when it is not there.
std::vector<std::string> FileLines(const std::string& path)
{
    // A file that is missing leaves the stream failed, so the loop adds no lines.
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A hook of the test's own: a shell script, since the user's program may be one.
class HookTest : public CliTest
{
protected:
    // A script that runs `body`, with $LOG a file it may write.
    std::string Hook(const std::string& body)
    {
        // Takes a fresh path and removes the file at once. The log then exists only after a hook
        // has written to it.
        m_log = File("");
        unlink(m_log.c_str());
        // The script sets LOG to the log's path and then runs the body.
        const std::string path = File("#!/bin/sh\nLOG='" + m_log + "'\n" + body + "\n");
        // Makes the script executable, so the watch can run it as a program.
        chmod(path.c_str(), 0700);
        return path;
    }
    const std::string& Log() const { return m_log; }

    // Each line an event and MAC of a JSON line.
    static std::vector<std::string> Events(const std::vector<std::string>& lines)
    {
        std::vector<std::string> events;
        for (const std::string& line : lines) {
            // A line that is not a JSON object becomes "<not a record>", so the comparison shows
            // it instead of crashing on a missing member.
            const rapidjson::Document record = Json(line);
            events.push_back(record.IsObject() ? std::string{record["event"].GetString()} + " " +
                                                     Text(record["mac"])
                                               : "<not a record>");
        }
        return events;
    }

private:
    // The log path from the latest Hook call. Each call replaces it.
    std::string m_log;
};

// What every hook writes: its environment and its standard input, whole.
constexpr const char* kWriteEvent =
    R"(printf '%s %s %s|' "$NETFINDRA_EVENT" "$NETFINDRA_MAC" "$NETFINDRA_IP" >> "$LOG"
cat >> "$LOG")";

using CliWatchTest = CliTest;

TEST_F(CliWatchTest, SaysWhatAppearsChangesGoesAndComesBackInOrderWithLabelsAndEndsWholeOnSigint)
{
    // Not const, so it can be reset (the devices vanish) and replaced (they come back).
    auto devices = Devices(1, {"--family", "json", "--count", "2"});
    // The label's MAC uses colons while records use dashes, yet the label still applies. The
    // quoted CSV value reads as: Pump, "2".
    const std::string labels = File("mac,label\n02:00:00:00:00:02,\"Pump, \"\"2\"\"\"\n");
    Watch watch({"--every", "0.3", "--gone-after", "2", "--format", "jsonl", "--labels",
                 QString::fromStdString(labels)});
    // The first two lines are the appeared events.
    ASSERT_TRUE(watch.WaitForLines(2)) << watch.Out();

    // Another program moves a device; the watch's next search hears it.
    QUdpSocket other;
    // A configure frame that moves -02 to 10.201.1.42. It goes straight to the simulator's
    // address, as another program would send it, not through the watch.
    const std::string frame = BuildFrame(cmdConfigure, 7,
                                         JsonConfigurePayload(false, "10.201.1.42", "255.255.255.0",
                                                              "10.201.1.1", "02-00-00-00-00-02"));
    // writeDatagram returns the number of bytes sent. The full frame size means it went out whole.
    ASSERT_EQ(other.writeDatagram(frame.data(), static_cast<qint64>(frame.size()),
                                  QHostAddress(QString::fromStdString(Env("NETFINDRA_DEV1_ADDR"))),
                                  kDevicePort),
              static_cast<qint64>(frame.size()));
    // The third line is the changed event.
    ASSERT_TRUE(watch.WaitForLines(3)) << watch.Out();

    // Stopping the simulator silences both devices. Once --gone-after passes, each is reported
    // gone.
    devices.reset(); // both vanish
    ASSERT_TRUE(watch.WaitForLines(5)) << watch.Out();
    // A new simulator with one device brings back only -01, at its default .100.
    devices = Devices(1, {"--family", "json", "--count", "1"}); // the first comes back
    ASSERT_TRUE(watch.WaitForLines(6)) << watch.Out();
    EXPECT_EQ(watch.Stop(SIGINT), 0);

    // The output ends on a newline, so SIGINT cut no record in half.
    ASSERT_TRUE(watch.Out().ends_with('\n'));
    const std::vector<std::string> lines = watch.Lines();
    std::vector<std::string> events;
    // ISO 8601 time to the second, ending in Z or a UTC offset.
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))");
    for (const std::string& line : lines) {
        const rapidjson::Document record = Json(line);
        ASSERT_TRUE(record.IsObject()) << line;
        EXPECT_TRUE(std::regex_match(std::string{record["time"].GetString()}, iso)) << line;
        std::string event = std::string{record["event"].GetString()} + " " +
                            record["mac"].GetString() + " " + record["ip"].GetString() + " [" +
                            record["label"].GetString() + "]";
        // Each member of changes maps a field name to a two-item array: the old value, then the
        // new one.
        for (const auto& change : record["changes"].GetObject()) {
            event += std::string{" "} + change.name.GetString() + ":" +
                     change.value[0].GetString() + ">" + change.value[1].GetString();
        }
        events.push_back(event);
    }
    // The changed device's gone event carries its last IP, .42. A device seen before comes back as
    // "back", not "appeared".
    EXPECT_EQ(events, (std::vector<std::string>{
                          "appeared 02-00-00-00-00-01 10.201.1.100 []",
                          "appeared 02-00-00-00-00-02 10.201.1.101 [Pump, \"2\"]",
                          "changed 02-00-00-00-00-02 10.201.1.42 [Pump, \"2\"] "
                          "ip:10.201.1.101>10.201.1.42",
                          "gone 02-00-00-00-00-01 10.201.1.100 []",
                          "gone 02-00-00-00-00-02 10.201.1.42 [Pump, \"2\"]",
                          "back 02-00-00-00-00-01 10.201.1.100 []",
                      }));
}

TEST_F(CliWatchTest, ADeviceTakingAnothersAddressGivesBothAFlagsEventNamingTheChange)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "2"});
    Watch watch({"--every", "0.3", "--format", "jsonl"});
    ASSERT_TRUE(watch.WaitForLines(2)) << watch.Out();
    QUdpSocket other;
    const std::string frame =
        BuildFrame(cmdConfigure, 7,
                   JsonConfigurePayload(false, "10.201.1.100", "255.255.255.0", "10.201.1.1",
                                        "02-00-00-00-00-02"));
    ASSERT_EQ(other.writeDatagram(frame.data(), static_cast<qint64>(frame.size()),
                                  QHostAddress(QString::fromStdString(Env("NETFINDRA_DEV1_ADDR"))),
                                  kDevicePort),
              static_cast<qint64>(frame.size()));
    // Waits for five lines in all, the flags events among them.
    ASSERT_TRUE(watch.WaitForLines(5)) << watch.Out();
    EXPECT_EQ(watch.Stop(SIGINT), 0);
    std::set<std::string> flags;
    // No flags at all is null.
    const auto text = [](const rapidjson::Value& value) {
        return value.IsString() ? std::string{value.GetString()} : std::string{};
    };
    for (const std::string& line : watch.Lines()) {
        const rapidjson::Document record = Json(line);
        ASSERT_TRUE(record.IsObject()) << line;
        if (std::string{record["event"].GetString()} == "flags") {
            // changes.flags holds the old and new flags; "no flags" appears as null.
            const rapidjson::Value& change = record["changes"]["flags"];
            flags.insert(Text(record["mac"]) + " [" + text(change[0]) + "] > [" + text(change[1]) +
                         "] " + Text(record["flags"][0]));
        }
    }
    // A set, so the order of the two devices' events does not matter. Both go from no flags to
    // duplicate_ip.
    EXPECT_EQ(flags, (std::set<std::string>{"02-00-00-00-00-01 [] > [duplicate_ip] duplicate_ip",
                                            "02-00-00-00-00-02 [] > [duplicate_ip] duplicate_ip"}))
        << watch.Out();
}

TEST_F(CliWatchTest, ATableIsPrintedAsItGoesAndSigtermEndsItWhole)
{
    const auto devices = Devices(1, {"--family", "text"});
    // A table prints its header line before any event.
    Watch watch({"--every", "0.5", "--format", "table"});
    ASSERT_TRUE(watch.WaitForLines(2)) << watch.Out();
    // SIGTERM also ends the watch with exit code 0.
    EXPECT_EQ(watch.Stop(SIGTERM), 0);
    const std::vector<std::string> lines = watch.Lines();
    ASSERT_EQ(lines.size(), 2u) << watch.Out();
    // The header's column widths are fixed.
    EXPECT_EQ(lines[0], "time      event     mac                ip               label           changes");
    // The time shows only HH:MM:SS. The label and changes columns are empty, so trailing spaces
    // are allowed.
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex(R"(\d\d:\d\d:\d\d  appeared  02-00-00-00-00-01  10\.201\.1\.100 *)")))
        << lines[1];
}

TEST_F(HookTest, AHookGetsEveryEventInOrderWithItsRecordAndNoneIsLost)
{
    auto devices = Devices(1, {"--family", "json", "--count", "2"});
    // Every event runs the hook, which logs the event's environment and then its standard input.
    Watch watch({"--every", "0.3", "--gone-after", "2", "--format", "jsonl", "--exec",
                 QString::fromStdString(Hook(kWriteEvent))});
    ASSERT_TRUE(watch.WaitForLines(2)) << watch.Out();
    // Both devices vanish, giving two gone events.
    devices.reset();
    ASSERT_TRUE(watch.WaitForLines(4)) << watch.Out();
    // Only -01 comes back.
    devices = Devices(1, {"--family", "json", "--count", "1"});
    ASSERT_TRUE(watch.WaitForLines(5)) << watch.Out();
    EXPECT_EQ(watch.Stop(SIGINT), 0);

    // The hook's record is the line printed, byte for byte.
    std::vector<std::string> told;
    // printf writes no newline, so each log line is the environment part, a '|', and then the
    // record from standard input. That record must end in '\n' for the log lines to split one per
    // event.
    for (const std::string& line : watch.Lines()) {
        const rapidjson::Document record = Json(line);
        ASSERT_TRUE(record.IsObject()) << line;
        told.push_back(std::string{record["event"].GetString()} + " " + Text(record["mac"]) + " " +
                       Text(record["ip"]) + "|" + line);
    }
    // An equal, ordered log shows every event got its hook, none was dropped, and no two hooks'
    // writes interleaved.
    EXPECT_EQ(FileLines(Log()), told) << watch.Err();
    EXPECT_EQ(Events(watch.Lines()),
              (std::vector<std::string>{"appeared 02-00-00-00-00-01", "appeared 02-00-00-00-00-02",
                                        "gone 02-00-00-00-00-01", "gone 02-00-00-00-00-02",
                                        "back 02-00-00-00-00-01"}));
}

TEST_F(HookTest, AFailingHookIsSaidForEachEventAndTheWatchGoesOn)
{
    auto devices = Devices(1, {"--family", "json"});
    // The hook prints to its standard output and exits with status 4.
    Watch watch({"--every", "0.3", "--gone-after", "2", "--format", "jsonl", "--exec",
                 QString::fromStdString(Hook("echo \"no mail server\"; exit 4"))});
    ASSERT_TRUE(watch.WaitForLines(1)) << watch.Out();
    devices.reset();
    ASSERT_TRUE(watch.WaitForLines(2)) << watch.Out();
    // Failing hooks do not change the watch's own exit code.
    EXPECT_EQ(watch.Stop(SIGINT), 0);
    EXPECT_EQ(Events(watch.Lines()),
              (std::vector<std::string>{"appeared 02-00-00-00-00-01", "gone 02-00-00-00-00-01"}));
    // Collects all of standard error since the start.
    const std::string& said = watch.Err();
    // What the hook printed reaches standard error, never the records.
    EXPECT_NE(said.find("no mail server"), std::string::npos) << said;
    // One message per event, each naming the hook's status.
    for (const char* event : {"appeared", "gone"}) {
        EXPECT_NE(said.find(std::string{"netfindra-cli: the hook for "} + event +
                            " of 02-00-00-00-00-01 exited with status 4\n"),
                  std::string::npos)
            << said;
    }
}

TEST_F(HookTest, ASlowHookIsKilledInTimeWhileTheWatchGoesOnAndItsEventsWait)
{
    // The first event's hook sleeps far longer than it may run; the others write at once.
    const std::string hook =
        Hook(std::string{kWriteEvent} +
             "\n[ -e \"$LOG.slept\" ] || { : > \"$LOG.slept\"; exec sleep 30; }");
    auto devices = Devices(1, {"--family", "json"});
    // --exec-timeout 4 allows each hook four seconds.
    Watch watch({"--every", "0.3", "--gone-after", "2", "--format", "jsonl", "--exec",
                 QString::fromStdString(hook), "--exec-timeout", "4"});
    ASSERT_TRUE(watch.WaitForLines(1)) << watch.Out();
    // Timed from when the devices leave, after the first hook has already started.
    const auto started = std::chrono::steady_clock::now();
    devices.reset();
    // The gone event is printed while the first hook still sleeps: records are not held back by
    // hooks.
    ASSERT_TRUE(watch.WaitForLines(2)) << watch.Out();
    devices = Devices(1, {"--family", "json"});
    ASSERT_TRUE(watch.WaitForLines(3)) << watch.Out();
    // The rounds went on while the first hook slept: its followers are still waiting.
    if (std::chrono::steady_clock::now() - started < 3s) {
        // Only the first hook's line is logged: the gone and back hooks wait behind the sleeping
        // one. Under 3 s, the 4 s timeout cannot yet have ended the slow hook.
        EXPECT_EQ(FileLines(Log()).size(), 1u);
    }
    // Once the slow hook is killed, the two waiting hooks run and log, given up to 15 s.
    ASSERT_TRUE(watch.WaitFor([&] { return FileLines(Log()).size() == 3; }, 15s)) << watch.Err();
    EXPECT_EQ(watch.Stop(SIGINT), 0);
    // Removes the marker file the slow hook created.
    unlink((Log() + ".slept").c_str());
    std::vector<std::string> events;
    for (const std::string& line : FileLines(Log())) {
        // Drops the environment part and keeps the record each hook received.
        events.push_back(line.substr(line.find('|') + 1));
    }
    EXPECT_EQ(Events(events),
              (std::vector<std::string>{"appeared 02-00-00-00-00-01", "gone 02-00-00-00-00-01",
                                        "back 02-00-00-00-00-01"}));
    EXPECT_NE(watch.Err().find("netfindra-cli: the hook for appeared of 02-00-00-00-00-01 ran "
                               "longer than 4 s and was killed\n"),
              std::string::npos)
        << watch.Err();
}

TEST_F(HookTest, AnExpectedDeviceThatNeverAnswersIsMissingAndItsHookRuns)
{
    const auto devices = Devices(1, {"--family", "json"});
    // The second MAC is expected but has no simulator, so it never answers.
    const std::string expected =
        File("mac,family,ip\n02-00-00-00-00-01,json,10.201.1.100\n02-00-00-00-00-99,json,"
             "10.201.1.199\n");
    Watch watch({"--every", "0.3", "--format", "jsonl", "--expect",
                 QString::fromStdString(expected), "--exec",
                 QString::fromStdString(Hook(kWriteEvent))});
    ASSERT_TRUE(watch.WaitForLines(2)) << watch.Out();
    // Waits until both hooks, appeared and missing, have written to the log.
    ASSERT_TRUE(watch.WaitFor([&] { return FileLines(Log()).size() == 2; }));
    EXPECT_EQ(watch.Stop(SIGINT), 0);
    EXPECT_EQ(Events(watch.Lines()), (std::vector<std::string>{"appeared 02-00-00-00-00-01",
                                                               "missing 02-00-00-00-00-99"}));
    const std::vector<std::string> told = FileLines(Log());
    ASSERT_EQ(told.size(), 2u);
    // The missing device's hook gets the IP from the expected list.
    EXPECT_TRUE(told[1].starts_with("missing 02-00-00-00-00-99 10.201.1.199|")) << told[1];
    const rapidjson::Document missing = Json(watch.Lines()[1]);
    // A device never heard has no adapter. Its family comes from the expected list.
    EXPECT_TRUE(missing["adapter"].IsNull());
    EXPECT_EQ(Text(missing["family"]), "json");
}

TEST_F(CliWatchTest, AnAdapterDeletedAndMadeAgainIsWatchedOnAndItsDevicesComeBack)
{
    const auto devices = Devices(1, {"--family", "json"});
    Watch watch({"--every", "0.3", "--gone-after", "2", "--format", "jsonl"});
    ASSERT_TRUE(watch.WaitForLines(1)) << watch.Out();
    // With the link deleted, the device is reported gone and the watch keeps running.
    DeleteFirstLink();
    ASSERT_TRUE(watch.WaitForLines(2)) << watch.Out();
    // Once the link is made again, the watch searches on it and the device is reported back.
    MakeFirstLinkAgain();
    ASSERT_TRUE(watch.WaitForLines(3)) << watch.Out();
    EXPECT_EQ(watch.Stop(SIGINT), 0);
    std::vector<std::string> events;
    for (const std::string& line : watch.Lines()) {
        const rapidjson::Document record = Json(line);
        ASSERT_TRUE(record.IsObject()) << line;
        events.push_back(std::string{record["event"].GetString()} + " " +
                         record["mac"].GetString());
    }
    EXPECT_EQ(events,
              (std::vector<std::string>{"appeared 02-00-00-00-00-01", "gone 02-00-00-00-00-01",
                                        "back 02-00-00-00-00-01"}));
}

} // namespace
