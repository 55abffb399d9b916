// SPDX-License-Identifier: GPL-3.0-or-later
// The watch over a recording link: devices behind it appear, change, fall silent and come back
// between its rounds. No socket, no root.
#include "protocol/frame.h"
#include "search/searchcontroller.h"
#include "search/watch.h"
#include "tests/support/fakedevices.h"
#include "tests/support/recordinglink.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

namespace {

// A fake device of the given family, JSON by default, that answers every discovery.
FakeDevice Device(const std::string& mac, DeviceFamily family = DeviceFamily::Json)
{
    FakeDevice device;
    device.family = family;
    device.mac = mac;
    return device;
}

// One thing done to the devices while the watch runs, and the signal it must bring.
struct Step
{
    // `change` is applied to the devices while the watch runs. `signal` names the spy that must
    // fire, and `row` is the RowId it must carry.
    std::function<void(FakeDevices& devices)> change;
    const char* signal; // "appeared", "changed", "gone", "back"
    RowId row;
};

struct WatchCase
{
    const char* name;
    Listening mode;
    std::vector<Step> steps;
};

void PrintTo(const WatchCase& c, std::ostream* out)
{
    *out << c.name;
}

// A search over a recording link with one device of each family, both at 10.201.1.20.
class WatchFixture : public testing::Test
{
protected:
    // Two devices, one per family; a search in one mode lists only that family's device, as row 0.
    WatchFixture()
        : m_search(m_link, [] { return std::vector<HostAdapter>{FakeAdapter()}; }),
          m_devices(m_link)
    {
        m_search.DrawInstance();
        m_devices.Add(Device("02-00-00-00-01-01"));
        m_devices.Add(Device("02-00-00-00-02-01", DeviceFamily::Text));
    }

    RecordingLink m_link;
    SearchController m_search;
    FakeDevices m_devices;
};

class WatchTest : public WatchFixture, public testing::WithParamInterface<WatchCase>
{
};

TEST_P(WatchTest, SaysWhatBecomesOfEachDeviceBetweenRounds)
{
    const WatchCase& c = GetParam();
    // The search runs and the link drains before the watch exists, so the watch starts from a
    // complete list.
    m_search.Search({PlaceOf(FakeAdapter())}, c.mode);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_link.Waiting() == 0; }));
    // Two rounds without an answer make a device gone.
    DeviceWatch watch(m_search, {50, 2});
    QSignalSpy appeared(&watch, &DeviceWatch::Appeared);
    QSignalSpy changed(&watch, &DeviceWatch::Changed);
    QSignalSpy gone(&watch, &DeviceWatch::Gone);
    QSignalSpy back(&watch, &DeviceWatch::Back);
    const std::map<std::string, QSignalSpy*> spies{
        {"appeared", &appeared}, {"changed", &changed}, {"gone", &gone}, {"back", &back}};
    // What the search listed is known already.
    EXPECT_EQ(appeared.count(), 0);

    for (const Step& step : c.steps) {
        // Counts per spy are taken before the change, so only a signal emitted after it satisfies
        // the wait.
        std::map<std::string, qsizetype> before;
        for (const auto& [name, spy] : spies) {
            before[name] = spy->count();
        }
        step.change(m_devices);
        // at() throws for a name absent from the map, so a misspelt signal fails loudly.
        QSignalSpy& awaited = *spies.at(step.signal);
        ASSERT_TRUE(QTest::qWaitFor([&] { return awaited.count() > before[step.signal]; }, 5000))
            << "no " << step.signal;
        // The newest emission's first argument is the row it concerns.
        const RowId row = awaited.takeLast().at(0).value<RowId>();
        EXPECT_EQ(row.family, step.row.family) << step.signal;
        EXPECT_EQ(row.row, step.row.row) << step.signal;
        // IsGone holds only after a "gone" signal; a "back" signal clears it again.
        EXPECT_EQ(watch.IsGone(row), std::string{step.signal} == "gone");
        EXPECT_TRUE(watch.LastHeard(row).isValid());
    }
    // The family not listened for is never listed.
    EXPECT_EQ(
        m_search.Rows(c.mode == Listening::Json ? DeviceFamily::Text : DeviceFamily::Json).Size(),
        0u);
}

// Silences the device at `device` in the fake list and expects that row's Gone.
Step Silence(std::size_t device, RowId row)
{
    return {[device](FakeDevices& devices) { devices[device].silent = true; }, "gone", row};
}

// Lets the device speak again and expects that row's Back.
Step Speak(std::size_t device, RowId row)
{
    return {[device](FakeDevices& devices) { devices[device].silent = false; }, "back", row};
}

// Row 0 of each family is the fixture device the first search listed.
const RowId kJsonRow{DeviceFamily::Json, 0};
const RowId kTextRow{DeviceFamily::Text, 0};

INSTANTIATE_TEST_SUITE_P(
    Devices, WatchTest,
    testing::Values(
        WatchCase{"appeared",
                  Listening::Json,
                  {{[](FakeDevices& devices) { devices.Add(Device("02-00-00-00-01-02")); },
                    "appeared",
                    {DeviceFamily::Json, 1}}}},
        WatchCase{
            "changed",
            Listening::Json,
            {{[](FakeDevices& devices) { devices[0].ip = "10.201.1.77"; }, "changed", kJsonRow}}},
        WatchCase{"gone_and_back", Listening::Json, {Silence(0, kJsonRow), Speak(0, kJsonRow)}},
        WatchCase{"text_family_gone_and_back",
                  Listening::Text,
                  {Silence(1, kTextRow), Speak(1, kTextRow)}},
        WatchCase{"text_family_appeared",
                  Listening::Text,
                  {{[](FakeDevices& devices) {
                        // Under Text listening, this JSON device is never listed, so the only
                        // appearance is the new text device as row 1.
                        devices.Add(Device("02-00-00-00-01-02"));
                        devices.Add(Device("02-00-00-00-02-02", DeviceFamily::Text));
                    },
                    "appeared",
                    {DeviceFamily::Text, 1}}}}),
    [](const testing::TestParamInfo<WatchCase>& run) { return std::string{run.param.name}; });

// Listening for both families lists both devices, each as row 0.
TEST_F(WatchFixture, AFlagThatComesOrGoesIsToldForEveryRowItTouches)
{
    // Both devices show 10.201.1.20 on one adapter: each is a duplicate of the other.
    m_search.Search({PlaceOf(FakeAdapter())}, Listening::Both);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_link.Waiting() == 0; }));
    DeviceWatch watch(m_search, {50, 2});
    QSignalSpy flags(&watch, &DeviceWatch::FlagsChanged);
    // Checks every FlagsChanged emission's old and new flags and returns the touched rows sorted,
    // since the two rows' order is not fixed. It empties the spy so the next step starts from
    // zero.
    const auto told = [&flags](std::uint8_t was, std::uint8_t now) {
        std::vector<std::string> rows;
        for (const QList<QVariant>& signal : flags) {
            const RowId row = signal.at(0).value<RowId>();
            EXPECT_EQ(signal.at(1).value<std::uint8_t>(), was);
            EXPECT_EQ(signal.at(2).value<std::uint8_t>(), now);
            rows.push_back(std::string{FamilyName(row.family)} + std::to_string(row.row));
        }
        std::sort(rows.begin(), rows.end());
        flags.clear();
        return rows;
    };

    // Its replies keep their source, so only the address flag moves.
    m_devices[0].source = "10.201.1.20";
    m_devices[0].ip = "10.201.1.77";
    ASSERT_TRUE(QTest::qWaitFor([&] { return flags.count() >= 2; }, 5000));
    EXPECT_EQ(told(AddressFlags::SameIp, 0), (std::vector<std::string>{"json0", "text0"}));

    // The address returns, and SameIp comes back to both rows.
    m_devices[0].ip = "10.201.1.20";
    ASSERT_TRUE(QTest::qWaitFor([&] { return flags.count() >= 2; }, 5000));
    EXPECT_EQ(told(0, AddressFlags::SameIp), (std::vector<std::string>{"json0", "text0"}));

    // Rounds that change nothing tell nothing.
    const std::size_t sent = m_link.SentOf(cmdDiscover).size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_link.SentOf(cmdDiscover).size() > sent + 2; }));
    EXPECT_EQ(flags.count(), 0);
}

TEST_F(WatchFixture, ExpectedDevicesTheFirstRoundDidNotHearAreMissingOnce)
{
    m_search.Search({PlaceOf(FakeAdapter())}, Listening::Both);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_link.Waiting() == 0; }));
    DeviceWatch watch(m_search, {50, 2});
    // Heard, though spelt otherwise; heard in the other family; never heard.
    watch.Expect(ReadInventory("mac,family\n02:00:00:00:01:01,json\n02-00-00-00-02-01,json\n"
                               "02-00-00-00-09-09,json\n02-00-00-00-09-0a,text\n",
                               QStringLiteral("expected.csv")));
    std::vector<std::string> macs;
    // Each Missing emission is recorded as "mac family". After four more rounds, only the two
    // never-heard devices are listed, once each.
    QObject::connect(&watch, &DeviceWatch::Missing, &watch, [&macs](const InventoryDevice& device) {
        macs.push_back(device.mac + " " + device.family);
    });
    const std::size_t sent = m_link.SentOf(cmdDiscover).size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_link.SentOf(cmdDiscover).size() > sent + 3; }));
    EXPECT_EQ(macs, (std::vector<std::string>{"02-00-00-00-09-09 json", "02-00-00-00-09-0a text"}));
}

// No instance is drawn here. The watch reports DiscoveryFailed while sending fails, and once
// sending works again a further discover goes out.
TEST(WatchRounds, ARoundWhoseDiscoveryCannotLeaveIsSaidAndTheNextTries)
{
    RecordingLink link;
    SearchController search(link, [] { return std::vector<HostAdapter>{FakeAdapter()}; });
    search.Search({PlaceOf(FakeAdapter())}, Listening::Json);
    DeviceWatch watch(search, {50, 2});
    QSignalSpy failed(&watch, &DeviceWatch::DiscoveryFailed);
    link.FailSending(true);
    ASSERT_TRUE(failed.wait(5000));
    link.FailSending(false);
    const std::size_t sent = link.SentOf(cmdDiscover).size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.SentOf(cmdDiscover).size() > sent; }, 5000));
}

TEST(WatchRounds, AnAdapterMadeAgainUnderItsNameIsFollowedAndItsDevicesComeBack)
{
    RecordingLink link;
    HostAdapter adapter = FakeAdapter();
    std::vector<HostAdapter> host{adapter};
    // The adapter list is read through a reference to `host`, so each later call sees the current
    // contents.
    SearchController search(link, [&host] { return host; });
    FakeDevices devices(link);
    devices.Add(Device("02-00-00-00-01-01"));
    search.DrawInstance();
    search.Search({PlaceOf(adapter)}, Listening::Json);
    DeviceWatch watch(search, {50, 2});
    QSignalSpy gone(&watch, &DeviceWatch::Gone);
    QSignalSpy back(&watch, &DeviceWatch::Back);

    // Unplugged: the device cannot be heard, and sends by the old interface fail.
    host.clear();
    devices[0].silent = true;
    ASSERT_TRUE(gone.wait(5000));
    // Plugged back: the same name and address by a new interface.
    adapter.index = 12;
    host = {adapter};
    devices[0].silent = false;
    ASSERT_TRUE(back.wait(5000));
    EXPECT_EQ(link.SentOf(cmdDiscover).back().from.interfaceIndex, 12);
    EXPECT_EQ(search.Places().front().interfaceIndex, 12);
    EXPECT_FALSE(search.TroubleWithAdapters());
}

} // namespace
