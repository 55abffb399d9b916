// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/frame.h"
#include "tests/cli/clifixture.h"

#include <algorithm>
#include <cstdio>
#include <QDateTime>
#include <utility>

namespace {

using CliConfigureTest = CliTest;

// The one record of a configure run in jsonl.
rapidjson::Document Result(const CliTest::Run& run)
{
    // A configure run in jsonl is expected to print exactly one line, and any other count is
    // reported together with the output.
    const std::vector<std::string> lines = run.Lines();
    EXPECT_EQ(lines.size(), 1u) << run.out;
    rapidjson::Document record;
    // With no lines an empty object is parsed instead, so the function still returns a document.
    record.Parse(lines.empty() ? "{}" : lines.front().c_str());
    return record;
}

// How many configuration requests a simulator received.
std::size_t Configurations(const DeviceSim& devices)
{
    // The log is read in full on every call, so the count is the total since the simulator
    // started; later checks compare running totals, such as 3 and then 3 again.
    const std::vector<std::string> lines = devices.LogLines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.starts_with("02"); }));
}

TEST_F(CliConfigureTest, EachFamilyIsConfiguredAndVerified)
{
    struct Case
    {
        const char* family;
        QStringList extra;
        const char* dhcp; // as the record shows it
        const char* previousDhcp;
        const char* product;
    };
    // Only the json case sends --dhcp on, so its record shows true beside a previous false; the
    // text family shows null for both.
    const Case cases[] = {
        {"json", {"--dhcp", "on"}, "true", "false", "QM7093E"},
        {"text", {}, "null", "null", "QM7093"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // Three devices on network 1; the one configured is the second, whose starting settings
        // appear below as the previous values.
        const auto devices = Devices(1, {"--family", c.family, "--count", "3"});
        QStringList arguments{"configure",         "--adapter", "nfeth0",      "--mac",
                              "02-00-00-00-00-02", "--ip",      "10.201.1.42", "--netmask",
                              "255.255.0.0",       "--gateway", "10.201.1.254"};
        arguments << c.extra;
        const Run run = Cli(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The dhcp values are spliced in unquoted, so they land in the JSON as the literals true,
        // false or null.
        const rapidjson::Document expected = Json(
            std::string{R"({"mac":"02-00-00-00-00-02","family":")"} + c.family +
            R"(","result":"verified","sends":1,"ip":"10.201.1.42","netmask":"255.255.0.0",)"
            R"("gateway":"10.201.1.254","dhcp":)" +
            c.dhcp +
            R"(,"previous_ip":"10.201.1.101","previous_netmask":"255.255.255.0",)"
            R"("previous_gateway":"10.201.1.1","previous_dhcp":)" +
            c.previousDhcp + R"(,"adapter":"nfeth0","product":")" + c.product + R"(","label":""})");
        rapidjson::Document result = Result(run);
        // When the verdict was reached, to the second, with the offset.
        ASSERT_TRUE(result.HasMember("time")) << run.out;
        // The time changes on every run, so it is only checked to be a valid ISO date before being
        // removed from the comparison.
        EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(Text(result["time"])), Qt::ISODate)
                        .isValid())
            << run.out;
        result.RemoveMember("time");
        // rapidjson compares objects member by member regardless of their order.
        EXPECT_EQ(result, expected) << run.out;
        // One request only: the device took the settings at the first send.
        EXPECT_EQ(Configurations(*devices), 1u);
    }
}

TEST_F(CliConfigureTest, AGivenFamilySkipsTheDiscoveryAndTheMacIsMatchedWhateverItsCase)
{
    // The simulated device spells its MAC with an upper-case "AB".
    const auto devices = Devices(1, {"--family", "json", "--first-mac", "02-00-00-00-00-AB"});
    const Run run = Cli({"configure", "--adapter", "nfeth0", "--mac", "02-00-00-00-00-AB", "--ip",
                         "10.201.1.43", "--netmask", "255.255.255.0", "--gateway", "10.201.1.1",
                         "--family", "json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Text(Result(run)["result"]), "verified");
    // The configuration went out first, not after a discovery.
    ASSERT_FALSE(devices->LogLines().empty());
    // The first logged line is already a configuration request, so no discovery went out before
    // it.
    EXPECT_TRUE(devices->LogLines().front().starts_with("02"));

    // Learnt by a discovery, the device's own MAC text is what the request names.
    const Run lower = Cli({"configure", "--adapter", "nfeth0", "--mac", "02-00-00-00-00-ab", "--ip",
                           "10.201.1.44", "--netmask", "255.255.255.0", "--gateway", "10.201.1.1",
                           "--format", "csv"});
    EXPECT_EQ(lower.exitCode, 0) << lower.err;
    // Lines splits on '\n' only, so each CSV line keeps the '\r' of its CRLF ending.
    const std::vector<std::string> csv = lower.Lines();
    ASSERT_EQ(csv.size(), 2u) << lower.out;
    EXPECT_EQ(csv[0],
              "mac,family,result,sends,ip,netmask,gateway,dhcp,previous_ip,previous_netmask,"
              "previous_gateway,previous_dhcp,time,adapter,product,label\r");
    // The MAC is written in the device's upper-case spelling, not in the lower-case one that was
    // typed.
    EXPECT_TRUE(csv[1].starts_with("02-00-00-00-00-AB,json,verified,1,10.201.1.44,255.255.255.0,"
                                   "10.201.1.1,false,10.201.1.43,255.255.255.0,10.201.1.1,false,"))
        << csv[1];
    // The label is the empty last field, just before the CR.
    EXPECT_TRUE(csv[1].ends_with(",nfeth0,QM7093E,\r")) << csv[1];
}

TEST_F(CliConfigureTest, AMacWithColonsConfiguresTheDeviceByTheTextItAnswersWith)
{
    const auto devices = Devices(1, {"--family", "json", "--first-mac", "02-00-00-00-00-AB"});
    const Run run = Cli({"configure", "--adapter", "nfeth0", "--mac", "02:00:00:00:00:ab", "--ip",
                         "10.201.1.45", "--netmask", "255.255.255.0", "--gateway", "10.201.1.1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Text(Result(run)["result"]), "verified");
    // The record shows the MAC as the device spells it, not in the colon spelling that was typed.
    EXPECT_EQ(Text(Result(run)["mac"]), "02-00-00-00-00-AB");
    // The summary of results goes to stderr, while the record goes to stdout.
    EXPECT_EQ(run.err, "netfindra-cli: 1 verified\n");
    const std::vector<std::string> lines = devices->LogLines();
    // The request itself names the MAC in the device's spelling, matched through
    // DeviceSim::LogLineOf.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("02") &&
               line.find(DeviceSim::LogLineOf("02-00-00-00-00-AB")) != std::string::npos;
    }));
}

// A second responder on the device's segment, from an address of its own: answering as the
// device's MAC, in its spelling or another, it can never make a run say verified.
TEST_F(CliConfigureTest, ASecondAnswererAsTheMacIsAConflictNeverAVerification)
{
    const std::string second = "10.201.1.3";
    const ProgramRun added = RunProgram(
        QStringLiteral("ip"),
        {QStringLiteral("-n"), QString::fromStdString(Env("NETFINDRA_DEV1_NS")),
         QStringLiteral("addr"), QStringLiteral("add"), QString::fromStdString(second + "/24"),
         QStringLiteral("dev"), QStringLiteral("eth0")},
        QProcessEnvironment::systemEnvironment(), 10000);
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const QStringList settings{"--adapter", "nfeth0",        "--ip",      "10.201.1.60",
                               "--netmask", "255.255.255.0", "--gateway", "10.201.1.1"};
    // A conflict exits with 3, and stderr names the MAC as well as both answering addresses: the
    // second one and dev1's own.
    const auto conflict = [&](const Run& run, const char* mac) {
        EXPECT_EQ(run.exitCode, 3) << run.err;
        EXPECT_EQ(Text(Result(run)["result"]), "conflict") << run.out;
        const std::string said = std::string{"two devices answer as "} + mac + ", from ";
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(second), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(Env("NETFINDRA_DEV1_ADDR")), std::string::npos) << run.err;
    };
    {
        SCOPED_TRACE("the device ignores the request, the spoofer takes it");
        // This device never applies a configuration, so only the spoofer could answer with the new
        // settings.
        const auto device = Devices(
            1, {"--family", "json", "--first-mac", "02-00-00-00-00-C1", "--ignore-configure"});
        // The spoofer takes the same MAC but answers from the second address.
        const auto spoofer = Devices(1, {"--family", "json", "--first-mac", "02-00-00-00-00-C1",
                                         "--first-ip", "10.201.1.150", "--reply-from", second});
        QStringList arguments{"configure", "--mac", "02-00-00-00-00-C1"};
        conflict(Cli(arguments << settings), "02-00-00-00-00-C1");
        // The spoofer did receive the request, yet the run still reports a conflict rather than
        // verified.
        EXPECT_EQ(Configurations(*spoofer), 1u);
    }
    {
        SCOPED_TRACE("the spoofer spells the MAC otherwise");
        // The real device answers 100 ms late, so the spoofer's answer is heard too.
        const auto device = Devices(
            1, {"--family", "json", "--first-mac", "02-00-00-00-00-C1", "--delay-ms", "100"});
        // The spoofer's MAC is read from a file in lower-case colon spelling, a different text for
        // the same six bytes.
        const auto spoofer =
            Devices(1, {"--family", "json", "--mac-list", File("02:00:00:00:00:c1\n"), "--first-ip",
                        "10.201.1.150", "--reply-from", second});
        const Run listed = Cli({"search", "--adapter", "nfeth0", "--format", "jsonl"});
        // The search lists both answers, and each one carries the duplicate_mac flag.
        ASSERT_EQ(listed.Lines().size(), 2u) << listed.out;
        for (const std::string& line : listed.Lines()) {
            EXPECT_NE(line.find(R"("flags":["duplicate_mac"])"), std::string::npos) << line;
        }
        // Typed in neither spelling, the MAC may be either device: nothing is sent.
        QStringList neither{"configure", "--mac", "0200.0000.00c1"};
        const Run asked = Cli(neither << settings);
        EXPECT_EQ(asked.exitCode, 2) << asked.err;
        EXPECT_NE(asked.err.find("is answered as"), std::string::npos) << asked.err;
        // Neither simulator received a request.
        EXPECT_EQ(Configurations(*device) + Configurations(*spoofer), 0u);
        // Typed as the device answers, the request names the device's text, not the spoofer's.
        QStringList exact{"configure", "--mac", "02-00-00-00-00-C1"};
        // Spelled exactly as the real device answers, the request is sent, but the spoofer's
        // answer still makes the result a conflict.
        conflict(Cli(exact << settings), "02-00-00-00-00-C1");
        const std::vector<std::string> lines = device->LogLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("02") &&
                   line.find(DeviceSim::LogLineOf("02-00-00-00-00-C1")) != std::string::npos;
        }));
    }
}

TEST_F(CliConfigureTest, TheDiscoveryWaitsAsLongAsItIsToldForASlowDevice)
{
    // A 3000 ms delay is longer than the default 2000 ms wait, so only the --wait of 5 seconds
    // lets the discovery hear the device.
    const auto devices = Devices(1, {"--family", "json", "--delay-ms", "3000"});
    const Run run = Cli({"configure", "--adapter", "nfeth0", "--mac", "02-00-00-00-00-01", "--ip",
                         "10.201.1.46", "--netmask", "255.255.255.0", "--gateway", "10.201.1.1",
                         "--wait", "5", "--verify", "10"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Text(Result(run)["result"]), "verified");
}

// A device that answers just inside the discovery's wait, or the verification's deadline, is
// found and verified: neither ends early.
TEST_F(CliConfigureTest, TheWaitAndTheVerificationLastAsLongAsTheyAreTold)
{
    // A 1960 ms delay is 40 ms inside a two-second wait or verification.
    const auto devices = Devices(1, {"--family", "json", "--delay-ms", "1960"});
    // The first case gives the family, so there is no discovery and only the 2 s verification must
    // last; the second case needs both the 2 s wait and the 3 s verification.
    const QStringList cases[] = {
        {"--ip", "10.201.1.47", "--family", "json", "--verify", "2"},
        {"--ip", "10.201.1.48", "--wait", "2", "--verify", "3"},
    };
    for (const QStringList& extra : cases) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        QStringList arguments{"configure",     "--adapter",         "nfeth0",
                              "--mac",         "02-00-00-00-00-01", "--netmask",
                              "255.255.255.0", "--gateway",         "10.201.1.1"};
        arguments << extra;
        const Run run = Cli(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Text(Result(run)["result"]), "verified");
    }
}

// A dry run checks and finds, and sends nothing; a plan run twice sends nothing the second time;
// the results of a run bring every device back with --restore.
TEST_F(CliConfigureTest, APlanCanBeTriedRunAgainAndUndone)
{
    const auto json = Devices(1, {"--family", "json", "--count", "3"});
    const auto text = Devices(1, {"--family", "text", "--count", "2", "--first-mac",
                                  "02-00-00-00-09-01", "--first-ip", "10.201.1.150"});
    const std::string plan = File("mac,ip,netmask,gateway\n"
                                  "02-00-00-00-00-01,10.201.1.61,255.255.255.0,10.201.1.1\n"
                                  "02-00-00-00-00-02,10.201.1.101,255.255.255.0,10.201.1.1\n"
                                  "02:00:00:00:00:03,10.201.1.63,255.255.255.0,10.201.1.1\n"
                                  "02-00-00-00-09-01,10.201.1.64,255.255.255.0,10.201.1.1\n"
                                  "02-00-00-00-07-07,10.201.1.65,255.255.255.0,10.201.1.1\n");
    // Each output line becomes "MAC result", for example "02-00-00-00-00-02 already-set".
    const auto results = [](const Run& run) {
        std::vector<std::string> said;
        for (const std::string& line : run.Lines()) {
            rapidjson::Document record;
            record.Parse(line.c_str());
            said.push_back(Text(record["mac"]) + " " + Text(record["result"]));
        }
        return said;
    };
    const QStringList from{"configure", "--adapter", "nfeth0", "--from",
                           QString::fromStdString(plan)};

    const Run dry = Cli(QStringList(from) << "--dry-run");
    EXPECT_EQ(dry.exitCode, 3) << dry.err; // one device is not there
    // The colon MAC is reported in dash spelling, and the order is that of the plan.
    EXPECT_EQ(results(dry), (std::vector<std::string>{
                                "02-00-00-00-00-01 would-send", "02-00-00-00-00-02 already-set",
                                "02-00-00-00-00-03 would-send", "02-00-00-00-09-01 would-send",
                                "02-00-00-00-07-07 not-found"}));
    EXPECT_EQ(dry.err, "netfindra-cli: 1 already-set, 3 would-send, 1 not-found\n");
    // What would be sent is shown, beside what the device has now.
    rapidjson::Document wouldSend;
    wouldSend.Parse(dry.Lines().front().c_str());
    EXPECT_EQ(Text(wouldSend["ip"]), "10.201.1.61") << dry.out;
    EXPECT_EQ(Text(wouldSend["netmask"]), "255.255.255.0");
    EXPECT_EQ(Text(wouldSend["gateway"]), "10.201.1.1");
    // The previous IP is the first device's current address, taken during the dry run's discovery.
    EXPECT_EQ(Text(wouldSend["previous_ip"]), "10.201.1.100");
    EXPECT_EQ(Text(wouldSend["adapter"]), "nfeth0");
    EXPECT_EQ(Text(wouldSend["product"]), "QM7093E");
    EXPECT_EQ(Configurations(*json), 0u);

    // The CSV output of this run is saved below and becomes the input of --restore.
    const Run first = Cli(QStringList(from) << "--format"
                                            << "csv");
    // Exit 3 again, because 02-00-00-00-07-07 is still not found.
    EXPECT_EQ(first.exitCode, 3) << first.err;
    // Every request is broadcast: each simulator hears the three.
    EXPECT_EQ(Configurations(*json), 3u);
    const std::string saved = File(first.out);

    const Run again = Cli(from);
    // The second run finds every device already at its planned address.
    EXPECT_EQ(results(again), (std::vector<std::string>{
                                  "02-00-00-00-00-01 already-set", "02-00-00-00-00-02 already-set",
                                  "02-00-00-00-00-03 already-set", "02-00-00-00-09-01 already-set",
                                  "02-00-00-00-07-07 not-found"}));
    EXPECT_EQ(Configurations(*json), 3u) << "nothing sent again";

    // --restore sends each device its previous settings from the saved results.
    const Run back = Cli(
        {"configure", "--adapter", "nfeth0", "--from", QString::fromStdString(saved), "--restore"});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    // In the order each was known: the device already set at once, the others as they answer.
    std::vector<std::string> restored = results(back);
    ASSERT_FALSE(restored.empty());
    // Device 02 was never changed, so its result is known at once and comes first; the others
    // follow in the order they answer, which is why the rest is sorted.
    EXPECT_EQ(restored.front(), "02-00-00-00-00-02 already-set");
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<std::string>{
                            "02-00-00-00-00-01 verified", "02-00-00-00-00-02 already-set",
                            "02-00-00-00-00-03 verified", "02-00-00-00-09-01 verified"}));
    const std::vector<std::string> savedLines = first.Lines();
    const auto absent = std::find_if(savedLines.begin(), savedLines.end(), [](const auto& line) {
        return line.starts_with("02-00-00-00-07-07,");
    });
    ASSERT_NE(absent, savedLines.end()) << first.out;
    const std::string leftOut = "line " + std::to_string(absent - savedLines.begin() + 1) +
                                ": 02-00-00-00-07-07 has no previous settings, left out";
    EXPECT_NE(back.err.find(leftOut), std::string::npos) << back.err;
    const std::vector<std::string> now =
        Cli({"search", "--adapter", "nfeth0", "--format", "csv", "--wait", "0.5"}).Lines();
    for (const char* device : {"02-00-00-00-00-01,10.201.1.100", "02-00-00-00-00-03,10.201.1.102",
                               "02-00-00-00-09-01,10.201.1.150"}) {
        // A dashed MAC takes 17 characters, so the IP starts after the comma at index 17.
        const std::string mac = std::string(device).substr(0, 17);
        const std::string ip = std::string(device).substr(18);
        const auto line = std::find_if(now.begin(), now.end(), [&](const std::string& l) {
            return l.find(mac) != std::string::npos;
        });
        ASSERT_NE(line, now.end()) << mac;
        EXPECT_NE(line->find("," + ip + ","), std::string::npos) << *line;
    }
}

// The loop every admin tries first: the inventory exported, its addresses edited in a
// spreadsheet, imported as the plan. What the spreadsheet leaves as it was is already set.
TEST_F(CliConfigureTest, AnExportedInventoryEditedInASpreadsheetIsThePlan)
{
    struct Case
    {
        const char* name;
        char separator;
        const char* lineEnd;
        const char* truth;   // how the spreadsheet writes a truth value back
        const char* untruth; // and its opposite
    };
    // A German Excel writes ';' between cells and its own words for true and false; LibreOffice
    // writes bare '\n' line ends.
    const Case cases[] = {
        {"as exported", ',', "\r\n", "true", "false"},
        {"German Excel", ';', "\r\n", "WAHR", "FALSCH"},
        {"LibreOffice", ',', "\n", "TRUE", "FALSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two json devices and one text device, so the search is expected to list three.
        const auto json = Devices(1, {"--family", "json", "--count", "2"});
        const auto text = Devices(1, {"--family", "text", "--first-mac", "02-00-00-00-09-01",
                                      "--first-ip", "10.201.1.150"});
        const Run search = Cli(
            {"search", "--adapter", "nfeth0", "--format", "csv", "--wait", "1", "--expect", "3"});
        ASSERT_EQ(search.exitCode, 0) << search.err;
        // Cell by cell, as a spreadsheet reads and writes the file back: the first JSON device
        // and the text device get new addresses.
        std::string edited;
        std::size_t ipColumn = 0;
        std::size_t macColumn = 0;
        for (const std::string& line : search.Lines()) {
            std::vector<std::string> cells;
            std::string cell;
            // Every exported line ends with CR, so the last character is dropped before the line
            // is split on commas.
            for (const char ch : line.substr(0, line.size() - 1)) { // without its CR
                if (ch == ',') {
                    // std::exchange hands over the finished cell and leaves cell empty for the
                    // next one.
                    cells.push_back(std::exchange(cell, {}));
                } else {
                    cell += ch;
                }
            }
            cells.push_back(cell);
            // edited is empty only while the header is read, so the first line locates the ip and
            // mac columns and all later lines are data rows.
            if (edited.empty()) {
                ipColumn = static_cast<std::size_t>(std::find(cells.begin(), cells.end(), "ip") -
                                                    cells.begin());
                macColumn = static_cast<std::size_t>(std::find(cells.begin(), cells.end(), "mac") -
                                                     cells.begin());
                ASSERT_LT(ipColumn, cells.size()) << line;
            } else if (cells[macColumn] == "02-00-00-00-00-01") {
                cells[ipColumn] = "10.201.1.71";
            } else if (cells[macColumn] == "02-00-00-00-09-01") {
                cells[ipColumn] = "10.201.1.72";
            }
            for (std::size_t i = 0; i < cells.size(); ++i) {
                // Truth values are rewritten as the spreadsheet would save them, for example
                // "true" becomes "WAHR" in the German case.
                if (cells[i] == "true" || cells[i] == "false") {
                    cells[i] = cells[i] == "true" ? c.truth : c.untruth;
                }
                // Cells are joined with the case's separator; the first cell of a line gets none.
                edited += (i > 0 ? std::string(1, c.separator) : std::string()) + cells[i];
            }
            edited += c.lineEnd;
        }
        const QStringList from{"configure",
                               "--adapter",
                               "nfeth0",
                               "--format",
                               "csv",
                               "--from",
                               QString::fromStdString(File(edited))};
        const Run run = Cli(from);
        EXPECT_EQ(run.exitCode, 0) << run.err << edited;
        std::vector<std::string> results;
        for (const std::string& line : run.Lines()) {
            // Cuts each line after its third field: "02-00-00-00-00-01,json,verified,1,..." gives
            // "02-00-00-00-00-01,json,verified", and the header gives "mac,family,result".
            const std::size_t second = line.find(',', line.find(',') + 1);
            results.push_back(line.substr(0, line.find(',', second + 1)));
        }
        // After sorting, the header comes last, since 'm' sorts after '0'.
        std::sort(results.begin(), results.end());
        EXPECT_EQ(results, (std::vector<std::string>{"02-00-00-00-00-01,json,verified",
                                                     "02-00-00-00-00-02,json,already-set",
                                                     "02-00-00-00-09-01,text,verified",
                                                     "mac,family,result"}))
            << run.out;
        // The devices answer at their new addresses: the plan run again sends nothing.
        const Run again = Cli(from);
        EXPECT_EQ(again.exitCode, 0) << again.err;
        // The second run of the same plan finds all three devices already set.
        EXPECT_EQ(again.err, "netfindra-cli: 3 already-set\n");
        const Run now = Cli(
            {"search", "--adapter", "nfeth0", "--format", "csv", "--wait", "1", "--expect", "3"});
        // Device 02, left unchanged by the spreadsheet edit, still answers at .101.
        for (const char* moved : {",10.201.1.71,", ",10.201.1.101,", ",10.201.1.72,"}) {
            EXPECT_NE(now.out.find(moved), std::string::npos) << moved << now.out;
        }
    }
}

// Twenty devices from the box share one address; a range, then the way back, each verified by
// its MAC and without --force.
TEST_F(CliConfigureTest, AFactoryBatchIsGivenItsSharedAddressBack)
{
    std::vector<std::unique_ptr<DeviceSim>> box;
    std::string plan = "mac,ip,netmask,gateway\n";
    // Three devices, each simulated alone, all starting at the same address 10.201.1.10.
    for (int device = 1; device <= 3; ++device) {
        const std::string mac = "02-00-00-00-0A-0" + std::to_string(device);
        box.push_back(Devices(1, {"--family", "json", "--count", "1", "--first-mac", mac,
                                  "--first-ip", "10.201.1.10"}));
        // Each device gets its own address: .71, .72 and .73.
        plan += mac + ",10.201.1.7" + std::to_string(device) + ",255.255.255.0,10.201.1.1\n";
    }
    const Run assigned = Cli({"configure", "--adapter", "nfeth0", "--from",
                              QString::fromStdString(File(plan)), "--format", "csv"});
    ASSERT_EQ(assigned.exitCode, 0) << assigned.err;
    // The CSV results of the assignment are the restore plan, whose previous IP is .10 for all
    // three.
    const Run back = Cli({"configure", "--adapter", "nfeth0", "--from",
                          QString::fromStdString(File(assigned.out)), "--restore"});
    EXPECT_EQ(back.exitCode, 0) << back.err;
    const std::string told = "3 devices go back to 10.201.1.10, which they shared before";
    const std::size_t said = back.err.find(told);
    EXPECT_NE(said, std::string::npos) << back.err;
    // A search from just after the first match must fail, so the shared address is reported
    // exactly once.
    EXPECT_EQ(back.err.find(told, said + 1), std::string::npos) << "said once: " << back.err;
    ASSERT_EQ(back.Lines().size(), 3u) << back.out;
    for (const std::string& line : back.Lines()) {
        rapidjson::Document record;
        record.Parse(line.c_str());
        EXPECT_EQ(Text(record["result"]), "verified") << line;
        EXPECT_EQ(Text(record["ip"]), "10.201.1.10") << line;
    }
}

// A rack renumbered in place: A takes B's address as B moves on, without --force.
TEST_F(CliConfigureTest, AShiftWithinABatchIsSentLeaverFirstAndVerified)
{
    // Device 01 starts at .106 and device 02 at .107; the plan moves 01 onto .107, which 02 must
    // leave for .97 first.
    const auto rack =
        Devices(1, {"--family", "json", "--count", "2", "--first-ip", "10.201.1.106"});
    const Run run = Cli(
        {"configure", "--adapter", "nfeth0", "--from",
         QString::fromStdString(File("mac,ip,netmask,gateway\n"
                                     "02-00-00-00-00-01,10.201.1.107,255.255.255.0,10.201.1.1\n"
                                     "02-00-00-00-00-02,10.201.1.97,255.255.255.0,10.201.1.1\n"))});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.Lines().size(), 2u) << run.out;
    // Each result goes out as it is known: the leaver is verified first.
    std::vector<std::string> order;
    for (const std::string& line : run.Lines()) {
        rapidjson::Document record;
        record.Parse(line.c_str());
        EXPECT_EQ(Text(record["result"]), "verified") << line;
        order.push_back(Text(record["mac"]));
    }
    // Results come out in the order they are verified, so the leaver 02 comes first even though it
    // is second in the file.
    EXPECT_EQ(order, (std::vector<std::string>{"02-00-00-00-00-02", "02-00-00-00-00-01"}));
}

TEST_F(CliConfigureTest, WhatCannotWorkOrIsLikelyAMistakeIsRefusedBeforeAnythingIsSent)
{
    struct Case
    {
        const char* name;
        QStringList settings;
        const char* says;
        bool forced; // --force sends it
    };
    // The DHCP case is refused outright, without a forced run; the two address cases are also sent
    // with --force.
    const Case cases[] = {
        {"dhcp for a text device",
         {"--mac", "02-00-00-00-09-01", "--ip", "10.201.1.47", "--netmask", "255.255.255.0",
          "--gateway", "10.201.1.1", "--dhcp", "on"},
         "refused, nothing sent: DHCP applies to the json family only",
         false},
        {"the host's own address",
         {"--mac", "02-00-00-00-00-01", "--ip", "10.201.1.1", "--netmask", "255.255.255.0",
          "--gateway", "10.201.1.254"},
         "refused, nothing sent: IP 10.201.1.1 is this computer's own address (--force sends "
         "them all the same)",
         true},
        {"another device's address",
         {"--mac", "02-00-00-00-00-01", "--ip", "10.201.1.200", "--netmask", "255.255.255.0",
          "--gateway", "10.201.1.1"},
         "refused, nothing sent: IP 10.201.1.200 is held by 02-00-00-00-09-01, heard in the last "
         "search (--force sends them all the same)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The device configured answers last, so the discovery has heard the other one too.
        const auto json = Devices(1, {"--family", "json", "--delay-ms", "300"});
        const auto text = Devices(1, {"--family", "text", "--first-mac", "02-00-00-00-09-01",
                                      "--first-ip", "10.201.1.200"});
        QStringList arguments{"configure", "--adapter", "nfeth0"};
        arguments << c.settings;
        const Run run = Cli(arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        // The whole of stderr is the refusal line with the program's prefix.
        EXPECT_EQ(run.err, std::string{"netfindra-cli: "} + c.says + "\n");
        EXPECT_EQ(run.out, "");
        // Nothing reached the json device.
        EXPECT_EQ(Configurations(*json), 0u);
        if (c.forced) {
            // --verify 0 sends without waiting for a verification, and the forced run then exits
            // 0.
            arguments << "--force"
                      << "--verify"
                      << "0";
            const Run forced = Cli(arguments);
            EXPECT_EQ(forced.exitCode, 0) << forced.err;
            EXPECT_EQ(Configurations(*json), 1u);
        }
    }
}

// A host on the devices' segment that is no device (dev1, a PC say) answers ARP for the address
// planned: refused naming its hardware address, dry run or not, and sent only when forced.
TEST_F(CliConfigureTest, AnAddressAHostOnTheLinkAnswersForIsRefusedUnlessForced)
{
    const std::string hardware = AddHostOnTheLink("10.201.1.42");
    // Both families are refused the same way.
    for (const char* family : {"json", "text"}) {
        SCOPED_TRACE(family);
        const auto devices = Devices(1, {"--family", family});
        QStringList arguments{"configure",         "--adapter", "nfeth0",      "--mac",
                              "02-00-00-00-00-01", "--ip",      "10.201.1.42", "--netmask",
                              "255.255.255.0",     "--gateway", "10.201.1.1"};
        // The check runs both with and without --dry-run, and both are refused with the host's
        // hardware address named.
        for (const QStringList& extra : {QStringList{}, QStringList{"--dry-run"}}) {
            const Run run = Cli(arguments + extra);
            EXPECT_EQ(run.exitCode, 2) << run.err;
            EXPECT_EQ(run.err, "netfindra-cli: refused, nothing sent: 10.201.1.42 is answered for "
                               "by " +
                                   hardware +
                                   ", which is no device of this list (--force sends them all "
                                   "the same)\n");
            EXPECT_EQ(Configurations(*devices), 0u);
        }
        // With --force the request is sent once, and exactly one configuration reaches the device.
        const Run forced = Cli(arguments + QStringList{"--force", "--verify", "0"});
        EXPECT_EQ(forced.exitCode, 0) << forced.err;
        EXPECT_EQ(Configurations(*devices), 1u);
    }
    // Outside the adapter's network nothing can be asked: said so.
    const auto devices = Devices(1, {"--family", "json"});
    const Run outside =
        Cli({"configure", "--adapter", "nfeth0", "--mac", "02-00-00-00-00-01", "--ip", "10.99.0.5",
             "--netmask", "255.255.255.0", "--gateway", "10.99.0.1", "--force", "--verify", "0"});
    EXPECT_EQ(outside.exitCode, 0) << outside.err;
    EXPECT_NE(outside.err.find("Not checked for another host holding it, being outside nfeth0's "
                               "networks: 10.99.0.5"),
              std::string::npos)
        << outside.err;
}

TEST_F(CliConfigureTest, DevicesThatDoNotTakeTheSettingsOrAreNotThereDoNotVerify)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> simulator;
        std::string mac;
        const char* result;
        // Received by the simulator: again after each answer without the settings, which a
        // JSON device gives at once and a text device to the next discovery, four at most.
        std::size_t configurations;
    };
    // A device that ignores its settings is sent the request four times and ends
    // answered-unchanged; an unknown MAC is sent nothing and ends not-found.
    const Case cases[] = {
        {"json device ignores it",
         {"--family", "json", "--ignore-configure"},
         "02-00-00-00-00-01",
         "answered-unchanged",
         4},
        {"text device ignores it",
         {"--family", "text", "--ignore-configure"},
         "02-00-00-00-00-01",
         "answered-unchanged",
         4},
        {"unknown MAC", {"--family", "json"}, "02-00-00-00-00-99", "not-found", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto devices = Devices(1, c.simulator);
        const Run run = Cli({"configure", "--adapter", "nfeth0", "--mac",
                             QString::fromStdString(c.mac), "--ip", "10.201.1.42", "--netmask",
                             "255.255.255.0", "--gateway", "10.201.1.1", "--verify", "5.5"});
        EXPECT_EQ(run.exitCode, 3) << run.err;
        const rapidjson::Document record = Result(run);
        EXPECT_EQ(Text(record["result"]), c.result) << run.out;
        EXPECT_EQ(Configurations(*devices), c.configurations);
        // The record's sends field must equal the number of requests the simulator received.
        EXPECT_EQ(record["sends"].GetInt64(), static_cast<std::int64_t>(c.configurations));
        if (std::string{c.result} == "answered-unchanged") {
            // The ip shows the address the device last answered with; for a device never found it
            // is null.
            EXPECT_EQ(Text(record["ip"]), "10.201.1.100"); // as it last answered
        } else {
            EXPECT_TRUE(record["ip"].IsNull());
        }
    }
}

TEST_F(CliConfigureTest, NoAnswerAtAllIsSaidSo)
{
    // A simulator that only logs: devices named by --family that never answer.
    const auto silent = Devices(2, {"--family", "json"});
    const Run run = Cli({"configure", "--adapter", "nfeth0", "--mac", "02-00-00-00-00-01", "--ip",
                         "10.201.1.42", "--netmask", "255.255.255.0", "--gateway", "10.201.1.1",
                         "--family", "text", "--verify", "1"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(Text(Result(run)["result"]), "no-answer");
    EXPECT_TRUE(silent->LogLines().empty()); // the request left by nfeth0 only

    const Run unverified = Cli({"configure", "--adapter", "nfeth0", "--mac", "02-00-00-00-00-01",
                                "--ip", "10.201.1.42", "--netmask", "255.255.255.0", "--gateway",
                                "10.201.1.1", "--family", "text", "--verify", "0"});
    // With --verify 0 nothing is awaited, so the result is "sent" and the exit is 0.
    EXPECT_EQ(unverified.exitCode, 0) << unverified.err;
    EXPECT_EQ(Text(Result(unverified)["result"]), "sent");
}

// A batch of 50: 25 devices of each family behind the first adapter.
std::string Batch(const std::function<std::string(int)>& ipOf)
{
    std::string csv = "mac,ip,netmask,gateway\n";
    for (int i = 0; i < 50; ++i) {
        char mac[32];
        std::snprintf(mac, sizeof mac, "02-00-00-00-%02X-%02X", i < 25 ? 0 : 9, i % 25 + 1);
        csv += std::string{mac} + "," + ipOf(i) + ",255.255.255.0,10.201.1.1\n";
    }
    return csv;
}

TEST_F(CliConfigureTest, ABatchOfFiftyIsVerifiedDeviceByDeviceInFileOrder)
{
    const auto json = Devices(1, {"--family", "json", "--count", "25"});
    // The text devices start at 02-00-00-00-09-01, matching the second half of the batch.
    const auto text = Devices(1, {"--family", "text", "--count", "25", "--first-mac",
                                  "02-00-00-00-09-01", "--first-ip", "10.201.1.150"});
    const std::string file =
        File(Batch([](int i) { return "10.201.1." + std::to_string(10 + i); }));
    const Run run = Cli({"configure", "--adapter", "nfeth0", "--from", QString::fromStdString(file),
                         "--format", "jsonl"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = run.Lines();
    ASSERT_EQ(lines.size(), 50u) << run.out;
    // Records must come out in file order: line i is row i, json for the first 25 and text after.
    for (int i = 0; i < 50; ++i) {
        const rapidjson::Document record = Json(lines[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Text(record["result"]), "verified") << lines[static_cast<std::size_t>(i)];
        EXPECT_EQ(Text(record["ip"]), "10.201.1." + std::to_string(10 + i));
        EXPECT_EQ(Text(record["family"]), i < 25 ? "json" : "text");
    }
}

// On a link that loses a tenth of the frames (each device and frame drawn apart, seeded), a plan
// of both families ends with every device verified, some after more than one request; a device
// that ignores its settings ends answered-unchanged once the tries are spent.
TEST_F(CliConfigureTest, APlanOnALossyLinkIsVerifiedAndADeviceThatIgnoresItIsSaidSo)
{
    // Each simulator gets its own seed, so the loss pattern repeats from run to run.
    const auto json =
        Devices(1, {"--family", "json", "--count", "25", "--loss", "10", "--seed", "21"});
    const auto text =
        Devices(1, {"--family", "text", "--count", "25", "--first-mac", "02-00-00-00-09-01",
                    "--first-ip", "10.201.1.150", "--loss", "10", "--seed", "22"});
    const auto stubborn =
        Devices(1, {"--family", "json", "--first-mac", "02-00-00-00-05-01", "--first-ip",
                    "10.201.1.200", "--ignore-configure", "--loss", "10", "--seed", "23"});
    // The stubborn device is appended as row 51, after the batch of 50.
    const std::string file =
        File(Batch([](int i) { return "10.201.1." + std::to_string(10 + i); }) +
             "02-00-00-00-05-01,10.201.1.90,255.255.255.0,10.201.1.1\n");
    const Run run = Cli({"configure", "--adapter", "nfeth0", "--from", QString::fromStdString(file),
                         "--verify", "5.5", "--format", "jsonl"});
    // Exit 3 comes from the stubborn device alone.
    EXPECT_EQ(run.exitCode, 3) << run.err;
    const std::vector<std::string> lines = run.Lines();
    ASSERT_EQ(lines.size(), 51u) << run.out;
    int resent = 0;
    for (const std::string& line : lines) {
        const rapidjson::Document record = Json(line);
        const bool ignores = Text(record["mac"]) == "02-00-00-00-05-01";
        EXPECT_EQ(Text(record["result"]), ignores ? "answered-unchanged" : "verified") << line;
        const std::int64_t sends = record["sends"].GetInt64();
        if (ignores) {
            // The device that ignores its settings uses the same four sends as in the lossless
            // test.
            EXPECT_EQ(sends, 4) << line;
        } else if (sends > 1) {
            ++resent;
        }
    }
    // With the seeded loss, at least one device must have needed more than one request.
    EXPECT_GT(resent, 0) << run.out;
    EXPECT_EQ(run.err, "netfindra-cli: 50 verified, 1 answered-unchanged\n");
}

// Every device hears every request of a batch: sent all at once, hundreds would overflow the
// devices' receive queues and some would never see theirs; one that is lost is sent again.
TEST_F(CliConfigureTest, ABatchOfHundredsReachesEveryDevice)
{
    constexpr int kCount = 600;
    const auto json = Devices(1, {"--family", "json", "--count", std::to_string(kCount)});
    std::string csv = "mac,ip,netmask,gateway\n";
    for (int i = 1; i <= kCount; ++i) {
        char row[96];
        std::snprintf(row, sizeof row,
                      "02-00-00-00-%02X-%02X,10.202.%d.%d,255.255.0.0,10.202.0.1\n", i >> 8,
                      i & 0xFF, 1 + i / 250, i % 250 + 1);
        csv += row;
    }
    const Run run =
        Cli({"configure", "--adapter", "nfeth0", "--from", QString::fromStdString(File(csv)),
             "--force", "--verify", "20", "--format", "jsonl"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = run.Lines();
    // Every one of the 600 records must be verified.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("\"result\":\"verified\"") != std::string::npos;
                            }),
              kCount)
        << run.err;
}

TEST_F(CliConfigureTest, ABatchWithOneBadRowIsRefusedWholeAndNothingIsSent)
{
    const auto json = Devices(1, {"--family", "json", "--count", "25"});
    struct Case
    {
        const char* name;
        std::function<std::string(int)> ipOf;
        std::string says;
    };
    const Case cases[] = {
        {"bad address",
         [](int i) { return i == 26 ? "10.201.1.x" : "10.201.1." + std::to_string(10 + i); },
         "line 28: IP \"10.201.1.x\" is not an IPv4 address"},
        {"one new IP twice",
         [](int i) { return "10.201.1." + std::to_string(i == 40 ? 10 : 10 + i); },
         "line 42: IP 10.201.1.10 is given to 02-00-00-00-00-01 as well"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = File(Batch(c.ipOf));
        const Run run =
            Cli({"configure", "--adapter", "nfeth0", "--from", QString::fromStdString(file)});
        // Refused with exit 2 and an empty stdout: no device result is printed for any row.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    const std::string twice = File("mac,ip,netmask,gateway\n"
                                   "02-00-00-00-00-01,10.201.1.10,255.255.255.0,10.201.1.1\n"
                                   "02-00-00-00-00-01,10.201.1.11,255.255.255.0,10.201.1.1\n");
    const Run run =
        Cli({"configure", "--adapter", "nfeth0", "--from", QString::fromStdString(twice)});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("line 3: MAC 02-00-00-00-00-01 is given again (first on line 2)"),
              std::string::npos)
        << run.err;
    // The simulator logged nothing across all three refused runs, so no request was ever sent.
    EXPECT_TRUE(json->LogLines().empty());
}

} // namespace
