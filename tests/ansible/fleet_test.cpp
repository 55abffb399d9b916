// SPDX-License-Identifier: GPL-3.0-or-later
// The netfindra.fleet collection as an admin runs it: ansible-playbook on the controller, two
// site hosts over SSH, and behind each its own segment of simulated devices of both families.
// The cases run in order on one set of sites: the inventory, then commissioning and its way
// back, also for a device that restarts to take its settings, then what must fail, then the
// collection's own documentation and build.
#include "tests/support/devicesim.h"
#include "tests/support/isolation.h"
#include "tests/support/programrun.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <rapidjson/document.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Root of the collections, given to ansible as ANSIBLE_COLLECTIONS_PATH and to python as
// PYTHONPATH.
const QString kCollections = QStringLiteral(NETFINDRA_ANSIBLE_DIR);
const QString kPlaybooks = kCollections + QStringLiteral("/playbooks/");
// Each is checked by ansible-doc and by a python import in the last case.
const std::vector<std::string> kModules{"netfindra_inventory", "netfindra_device", "netfindra_plan",
                                        "netfindra_merge"};
// A device at site 1 that restarts for 6 s to take new settings, longer than the sites verify
// (3 s).
const std::string kRestarting = "02-00-00-01-05-01";

// The MAC text of a configuration request's payload, as the simulator's log writes it: only a
// configuration names a device.
std::string MacInLog(const std::string& mac)
{
    // ConfigurationsFor counts log lines holding this text, so only configuration requests are
    // counted.
    return DeviceSim::LogLineOf(mac);
}

class FleetTest : public testing::Test
{
protected:
    // Site k's devices: three of the JSON family and two of the text family, MACs of their own.
    // A JSON device of site 1's first MAC sits at site 2 too, and one that keeps its settings
    // whatever it is sent; site 1 has one that restarts to take its settings.
    static void SetUpTestSuite()
    {
        for (int site = 1; site <= 2; ++site) {
            const std::string ns = Variable("NETFINDRA_DEV" + std::to_string(site) + "_NS");
            // For site 1 the block is "02-00-00-01", giving JSON MACs 02-00-00-01-00-01 to -00-03
            // and text MACs -01-01 and -01-02, the same MACs kPlanned lists for site 1.
            const std::string block = "02-00-00-0" + std::to_string(site);
            Devices().push_back(std::make_unique<DeviceSim>(
                ns, std::vector<std::string>{"--family", "json", "--count", "3", "--first-mac",
                                             block + "-00-01"}));
            Devices().push_back(std::make_unique<DeviceSim>(
                ns, std::vector<std::string>{"--family", "text", "--count", "2", "--first-mac",
                                             block + "-01-01", "--first-ip", "10.201.1.150"}));
        }
        // Its 6000 ms restart is longer than the sites' netfindra_verify of 3, so commissioning it
        // cannot be verified in time.
        Devices().push_back(std::make_unique<DeviceSim>(
            Variable("NETFINDRA_DEV1_NS"),
            std::vector<std::string>{"--family", "json", "--first-mac", kRestarting, "--first-ip",
                                     "10.201.1.140", "--reboot-ms", "6000"}));
        const std::string second = Variable("NETFINDRA_DEV2_NS");
        // Same MAC as site 1's first JSON device, so the inventory reports it as heard at both
        // sites.
        Devices().push_back(std::make_unique<DeviceSim>(
            second, std::vector<std::string>{"--family", "json", "--first-mac", "02-00-00-01-00-01",
                                             "--first-ip", "10.201.1.120"}));
        // Answers but ignores what it is sent; the failure case expects "answered-unchanged" from
        // it.
        Devices().push_back(std::make_unique<DeviceSim>(
            second, std::vector<std::string>{"--family", "json", "--first-mac", "02-00-00-02-09-09",
                                             "--first-ip", "10.201.1.130", "--ignore-configure"}));
    }
    // Destroying the simulators after every case has run.
    static void TearDownTestSuite() { Devices().clear(); }

    void SetUp() override
    {
        // Checked before anything else, including the folder and the hosts file.
        REQUIRE_ISOLATED_NETWORK();
        ASSERT_TRUE(m_folder.isValid());
        // The sites' own variables; a host "bare" is site 1 again, without netfindra-cli.
        const QString key =
            QFileInfo(QString::fromStdString(Variable("NETFINDRA_SITES_INVENTORY"))).path() +
            QStringLiteral("/client_key");
        // The [sites:vars] apply to the sites group of the second inventory passed with -i.
        // netfindra_verify=3 is shorter than the restarting device's 6 s restart, which the
        // restarting case relies on.
        Write("hosts.ini", "[sites:vars]\n"
                           "netfindra_adapter=seg0\n"
                           "netfindra_cli=" NETFINDRA_CLI_PATH "\n"
                           "netfindra_wait=1\n"
                           "netfindra_verify=3\n"
                           "\n[bare]\n"
                           "bare ansible_host=10.250.1.2 ansible_user=root "
                           "ansible_python_interpreter=/usr/bin/python3 ansible_pipelining=true "
                           "netfindra_adapter=seg0 "
                           "ansible_ssh_private_key_file=" +
                               key.toStdString() +
                               " ansible_ssh_common_args='-o StrictHostKeyChecking=no -o "
                               "UserKnownHostsFile=/dev/null -o LogLevel=ERROR'\n");
    }

    static std::vector<std::unique_ptr<DeviceSim>>& Devices()
    {
        // A function-local static, so the simulators live across all cases of the suite.
        static std::vector<std::unique_ptr<DeviceSim>> devices;
        return devices;
    }

    static std::string Variable(const std::string& name)
    {
        const QByteArray value = qgetenv(name.c_str());
        // An empty value counts as unset; the exception stops whatever asked for it.
        if (value.isEmpty()) {
            throw std::runtime_error(name + " is not set: run this under scripts/sitesnet");
        }
        return value.toStdString();
    }

    QString Path(const QString& name) const { return m_folder.filePath(name); }

    void Write(const QString& name, const std::string& text) const
    {
        QDir().mkpath(QFileInfo(Path(name)).path());
        // Binary mode writes the text byte for byte, so the plans' \r\n line ends reach ansible as
        // written.
        std::ofstream(Path(name).toStdString(), std::ios::binary) << text;
    }

    std::string Read(const QString& name) const
    {
        QFile file(Path(name));
        // A file that cannot be opened reads as an empty string, which the comparisons then show.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string{};
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ANSIBLE_COLLECTIONS_PATH"), kCollections);
        environment.insert(QStringLiteral("ANSIBLE_HOST_KEY_CHECKING"), QStringLiteral("False"));
        environment.insert(QStringLiteral("ANSIBLE_NOCOLOR"), QStringLiteral("1"));
        environment.insert(QStringLiteral("ANSIBLE_FORKS"), QStringLiteral("8"));
        environment.insert(QStringLiteral("ANSIBLE_RETRY_FILES_ENABLED"), QStringLiteral("0"));
        // Ansible's local temporary files go into the case's folder and are removed with it.
        environment.insert(QStringLiteral("ANSIBLE_LOCAL_TEMP"), Path(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("ANSIBLE_LOCALHOST_WARNING"), QStringLiteral("0"));
        return environment;
    }

    // ansible-playbook with the sites, this case's hosts file and its folders.
    ProgramRun Playbook(const QString& playbook, QStringList extra = {}) const
    {
        // The sites inventory and this case's hosts.ini together. Every output, plan and result
        // folder points into m_folder.
        QStringList arguments{
            QStringLiteral("-i"),
            QString::fromStdString(Variable("NETFINDRA_SITES_INVENTORY")),
            QStringLiteral("-i"),
            Path(QStringLiteral("hosts.ini")),
            QStringLiteral("-e"),
            QStringLiteral("netfindra_output=%1 netfindra_plans=%2 netfindra_results=%3")
                .arg(m_folder.path(), Path(QStringLiteral("plans")),
                     Path(QStringLiteral("results"))),
            kPlaybooks + playbook};
        // Extra arguments come last, so an -e in them overrides the defaults above, as later extra
        // vars win in ansible.
        arguments += extra;
        return RunProgram(QStringLiteral("ansible-playbook"), arguments, Environment(), 300000);
    }

    // Each host's changed= of the play recap.
    static std::map<std::string, int> Changed(const ProgramRun& run)
    {
        std::map<std::string, int> changed;
        std::istringstream lines(run.out);
        // Set at the first "PLAY RECAP" line and kept, so only recap lines are parsed, not task
        // output that holds " changed=".
        bool recap = false;
        for (std::string line; std::getline(lines, line);) {
            recap = recap || line.starts_with("PLAY RECAP");
            const std::size_t at = line.find(" changed=");
            if (recap && at != std::string::npos) {
                // The host is the text up to the first space. 9 skips " changed=" and stoi stops
                // at the next non-digit. Example: "site1 : ok=4 changed=2 unreachable=0" gives
                // {"site1", 2}.
                changed[line.substr(0, line.find(' '))] = std::stoi(line.substr(at + 9));
            }
        }
        return changed;
    }

    // The merged inventory of these hosts: MAC and site to IP.
    std::map<std::string, std::string>
    Inventory(const QString& hosts = QStringLiteral("sites")) const
    {
        // EXPECT, not ASSERT, since this helper returns a value; a failed run still reads whatever
        // inventory.json holds.
        const ProgramRun run = Playbook(QStringLiteral("inventory.yml"), {"-l", hosts});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        QFile file(Path(QStringLiteral("inventory.json")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        rapidjson::Document records;
        records.Parse(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        std::map<std::string, std::string> ips;
        // On a parse error or a non-array, the failure is recorded and an empty map returned, so
        // the caller's comparison fails too.
        if (records.HasParseError() || !records.IsArray()) {
            ADD_FAILURE() << bytes.toStdString();
            return ips;
        }
        for (const auto& record : records.GetArray()) {
            // The key holds the site as well, so one MAC heard at two sites gives two entries.
            ips[std::string{record["mac"].GetString()} + " " + record["site"].GetString()] =
                record["ip"].GetString();
        }
        return ips;
    }

    // How many configuration requests named each of `macs`, over every simulator.
    static std::size_t ConfigurationsFor(const std::vector<std::string>& macs)
    {
        std::size_t count = 0;
        for (const auto& devices : Devices()) {
            for (const std::string& line : devices->LogLines()) {
                count += static_cast<std::size_t>(
                    std::count_if(macs.begin(), macs.end(), [&line](const std::string& mac) {
                        // A line holding several of the MACs counts once for each; callers only
                        // compare counts taken before and after a run.
                        return line.find(MacInLog(mac)) != std::string::npos;
                    }));
            }
        }
        return count;
    }

    // A new temporary folder for each case, removed when the fixture goes.
    QTemporaryDir m_folder;
};

// Site 1's JSON and text devices planned, and site 2's.
const std::map<std::string, std::string> kPlanned{
    {"02-00-00-01-00-01 site1", "10.201.1.41"}, {"02-00-00-01-00-02 site1", "10.201.1.42"},
    {"02-00-00-01-00-03 site1", "10.201.1.43"}, {"02-00-00-01-01-01 site1", "10.201.1.44"},
    {"02-00-00-01-01-02 site1", "10.201.1.45"}, {"02-00-00-02-00-01 site2", "10.201.1.51"},
    {"02-00-00-02-00-02 site2", "10.201.1.52"}, {"02-00-00-02-00-03 site2", "10.201.1.53"},
    {"02-00-00-02-01-01 site2", "10.201.1.54"}, {"02-00-00-02-01-02 site2", "10.201.1.55"},
};

std::vector<std::string> PlannedMacs()
{
    std::vector<std::string> macs;
    for (const auto& [device, ip] : kPlanned) {
        // Strips " siteN" from the key, leaving the MAC.
        macs.push_back(device.substr(0, device.find(' ')));
    }
    return macs;
}

TEST_F(FleetTest, TheInventoryHoldsEveryDeviceOfEverySiteAndSaysWhatIsHeardTwice)
{
    const ProgramRun run = Playbook(QStringLiteral("inventory.yml"), {"-l", "sites"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("02-00-00-01-00-01 was heard at site1 and site2"), std::string::npos)
        << run.out;
    const std::map<std::string, std::string> expected{
        {"02-00-00-01-00-01 site1", "10.201.1.100"}, {"02-00-00-01-00-02 site1", "10.201.1.101"},
        {"02-00-00-01-00-03 site1", "10.201.1.102"}, {"02-00-00-01-01-01 site1", "10.201.1.150"},
        {"02-00-00-01-01-02 site1", "10.201.1.151"}, {"02-00-00-02-00-01 site2", "10.201.1.100"},
        {"02-00-00-02-00-02 site2", "10.201.1.101"}, {"02-00-00-02-00-03 site2", "10.201.1.102"},
        {"02-00-00-02-01-01 site2", "10.201.1.150"}, {"02-00-00-02-01-02 site2", "10.201.1.151"},
        {"02-00-00-01-00-01 site2", "10.201.1.120"}, {"02-00-00-02-09-09 site2", "10.201.1.130"},
        {kRestarting + " site1", "10.201.1.140"},
    };
    EXPECT_EQ(Inventory(), expected);
    // The CSV holds the same records, the site first.
    QFile csv(Path(QStringLiteral("inventory.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
    // The header and the thirteen records.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_TRUE(lines[0].startsWith("site,family,product,")) << lines[0].toStdString();
}

TEST_F(FleetTest, CommissioningSetsEveryPlannedDeviceOnceAndRestoreTakesThemBack)
{
    // As a German spreadsheet writes them, with a column of the admin's own that the results
    // carry home.
    for (const char* site : {"site1", "site2"}) {
        // Semicolon-separated with CRLF line ends and an extra location column; the trailing
        // ";;;;" row is an empty one the plan must accept.
        std::string plan = "MAC Address;IP Address;Subnet Mask;Default Gateway;location\r\n";
        for (const auto& [device, ip] : kPlanned) {
            // Each site's plan takes only the kPlanned entries whose key ends with its site name.
            if (device.ends_with(site)) {
                plan += device.substr(0, device.find(' ')) + "; " + ip +
                        ";255.255.255.0;10.201.1.1;Hall " + site + "\r\n";
            }
        }
        Write(QStringLiteral("plans/%1.csv").arg(QLatin1String(site)), plan + ";;;;\r\n");
    }
    QDir().mkpath(Path(QStringLiteral("results")));
    // Taken before anything is sent, so check mode and restore can both be compared with it.
    const std::map<std::string, std::string> before = Inventory();

    // Check mode: every site's dry run, nothing sent.
    const std::size_t sentBefore = ConfigurationsFor(PlannedMacs());
    const ProgramRun dry = Playbook(QStringLiteral("commission.yml"), {"-l", "sites", "--check"});
    ASSERT_EQ(dry.exitCode, 0) << dry.out << dry.err;
    // The configuration count is unchanged because check mode sends no configuration request.
    EXPECT_EQ(ConfigurationsFor(PlannedMacs()), sentBefore);
    EXPECT_EQ(Inventory(), before);

    const ProgramRun first = Playbook(QStringLiteral("commission.yml"), {"-l", "sites"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    // The devices, and their results saved on the controller.
    EXPECT_EQ(Changed(first), (std::map<std::string, int>{{"site1", 2}, {"site2", 2}}));
    std::map<std::string, std::string> now = Inventory();
    for (const auto& [device, ip] : kPlanned) {
        EXPECT_EQ(now[device], ip) << device;
    }

    QFile results(Path(QStringLiteral("results/site1.csv")));
    ASSERT_TRUE(results.open(QIODevice::ReadOnly));
    const QList<QByteArray> resultLines = results.readAll().trimmed().split('\n');
    // The header plus site 1's five planned devices.
    ASSERT_EQ(resultLines.size(), 6) << first.out; // the header and five devices
    for (const QByteArray& line : resultLines) {
        // Every line ends with the plan's location column, carried through from the plan to the
        // results.
        EXPECT_TRUE(line.trimmed().endsWith(",product,label,location") ||
                    line.trimmed().endsWith(",Hall site1"))
            << line.toStdString();
    }
    results.close();

    const ProgramRun again = Playbook(QStringLiteral("commission.yml"), {"-l", "sites"});
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    // Every device already has its settings, so nothing changes on either host.
    EXPECT_EQ(Changed(again), (std::map<std::string, int>{{"site1", 0}, {"site2", 0}}));

    const ProgramRun back = Playbook(QStringLiteral("restore.yml"), {"-l", "sites", "-v"});
    ASSERT_EQ(back.exitCode, 0) << back.out << back.err;
    QFile saved(Path(QStringLiteral("results/site1.csv")));
    // Opened only so a failure can show the results restore worked from.
    saved.open(QIODevice::ReadOnly);
    EXPECT_EQ(Inventory(), before) << saved.readAll().toStdString() << back.out;
}

// A device that restarts to take its settings is not heard with them in time: its site's task
// fails, a change all the same, for it did move; its results come home, a later run that sends
// nothing keeps them, and restore, given longer than the restart, takes it back.
TEST_F(FleetTest, ADeviceThatRestartsWithItsSettingsIsChangedAndBroughtBack)
{
    Write("restarting/site1.csv",
          "mac,ip,netmask,gateway\n" + kRestarting + ",10.201.1.46,255.255.255.0,10.201.1.1\n");
    const QString results = QStringLiteral("restarting/results/site1.csv");
    // The -e options here override Playbook's default plan and results folders, so this case works
    // in its own.
    const QStringList site{"-l", "site1",
                           "-e", "netfindra_plans=" + Path("restarting"),
                           "-e", "netfindra_results=" + Path("restarting/results")};
    const std::size_t sentBefore = ConfigurationsFor({kRestarting});

    const ProgramRun commissioned = Playbook(QStringLiteral("commission.yml"), site);
    EXPECT_NE(commissioned.exitCode, 0) << commissioned.out;
    const std::size_t fatal = commissioned.out.find("fatal: [site1]: FAILED!");
    ASSERT_NE(fatal, std::string::npos) << commissioned.out;
    const std::string failure =
        commissioned.out.substr(fatal, commissioned.out.find('\n', fatal) - fatal);
    // The task fails but still reports a change, because the configuration was sent and the device
    // moved.
    EXPECT_NE(failure.find("\"changed\": true"), std::string::npos) << failure;
    EXPECT_NE(failure.find("1 no-answer"), std::string::npos) << failure;
    EXPECT_GT(ConfigurationsFor({kRestarting}), sentBefore);
    const std::string saved = Read(results);
    EXPECT_NE(saved.find(kRestarting + ",json,no-answer,"), std::string::npos) << saved;
    EXPECT_NE(saved.find(",10.201.1.140,"), std::string::npos) << saved;

    // Back from its restart, asked until it answers: it has the new settings.
    const std::string device = kRestarting + " site1";
    std::map<std::string, std::string> now;
    // Up to six inventories, stopping as soon as the device answers with its new IP.
    for (int round = 0; round < 6 && now[device] != "10.201.1.46"; ++round) {
        now = Inventory(QStringLiteral("site1"));
    }
    ASSERT_EQ(now[device], "10.201.1.46");

    const ProgramRun again = Playbook(QStringLiteral("commission.yml"), site);
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    // The device already has the settings, so no configuration is sent and the earlier results
    // stay as they were.
    EXPECT_EQ(Read(results), saved);

    const ProgramRun back =
        Playbook(QStringLiteral("restore.yml"), site + QStringList{"-e", "netfindra_verify=20"});
    EXPECT_EQ(back.exitCode, 0) << back.out << back.err;
    EXPECT_EQ(Inventory(QStringLiteral("site1"))[device], "10.201.1.140") << back.out;
}

// One device's wanted settings: a dry run shows the change and sends nothing, the run verifies
// it, the next run finds it set and sends nothing.
TEST_F(FleetTest, OneDeviceIsSetOnceAndItsChangeShownFirst)
{
    // Runs the module ad hoc on site1 for device 02-00-00-01-00-03 with the given IP.
    const auto device = [this](const QString& ip, const QStringList& extra) {
        QStringList arguments{"-i",
                              QString::fromStdString(Variable("NETFINDRA_SITES_INVENTORY")),
                              "site1",
                              "-m",
                              "netfindra.fleet.netfindra_device",
                              "-a",
                              "mac=02-00-00-01-00-03 ip=" + ip +
                                  " netmask=255.255.255.0 gateway=10.201.1.1 adapter=seg0 verify=3 "
                                  "cli=" NETFINDRA_CLI_PATH};
        arguments += extra;
        return RunProgram(QStringLiteral("ansible"), arguments, Environment(), 120000);
    };
    const std::vector<std::string> mac{"02-00-00-01-00-03"};
    const std::size_t sentBefore = ConfigurationsFor(mac);
    const ProgramRun dry = device(QStringLiteral("10.201.1.77"), {"--check", "--diff"});
    EXPECT_EQ(dry.exitCode, 0) << dry.out << dry.err;
    EXPECT_NE(dry.out.find("site1 | CHANGED"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("-    \"ip\": \"10.201.1.102\""), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("+    \"ip\": \"10.201.1.77\""), std::string::npos) << dry.out;
    EXPECT_EQ(ConfigurationsFor(mac), sentBefore);

    const ProgramRun set = device(QStringLiteral("10.201.1.77"), {});
    EXPECT_EQ(set.exitCode, 0) << set.out << set.err;
    EXPECT_NE(set.out.find("site1 | CHANGED"), std::string::npos) << set.out;
    EXPECT_NE(set.out.find("\"result\": \"verified\""), std::string::npos) << set.out;
    const std::size_t sent = ConfigurationsFor(mac);
    EXPECT_GT(sent, sentBefore);

    const ProgramRun again = device(QStringLiteral("10.201.1.77"), {});
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    // SUCCESS and not CHANGED: the device is found already set, and the count below shows nothing
    // was sent.
    EXPECT_NE(again.out.find("site1 | SUCCESS"), std::string::npos) << again.out;
    EXPECT_EQ(ConfigurationsFor(mac), sent);

    // As it was, for the cases after.
    EXPECT_EQ(device(QStringLiteral("10.201.1.102"), {}).exitCode, 0);
}

TEST_F(FleetTest, WhatCannotWorkFailsSayingWhy)
{
    struct Case
    {
        const char* name;
        std::function<ProgramRun()> run;
        std::string said;
        // Checked against both the task's "changed" value and the configuration count over the
        // three MACs used here.
        bool sent; // whether a configuration request went out, and so the task changed
    };
    Write("bad/site1.csv", "mac,ip,netmask,gateway\n"
                           "02-00-00-01-00-01,10.201.1.61,255.255.255.0,10.201.1.1\n"
                           "02-00-00-01-00-02,10.201.1.300,255.255.255.0,10.201.1.1\n");
    const Case cases[] = {
        {"a host without netfindra-cli",
         [this] {
             return Playbook(QStringLiteral("inventory.yml"), {"-l", "bare"});
         },
         "netfindra-cli was not found on PATH: install the netfindra package on this host or "
         "set the cli option",
         false},
        {"a device that keeps its settings",
         [this] {
             return RunProgram(QStringLiteral("ansible"),
                               {"-i", QString::fromStdString(Variable("NETFINDRA_SITES_INVENTORY")),
                                "site2", "-m", "netfindra.fleet.netfindra_device", "-a",
                                "mac=02-00-00-02-09-09 ip=10.201.1.99 netmask=255.255.255.0 "
                                "gateway=10.201.1.1 adapter=seg0 verify=2 cli=" NETFINDRA_CLI_PATH},
                               Environment(), 120000);
         },
         "02-00-00-02-09-09 did not take its settings: answered-unchanged", true},
        {"a plan with a bad row",
         [this] {
             return Playbook(QStringLiteral("commission.yml"),
                             {"-l", "site1", "-e", "netfindra_plans=" + Path("bad")});
         },
         "refused, nothing sent: line 3: IP \\\"10.201.1.300\\\" is not an IPv4 address", false},
        {"an inventory into a folder that is not there",
         [this] {
             return Playbook(QStringLiteral("inventory.yml"),
                             {"-l", "sites", "-e", "netfindra_output=" + Path("absent")});
         },
         "cannot write " + Path("absent/inventory.csv").toStdString() + ": the folder " +
             Path("absent").toStdString() + " does not exist",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t sentBefore =
            ConfigurationsFor({"02-00-00-01-00-01", "02-00-00-01-00-02", "02-00-00-02-09-09"});
        const ProgramRun run = c.run();
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out << run.err;
        EXPECT_EQ(run.out.find("Traceback"), std::string::npos) << run.out;
        // Each case must report a change exactly when it sent a configuration.
        EXPECT_NE(run.out.find(c.sent ? "\"changed\": true" : "\"changed\": false"),
                  std::string::npos)
            << run.out;
        // Compares whether any configuration naming the three MACs went out with the case's sent
        // flag.
        EXPECT_EQ(ConfigurationsFor(
                      {"02-00-00-01-00-01", "02-00-00-01-00-02", "02-00-00-02-09-09"}) > sentBefore,
                  c.sent);
    }
}

TEST_F(FleetTest, TheModulesAreDocumentedImportAndTheCollectionBuildsOffline)
{
    for (const std::string& module : kModules) {
        SCOPED_TRACE(module);
        const ProgramRun doc =
            RunProgram(QStringLiteral("ansible-doc"),
                       {"-t", "module", QString::fromStdString("netfindra.fleet." + module)},
                       Environment(), 60000);
        EXPECT_EQ(doc.exitCode, 0) << doc.err;
        // Both sections must be present in ansible-doc's rendering of each module.
        EXPECT_NE(doc.out.find("EXAMPLES"), std::string::npos) << doc.out;
        EXPECT_NE(doc.out.find("RETURN VALUES"), std::string::npos) << doc.out;
        QProcessEnvironment environment = Environment();
        environment.insert(QStringLiteral("PYTHONPATH"), kCollections);
        // Importing with PYTHONPATH at the collections root checks that each module loads as a
        // python module.
        const ProgramRun imported = RunProgram(
            QStringLiteral("/usr/bin/python3"),
            {"-c", QString::fromStdString("import ansible_collections.netfindra.fleet.plugins."
                                          "modules." +
                                          module)},
            environment, 60000);
        EXPECT_EQ(imported.exitCode, 0) << imported.err;
    }
    const QString collection =
        kCollections + QStringLiteral("/ansible_collections/netfindra/fleet");
    const ProgramRun built =
        RunProgram(QStringLiteral("ansible-galaxy"),
                   {"collection", "build", collection, "--output-path", m_folder.path()},
                   Environment(), 120000);
    EXPECT_EQ(built.exitCode, 0) << built.out << built.err;
    // The collection is versioned apart from the program.
    QFile galaxy(collection + QStringLiteral("/galaxy.yml"));
    ASSERT_TRUE(galaxy.open(QIODevice::ReadOnly));
    QString version;
    for (const QByteArray& line : galaxy.readAll().split('\n')) {
        if (line.startsWith("version: ")) {
            // mid(9) skips "version: ", leaving the version text.
            version = QString::fromUtf8(line.mid(9).trimmed());
        }
    }
    // ansible-galaxy names the tarball namespace-name-version.tar.gz, so the name depends on
    // galaxy.yml's version.
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("netfindra-fleet-%1.tar.gz").arg(version))))
        << built.out;
}

} // namespace
