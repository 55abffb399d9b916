// SPDX-License-Identifier: GPL-3.0-or-later
// What may follow a run of many devices, as the commissioning dialog and the command line use
// it: sending again, restoring, and which listed device a plan's line names.
#include "search/configuration/commissioning.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each verdict row gives two answers: may the device be sent its settings again, and may it be
// given back what it had. NotSent is the one verdict that may be sent again but not restored.
// Verified, Interrupted and WouldSend may be restored but not sent again. AlreadySet and NotFound
// allow neither.
TEST(Commissioning, WhoMayBeSentAgainOrRestored)
{
    struct Case
    {
        Verdict verdict;
        bool sendAgain;
        bool restore;
    };
    const Case cases[] = {
        {Verdict::Verified, false, true},
        {Verdict::AnsweredUnchanged, true, true},
        {Verdict::NoAnswer, true, true},
        {Verdict::Sent, true, true},
        {Verdict::AdapterLost, true, true},
        {Verdict::NotSent, true, false}, // stopped before it was sent: it has what it had
        {Verdict::AlreadySet, false, false},
        {Verdict::NotFound, false, false},
        {Verdict::Interrupted, false, true},
        {Verdict::WouldSend, false, true},
    };
    for (const Case& c : cases) {
        // VerdictName labels the trace, so a failing row names its verdict and not only its two
        // booleans.
        SCOPED_TRACE(std::string{VerdictName(c.verdict)});
        EXPECT_EQ(MaySendAgain(c.verdict), c.sendAgain);
        EXPECT_EQ(MayRestore(c.verdict), c.restore);
    }
}

// A restore keeps the MAC and family of the device that was sent. It takes ip, netmask, gateway
// and dhcp from the settings listed before the run, and none of them from the settings sent.
TEST(Commissioning, ARestoreSendsTheSettingsFromBeforeToTheSameDevice)
{
    struct Case
    {
        const char* name;
        DeviceFamily family;
        std::vector<std::string> before;
        std::optional<bool> dhcp;
    };
    // The json rows have eleven fields, with the DHCP flag third and ip, netmask and gateway
    // fourth to sixth. The text rows have six fields, with ip third and no DHCP field. So dhcp
    // comes back as nullopt for text.
    const Case cases[] = {
        {"json, dhcp on",
         DeviceFamily::Json,
         {"QM7093E", "1.0", "True", "10.0.0.5", "255.0.0.0", "10.0.0.1", "02-00-00-00-00-01",
          "True", "80", "False", "443"},
         true},
        {"json, dhcp off",
         DeviceFamily::Json,
         {"QM7093E", "1.0", "False", "10.0.0.5", "255.0.0.0", "10.0.0.1", "02-00-00-00-00-01",
          "True", "80", "False", "443"},
         false},
        {"text: no dhcp",
         DeviceFamily::Text,
         {"QM7093", "1.0", "10.0.0.5", "255.0.0.0", "10.0.0.1", "02-00-00-00-00-01"},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WantedDevice sent{"02-00-00-00-00-01", "10.9.9.9", "255.255.0.0", "10.9.0.1",
                          c.family == DeviceFamily::Json ? std::optional<bool>(false)
                                                         : std::nullopt,
                          c.family, 7};
        const WantedDevice back = RestoreOf(sent, c.before);
        EXPECT_EQ(back.mac, sent.mac);
        EXPECT_EQ(back.family, c.family);
        EXPECT_EQ(back.ip, "10.0.0.5");
        EXPECT_EQ(back.netmask, "255.0.0.0");
        EXPECT_EQ(back.gateway, "10.0.0.1");
        EXPECT_EQ(back.dhcp, c.dhcp);
        EXPECT_EQ(back.line, 0); // no line of the plan asks for it
    }
}

// Each plan line is matched to a listed row by its MAC, whatever the spelling, and only within the
// store's family.
TEST(Commissioning, APlansLinesAreMatchedToTheListedRowsByMac)
{
    RowStore rows(DeviceFamily::Text);
    // The first MAC is upserted twice. It keeps its single row, so the expected indices are 0 for
    // ...01 and 1 for ...02, the order they were first seen.
    for (const char* mac : {"02-00-00-00-00-01", "02-00-00-00-00-02", "02-00-00-00-00-01"}) {
        rows.Upsert(std::vector<std::string>{"QM7093", "1.0", "10.0.0.5", "255.0.0.0", "10.0.0.1",
                                             mac});
    }
    ASSERT_EQ(rows.Size(), 2u); // one row a device
    struct Case
    {
        const char* name;
        WantedDevice wanted;
        std::optional<std::size_t> row;
    };
    // The lambda builds a WantedDevice with only mac and family set, and everything else left to
    // its defaults.
    const auto wanted = [](const char* mac, std::optional<DeviceFamily> family) {
        WantedDevice device;
        device.mac = mac;
        device.family = family;
        return device;
    };
    // The dotted spelling of ...01 still finds row 0. An unset family matches a row of any family.
    // A Json device finds nothing in a Text store, even when its MAC is listed there.
    const Case cases[] = {
        {"as listed", wanted("02-00-00-00-00-02", std::nullopt), 1},
        {"another spelling", wanted("0200.0000.0001", std::nullopt), 0},
        {"lower case, colons", wanted("02:00:00:00:00:02", DeviceFamily::Text), 1},
        {"not listed", wanted("02-00-00-00-00-03", std::nullopt), std::nullopt},
        {"the other family's", wanted("02-00-00-00-00-01", DeviceFamily::Json), std::nullopt},
    };
    std::vector<WantedDevice> plan;
    for (const Case& c : cases) {
        plan.push_back(c.wanted);
    }
    // The result has one optional row index for each plan device, in plan order. Nullopt means no
    // row names that device.
    const std::vector<std::optional<std::size_t>> matched =
        MatchPlan(plan, DeviceFamily::Text, rows);
    ASSERT_EQ(matched.size(), plan.size());
    for (std::size_t device = 0; device < plan.size(); ++device) {
        SCOPED_TRACE(cases[device].name);
        EXPECT_EQ(matched[device], cases[device].row);
    }
    // An empty plan gives an empty result, not an error.
    EXPECT_TRUE(MatchPlan({}, DeviceFamily::Text, rows).empty());
}

} // namespace
