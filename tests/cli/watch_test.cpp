// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-cli watch against simulated devices that appear, change, vanish and come back.
#include "protocol/frame.h"
#include "protocol/payload.h"
#include "tests/cli/clifixture.h"

#include <chrono>
#include <csignal>
#include <QHostAddress>
#include <QProcess>
#include <QUdpSocket>
#include <regex>

namespace {

using namespace std::chrono_literals;

// A watch running in the background, its output read as it comes.
class Watch final
{
public:
    explicit Watch(const QStringList& options)
    {
        m_process.setProgram(QStringLiteral(NETFINDRA_CLI_PATH));
        m_process.setArguments(QStringList{"watch", "--adapter", "nfeth0"} + options);
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted(10000));
    }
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
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (Lines().size() < count && std::chrono::steady_clock::now() < until) {
            m_process.waitForReadyRead(100);
            m_out += m_process.readAllStandardOutput().toStdString();
        }
        return Lines().size() >= count;
    }

    // Sends `signal`, then returns the exit code once it has ended.
    int Stop(int signal)
    {
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
        EXPECT_TRUE(m_process.waitForFinished(10000));
        m_out += m_process.readAllStandardOutput().toStdString();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    const std::string& Out() const { return m_out; }
    std::vector<std::string> Lines() const
    {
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
    std::string m_out;
};

using CliWatchTest = CliTest;

TEST_F(CliWatchTest, SaysWhatAppearsChangesGoesAndComesBackInOrderWithLabelsAndEndsWholeOnSigint)
{
    auto devices = Devices(1, {"--family", "json", "--count", "2"});
    const std::string labels = File("mac,label\n02:00:00:00:00:02,\"Pump, \"\"2\"\"\"\n");
    Watch watch({"--every", "0.3", "--gone-after", "2", "--format", "jsonl", "--labels",
                 QString::fromStdString(labels)});
    ASSERT_TRUE(watch.WaitForLines(2)) << watch.Out();

    // Another program moves a device; the watch's next search hears it.
    QUdpSocket other;
    const std::string frame = BuildFrame(cmdConfigure, 7,
                                         JsonConfigurePayload(false, "10.201.1.42", "255.255.255.0",
                                                              "10.201.1.1", "02-00-00-00-00-02"));
    ASSERT_EQ(other.writeDatagram(frame.data(), static_cast<qint64>(frame.size()),
                                  QHostAddress(QString::fromStdString(Env("NETFINDRA_DEV1_ADDR"))),
                                  kDevicePort),
              static_cast<qint64>(frame.size()));
    ASSERT_TRUE(watch.WaitForLines(3)) << watch.Out();

    devices.reset(); // both vanish
    ASSERT_TRUE(watch.WaitForLines(5)) << watch.Out();
    devices = Devices(1, {"--family", "json", "--count", "1"}); // the first comes back
    ASSERT_TRUE(watch.WaitForLines(6)) << watch.Out();
    EXPECT_EQ(watch.Stop(SIGINT), 0);

    ASSERT_TRUE(watch.Out().ends_with('\n'));
    const std::vector<std::string> lines = watch.Lines();
    std::vector<std::string> events;
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))");
    for (const std::string& line : lines) {
        const rapidjson::Document record = Json(line);
        ASSERT_TRUE(record.IsObject()) << line;
        EXPECT_TRUE(std::regex_match(std::string{record["time"].GetString()}, iso)) << line;
        std::string event = std::string{record["event"].GetString()} + " " +
                            record["mac"].GetString() + " " + record["ip"].GetString() + " [" +
                            record["label"].GetString() + "]";
        for (const auto& change : record["changes"].GetObject()) {
            event += std::string{" "} + change.name.GetString() + ":" +
                     change.value[0].GetString() + ">" + change.value[1].GetString();
        }
        events.push_back(event);
    }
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

TEST_F(CliWatchTest, ATableIsPrintedAsItGoesAndSigtermEndsItWhole)
{
    const auto devices = Devices(1, {"--family", "text"});
    Watch watch({"--every", "0.5", "--format", "table"});
    ASSERT_TRUE(watch.WaitForLines(2)) << watch.Out();
    EXPECT_EQ(watch.Stop(SIGTERM), 0);
    const std::vector<std::string> lines = watch.Lines();
    ASSERT_EQ(lines.size(), 2u) << watch.Out();
    EXPECT_TRUE(lines[0].starts_with("time                       event     changes")) << lines[0];
    EXPECT_NE(lines[1].find(" appeared  "), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("02-00-00-00-00-01"), std::string::npos) << lines[1];
}

TEST_F(CliWatchTest, AnAdapterDeletedAndMadeAgainIsWatchedOnAndItsDevicesComeBack)
{
    const auto devices = Devices(1, {"--family", "json"});
    Watch watch({"--every", "0.3", "--gone-after", "2", "--format", "jsonl"});
    ASSERT_TRUE(watch.WaitForLines(1)) << watch.Out();
    DeleteFirstLink();
    ASSERT_TRUE(watch.WaitForLines(2)) << watch.Out();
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
