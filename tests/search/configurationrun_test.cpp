// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration run over a recording link: the devices behind it learn, take or ignore
// their settings, and the host's one adapter goes down, loses its address or leaves, as the
// test says. No socket, no root.
#include "protocol/dottedquad.h"
#include "protocol/frame.h"
#include "search/configuration/configurationrun.h"
#include "search/searchcontroller.h"
#include "tests/support/fakedevices.h"
#include "tests/support/recordinglink.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <optional>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

namespace {

// The MAC of the one device that most cases configure. Spoofers and other devices are built from
// it or next to it.
const char* const kMac = "02-00-00-00-01-0A";

// The settings every case sends.
WantedDevice Wanted(std::optional<DeviceFamily> family = {})
{
    // The line field is left to its default. Dhcp is unset, so the run sends no DHCP change.
    return {kMac, "10.201.1.50", "255.255.255.0", "10.201.1.1", std::nullopt, family};
}

// A fake device answering as kMac in the given family. Its other FakeDevice fields keep their
// defaults.
FakeDevice Device(DeviceFamily family = DeviceFamily::Json)
{
    FakeDevice device;
    device.family = family;
    device.mac = kMac;
    return device;
}

class RunTest : public testing::Test
{
protected:
    // Members are built in declaration order, so m_link exists before m_search and m_devices take
    // it. The lambda returns a copy of m_host each time it is called, so a test that changes
    // m_host changes what the search sees on its next look.
    RunTest() : m_search(m_link, [this] { return m_host; }), m_devices(m_link)
    {
        m_search.DrawInstance();
        m_search.Listen({PlaceOf(m_host.front())}, Listening::Both);
    }

    // Heard before the run, as a search lists it: the run knows its family and settings.
    void Discover()
    {
        // The wait ends only once the link holds no waiting request, so every discovery answer has
        // arrived before the run is built.
        m_search.Discover();
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_link.Waiting() == 0; }));
    }

    // Starts a run of the one device and waits until it is over.
    void RunOver(ConfigurationRun& run, ConfigurationRun::Timing timing,
                 ConfigurationRun::Checks checks = {})
    {
        // The surroundings come from the current host and the search's places. With sendQuestioned
        // set, questions never stop these runs, though refusals still can.
        checks.around = SurroundingsOf(m_host, m_search.Places());
        checks.sendQuestioned = true;
        run.Start(timing, checks);
        ASSERT_TRUE(QTest::qWaitFor([&run] { return run.IsOver(); }, 10000));
    }

    // The count covers every configure request recorded since the fixture was built, not just the
    // current run's.
    std::size_t Configures() const { return m_link.SentOf(cmdConfigure).size(); }

    // Quick, with room for several rounds of asking.
    static constexpr ConfigurationRun::Timing kQuick{200, 1500, 100};

    std::vector<HostAdapter> m_host{FakeAdapter()};
    RecordingLink m_link;
    SearchController m_search;
    FakeDevices m_devices;
};

// One device's story: how it is added, what checks the run has, and the verdict and number of
// configure requests expected.
struct VerdictCase
{
    const char* name;
    FakeDevice device;
    bool absent = false;     // no device answers
    bool listed = false;     // heard before the run, and silent afterwards when it is so
    bool alreadySet = false; // it holds the settings already
    ConfigurationRun::Checks checks{};
    // This replaces the verify time of kQuick for the case. Zero makes the run only send.
    int verifyMs = 1500;
    Verdict verdict = Verdict::Verified;
    std::size_t configures = 1; // configuration requests sent
};

void PrintTo(const VerdictCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunVerdictTest : public RunTest, public testing::WithParamInterface<VerdictCase>
{
};

TEST_P(RunVerdictTest, EachDeviceComesToItsVerdictWithAsManyRequestsAsItNeeds)
{
    const VerdictCase& c = GetParam();
    // An absent case adds no fake device at all, so the run hears nobody.
    if (!c.absent) {
        FakeDevice& device = m_devices.Add(c.device);
        if (c.alreadySet) {
            device.ip = Wanted().ip;
        }
        // A listed device is made to answer the discovery, then set back to its case's silence. So
        // a Silent device is listed, yet quiet during the run.
        if (c.listed) {
            device.silent = false;
            Discover();
            device.silent = c.device.silent;
        }
    }
    // A device listed is handed over with its family, as the front ends hand it.
    ConfigurationRun run(m_search,
                         {Wanted(c.listed ? std::optional(c.device.family) : std::nullopt)},
                         Listening::Both);
    // The spy counts Decided signals. A single-device run is expected to emit exactly one,
    // whatever its verdict.
    QSignalSpy decided(&run, &ConfigurationRun::Decided);
    ConfigurationRun::Timing timing = kQuick;
    timing.verifyMs = c.verifyMs;
    RunOver(run, timing, c.checks);

    ASSERT_EQ(run.Devices().size(), 1u);
    const ConfigurationRun::Device& device = run.Devices().front();
    EXPECT_EQ(run.VerdictOf(device), c.verdict) << VerdictText(run.VerdictOf(device)).toStdString();
    EXPECT_EQ(Configures(), c.configures);
    EXPECT_EQ(decided.count(), 1);
    EXPECT_FALSE(run.Failure());
    if (!c.absent) {
        // The family and the MAC are the device's own, learnt or listed.
        EXPECT_EQ(device.wanted.family, c.device.family);
        // Before holds the settings the device reported before it was changed, so it is never
        // empty once the device was heard.
        EXPECT_FALSE(device.before.empty());
    }
    // A request that left carries the run's instance number and the settings in the family's
    // payload.
    for (const RecordingLink::Request& sent : m_link.SentOf(cmdConfigure)) {
        // Each request names the search's instance and comes from interface 7. The payload is
        // built from the family and the settings the run ended with.
        EXPECT_EQ(sent.instance, m_search.Instance());
        EXPECT_EQ(sent.payload, ConfigurationPayload(c.device.family, device.wanted));
        EXPECT_EQ(sent.from.interfaceIndex, 7);
    }
}

// A device told to ignore that many configure requests. The case counts show each ignored request
// leading to one more send.
FakeDevice Ignoring(int configures, DeviceFamily family = DeviceFamily::Json)
{
    FakeDevice device = Device(family);
    device.ignoresConfigures = configures;
    return device;
}

FakeDevice Silent()
{
    FakeDevice device = Device();
    device.silent = true;
    return device;
}

// Checks for a run that only reports what it would send.
ConfigurationRun::Checks DryRun()
{
    ConfigurationRun::Checks checks;
    checks.dryRun = true;
    return checks;
}

// Checks that send even to a device that already holds the settings.
ConfigurationRun::Checks SendAlreadySet()
{
    ConfigurationRun::Checks checks;
    checks.sendAlreadySet = true;
    return checks;
}

// Worked counts: Ignoring(1) needs 2 configures and Ignoring(2) needs 3. Ignoring(100) stops at
// kMaxSends with AnsweredUnchanged. An already-set device is sent nothing unless told, and is then
// verified after one send. A dry run sends 0 with WouldSend. A zero verify time leaves a listed
// device Sent.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, RunVerdictTest,
    testing::Values(
        VerdictCase{.name = "learnt_then_verified", .device = Device()},
        VerdictCase{.name = "listed_then_verified", .device = Device(), .listed = true},
        // A text-family device answers a configuration with nothing: the next discovery hears it.
        VerdictCase{.name = "text_family_verified_when_asked_again",
                    .device = Device(DeviceFamily::Text)},
        VerdictCase{
            .name = "lost_request_sent_again_and_verified", .device = Ignoring(1), .configures = 2},
        VerdictCase{.name = "lost_text_request_sent_again_and_verified",
                    .device = Ignoring(1, DeviceFamily::Text),
                    .configures = 2},
        VerdictCase{
            .name = "lost_twice_sent_until_verified", .device = Ignoring(2), .configures = 3},
        VerdictCase{.name = "ignoring_device_sent_a_bounded_number_of_times",
                    .device = Ignoring(100),
                    .verdict = Verdict::AnsweredUnchanged,
                    .configures = ConfigurationRun::kMaxSends},
        VerdictCase{.name = "ignoring_text_device_sent_a_bounded_number_of_times",
                    .device = Ignoring(100, DeviceFamily::Text),
                    .verdict = Verdict::AnsweredUnchanged,
                    .configures = ConfigurationRun::kMaxSends},
        VerdictCase{.name = "listed_then_silent",
                    .device = Silent(),
                    .listed = true,
                    .verifyMs = 500,
                    .verdict = Verdict::NoAnswer},
        VerdictCase{.name = "never_heard",
                    .device = Device(),
                    .absent = true,
                    .verdict = Verdict::NotFound,
                    .configures = 0},
        VerdictCase{.name = "already_set_not_sent",
                    .device = Device(),
                    .alreadySet = true,
                    .verdict = Verdict::AlreadySet,
                    .configures = 0},
        VerdictCase{.name = "already_set_sent_when_told",
                    .device = Device(),
                    .alreadySet = true,
                    .checks = SendAlreadySet()},
        VerdictCase{.name = "dry_run_sends_nothing",
                    .device = Device(),
                    .checks = DryRun(),
                    .verdict = Verdict::WouldSend,
                    .configures = 0},
        VerdictCase{.name = "unverified_run_only_sends",
                    .device = Device(),
                    .listed = true,
                    .verifyMs = 0,
                    .verdict = Verdict::Sent}),
    [](const testing::TestParamInfo<VerdictCase>& run) { return std::string{run.param.name}; });

// Each device misses requests and loses answers as a busy link does; the run's asking again
// and sending again still verify every one, found by discovery or listed before.
TEST_F(RunTest, EveryDeviceIsVerifiedOnALinkThatLosesFrames)
{
    // There are sixty devices, alternating json and text, with MACs ...02-00 to ...02-3B. They now
    // sit at .100 to .159 and are sent to .30 to .89. The two ranges never overlap, so no device
    // has to wait for another to move.
    constexpr int kDevices = 60;
    std::vector<WantedDevice> wanted;
    for (int i = 0; i < kDevices; ++i) {
        FakeDevice device;
        device.family = i % 2 == 0 ? DeviceFamily::Json : DeviceFamily::Text;
        device.mac = QStringLiteral("02-00-00-00-02-%1")
                         .arg(i, 2, 16, QLatin1Char('0'))
                         .toUpper()
                         .toStdString();
        device.ip = "10.201.1." + std::to_string(100 + i);
        m_devices.Add(device);
        wanted.push_back({device.mac, "10.201.1." + std::to_string(30 + i), "255.255.255.0",
                          "10.201.1.1", std::nullopt, std::nullopt});
    }
    // The fake devices start losing frames. How much they lose is set by these two arguments.
    m_devices.Lose(0.15, 40);
    ConfigurationRun run(m_search, wanted, Listening::Both);
    // The designated initializers show the Timing field order: discovery, verify and rediscover
    // times, in milliseconds.
    RunOver(run, {.discoveryMs = 1000, .verifyMs = 4000, .rediscoverMs = 100});

    int resent = 0;
    for (const ConfigurationRun::Device& device : run.Devices()) {
        EXPECT_EQ(run.VerdictOf(device), Verdict::Verified) << device.wanted.mac;
        EXPECT_GE(device.sends, 1);
        EXPECT_LE(device.sends, ConfigurationRun::kMaxSends);
        resent += device.sends > 1 ? 1 : 0;
        // Field 3 of a result record holds the number of sends as an int64, and it must agree with
        // the device's own count.
        EXPECT_EQ(std::get<std::int64_t>(ResultRecord(run, device, {})[3].value), device.sends);
    }
    // The loss was felt: some requests went again.
    EXPECT_GT(resent, 0);
    // Every configure request on the link belongs to some device's sends. So the link's total
    // equals the sum of the sends.
    EXPECT_EQ(Configures(), static_cast<std::size_t>(std::accumulate(
                                run.Devices().begin(), run.Devices().end(), 0,
                                [](int sum, const ConfigurationRun::Device& device) {
                                    return sum + device.sends;
                                })));
}

// When no family is given, the run learns it by discovery. Every request before the first
// configure must be a discover, and there must be at least one.
TEST_F(RunTest, AFamilyNotGivenIsLearntByADiscoveryBeforeAnythingIsSent)
{
    m_devices.Add(Device(DeviceFamily::Text));
    ConfigurationRun run(m_search, {Wanted()}, Listening::Both);
    RunOver(run, kQuick);
    // A slow answer may have the discovery asked again first.
    const auto& sent = m_link.Sent();
    const auto configure =
        std::find_if(sent.begin(), sent.end(), [](const RecordingLink::Request& request) {
            return request.command == cmdConfigure;
        });
    ASSERT_NE(configure, sent.end());
    ASSERT_NE(configure, sent.begin());
    EXPECT_TRUE(std::all_of(sent.begin(), configure, [](const RecordingLink::Request& request) {
        return request.command == cmdDiscover;
    }));
    EXPECT_EQ(run.Devices().front().wanted.family, DeviceFamily::Text);
}

// The device that already holds .50 makes the plan refused. Start is called directly, not through
// RunOver, so sendQuestioned keeps the value Checks gives it.
TEST_F(RunTest, SettingsRefusedOnceTheDevicesAreHeardSendNothing)
{
    // The device heard holds the address the settings give another device.
    FakeDevice other = Device();
    other.mac = "02-00-00-00-01-0B";
    other.ip = Wanted().ip;
    m_devices.Add(other);
    m_devices.Add(Device());
    ConfigurationRun run(m_search, {Wanted()}, Listening::Both);
    QSignalSpy decided(&run, &ConfigurationRun::Decided);
    ConfigurationRun::Checks checks;
    checks.around = SurroundingsOf(m_host, m_search.Places());
    run.Start(kQuick, checks);
    ASSERT_TRUE(QTest::qWaitFor([&run] { return run.IsOver(); }, 10000));
    ASSERT_TRUE(run.Failure());
    // The refusal ends the run with a RefusedError as its Failure. No request is sent and no
    // device is Decided.
    EXPECT_THROW(std::rethrow_exception(run.Failure()), RefusedError);
    EXPECT_EQ(Configures(), 0u);
    EXPECT_EQ(decided.count(), 0);
}

// A second answerer as the device's MAC, from another address of its segment: the device and
// the spoofer, in the order they answer.
struct SpoofCase
{
    // Two answerers for one device. The verdict expected is Conflict unless a case sets another.
    // Sources lists the two answering addresses, separated by a space.
    const char* name;
    FakeDevice first;
    FakeDevice second;
    bool listed = false; // both heard before the run, the device handed over with its family
    Verdict verdict = Verdict::Conflict;
    const char* sources = "10.201.1.20 10.201.1.30";
};

void PrintTo(const SpoofCase& c, std::ostream* out)
{
    *out << c.name;
}

// A json fake device with the given MAC, answering from the given address.
FakeDevice At(const char* mac, const char* ip)
{
    FakeDevice device = Device();
    device.mac = mac;
    device.ip = ip;
    return device;
}

// Settings for a json device. Restoring marks the entry as a give-back of earlier settings, which
// lets several devices share an address.
WantedDevice To(const char* mac, const char* ip, bool restoring = false)
{
    WantedDevice wanted{mac, ip, "255.255.255.0", "10.201.1.1", std::nullopt, DeviceFamily::Json};
    wanted.restoring = restoring;
    return wanted;
}

// What a run of `wanted` does with the checks the command line runs without --force.
struct MoveCase
{
    const char* name;
    std::vector<FakeDevice> devices;
    std::vector<WantedDevice> wanted;
    std::optional<RefusedError::Kind> refused{}; // none: every device verified
    std::vector<std::string> order{};            // the MACs in the order they were sent
    int notes = 0;
};

void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.name;
}

// The spoofer answers as the device's MAC from .30, an address of its own on the segment.
FakeDevice Spoofer(const char* mac = kMac)
{
    FakeDevice spoofer = Device();
    spoofer.mac = mac;
    spoofer.ip = "10.201.1.30";
    spoofer.source = "10.201.1.30";
    return spoofer;
}

// A lurking spoofer stays out of discovery, so it shows itself only when a configure request
// reaches it.
FakeDevice Lurking(FakeDevice spoofer)
{
    spoofer.answersDiscovery = false;
    return spoofer;
}

class RunSpoofTest : public RunTest, public testing::WithParamInterface<SpoofCase>
{
};

// Whoever answers first, two sources for one MAC end in Conflict, and the run is never AllGood.
TEST_P(RunSpoofTest, ASecondAnswererIsAConflictNeverAVerification)
{
    const SpoofCase& c = GetParam();
    m_devices.Add(c.first);
    m_devices.Add(c.second);
    if (c.listed) {
        Discover();
    }
    ConfigurationRun run(m_search,
                         {Wanted(c.listed ? std::optional(DeviceFamily::Json) : std::nullopt)},
                         Listening::Both);
    RunOver(run, kQuick);
    const ConfigurationRun::Device& device = run.Devices().front();
    EXPECT_EQ(run.VerdictOf(device), c.verdict) << VerdictText(run.VerdictOf(device)).toStdString();
    EXPECT_FALSE(run.AllGood());
    EXPECT_EQ(ConflictText(device).toStdString(),
              std::string{"two devices answer as "} + kMac + ", from " +
                  std::string{c.sources}.replace(11, 1, " and "));
    // The request names the text typed, the device's own.
    for (const RecordingLink::Request& sent : m_link.SentOf(cmdConfigure)) {
        // Even when a differently spelled spoofer answers first, the payload carries kMac as
        // typed, not the spoofer's spelling.
        EXPECT_EQ(sent.payload, ConfigurationPayload(DeviceFamily::Json, Wanted()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spoofers, RunSpoofTest,
    testing::Values(
        // The device keeps its settings; the spoofer answers with them, from its own address.
        SpoofCase{.name = "lurking_spoofer_answers_the_request",
                  .first = Ignoring(10),
                  .second = Lurking(Spoofer())},
        SpoofCase{.name = "lurking_spoofer_of_a_listed_device",
                  .first = Ignoring(10),
                  .second = Lurking(Spoofer()),
                  .listed = true},
        // The list showed two sources already: taking the settings proves nothing.
        SpoofCase{.name = "both_listed_device_takes_it",
                  .first = Device(),
                  .second = Spoofer(),
                  .listed = true},
        // Answering first in another spelling, the spoofer is not taken for the device typed.
        SpoofCase{.name = "respelled_spoofer_answers_first",
                  .first = Spoofer("02:00:00:00:01:0a"),
                  .second = Device(),
                  .sources = "10.201.1.20 10.201.1.30"}),
    [](const testing::TestParamInfo<SpoofCase>& run) { return std::string{run.param.name}; });

// The device ignores its first request, so it is heard from its old address and then its new one.
// One device changing address is no second source: otherSource stays 0.
TEST_F(RunTest, OneAnswererFromItsOldThenItsNewAddressIsVerified)
{
    m_devices.Add(Ignoring(1));
    ConfigurationRun run(m_search, {Wanted()}, Listening::Both);
    RunOver(run, kQuick);
    const ConfigurationRun::Device& device = run.Devices().front();
    EXPECT_EQ(run.VerdictOf(device), Verdict::Verified);
    EXPECT_EQ(device.otherSource, 0u);
}

// The dotted spelling matches both the colon and the dash spelling heard. The run stops with an
// Asked RefusedError naming two devices, and sends nothing. SendQuestioned is not set here.
TEST_F(RunTest, AMacTypedInNeitherSpellingHeardIsAskedAboutAndNothingSent)
{
    m_devices.Add(Spoofer("02:00:00:00:01:0a"));
    m_devices.Add(Device());
    WantedDevice wanted = Wanted();
    wanted.mac = "0200.0000.010a";
    ConfigurationRun run(m_search, {wanted}, Listening::Both);
    ConfigurationRun::Checks checks;
    checks.around = SurroundingsOf(m_host, m_search.Places());
    run.Start(kQuick, checks);
    ASSERT_TRUE(QTest::qWaitFor([&run] { return run.IsOver(); }, 10000));
    ASSERT_TRUE(run.Failure());
    try {
        std::rethrow_exception(run.Failure());
    } catch (const RefusedError& refused) {
        EXPECT_EQ(refused.What(), RefusedError::Kind::Asked);
        EXPECT_TRUE(refused.Reasons().join(u' ').contains(QStringLiteral("two devices")))
            << refused.what();
    }
    EXPECT_EQ(Configures(), 0u);
}

class RunMoveTest : public RunTest, public testing::WithParamInterface<MoveCase>
{
};

// The devices are discovered first. A refused plan is expected as a RefusedError thrown out of
// start(). The FAIL() line is reached only if nothing is thrown.
TEST_P(RunMoveTest, AddressesMovedWithinABatchAreNeverHeldTwice)
{
    const MoveCase& c = GetParam();
    for (const FakeDevice& device : c.devices) {
        m_devices.Add(device);
    }
    Discover();
    ConfigurationRun run(m_search, c.wanted, Listening::Both);
    ConfigurationRun::Checks checks;
    checks.around = SurroundingsOf(m_host, m_search.Places());
    const auto start = [&] {
        run.Start(kQuick, checks);
        ASSERT_TRUE(QTest::qWaitFor([&run] { return run.IsOver(); }, 10000));
    };
    if (c.refused) {
        try {
            start();
            FAIL() << "not refused";
        } catch (const RefusedError& error) {
            EXPECT_EQ(error.What(), *c.refused) << error.what();
        }
        EXPECT_EQ(Configures(), 0u);
        return;
    }
    start();
    EXPECT_FALSE(run.Failure());
    for (const ConfigurationRun::Device& device : run.Devices()) {
        EXPECT_EQ(run.VerdictOf(device), Verdict::Verified) << device.wanted.mac;
    }
    std::vector<std::string> order;
    // Each configure payload is searched for each wanted MAC text, so order lists the devices in
    // the order their requests left, repeats included.
    for (const RecordingLink::Request& sent : m_link.SentOf(cmdConfigure)) {
        for (const WantedDevice& wanted : c.wanted) {
            if (sent.payload.find(wanted.mac) != std::string::npos) {
                order.push_back(wanted.mac);
            }
        }
    }
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(run.Notes().size(), static_cast<qsizetype>(c.notes))
        << run.Notes().join(u'|').toStdString();
}

// Three MACs that differ only in the last byte, for plans where addresses move between them.
const char* const kA = "02-00-00-00-02-0A";
const char* const kB = "02-00-00-00-02-0B";
const char* const kC = "02-00-00-00-02-0C";

// The device ignores its first configure request, so it is heard with its new address only after a
// second send.
FakeDevice Slow(FakeDevice device)
{
    device.ignoresConfigures = 1;
    return device;
}

// Worked orders: when A takes B's .107 and B moves to .97, B goes first. If B's first request is
// lost, B is sent twice before A. In a chain, C goes first, then B, then A. A swap cannot be
// ordered and is refused. Three restores to one .10 address go in plan order with one note. The
// same sharing without restoring is refused. Device C left alone at .10 refuses the batch too.
INSTANTIATE_TEST_SUITE_P(
    Moves, RunMoveTest,
    testing::Values(
        // A takes B's address, B moves on: B goes first, A once B is heard with its new one.
        MoveCase{.name = "shift_sends_the_leaver_first",
                 .devices = {At(kA, "10.201.1.106"), At(kB, "10.201.1.107")},
                 .wanted = {To(kA, "10.201.1.107"), To(kB, "10.201.1.97")},
                 .order = {kB, kA}},
        // B's first request is lost: A waits until B has left, not only until B was sent.
        MoveCase{.name = "shift_waits_for_the_leaver_to_be_heard",
                 .devices = {At(kA, "10.201.1.106"), Slow(At(kB, "10.201.1.107"))},
                 .wanted = {To(kA, "10.201.1.107"), To(kB, "10.201.1.97")},
                 .order = {kB, kB, kA}},
        MoveCase{
            .name = "chain_of_three",
            .devices = {At(kA, "10.201.1.106"), At(kB, "10.201.1.107"), At(kC, "10.201.1.108")},
            .wanted = {To(kA, "10.201.1.107"), To(kB, "10.201.1.108"), To(kC, "10.201.1.97")},
            .order = {kC, kB, kA}},
        MoveCase{.name = "swap_is_refused",
                 .devices = {At(kA, "10.201.1.106"), At(kB, "10.201.1.107")},
                 .wanted = {To(kA, "10.201.1.107"), To(kB, "10.201.1.106")},
                 .refused = RefusedError::Kind::Refused},
        // A factory batch given back its one address: told, not asked.
        MoveCase{
            .name = "restore_to_a_shared_address",
            .devices = {At(kA, "10.201.1.106"), At(kB, "10.201.1.107"), At(kC, "10.201.1.108")},
            .wanted = {To(kA, "10.201.1.10", true), To(kB, "10.201.1.10", true),
                       To(kC, "10.201.1.10", true)},
            .order = {kA, kB, kC},
            .notes = 1},
        MoveCase{.name = "one_address_given_twice_is_refused",
                 .devices = {At(kA, "10.201.1.106"), At(kB, "10.201.1.107")},
                 .wanted = {To(kA, "10.201.1.10"), To(kB, "10.201.1.10")},
                 .refused = RefusedError::Kind::Refused},
        // Only the batch's own devices may share: one it leaves alone still refuses it.
        MoveCase{.name = "restore_onto_a_device_left_alone_is_refused",
                 .devices = {At(kA, "10.201.1.106"), At(kB, "10.201.1.107"), At(kC, "10.201.1.10")},
                 .wanted = {To(kA, "10.201.1.10", true), To(kB, "10.201.1.10", true)},
                 .refused = RefusedError::Kind::Refused}),
    [](const testing::TestParamInfo<MoveCase>& run) { return std::string{run.param.name}; });

TEST_F(RunTest, ResultsSayWhenWhereAndWhatAndADryRunWhatItWouldSend)
{
    m_devices.Add(Device());
    Discover();
    // The same listed device runs once as a dry run and once for real, and the record must read
    // the same both times.
    for (const bool dryRun : {true, false}) {
        ConfigurationRun run(m_search, {Wanted(DeviceFamily::Json)}, Listening::Both);
        ConfigurationRun::Checks checks;
        checks.dryRun = dryRun;
        RunOver(run, kQuick, checks);
        const Record record = ResultRecord(run, run.Devices().front(), {});
        // The record carries every result field, even when some are empty.
        ASSERT_EQ(record.size(), ResultFields().size());
        const auto field = [&record](std::string_view name) {
            const auto found = std::find_if(record.begin(), record.end(),
                                            [name](const Field& f) { return f.name == name; });
            // A missing field reads "(none)", so the comparison fails with a readable value rather
            // than crashing.
            return found == record.end() ? std::string{"(none)"} : ValueText(found->value);
        };
        EXPECT_EQ(field("ip"), Wanted().ip) << dryRun;
        EXPECT_EQ(field("netmask"), Wanted().netmask);
        EXPECT_EQ(field("gateway"), Wanted().gateway);
        EXPECT_EQ(field("dhcp"), "false");
        // Previous_ip is the address the device was discovered at, kept in a dry run too.
        EXPECT_EQ(field("previous_ip"), "10.201.1.20");
        EXPECT_EQ(field("adapter"), "nfeth0");
        EXPECT_EQ(field("product"), FamilyProduct(DeviceFamily::Json));
        EXPECT_TRUE(
            QDateTime::fromString(QString::fromStdString(field("time")), Qt::ISODate).isValid())
            << field("time");
    }
}

// A host that is no device answers on the link for the address the device is to get.
TEST_F(RunTest, AnAddressAHostHoldsIsAskedAboutBeforeAnythingIsSent)
{
    struct Case
    {
        const char* name;
        bool dryRun;
        bool sendQuestioned;
        bool asked; // a RefusedError of kind Asked
        std::size_t configures;
    };
    const Case cases[] = {
        {"asked", false, false, true, 0},
        {"asked_in_a_dry_run_too", true, false, true, 0},
        {"sent_when_told", false, true, false, 1},
    };
    m_devices.Add(Device());
    // A host that is no device answers on the link for .50, the address the device is to get.
    m_link.Hosts().Answer(*DottedQuadValue(Wanted().ip), "52:54:00:12:34:56");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = Configures();
        ConfigurationRun run(m_search, {Wanted()}, Listening::Both);
        ConfigurationRun::Checks checks;
        checks.around = SurroundingsOf(m_host, m_search.Places());
        // With askTheLink set, the run asks the link who holds each address before sending
        // anything.
        checks.askTheLink = true;
        checks.dryRun = c.dryRun;
        checks.sendQuestioned = c.sendQuestioned;
        run.Start(kQuick, checks);
        ASSERT_TRUE(QTest::qWaitFor([&run] { return run.IsOver(); }, 10000));
        // Configures counts across the whole loop, so each case checks only the difference made by
        // its own run.
        EXPECT_EQ(Configures() - before, c.configures);
        if (!c.asked) {
            EXPECT_FALSE(run.Failure());
            continue;
        }
        try {
            std::rethrow_exception(run.Failure());
        } catch (const RefusedError& error) {
            EXPECT_EQ(error.What(), RefusedError::Kind::Asked);
            EXPECT_EQ(error.Reasons(), QStringList{QStringLiteral(
                                           "10.201.1.50 is answered for by 52:54:00:12:34:56, "
                                           "which is no device of this list")});
        } catch (...) {
            ADD_FAILURE() << "not asked";
        }
    }
    // The link's host table must have been asked at least once across the three runs.
    EXPECT_FALSE(m_link.Hosts().AskedSoFar().empty());
}

// What becomes of the adapter while the run waits for answers.
struct AdapterCase
{
    // How the adapter fails, when, whether it recovers, and what the run should end with.
    const char* name;
    bool beforeSending; // the trouble is there as the run starts to send; else once sent
    void (*trouble)(std::vector<HostAdapter>& host);
    bool mends; // and is over a moment later
    std::optional<EndpointError::Kind> failure;
    Verdict verdict;
};

void PrintTo(const AdapterCase& c, std::ostream* out)
{
    *out << c.name;
}

// The adapter is still listed but marked not up.
void GoDown(std::vector<HostAdapter>& host)
{
    host.front().up = false;
}

// The adapter stays up but has no IPv4 address left.
void LoseTheAddress(std::vector<HostAdapter>& host)
{
    host.front().ipv4.clear();
}

// No host adapter remains, so the one the run uses is gone.
void Leave(std::vector<HostAdapter>& host)
{
    host.clear();
}

class RunAdapterTest : public RunTest, public testing::WithParamInterface<AdapterCase>
{
};

TEST_P(RunAdapterTest, AFlapIsWaitedOutAndALostAdapterEndsTheRun)
{
    const AdapterCase& c = GetParam();
    m_devices.Add(Device());
    Discover();
    ConfigurationRun run(m_search, {Wanted(DeviceFamily::Json)}, Listening::Both);
    ConfigurationRun::Checks checks;
    checks.around = SurroundingsOf(m_host, m_search.Places());
    checks.sendQuestioned = true;
    // A copy of the working adapters, put back when a case recovers.
    const std::vector<HostAdapter> healthy = m_host;
    const auto trouble = [this, &c, &run, &healthy] {
        c.trouble(m_host);
        if (c.mends) {
            // With run as its context object, Qt drops the single shot if the run is destroyed
            // first. The adapters recover 250 ms after the trouble starts.
            QTimer::singleShot(250, &run, [this, &healthy] { m_host = healthy; });
        }
    };
    if (c.beforeSending) {
        trouble();
    } else {
        // Its answer to the first request is lost as the adapter goes: it is sent again.
        m_devices[0].ignoresConfigures = 1;
    }
    // Positional Timing: 200 ms discovery, 1200 ms verify, 100 ms rediscovery, in the order the
    // designated initializers show.
    run.Start({200, 1200, 100}, checks);
    // Once-sent cases break the adapter only after Start has returned.
    if (!c.beforeSending) {
        trouble();
    }
    ASSERT_TRUE(QTest::qWaitFor([&run] { return run.IsOver(); }, 10000));

    const ConfigurationRun::Device& device = run.Devices().front();
    EXPECT_EQ(run.VerdictOf(device), c.verdict) << VerdictText(run.VerdictOf(device)).toStdString();
    if (c.failure) {
        ASSERT_TRUE(run.Failure());
        try {
            std::rethrow_exception(run.Failure());
        } catch (const EndpointError& error) {
            EXPECT_EQ(error.What(), *c.failure);
            // The error message starts with the adapter's name, so whoever reads it knows which
            // adapter failed.
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("nfeth0 ")))
                << error.what();
        }
    } else {
        EXPECT_FALSE(run.Failure());
    }
}

// Trouble that ends within the wait still gives Verified. Trouble that lasts ends the run with an
// EndpointError. The verdict is NotSent if the trouble came before sending, and AdapterLost if it
// came once the request was out.
INSTANTIATE_TEST_SUITE_P(
    Adapters, RunAdapterTest,
    testing::Values(
        AdapterCase{"down_before_sending_and_back", true, GoDown, true, {}, Verdict::Verified},
        AdapterCase{"address_gone_before_sending_and_back",
                    true,
                    LoseTheAddress,
                    true,
                    {},
                    Verdict::Verified},
        AdapterCase{"down_once_sent_and_back", false, GoDown, true, {}, Verdict::Verified},
        AdapterCase{"down_before_sending_for_good", true, GoDown, false,
                    EndpointError::Kind::AdapterDown, Verdict::NotSent},
        AdapterCase{"down_once_sent_for_good", false, GoDown, false,
                    EndpointError::Kind::AdapterDown, Verdict::AdapterLost},
        AdapterCase{"gone_before_sending", true, Leave, false, EndpointError::Kind::AdapterGone,
                    Verdict::NotSent},
        AdapterCase{"gone_once_sent", false, Leave, false, EndpointError::Kind::AdapterGone,
                    Verdict::AdapterLost}),
    [](const testing::TestParamInfo<AdapterCase>& run) { return std::string{run.param.name}; });

TEST_F(RunTest, ARequestThatCannotLeaveWithTheAdapterUpEndsTheRun)
{
    m_devices.Add(Device());
    Discover();
    // The link refuses every send while the adapter stays up. That is a SendFailed EndpointError,
    // and the device stays NotSent.
    m_link.FailSending(true);
    ConfigurationRun run(m_search, {Wanted(DeviceFamily::Json)}, Listening::Both);
    RunOver(run, kQuick);
    ASSERT_TRUE(run.Failure());
    try {
        std::rethrow_exception(run.Failure());
    } catch (const EndpointError& error) {
        EXPECT_EQ(error.What(), EndpointError::Kind::SendFailed);
    }
    EXPECT_EQ(run.VerdictOf(run.Devices().front()), Verdict::NotSent);
}

// Stopped while the device is looked for, or once its request is out.
struct CancelCase
{
    // Whether the device was listed before the run, whether it is stopped by Interrupt rather than
    // Cancel, and the verdict expected.
    const char* name;
    bool listed;
    bool interrupt;
    Verdict verdict;
};

void PrintTo(const CancelCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunCancelTest : public RunTest, public testing::WithParamInterface<CancelCase>
{
};

TEST_P(RunCancelTest, ACancelledRunEndsAtOnceAndSaysWhatWasSent)
{
    const CancelCase& c = GetParam();
    FakeDevice& device = m_devices.Add(Device());
    if (c.listed) {
        Discover();
    }
    // The device falls silent after any listing, so the run never hears it and is still waiting
    // when it is stopped.
    device.silent = true;
    ConfigurationRun run(m_search,
                         {Wanted(c.listed ? std::optional(DeviceFamily::Json) : std::nullopt)},
                         Listening::Both);
    QSignalSpy over(&run, &ConfigurationRun::Over);
    ConfigurationRun::Checks checks;
    checks.around = SurroundingsOf(m_host, m_search.Places());
    // Five-second times keep the run going until the test stops it.
    run.Start({5000, 5000, 1000}, checks);
    ASSERT_FALSE(run.IsOver());
    // Nothing may leave after the stop, so the count taken here must still hold at the end.
    const std::size_t sent = m_link.Sent().size();
    if (c.interrupt) {
        run.Interrupt();
    } else {
        run.Cancel();
    }
    // A stop takes effect at once: IsOver is already true and Over has fired once, without events
    // being processed. A stop is no Failure.
    EXPECT_TRUE(run.IsOver());
    EXPECT_EQ(over.count(), 1);
    EXPECT_EQ(run.VerdictOf(run.Devices().front()), c.verdict);
    EXPECT_FALSE(run.Failure());
    EXPECT_EQ(m_link.Sent().size(), sent);
}

// Unlisted and still being looked for, the device is NotSent after Cancel and Interrupted after
// Interrupt. A listed device's request is already out when the stop comes, with no events between
// Start and the stop, so both stops leave it Sent.
INSTANTIATE_TEST_SUITE_P(
    Stops, RunCancelTest,
    testing::Values(CancelCase{"cancelled_while_looking", false, false, Verdict::NotSent},
                    CancelCase{"interrupted_while_looking", false, true, Verdict::Interrupted},
                    CancelCase{"cancelled_once_sent", true, false, Verdict::Sent},
                    CancelCase{"interrupted_once_sent", true, true, Verdict::Sent}),
    [](const testing::TestParamInfo<CancelCase>& run) { return std::string{run.param.name}; });

} // namespace
