// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/windowfixture.h"

#include <cstdlib>

namespace {

using SearchTest = WindowOnTestNetwork;

std::string JsonReplyFrame(std::uint32_t instance, const std::string& mac)
{
    return BuildFrame(cmdDiscover, instance,
                      R"({"Product":"P","Version":"1","Dhcp":false,"IPAddr":"10.201.1.9",)"
                      R"("NetMask":"255.255.255.0","Gateway":"10.201.1.1","MAC":")" +
                          mac +
                          R"(","HttpOpen":true,"HttpPort":80,"HttpsOpen":false,"HttpsPort":443})");
}

TEST_F(SearchTest, RefreshBroadcastsOneDiscoveryFrameOutOfTheChosenAdapter)
{
    // One simulated JSON device on each network; the second is moved to 10.201.2.100.
    const auto first = Devices(1, {"--family", "json"});
    const auto second = Devices(2, {"--family", "json", "--first-ip", "10.201.2.100"});
    ChooseAdapter("nfeth0");
    Click("Refresh");
    ASSERT_TRUE(WaitFor([&] { return Rows("Production_List").rowCount() == 1; }));
    // Only the device behind nfeth0 hears anything: exactly one frame, equal to the discovery
    // frame.
    EXPECT_EQ(ReceivedBy(*first, Env("NETFINDRA_DEV1_ADDR")),
              std::vector<std::string>{DiscoveryHex()});
    // The discovery frame's hex text must be 28 characters long.
    EXPECT_EQ(DiscoveryHex().size(), 28u);
    EXPECT_TRUE(ReceivedBy(*second, Env("NETFINDRA_DEV2_ADDR")).empty());
    // Refresh leaves the window in search mode 1; SPRefresh gives 2, and no search at all gives 0.
    EXPECT_EQ(Form().SearchMode(), 1);
    EXPECT_TRUE(m_errors.Texts().isEmpty());
}

TEST_F(SearchTest, TheSecondAdapterReachesTheDeviceBehindItDespiteTheDefaultRoute)
{
    // Text-family devices sit on both networks with distinct MACs, so the one row shows which
    // network was reached.
    const auto first = Devices(1, {"--family", "text", "--first-mac", "02-00-00-00-01-01"});
    const auto second = Devices(
        2, {"--family", "text", "--first-mac", "02-00-00-00-02-01", "--first-ip", "10.201.2.100"});
    ChooseAdapter("nfeth1");
    Click("SPRefresh");
    ASSERT_TRUE(WaitFor([&] { return Rows("SPListView").rowCount() == 1; }));
    ASSERT_TRUE(WaitForSearchOver());
    EXPECT_EQ(Rows("SPListView").Cell(0, TextColumn::Mac), "02-00-00-00-02-01");
    // Size is checked after the search is over, so a later answer from the first network would
    // have shown up here.
    EXPECT_EQ(Rows("SPListView").Size(), 1u);
    EXPECT_EQ(ReceivedBy(*second, Env("NETFINDRA_DEV2_ADDR")),
              std::vector<std::string>{DiscoveryHex()});
    EXPECT_TRUE(ReceivedBy(*first, Env("NETFINDRA_DEV1_ADDR")).empty());
}

TEST_F(SearchTest, RepliesGoToTheFamilyOfTheLastSearchAndEachRefreshEmptiesOnlyItsList)
{
    // Three JSON and two text devices share one network; each tab's search must fill only its own
    // list.
    const auto json = Devices(1, {"--family", "json", "--count", "3"});
    const auto text =
        Devices(1, {"--family", "text", "--count", "2", "--first-mac", "02-00-00-00-09-01"});
    ChooseAdapter("nfeth0");
    Click("Refresh");
    ASSERT_TRUE(WaitFor([&] { return Rows("Production_List").rowCount() == 3; }));
    ASSERT_TRUE(WaitForSearchOver());
    EXPECT_EQ(Rows("Production_List").Size(), 3u);
    // The text list stays empty even though text devices are on the same network as the JSON
    // search.
    EXPECT_EQ(Rows("SPListView").Size(), 0u);

    Click("SPRefresh");
    ASSERT_TRUE(WaitFor([&] { return Rows("SPListView").rowCount() == 2; }));
    ASSERT_TRUE(WaitForSearchOver());
    EXPECT_EQ(Rows("SPListView").Size(), 2u);
    EXPECT_EQ(Rows("Production_List").rowCount(), 3); // untouched by the other tab's search
    EXPECT_EQ(Form().SearchMode(), 2);

    Click("Refresh");
    // Checked right after the click, without waiting: Refresh empties its own list at once and
    // leaves the other tab's list as it was.
    EXPECT_EQ(Rows("Production_List").rowCount(), 0);
    EXPECT_EQ(Rows("SPListView").rowCount(), 2);
}

TEST_F(SearchTest, RepliesBeforeAnySearchOrWithAnotherInstanceAreDropped)
{
    const auto instance = static_cast<std::uint32_t>(Form().InstanceID());
    // At start the listener hears all addresses, but no family is searched for yet.
    SendToListener(JsonReplyFrame(instance, "02-00-00-00-00-AA"), "127.0.0.1");
    // Waiting until the frame has been handled makes the empty list mean "dropped", not "not yet
    // arrived".
    ASSERT_TRUE(WaitUntilHandled("127.0.0.1"));
    EXPECT_EQ(Rows("Production_List").Size(), 0u);

    // The liar answers with an instance one below the window's, or 1 when the window's is 0, so it
    // never matches. For example, 5 gives 4.
    const auto liar = Devices(1, {"--family", "json", "--reply-instance",
                                  std::to_string(instance == 0 ? 1 : instance - 1)});
    ChooseAdapter("nfeth0");
    Click("Refresh");
    // Flipping one bit of the instance makes BB's reply belong to another copy; only CC, with the
    // window's own instance, may become a row.
    SendToListener(JsonReplyFrame(instance ^ 0x40000000u, "02-00-00-00-00-BB"), "10.201.1.1");
    SendToListener(JsonReplyFrame(instance, "02-00-00-00-00-CC"), "10.201.1.1");
    ASSERT_TRUE(WaitFor([&] { return Rows("Production_List").rowCount() == 1; }));
    ASSERT_TRUE(WaitUntilHandled("10.201.1.1"));
    ASSERT_TRUE(WaitForSearchOver());
    ASSERT_EQ(Rows("Production_List").Size(), 1u);
    EXPECT_EQ(Rows("Production_List").Cell(0, JsonColumn::Mac), "02-00-00-00-00-CC");
    EXPECT_EQ(liar->LogLines().size(), 1u); // it heard the request and answered wrongly
}

TEST_F(SearchTest, AFailedSearchLeavesTheWindowListeningAsBefore)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "2"});
    // Three adapters: nfeth0 with an address on the test network, one with no address, and one
    // whose address this host does not have.
    Open(FakeHost({
        {"nfeth0", "10.201.1.1", "02-AA-00-00-00-01"},
        {"down", "none", ""},
        {"elsewhere", "10.99.99.99", "02-AA-00-00-00-02"},
    }));
    Click("Refresh");
    ASSERT_TRUE(WaitFor([&] { return Rows("Production_List").rowCount() == 2; }));
    struct Case
    {
        const char* adapter;
        const char* error;
    };
    const Case cases[] = {
        {"down", "down has no IPv4 address, so it cannot search"},
        {"elsewhere",
         "Cannot listen on 10.99.99.99, port 55332: not one IPv4 address of this host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        ChooseAdapter(c.adapter);
        Click("SPRefresh");
        EXPECT_EQ(m_errors.Texts(), QStringList{c.error});
        // After either failure, the mode and the list stay those of the first, successful search,
        // even though SPRefresh would have set mode 2.
        EXPECT_EQ(Form().SearchMode(), 1);
        EXPECT_EQ(Rows("Production_List").rowCount(), 2);
        // The first search only.
        EXPECT_EQ(ReceivedBy(*devices, Env("NETFINDRA_DEV1_ADDR")).size(), 1u);
        m_errors.Clear();
    }
    // Still listening where the last good search did: a late answer is taken in.
    SendToListener(
        JsonReplyFrame(static_cast<std::uint32_t>(Form().InstanceID()), "02-00-00-00-00-DD"),
        "10.201.1.1");
    ASSERT_TRUE(WaitFor([&] { return Rows("Production_List").rowCount() == 3; }));
    // And a configuration goes out where that search went, where the answer is listened for.
    ClickRow("Production_List", 0);
    Click("Configure");
    // The second frame the device receives is the configuration, sent out the adapter of the last
    // good search.
    EXPECT_EQ(ReceivedBy(*devices, Env("NETFINDRA_DEV1_ADDR")).size(), 2u);
    EXPECT_TRUE(m_errors.Texts().isEmpty());
}

TEST_F(SearchTest, WithoutAnAdapterRefreshSaysSoAndSendsNothing)
{
    const auto devices = Devices(1, {"--family", "json"});
    // With no adapter at all, Refresh reports the lack of one and the mode stays 0.
    Open(FakeHost({}));
    Click("Refresh");
    EXPECT_EQ(m_errors.Texts(),
              QStringList{"No network adapter with an IPv4 address was found on this computer"});
    EXPECT_EQ(Form().SearchMode(), 0);
    EXPECT_TRUE(ReceivedBy(*devices, Env("NETFINDRA_DEV1_ADDR")).empty());
}

TEST_F(SearchTest, AllAddressesListensEverywhereAndAFailedSendKeepsTheMode)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "4"});
    Open(FakeHost({{"any", "0.0.0.0", ""}}));
    Click("Refresh");
    ASSERT_TRUE(WaitFor([&] { return Rows("Production_List").rowCount() == 4; }));
    EXPECT_TRUE(m_errors.Texts().isEmpty());

    // Without a route the system refuses the unbound broadcast: the list is already emptied.
    Click("SPRefresh");
    // The SPRefresh succeeds, which sets mode 2 before the route is taken away.
    ASSERT_TRUE(WaitFor([&] { return Rows("SPListView").rowCount() == 0; }));
    // Deleting the default route is what makes the unbound broadcast fail.
    ASSERT_EQ(std::system("ip route del default"), 0);
    Click("Refresh");
    ASSERT_EQ(m_errors.Texts().size(), 1);
    EXPECT_EQ(m_errors.Texts().front(), "The request could not leave any: is it connected?");
    // The JSON list is empty because Refresh clears it before the send fails. The mode stays 2,
    // the last successful search's, and not Refresh's 1.
    EXPECT_EQ(Rows("Production_List").rowCount(), 0);
    EXPECT_EQ(Form().SearchMode(), 2);
}

} // namespace
