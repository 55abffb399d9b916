// SPDX-License-Identifier: GPL-3.0-or-later
// Plans read from a file and address ranges proposed for many devices: what the command line's
// batch and the window's commissioning share.
#include "protocol/dottedquad.h"
#include "search/configuration/addressrange.h"
#include "search/configuration/configurationrun.h"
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
    // "on" in the dhcp column reads as true; dhcp is optional, so an empty field is left unset
    // rather than read as false.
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
        {"mac,ip,netmsk,gateway\n1,2,3,4\n",
         "b.csv, line 1: no column 'netmask' (or 'Subnet Mask'); the header has 'mac', 'ip', "
         "'netmsk', 'gateway'"},
        {"mac,family\n1,json\n", "b.csv, line 1: no column 'ip' (or 'IP Address'); the header "
                                 "has 'mac', 'family'"},
        // A separator the reader does not take, or none.
        {"mac|ip|netmask|gateway\na|b|c|d\n",
         "b.csv, line 1: the header has one field: is the separator '|'? separate the columns "
         "by ',', ';' or a tab"},
        {"devices\na\n", "b.csv, line 1: the header has one field: a plan names its columns mac, "
                         "ip, netmask and gateway, separated by ',', ';' or a tab"},
        {"mac,ip,netmask,gateway\na,b,c\na,b,c,d,e\n",
         "b.csv refused, nothing sent: line 2: 3 fields, the header has 4 separated by ','; "
         "line 3: 5 fields, the header has 4 separated by ','"},
        // Rows separated otherwise than the header.
        {"mac;ip;netmask;gateway\na,b,c,d\n",
         "b.csv refused, nothing sent: line 2: 1 fields, the header has 4 separated by ';'"},
        {"MAC,MAC Address,ip,netmask,gateway\n",
         "b.csv, line 1: 'MAC' and 'MAC Address' are both the column 'mac': keep one"},
        // Columns of the user's own are told apart as the plan's are: without case.
        {"mac,ip,netmask,gateway,Location,location\n",
         "b.csv, line 1: column 'location' twice: rename one"},
        {",,,\n\n  \n", "b.csv holds no header and no device"},
        {"mac,ip,netmask,gateway,family\na,b,c,d,xml\n",
         "b.csv refused, nothing sent: line 2: family wants json or text, not 'xml'"},
        {"mac,ip,netmask,gateway\na,\"b\"c,c,d\n",
         "b.csv, line 2: a quotation mark inside a field"},
    };
    // If ReadPlan returns instead of throwing, ADD_FAILURE records the case and the loop goes on.
    // An exception other than PlanError would escape and end the test.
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

// A device as a case shows it: "mac ip netmask gateway dhcp family", then its kept columns.
std::string Shown(const WantedDevice& device)
{
    std::string shown = device.mac + " " + device.ip + " " + device.netmask + " " + device.gateway +
                        " " + (device.dhcp ? (*device.dhcp ? "on" : "off") : "-") + " " +
                        (device.family ? std::string{FamilyName(*device.family)} : "-");
    // Kept values pair with *keptNames by position. In the German case, "Standort" is the header's
    // tenth name and "Halle 3" the row's tenth field, giving "Standort=Halle 3". With no kept
    // values, keptNames is never read.
    for (std::size_t column = 0; column < device.kept.size(); ++column) {
        shown += " " + (*device.keptNames)[column] + "=" + device.kept[column];
    }
    return shown;
}

// The cases check spreadsheet exports: ';' and tab as separators besides ',', quoted fields that
// may hold separators, trimmed spaces, empty rows and nameless columns, and headers in other
// vocabularies. Columns the reader recognises, such as the search's own CSV columns or the German
// captions, are consumed or dropped, and only unknown ones are kept.
TEST(Plan, FilesAreReadAsSpreadsheetsWriteThem)
{
    const struct
    {
        const char* name;
        std::string text;
        std::vector<std::string> devices;
    } cases[] = {
        {"separated by ';', a quoted field holding both separators",
         "mac;ip;netmask;gateway;note\n"
         "02-00-00-00-00-01;10.0.0.2;255.0.0.0;10.0.0.1;\"a;b,c\"\n",
         {"02-00-00-00-00-01 10.0.0.2 255.0.0.0 10.0.0.1 - - note=a;b,c"}},
        {"a header's quoted commas are no separators",
         "\"MAC\";\"IP Address\";\"Netmask\";\"Gateway\";\"Notes, misc\"\r\n"
         "02-00-00-00-00-01;10.0.0.2;255.0.0.0;10.0.0.1;x\r\n",
         {"02-00-00-00-00-01 10.0.0.2 255.0.0.0 10.0.0.1 - - Notes, misc=x"}},
        {"separated by tabs, spaces around the fields",
         "MAC Address\tIP Address\tSubnet Mask\tDefault Gateway\n"
         " 02-00-00-00-00-01\t 10.0.0.2 \t255.0.0.0\t10.0.0.1 \n",
         {"02-00-00-00-00-01 10.0.0.2 255.0.0.0 10.0.0.1 - -"}},
        {"spaces outside quotes go, inside they stay",
         "mac, ip, netmask, gateway, location\n"
         "02-00-00-00-00-01, 10.0.0.2 , \"255.0.0.0\" ,10.0.0.1, \" Hall 3 \"\n",
         {"02-00-00-00-00-01 10.0.0.2 255.0.0.0 10.0.0.1 - - location= Hall 3 "}},
        {"a formatted range: empty rows, empty cells beyond the header, a column without a name",
         ",,,,\nmac,ip,netmask,gateway,,\n"
         "02-00-00-00-00-01,10.0.0.2,255.0.0.0,10.0.0.1,,,,\n"
         ",,,,,\n\"\",\"\"\n   \n",
         {"02-00-00-00-00-01 10.0.0.2 255.0.0.0 10.0.0.1 - -"}},
        {"a search's own CSV: its family is learnt again, its other columns left aside",
         "family,product,firmware,dhcp,ip,netmask,gateway,mac,http_open,http_port,https_open,"
         "https_port,adapter,source,flags\r\n"
         "json,QM7093E,1.0,true,10.0.0.2,255.0.0.0,10.0.0.1,02-00-00-00-00-01,true,80,false,443,"
         "eth1,10.0.0.2,duplicate_ip\r\n"
         "text,QM7093,2.0,,10.0.0.3,255.0.0.0,10.0.0.1,02-00-00-00-00-02,,,,,eth1,10.0.0.3,\r\n",
         {"02-00-00-00-00-01 10.0.0.2 255.0.0.0 10.0.0.1 on -",
          "02-00-00-00-00-02 10.0.0.3 255.0.0.0 10.0.0.1 - -"}},
        {"the window's captions in German, with a column of the user's",
         "Produkt;Firmware;DHCP;IP-Adresse;Netzmaske;Gateway;MAC;HTTP offen;HTTPS-Port;Standort\n"
         "QM7093E;1.0;False;10.0.0.2;255.0.0.0;10.0.0.1;02-00-00-00-00-01;True;443;Halle 3\n",
         {"02-00-00-00-00-01 10.0.0.2 255.0.0.0 10.0.0.1 off - Standort=Halle 3"}},
        {"a plan's own family is taken as given, in any case",
         "MAC,IP,NETMASK,GATEWAY,Family\n02-00-00-00-00-01,10.0.0.2,255.0.0.0,10.0.0.1,JSON\n",
         {"02-00-00-00-00-01 10.0.0.2 255.0.0.0 10.0.0.1 - json"}},
        {"a kept text guarded as a formula reads back as it was",
         "mac,ip,netmask,gateway,=note\n02-00-00-00-00-01,10.0.0.2,255.0.0.0,10.0.0.1," +
             CsvField("=1+2") + "\n",
         {"02-00-00-00-00-01 10.0.0.2 255.0.0.0 10.0.0.1 - - =note==1+2"}},
    };
    // A refusal becomes a "refused: ..." line instead of ending the test, so a wrong rejection
    // shows as a mismatch against the expected devices.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> shown;
        try {
            for (const WantedDevice& device : ReadPlan(c.text, "p.csv")) {
                shown.push_back(Shown(device));
            }
        } catch (const PlanError& error) {
            shown.push_back(std::string{"refused: "} + error.what());
        }
        EXPECT_EQ(shown, c.devices);
    }
}

// The plan's own columns come back after the result's fields, under the header's names, guarded
// in every format as the device's own texts are.
TEST(Plan, ThePlansOwnColumnsComeBackInEveryFormatOfTheResults)
{
    // One device whose kept columns are testing material: the location holds a formula text, and
    // the second column's name holds an escape byte. The same device is written in every format
    // below.
    const std::vector<WantedDevice> plan = ReadPlan(
        "mac,ip,netmask,gateway,location,\"note\x1b[2J\"\n"
        "02-00-00-00-00-01,10.0.0.2,255.0.0.0,10.0.0.1,\"=HYPERLINK(\"\"x\"\")\",\"a,b\"\n",
        "p.csv");
    ASSERT_EQ(plan.size(), 1u);
    // ResultFields given a device extends the plain result field list by that plan's kept columns,
    // here "location" and the escape-bearing "note", hence two more than ResultFields().
    const std::vector<const char*> names = ResultFields(plan.front());
    ASSERT_EQ(names.size(), ResultFields().size() + 2);
    const auto written = [&](Format format) {
        std::string text;
        // A not-found record of the planned device is written, so the result's own fields are
        // mostly empty and the kept columns are what the checks look at.
        WriteRecords(StringSink(text), format, names, {NotFoundRecord(plan.front(), {})});
        return text;
    };
    const std::string csv = written(Format::Csv);
    EXPECT_TRUE(csv.starts_with("mac,family,result,")) << csv;
    // In CSV the escape byte in the kept column's name is written as it is; only the table below
    // replaces it.
    EXPECT_NE(csv.find(",product,label,location,note\x1b[2J\r\n"), std::string::npos) << csv;
    // The location value gets the apostrophe guard and is quoted because it holds quotes, with
    // each quote doubled. The two empty fields before it are product and label, which a not-found
    // record leaves empty.
    EXPECT_TRUE(csv.ends_with(",,\"'=HYPERLINK(\"\"x\"\")\",\"a,b\"\r\n")) << csv;
    const std::string jsonl = written(Format::Jsonl);
    EXPECT_NE(jsonl.find(R"j("location":"=HYPERLINK(\"x\")","note\u001B[2J":"a,b"})j"),
              std::string::npos)
        << jsonl;
    const std::string table = written(Format::Table);
    // The table replaces the escape byte with '?', and the next check confirms no raw ESC byte is
    // left.
    EXPECT_NE(table.find("note?[2J"), std::string::npos) << table;
    EXPECT_EQ(table.find('\x1b'), std::string::npos) << table;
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
    // Rows without previous settings are not refused. They are reported through the optional
    // skipped list with their line, and the rest still load.
    EXPECT_EQ(skipped, QStringList{"line 3: 02-00-00-00-00-02 has no previous settings, left out"});

    // What the plan kept comes back from its results, and goes on into the restore's.
    const auto located =
        ReadPlan("mac;result;previous_ip;previous_netmask;previous_gateway;time;location\n"
                 "02-00-00-00-00-01;verified;10.0.0.2;255.0.0.0;10.0.0.1;;Hall 3\n",
                 "r.csv", true);
    ASSERT_EQ(located.size(), 1u);
    EXPECT_EQ(Shown(located[0]),
              "02-00-00-00-00-01 10.0.0.2 255.0.0.0 10.0.0.1 - - location=Hall 3");
}

TEST(Plan, TextsTheFormulaGuardWasPutBeforeReadBackAsTheyWere)
{
    // Each text goes through CsvField and must read back unchanged, including "'02", which already
    // starts with an apostrophe. Reading must therefore undo exactly what the guard added, no
    // more. The texts start with '@', '=', '-', '+', an apostrophe, or nothing special.
    for (const std::string mac : {"@02-00-00-00-00-01", "=1+2", "-02", "+02", "'02", "02-00"}) {
        SCOPED_TRACE(mac);
        const std::string field = CsvField(mac);
        const auto planned = ReadPlan(
            "mac,ip,netmask,gateway\n" + field + ",10.0.0.2,255.0.0.0,10.0.0.1\n", "p.csv");
        ASSERT_EQ(planned.size(), 1u);
        EXPECT_EQ(planned[0].mac, mac);
        // The same guarded field read from a results file in restore mode must come back the same,
        // so both ways of reading undo the guard alike.
        const auto restored =
            ReadPlan("mac,result,previous_ip,previous_netmask,previous_gateway\n" + field +
                         ",verified,10.0.0.2,255.0.0.0,10.0.0.1\n",
                     "r.csv", true);
        ASSERT_EQ(restored.size(), 1u);
        EXPECT_EQ(restored[0].mac, mac);
    }
}

// A ProposeAddresses case: the start address, netmask, gateway and count, the devices heard, and
// the expected addresses. An empty expected list goes with a problem text.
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
    // The host's own addresses are in use, as heard devices and the gateway are. In
    // PassesOverDevicesTheHostAndTheGateway, .1 is the host, .2 is heard, .3 is the gateway, .4 is
    // free, .5 is heard, and .6 and .7 are free, so the range is .4, .6, .7.
    around.hostAddresses = {*DottedQuadValue("10.201.1.1"), *DottedQuadValue("10.201.2.1")};
    for (const std::string& ip : c.heard) {
        // All heard devices share one MAC, since only their addresses are looked at.
        around.heard.push_back({"02-00-00-00-00-99", ip});
    }
    // Unlike ProposeFreeAddresses, this takes no link to ask, so only the surroundings decide what
    // is in use.
    const AddressRange range = ProposeAddresses(c.first, c.netmask, c.gateway, c.devices, around);
    EXPECT_EQ(range.addresses, c.expected);
    // An absent problem becomes an empty text, which matches the empty problem of a case that
    // expects none.
    EXPECT_EQ(range.problem.value_or(QString()).toStdString(), c.problem);
}

// In EndsAtTheNetworkEnd, from .252 with .253 heard, only .252 and .254 are free before the
// broadcast .255, so 2 of 3 fit. Such a shortfall gives no addresses at all, not a partial list.
// In OverAByteEnd, .0.255 and .1.0 are ordinary hosts of a /16. A /31 uses both of its addresses.
// A start at the network address or a non-contiguous netmask is refused, and zero devices give an
// empty list with no problem. Each case's name becomes its test name.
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
    // adapterNetworks pairs an adapter address with its prefix length. networkGateways lines up
    // with it by index, and 0 marks a network without a gateway.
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
    // With empty surroundings and no kept gateway there is nothing to propose.
    EXPECT_EQ(ProposeGateway("10.201.1.40", "255.255.255.0", "", Surroundings{}), "");
}

} // namespace
