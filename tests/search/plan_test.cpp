// SPDX-License-Identifier: GPL-3.0-or-later
// Plans read from a file and address ranges proposed for many devices: what the command line's
// batch and the window's commissioning share.
#include "protocol/dottedquad.h"
#include "search/configuration/addressrange.h"
#include "search/configuration/plan.h"
#include "search/records/csv.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(Plan, APlanNamesItsColumnsAndEveryBadLine)
{
    const auto devices = ReadPlan("MAC, IP ,netmask,gateway,family,dhcp\r\n"
                                  "00-11,10.0.0.2,255.0.0.0,10.0.0.1,json,on\r\n"
                                  "\r\n"
                                  "\"00,22\",10.0.0.3,255.0.0.0,10.0.0.1,text,\r\n",
                                  "b.csv");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].mac, "00-11");
    EXPECT_EQ(devices[0].dhcp, true);
    EXPECT_EQ(devices[0].family, DeviceFamily::Json);
    EXPECT_EQ(devices[0].line, 2);
    EXPECT_EQ(devices[1].mac, "00,22");
    EXPECT_EQ(devices[1].family, DeviceFamily::Text);
    EXPECT_EQ(devices[1].line, 4);

    struct Case
    {
        std::string text;
        std::string refusal;
    };
    const Case cases[] = {
        {"", "b.csv holds no header and no device"},
        {"mac,ip,netmask,gateway\n", "b.csv lists no device"},
        {"mac,ip,netmask\n1,2,3\n", "b.csv, line 1: no column 'gateway'"},
        {"mac,ip,netmask,gateway,colour\n", "b.csv, line 1: unknown column 'colour' (mac, ip, "
                                            "netmask, gateway, dhcp, family)"},
        {"mac,ip,netmask,gateway\na,b,c\na,b,c,d,e\n",
         "b.csv refused, nothing sent: line 2: 3 fields, the header has 4; line 3: 5 fields, the "
         "header has 4"},
        {"mac,ip,netmask,gateway,family\na,b,c,d,xml\n",
         "b.csv refused, nothing sent: line 2: family wants json or text, not 'xml'"},
        {"mac,ip,netmask,gateway\na,\"b\"c,c,d\n",
         "b.csv, line 2: a quotation mark inside a field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ReadPlan(c.text, "b.csv");
            ADD_FAILURE() << "accepted";
        } catch (const PlanError& error) {
            EXPECT_EQ(error.what(), c.refusal);
        }
    }
}

TEST(Plan, AResultsFileWantsEachDeviceBackAtItsPreviousSettings)
{
    QStringList skipped;
    const auto devices = ReadPlan(
        "mac,family,result,ip,netmask,gateway,dhcp,previous_ip,previous_netmask,"
        "previous_gateway,previous_dhcp\n"
        "02-00-00-00-00-01,json,verified,10.0.0.9,255.0.0.0,10.0.0.1,false,10.0.0.2,255.0.0.0,"
        "10.0.0.1,true\n"
        "02-00-00-00-00-02,,not-found,,,,,,,,\n",
        "r.csv", true, &skipped);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].ip, "10.0.0.2");
    EXPECT_EQ(devices[0].dhcp, true);
    // The discovery learns the family again.
    EXPECT_FALSE(devices[0].family.has_value());
    EXPECT_EQ(skipped, QStringList{"line 3: 02-00-00-00-00-02 has no previous settings, left out"});
}

TEST(Plan, TextsTheFormulaGuardWasPutBeforeReadBackAsTheyWere)
{
    for (const std::string mac : {"@02-00-00-00-00-01", "=1+2", "-02", "+02", "'02", "02-00"}) {
        SCOPED_TRACE(mac);
        const std::string field = CsvField(mac);
        const auto planned = ReadPlan(
            "mac,ip,netmask,gateway\n" + field + ",10.0.0.2,255.0.0.0,10.0.0.1\n", "p.csv");
        ASSERT_EQ(planned.size(), 1u);
        EXPECT_EQ(planned[0].mac, mac);
        const auto restored =
            ReadPlan("mac,result,previous_ip,previous_netmask,previous_gateway\n" + field +
                         ",verified,10.0.0.2,255.0.0.0,10.0.0.1\n",
                     "r.csv", true);
        ASSERT_EQ(restored.size(), 1u);
        EXPECT_EQ(restored[0].mac, mac);
    }
}

struct RangeCase
{
    const char* name;
    const char* first;
    const char* netmask;
    const char* gateway;
    std::size_t devices;
    std::vector<std::string> heard; // addresses devices answer with
    std::vector<std::string> expected;
    const char* problem; // empty: none
};

class AddressRangeTest : public testing::TestWithParam<RangeCase>
{
};

TEST_P(AddressRangeTest, ConsecutiveAddressesPassOverThoseInUseAndStayInTheNetwork)
{
    const RangeCase& c = GetParam();
    Surroundings around;
    around.hostAddresses = {*DottedQuadValue("10.201.1.1"), *DottedQuadValue("10.201.2.1")};
    for (const std::string& ip : c.heard) {
        around.heard.push_back({"02-00-00-00-00-99", ip});
    }
    const AddressRange range = ProposeAddresses(c.first, c.netmask, c.gateway, c.devices, around);
    EXPECT_EQ(range.addresses, c.expected);
    EXPECT_EQ(range.problem.value_or(QString()).toStdString(), c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, AddressRangeTest,
    testing::Values(
        RangeCase{"Plain",
                  "10.201.1.10",
                  "255.255.255.0",
                  "10.201.1.1",
                  3,
                  {},
                  {"10.201.1.10", "10.201.1.11", "10.201.1.12"},
                  ""},
        RangeCase{"PassesOverDevicesTheHostAndTheGateway",
                  "10.201.2.1",
                  "255.255.255.0",
                  "10.201.2.3",
                  3,
                  {"10.201.2.2", "10.201.2.5"},
                  {"10.201.2.4", "10.201.2.6", "10.201.2.7"},
                  ""},
        RangeCase{"OverAByteEnd",
                  "10.201.0.254",
                  "255.255.0.0",
                  "0.0.0.0",
                  3,
                  {},
                  {"10.201.0.254", "10.201.0.255", "10.201.1.0"},
                  ""},
        RangeCase{"EndsAtTheNetworkEnd",
                  "10.201.1.252",
                  "255.255.255.0",
                  "10.201.1.1",
                  3,
                  {"10.201.1.253"},
                  {},
                  "only 2 of the 3 devices fit from 10.201.1.252 to the end of 10.201.1.0/24, "
                  "passing over the addresses in use"},
        RangeCase{"TheLastAddressesOfANetwork",
                  "10.201.1.253",
                  "255.255.255.0",
                  "10.201.1.1",
                  2,
                  {},
                  {"10.201.1.253", "10.201.1.254"},
                  ""},
        RangeCase{"SlashThirtyOneHasNoNetworkOrBroadcast",
                  "10.9.9.0",
                  "255.255.255.254",
                  "0.0.0.0",
                  2,
                  {},
                  {"10.9.9.0", "10.9.9.1"},
                  ""},
        RangeCase{"TheFirstAddressIsJudgedAsAnIp",
                  "10.201.1.0",
                  "255.255.255.0",
                  "10.201.1.1",
                  1,
                  {},
                  {},
                  "IP \"10.201.1.0\" is the network address of 10.201.1.0/24"},
        RangeCase{"TheNetmaskAsANetmask",
                  "10.201.1.5",
                  "255.0.255.0",
                  "10.201.1.1",
                  1,
                  {},
                  {},
                  "Netmask \"255.0.255.0\" is not a contiguous netmask"},
        RangeCase{"NoDevices", "10.201.1.5", "255.255.255.0", "10.201.1.1", 0, {}, {}, ""}),
    [](const testing::TestParamInfo<RangeCase>& run) { return std::string{run.param.name}; });

// A range's gateway belongs to its network: the last range's, else the adapter's, else none.
TEST(AddressRange, TheGatewayProposedBelongsToTheNewNetwork)
{
    Surroundings around;
    // nfeth0 routes to 10.201.1.254; its second network and nfeth1 have no gateway.
    around.adapterNetworks = {{*DottedQuadValue("10.201.1.1"), 24},
                              {*DottedQuadValue("172.16.0.1"), 16},
                              {*DottedQuadValue("10.201.2.1"), 24}};
    around.networkGateways = {*DottedQuadValue("10.201.1.254"), 0,
                              *DottedQuadValue("10.201.2.254")};
    struct Case
    {
        const char* first;
        const char* netmask;
        const char* kept;
        const char* proposed;
    };
    const Case cases[] = {
        {"10.201.1.40", "255.255.255.0", "", "10.201.1.254"},
        {"10.201.2.40", "255.255.255.0", "", "10.201.2.254"},
        // A netmask that leaves the adapter's gateway outside.
        {"10.201.1.40", "255.255.255.128", "", ""},
        // Outside every adapter's network, or in one without a gateway.
        {"192.168.7.10", "255.255.255.0", "", ""},
        {"172.16.5.10", "255.255.0.0", "", ""},
        // The last range's gateway, where it belongs, before the adapter's.
        {"10.201.1.40", "255.255.255.0", "10.201.1.1", "10.201.1.1"},
        {"10.201.1.40", "255.255.255.0", "10.201.0.1", "10.201.1.254"},
        {"10.201.1.40", "255.255.0.0", "10.201.0.1", "10.201.0.1"},
        // Nothing to judge by yet.
        {"", "255.255.255.0", "", ""},
        {"10.201.1.40", "", "10.201.1.1", ""},
        {"10.201.1", "255.255.255.0", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.netmask + " " + c.kept);
        EXPECT_EQ(ProposeGateway(c.first, c.netmask, c.kept, around), c.proposed);
    }
    EXPECT_EQ(ProposeGateway("10.201.1.40", "255.255.255.0", "", Surroundings{}), "");
}

} // namespace
