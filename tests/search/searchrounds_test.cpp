// SPDX-License-Identifier: GPL-3.0-or-later
// A search's rounds over a recording link whose devices miss requests: how many requests go out,
// what each round finds, and what is listed. No socket, no root.
#include "protocol/frame.h"
#include "search/configuration/configurationrun.h"
#include "search/searchcontroller.h"
#include "tests/support/fakedevices.h"
#include "tests/support/recordinglink.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

namespace {

// Milliseconds between rounds. The test at 651 also uses it to wait out three spacings.
constexpr int kSpacingMs = 30;

// A fake device with this MAC that ignores its first `missesDiscoveries` discovery requests and
// answers from then on.
FakeDevice Device(const std::string& mac, int missesDiscoveries = 0)
{
    FakeDevice device;
    device.mac = mac;
    device.missesDiscoveries = missesDiscoveries;
    return device;
}

class SearchRoundsTest : public testing::Test
{
protected:
    // A controller over the recording link with one fake adapter. The instance is drawn before any
    // search, so frames carry it. SetRounds({4, kSpacingMs}) caps a search at four rounds, as
    // "NobodyAtAllHasEveryRound" shows.
    SearchRoundsTest()
        : m_search(m_link, [] { return std::vector<HostAdapter>{FakeAdapter()}; }),
          m_devices(m_link)
    {
        m_search.DrawInstance();
        m_search.SetRounds({4, kSpacingMs});
    }

    // Searches and waits until no further request will go out and every answer is in.
    void SearchToTheEnd()
    {
        // The spy exists before Search, so a RoundsEnded emitted during the call itself is caught.
        QSignalSpy ended(&m_search, &SearchController::RoundsEnded);
        m_search.Search({PlaceOf(FakeAdapter())}, Listening::Json);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, 5000));
        // Rounds ending does not mean every answer has arrived; this waits until the link has
        // nothing in flight.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_link.Waiting() == 0; }));
        EXPECT_EQ(ended.count(), 1);
        EXPECT_TRUE(m_search.RoundsOver());
    }

    // The MAC of each JSON row, in row order, which is the order of first answers.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> macs;
        const RowStore& rows = m_search.Rows(DeviceFamily::Json);
        for (std::size_t row = 0; row < rows.Size(); ++row) {
            macs.emplace_back(rows.Cell(row, Index(JsonColumn::Mac)));
        }
        return macs;
    }

    RecordingLink m_link;
    SearchController m_search;
    FakeDevices m_devices;
};

struct RoundsCase
{
    const char* name;
    std::vector<int> misses; // discovery requests each device misses first
    std::vector<std::size_t> foundPerRound;
    std::vector<std::string> listed;
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const RoundsCase& c, std::ostream* out)
{
    *out << c.name;
}

class RoundsScheduleTest : public SearchRoundsTest, public testing::WithParamInterface<RoundsCase>
{
};

// Rounds go on while nobody has been found at all, up to the cap; once someone has answered, a
// round finding nobody ends them. For misses {1, 0, 0}, round 1 finds devices 2 and 3, round 2
// finds device 1, and round 3 finds none, giving {2, 1, 0} and device 1 listed last.
TEST_P(RoundsScheduleTest, SendsAnotherRoundOnlyWhileTheLastFoundSomeone)
{
    const RoundsCase& c = GetParam();
    for (std::size_t device = 0; device < c.misses.size(); ++device) {
        // MACs end in the device number plus one as a single digit, so a case holds at most nine
        // devices.
        m_devices.Add(Device("02-00-00-00-00-0" + std::to_string(device + 1), c.misses[device]));
    }
    SearchToTheEnd();
    EXPECT_EQ(m_search.FoundPerRound(), c.foundPerRound);
    // A device heard in every round is one row, in the place of its first answer.
    EXPECT_EQ(Listed(), c.listed);
    // One discover request per round, and no other kind of request: the total sent equals the
    // discover count.
    const std::vector<RecordingLink::Request> sent = m_link.SentOf(cmdDiscover);
    ASSERT_EQ(sent.size(), c.foundPerRound.size());
    EXPECT_EQ(m_link.Sent().size(), sent.size());
    // Every round sends the first round's frame again, unchanged.
    for (const RecordingLink::Request& request : sent) {
        EXPECT_EQ(request.bytes, BuildFrame(cmdDiscover, m_search.Instance(), {}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loss, RoundsScheduleTest,
    testing::Values(RoundsCase{"NoLossEndsAfterAnEmptySecondRound",
                               {0, 0, 0},
                               {3, 0},
                               {"02-00-00-00-00-01", "02-00-00-00-00-02", "02-00-00-00-00-03"}},
                    RoundsCase{"ADeviceThatMissedTheFirstIsListedAfterTheOthers",
                               {1, 0, 0},
                               {2, 1, 0},
                               {"02-00-00-00-00-02", "02-00-00-00-00-03", "02-00-00-00-00-01"}},
                    RoundsCase{"EachRoundThatFindsSomeoneBringsAnother",
                               {0, 1, 2},
                               {1, 1, 1, 0},
                               {"02-00-00-00-00-01", "02-00-00-00-00-02", "02-00-00-00-00-03"}},
                    RoundsCase{"ARoundFindingNobodyEndsTheRoundsThoughOneIsStillMissing",
                               {0, 2},
                               {1, 0},
                               {"02-00-00-00-00-01"}},
                    RoundsCase{"ALoneDeviceIsAskedAgainWhileNobodyAnswered",
                               {2},
                               {0, 0, 1, 0},
                               {"02-00-00-00-00-01"}},
                    RoundsCase{"TheRoundsAreBounded", {3, 0}, {1, 0}, {"02-00-00-00-00-02"}},
                    RoundsCase{"NobodyAtAllHasEveryRound", {5}, {0, 0, 0, 0}, {}},
                    RoundsCase{"FoundInTheLastRoundEndsThere",
                               {0, 1, 2, 3},
                               {1, 1, 1, 1},
                               {"02-00-00-00-00-01", "02-00-00-00-00-02", "02-00-00-00-00-03",
                                "02-00-00-00-00-04"}}),
    [](const testing::TestParamInfo<RoundsCase>& tested) {
        return std::string{tested.param.name};
    });

// With a single round, a device that misses its first request is never heard.
TEST_F(SearchRoundsTest, OneRoundIsOneRequest)
{
    m_search.SetRounds({1, kSpacingMs});
    m_devices.Add(Device("02-00-00-00-00-01", 1));
    SearchToTheEnd();
    EXPECT_EQ(m_link.SentOf(cmdDiscover).size(), 1u);
    EXPECT_TRUE(Listed().empty());
}

// A request and its answer each survive with probability 0.9 at 10 % loss, and 0.9 × 0.9 = 0.81,
// hence 19 misses in 100. Losses on that scale keep later rounds finding devices, which is why at
// least three rounds are expected.
TEST_F(SearchRoundsTest, AFleetOnALossyLinkIsListedWhole)
{
    struct Loss
    {
        unsigned percent;
        std::size_t least; // of 1,000
    };
    // Requests and answers are lost alike: at 10 % a round misses a device 19 times in 100.
    for (const Loss loss : {Loss{1, 1000}, Loss{10, 995}, Loss{20, 970}}) {
        SCOPED_TRACE(loss.percent);
        RecordingLink link;
        SearchController search(link, [] { return std::vector<HostAdapter>{FakeAdapter()}; });
        FakeDevices devices(link);
        // The device number's high and low bytes form the last two MAC octets, so all 1000 MACs
        // differ.
        for (int device = 0; device < 1000; ++device) {
            char mac[18];
            std::snprintf(mac, sizeof mac, "02-00-00-00-%02X-%02X",
                          static_cast<unsigned char>(device >> 8),
                          static_cast<unsigned char>(device));
            devices.Add(Device(mac));
        }
        devices.Lose(loss.percent / 100.0, 7);
        search.SetRounds({4, kSpacingMs});
        search.DrawInstance();
        search.Search({PlaceOf(FakeAdapter())}, Listening::Json);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return search.RoundsOver() && link.Waiting() == 0; }, 10000));
        EXPECT_GE(search.Rows(DeviceFamily::Json).Size(), loss.least);
        EXPECT_GE(search.FoundPerRound().size(), 3u);
    }
}

// Nobody of the family listened for answers, so every round goes out; the other family's
// device that answers each is still one device.
TEST_F(SearchRoundsTest, WhatIsDroppedIsCountedOnceAcrossTheRounds)
{
    // A text device answering a JSON search. Each of the four rounds drops its reply, giving
    // otherFamily 4, while RoundDrops counts the device once.
    FakeDevice text = Device("02-00-00-00-00-01");
    text.family = DeviceFamily::Text;
    m_devices.Add(text);
    SearchToTheEnd();
    EXPECT_EQ(m_search.FoundPerRound(), (std::vector<std::size_t>{0, 0, 0, 0}));
    EXPECT_EQ(m_search.Drops().otherFamily, 4u);
    EXPECT_EQ(m_search.RoundDrops(), (DropCounts{0, 1, 0}));
}

// The device misses ten requests and never answers. Listen right after Search ends the rounds at
// once: RoundsEnded fires once, and three spacings later still only the first request has gone
// out.
TEST_F(SearchRoundsTest, ANewSearchEndsTheRoundsOfTheLast)
{
    m_devices.Add(Device("02-00-00-00-00-01", 10));
    QSignalSpy ended(&m_search, &SearchController::RoundsEnded);
    m_search.Search({PlaceOf(FakeAdapter())}, Listening::Json);
    m_search.Listen({PlaceOf(FakeAdapter())}, Listening::Json);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(m_search.RoundsOver());
    QTest::qWait(3 * kSpacingMs);
    EXPECT_EQ(m_link.SentOf(cmdDiscover).size(), 1u);
}

// Sending fails from the second round on. That failure ends the rounds, leaving one request and
// one recorded round.
TEST_F(SearchRoundsTest, ALaterRoundThatCannotBeSentEndsTheRounds)
{
    m_devices.Add(Device("02-00-00-00-00-01", 10));
    QSignalSpy ended(&m_search, &SearchController::RoundsEnded);
    m_search.Search({PlaceOf(FakeAdapter())}, Listening::Json);
    m_link.FailSending(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, 5000));
    EXPECT_EQ(m_link.SentOf(cmdDiscover).size(), 1u);
    EXPECT_EQ(m_search.FoundPerRound().size(), 1u);
}

// The discovery that learns a plan's devices goes out in rounds too.
TEST_F(SearchRoundsTest, AConfigurationFindsADeviceThatMissedItsFirstDiscovery)
{
    // The device ignores the first discovery. The run's discoveryMs of ten spacings leaves room
    // for later rounds, in which it answers and its wanted address can be verified.
    m_devices.Add(Device("02-00-00-00-00-01", 1));
    m_search.Listen({PlaceOf(FakeAdapter())}, Listening::Both);
    WantedDevice wanted;
    wanted.mac = "02-00-00-00-00-01";
    wanted.ip = "10.201.1.30";
    wanted.netmask = "255.255.255.0";
    wanted.gateway = "10.201.1.1";
    ConfigurationRun run(m_search, {wanted}, Listening::Both);
    ConfigurationRun::Checks checks;
    checks.around = SurroundingsOf({FakeAdapter()}, m_search.Places());
    run.Run({.discoveryMs = 10 * kSpacingMs, .verifyMs = 2000, .rediscoverMs = 100}, checks);
    EXPECT_EQ(run.VerdictOf(run.Devices().front()), Verdict::Verified);
}

} // namespace
