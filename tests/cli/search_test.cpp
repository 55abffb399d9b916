// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/clifixture.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <QElapsedTimer>
#include <QUdpSocket>

namespace {

using CliSearchTest = CliTest;

// The records of a jsonl run, by MAC.
std::map<std::string, rapidjson::Document> ByMac(const CliTest::Run& run)
{
    std::map<std::string, rapidjson::Document> records;
    for (const std::string& line : run.Lines()) {
        rapidjson::Document record;
        record.Parse(line.c_str());
        EXPECT_FALSE(record.HasParseError()) << line;
        if (!record.HasParseError() && record.IsObject() && record.HasMember("mac")) {
            const std::string mac = record["mac"].GetString();
            records.emplace(mac, std::move(record));
        }
    }
    return records;
}

std::vector<std::string> Flags(const rapidjson::Value& record)
{
    std::vector<std::string> flags;
    for (const auto& flag : record["flags"].GetArray()) {
        flags.emplace_back(flag.GetString());
    }
    return flags;
}

TEST_F(CliSearchTest, ListsBothFamiliesWithEveryFieldInEachFormat)
{
    // Two json-family devices. The expected records show they take the default MACs
    // 02-00-00-00-00-01 and -02 at .100 and .101, with HTTPS reported open.
    const auto json = Devices(1, {"--family", "json", "--count", "2", "--https-open"});
    // One text-family device with its own MAC, IP and firmware, so its record can be told apart
    // from the json ones.
    const auto text = Devices(1, {"--family", "text", "--first-mac", "02-00-00-00-09-01",
                                  "--first-ip", "10.201.1.150", "--firmware", "2.05"});

    // No --format is given and standard output is a pipe, so the CLI writes one JSON object per
    // line.
    const Run lines = Cli({"search", "--adapter", "nfeth0", "--wait", "0.5"});
    ASSERT_EQ(lines.exitCode, 0) << lines.err;
    ASSERT_EQ(lines.Lines().size(), 3u) << lines.out; // jsonl when not on a terminal
    const auto records = ByMac(lines);
    // Three distinct MACs from three lines: no device was merged with another or listed twice.
    ASSERT_EQ(records.size(), 3u);

    const rapidjson::Value& first = records.at("02-00-00-00-00-01");
    // The json family fills every field. adapter and source name the local adapter and address the
    // reply was heard on.
    const rapidjson::Document expectedJson =
        Json(R"({"family":"json","product":"QM7093E","firmware":"1.0.0","dhcp":false,)"
             R"("ip":"10.201.1.100","netmask":"255.255.255.0","gateway":"10.201.1.1",)"
             R"("mac":"02-00-00-00-00-01","http_open":true,"http_port":80,"https_open":true,)"
             R"("https_port":443,"adapter":"nfeth0","source":"10.201.1.2","flags":[],"label":""})");
    // Whole documents are compared, so an extra, missing or reordered field fails too.
    EXPECT_EQ(first, expectedJson);
    EXPECT_EQ(Text(records.at("02-00-00-00-00-02")["ip"]), "10.201.1.101");
    // The text family carries no dhcp or HTTP/HTTPS details, so those fields are present as null
    // rather than left out.
    const rapidjson::Document expectedText = Json(
        R"({"family":"text","product":"QM7093","firmware":"2.05","dhcp":null,)"
        R"("ip":"10.201.1.150","netmask":"255.255.255.0","gateway":"10.201.1.1",)"
        R"("mac":"02-00-00-00-09-01","http_open":null,"http_port":null,"https_open":null,)"
        R"("https_port":null,"adapter":"nfeth0","source":"10.201.1.2","flags":[],"label":""})");
    EXPECT_EQ(records.at("02-00-00-00-09-01"), expectedText);

    // --format json prints one array holding every record instead of one object per line.
    const Run array = Cli({"search", "--adapter", "nfeth0", "--wait", "0.5", "--format", "json"});
    ASSERT_EQ(array.exitCode, 0) << array.err;
    const rapidjson::Document all = Json(array.out);
    ASSERT_TRUE(all.IsArray());
    EXPECT_EQ(all.Size(), 3u);

    // --family text limits the search to that family, so only the text device's row follows the
    // header.
    const Run csv = Cli(
        {"search", "--adapter", "nfeth0", "--family", "text", "--wait", "0.5", "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    // Null fields, the empty flags list and the empty label all become empty cells, and every row
    // ends with CRLF.
    EXPECT_EQ(csv.out, "family,product,firmware,dhcp,ip,netmask,gateway,mac,http_open,http_port,"
                       "https_open,https_port,adapter,source,flags,label\r\n"
                       "text,QM7093,2.05,,10.201.1.150,255.255.255.0,10.201.1.1,"
                       "02-00-00-00-09-01,,,,,nfeth0,10.201.1.2,,\r\n");

    const Run table = Cli({"search", "--adapter", "nfeth0", "--family", "json", "--wait", "0.5",
                           "--format", "table"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    // A header plus the two json devices.
    ASSERT_EQ(table.Lines().size(), 3u) << table.out;
    // Each column is as wide as its widest cell plus two spaces: "dhcp" (4) pads to 7 because
    // "false" is 5 wide.
    EXPECT_TRUE(table.Lines()[0].starts_with("family  product  firmware  dhcp   ip")) << table.out;
    EXPECT_TRUE(table.Lines()[1].starts_with("json    QM7093E  1.0.0     false  10.201.1.10"))
        << table.out;
}

TEST_F(CliSearchTest, AllAdaptersFindsTheDeviceBehindTheSecondAdapterToo)
{
    // One simulator behind each test adapter. The records below show the first is heard on nfeth0
    // and the second on nfeth1.
    const auto first = Devices(1, {"--family", "text"});
    const auto second = Devices(2, {"--family", "json", "--first-mac", "02-00-00-00-02-01",
                                    "--first-ip", "10.201.2.100", "--gateway", "10.201.2.1"});
    // "all" searches every adapter. Each record names the adapter and local source address its
    // reply came in on.
    const Run run = Cli({"search", "--adapter", "all", "--wait", "0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto records = ByMac(run);
    ASSERT_EQ(records.size(), 2u) << run.out;
    EXPECT_EQ(Text(records.at("02-00-00-00-00-01")["adapter"]), "nfeth0");
    EXPECT_EQ(Text(records.at("02-00-00-00-00-01")["source"]), "10.201.1.2");
    EXPECT_EQ(Text(records.at("02-00-00-00-02-01")["adapter"]), "nfeth1");
    EXPECT_EQ(Text(records.at("02-00-00-00-02-01")["source"]), "10.201.2.2");
    // A device on its own adapter's subnet gets no other_subnet flag, even when it was found
    // through a search of all adapters.
    EXPECT_TRUE(Flags(records.at("02-00-00-00-02-01")).empty());

    // Named by its address, the second adapter alone is searched.
    const Run byAddress = Cli({"search", "--adapter", "10.201.2.1", "--wait", "0.5"});
    // The adapter here is picked by an address rather than by its name.
    ASSERT_EQ(byAddress.exitCode, 0) << byAddress.err;
    EXPECT_EQ(ByMac(byAddress).size(), 1u) << byAddress.out;
}

TEST_F(CliSearchTest, FlagsDuplicateAddressesAcrossFamiliesTheHostsOwnAndDevicesOutside)
{
    const auto json = Devices(1, {"--family", "json", "--count", "2"}); // .100 and .101
    // The text device takes .101, which the second json device also holds. Both get duplicate_ip
    // even though they are of different families.
    const auto text = Devices(
        1, {"--family", "text", "--first-mac", "02-00-00-00-09-01", "--first-ip", "10.201.1.101"});
    const auto away = Devices(
        1, {"--family", "json", "--first-mac", "02-00-00-00-07-01", "--first-ip", "192.168.7.5"});
    const auto own = Devices(
        1, {"--family", "text", "--first-mac", "02-00-00-00-06-01", "--first-ip", "10.201.1.1"});
    const Run run = Cli({"search", "--adapter", "nfeth0", "--wait", "0.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto records = ByMac(run);
    // Five records: a flagged device is still listed.
    ASSERT_EQ(records.size(), 5u) << run.out;
    EXPECT_EQ(Flags(records.at("02-00-00-00-06-01")), std::vector<std::string>{"own_address"});
    // The device at .100 shares nothing with the others, so it has no flags.
    EXPECT_TRUE(Flags(records.at("02-00-00-00-00-01")).empty());
    EXPECT_EQ(Flags(records.at("02-00-00-00-00-02")), std::vector<std::string>{"duplicate_ip"});
    EXPECT_EQ(Flags(records.at("02-00-00-00-09-01")), std::vector<std::string>{"duplicate_ip"});
    EXPECT_EQ(Flags(records.at("02-00-00-00-07-01")), std::vector<std::string>{"other_subnet"});
}

TEST_F(CliSearchTest, ACsvCellThatWouldBeAFormulaIsDefused)
{
    // The product name starts with '=', which a spreadsheet would take for a formula.
    const auto json =
        Devices(1, {"--family", "json", "--product", R"x(=HYPERLINK("http://x","y"))x"});
    const Run run = Cli({"search", "--adapter", "nfeth0", "--wait", "0.5", "--format", "csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.Lines().size(), 2u) << run.out;
    // The cell gets a leading apostrophe. It contains commas and quotes, so it is wrapped in
    // quotes with each inner quote doubled.
    EXPECT_TRUE(run.Lines()[1].starts_with(R"x(json,"'=HYPERLINK(""http://x"",""y"")",1.0.0,)x"))
        << run.out;
}

TEST_F(CliSearchTest, NothingFoundExitsWithThreeAndSaysTheLikeliestCause)
{
    struct Case
    {
        const char* name;
        // An empty list means no simulator is started for that case.
        std::vector<std::string> simulator; // empty: no device at all
        // Options appended to the search command line.
        QStringList extra;
        // The whole of standard error expected for the case.
        std::string says;
        const char* adapter = "nfeth0";
        // Run through std::system before the search.
        const char* setUp = nullptr; // shell commands run in the test network first
    };
    // The shared start of every message except the link-local one: the adapter, then its address
    // and prefix length.
    const std::string none = "netfindra-cli: no device answered on nfeth0 (10.201.1.1/24): ";
    // Each case leaves a different trace of why nothing was listed: silence, replies from the
    // family that was filtered out, replies meant for another instance, replies the simulator's
    // --cut-reply makes unreadable, or an adapter with only a link-local address.
    const Case cases[] = {
        {"nothing",
         {},
         {},
         none + "check that the devices are on this adapter's network and that "
                "UDP port 55332 is not blocked\n"},
        {"the other family",
         {"--family", "text", "--count", "3"},
         {"--family", "json"},
         none + "3 devices of the text family answered (use --family text or both)\n"},
        {"another copy's replies",
         {"--family", "json", "--reply-instance", "7"},
         {},
         none + "1 reply was for another copy of Netfindra on this network\n"},
        {"unreadable replies",
         {"--family", "json", "--count", "2", "--cut-reply", "12"},
         {},
         none + "2 replies could not be read\n"},
        // A veth pair of the test network's own, both ends here: what leaves goes nowhere.
        {"a link-local address only",
         {},
         {},
         "netfindra-cli: no device answered on nfll0 (169.254.7.7/16): nfll0 has only a "
         "link-local address: is there a DHCP server?\n",
         "nfll0",
         "ip link add nfll0 type veth peer name nfll1 && ip addr add 169.254.7.7/16 dev nfll0 && "
         "ip link set nfll1 up && ip link set nfll0 up"},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message from this pass of the loop.
        SCOPED_TRACE(c.name);
        if (c.setUp) {
            // An ASSERT inside the loop returns from the whole test, so a failed set-up skips the
            // remaining cases as well.
            ASSERT_EQ(std::system(c.setUp), 0);
        }
        // Cases with no simulator leave devices null, so nothing on the link can answer.
        const auto devices = c.simulator.empty() ? nullptr : Devices(1, c.simulator);
        QStringList arguments{"search", "--adapter", c.adapter, "--wait", "0.5"};
        arguments << c.extra;
        const Run run = Cli(arguments);
        // Exit 3 means the search ran and found nothing. Standard output stays empty even in
        // jsonl, and standard error is matched whole.
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.says);
    }
}

// A device that answers just inside the wait is listed, one that answers well after it is
// not: the wait ends neither early nor late.
TEST_F(CliSearchTest, TheWaitEndsOnTime)
{
    // A 1960 ms delay against --wait 2 answers 40 ms before the end. The second device's 2300 ms
    // delay answers 300 ms after it.
    const auto inside = Devices(1, {"--family", "json", "--delay-ms", "1960"});
    const auto after =
        Devices(1, {"--family", "json", "--first-mac", "02-00-00-00-00-02", "--delay-ms", "2300"});
    // CSV makes the count easy to check: a header plus one row per device.
    const Run run = Cli({"search", "--adapter", "nfeth0", "--wait", "2", "--format", "csv"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Zero rows would mean the wait ended early, and two rows that it ended late.
    ASSERT_EQ(run.Lines().size(), 2u) << run.out;
    // The row listed is the default-MAC device with the shorter delay.
    EXPECT_NE(run.Lines()[1].find("02-00-00-00-00-01"), std::string::npos) << run.out;
}

// Both families on a link that loses a tenth of the frames: the rounds list all but a few in a
// thousand, each device once; one request alone lists about nine in ten.
TEST_F(CliSearchTest, ASearchOnALossyLinkListsTheDevicesOneRequestMisses)
{
    // 200 json devices with 10 percent loss. Fixed seeds make the pattern of lost frames
    // repeatable.
    const auto json =
        Devices(1, {"--family", "json", "--count", "200", "--loss", "10", "--seed", "11"});
    // The text devices start at their own MAC, so all 400 MACs are distinct.
    const auto text =
        Devices(1, {"--family", "text", "--count", "200", "--first-mac", "02-00-00-00-09-01",
                    "--first-ip", "10.201.1.150", "--loss", "10", "--seed", "12"});
    // The default number of rounds.
    const Run rounds = Cli({"search", "--adapter", "nfeth0", "--wait", "1"});
    ASSERT_EQ(rounds.exitCode, 0) << rounds.err;
    // ByMac keeps one record per MAC, so more lines than map entries means some device was printed
    // twice.
    EXPECT_EQ(rounds.Lines().size(), ByMac(rounds).size()) << "a device listed twice";
    // At least 398 of 400: no more than two devices missed.
    EXPECT_GE(ByMac(rounds).size(), 398u);

    // --rounds 1 sends a single request.
    const Run once = Cli({"search", "--adapter", "nfeth0", "--wait", "1", "--rounds", "1"});
    ASSERT_EQ(once.exitCode, 0) << once.err;
    // At most 390 of 400. A single request must miss some devices, which shows the loss is in
    // effect and that the extra rounds are what recover the rest.
    EXPECT_LE(ByMac(once).size(), 390u);
}

// Forty devices of both families at a tenth lost: the rounds list every one.
TEST_F(CliSearchTest, BothFamiliesOnALossyLinkAreAllListed)
{
    const auto json =
        Devices(1, {"--family", "json", "--count", "20", "--loss", "10", "--seed", "31"});
    const auto text =
        Devices(1, {"--family", "text", "--count", "20", "--first-mac", "02-00-00-00-09-01",
                    "--first-ip", "10.201.1.150", "--loss", "10", "--seed", "32"});
    // Both families are named outright here, rather than left to the default.
    const Run run = Cli({"search", "--adapter", "nfeth0", "--family", "both", "--wait", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 40 lines and 40 distinct MACs: every device is listed exactly once.
    EXPECT_EQ(run.Lines().size(), 40u) << run.out;
    EXPECT_EQ(ByMac(run).size(), 40u);
}

TEST_F(CliSearchTest, ExpectEndsOnceThatManyAreListedAndFewerIsExitThree)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "20"});
    // Times the whole CLI run, from start to exit.
    QElapsedTimer timer;
    timer.start();
    // The wait is 30 s, but --expect 20 lets the search stop as soon as 20 devices are listed.
    const Run enough = Cli({"search", "--adapter", "nfeth0", "--wait", "30", "--expect", "20"});
    EXPECT_EQ(enough.exitCode, 0) << enough.err;
    EXPECT_EQ(ByMac(enough).size(), 20u);
    // Well under the 30 s wait, so the run ended on the count and not on time.
    EXPECT_LT(timer.elapsed(), 10000);
    // Meeting the expected count prints nothing on standard error.
    EXPECT_EQ(enough.err, "");

    // 21 are expected but only 20 exist. The full 0.5 s wait runs, all 20 are still printed, and
    // then the exit is 3.
    const Run fewer = Cli({"search", "--adapter", "nfeth0", "--wait", "0.5", "--expect", "21"});
    EXPECT_EQ(fewer.exitCode, 3);
    EXPECT_EQ(ByMac(fewer).size(), 20u);
    EXPECT_EQ(fewer.err, "netfindra-cli: 20 devices listed of the 21 expected\n");
}

TEST_F(CliSearchTest, ADownAdapterIsSaidInWords)
{
    // Brings the second test adapter down through iproute2. This needs rights to change the test
    // network.
    ASSERT_EQ(std::system("ip link set nfeth1 down"), 0);
    const Run run = Cli({"search", "--adapter", "nfeth1", "--wait", "0.3"});
    // Exit 1 here, apart from 2 for bad input and 3 for nothing found.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "netfindra-cli: nfeth1 is down, so the request was not sent\n");
}

TEST_F(CliSearchTest, BadInputExitsWithTwoAndSendsNothing)
{
    // A running simulator, whose log would show anything the CLI sent.
    const auto devices = Devices(1, {"--family", "json"});
    // The second line opens a quote that is never closed.
    const std::string malformed = File("mac,ip,netmask,gateway\n\"02-00-00-00-00-01,x\n");
    struct Case
    {
        QStringList arguments;
        std::string says;
    };
    // Each says is matched as a substring of standard error. The first stops at the parenthesis
    // because the list of adapters depends on the machine.
    const Case cases[] = {
        {{"search", "--adapter", "nfeth9"}, "nfeth9 is not on this computer (adapters: "},
        {{"search", "--adapter", "nfeth0", "--wait", "0"}, "--wait wants seconds from 0.1 to 60"},
        {{"search", "--adapter", "nfeth0", "--wait", "abc"}, "--wait wants seconds"},
        {{"search", "--adapter", "nfeth0", "--family", "xml"}, "--family wants"},
        {{"search", "--adapter", "nfeth0", "--rounds", "0"},
         "--rounds wants a number of requests from 1 to 10, not '0'"},
        {{"search", "--adapter", "nfeth0", "--rounds", "11"},
         "--rounds wants a number of requests from 1 to 10"},
        {{"search", "--adapter", "nfeth0", "--expect", "two"},
         "--expect wants a number of devices from 1 to 1000000"},
        {{"search", "--adapter", "nfeth0", "--colour"}, "unknown option 'colour'"},
        {{"search"}, "--adapter is required"},
        {{"find"}, "unknown command 'find'"},
        {{"configure", "--adapter", "nfeth0", "--mac", "02-00-00-00-00-01", "--ip", "10.201.1.300",
          "--netmask", "255.255.255.0", "--gateway", "10.201.1.1"},
         "IP \"10.201.1.300\" is not an IPv4 address"},
        {{"configure", "--adapter", "nfeth0", "--from", QString::fromStdString(malformed)},
         "a quoted field is not closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Run run = Cli(c.arguments);
        // Every case exits 2 and prints nothing on standard output.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // The complaint is exactly one line long.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // An empty simulator log shows no case put anything on the network, the configure cases
    // included.
    EXPECT_TRUE(devices->LogLines().empty());
}

TEST_F(CliSearchTest, ATakenPortIsNamedAndExitsWithOne)
{
    QUdpSocket holder;
    // Holds UDP port 55332 on every IPv4 address, so the CLI cannot bind it. The socket stays
    // bound until the test ends.
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 55332));
    const Run run = Cli({"search", "--adapter", "nfeth0", "--wait", "0.3"});
    EXPECT_EQ(run.exitCode, 1);
    // The message names the port that is taken.
    EXPECT_EQ(run.err, "netfindra-cli: port 55332 is already in use\n");
}

} // namespace
