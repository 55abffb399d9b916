// SPDX-License-Identifier: GPL-3.0-or-later
// Inventories compared from scripts: two files with diff, or a search against a file.
#include "tests/cli/clifixture.h"

namespace {

using CliDiffTest = CliTest;

// The inventory's CSV header, fifteen columns in the order Row fills them: mac is the eighth
// column, ip the fifth, and source and flags are the last two.
const std::string kHeader = "family,product,firmware,dhcp,ip,netmask,gateway,mac,http_open,"
                            "http_port,https_open,https_port,adapter,source,flags\n";

std::string Row(const std::string& mac, const std::string& ip, const std::string& firmware = "1.0")
{
    return "json,QM7093E," + firmware + ",true," + ip + ",255.255.255.0,10.201.1.1," + mac +
           ",true,80,false,443,nfeth0," + ip + ",\n";
}

// The table of cases fixes the exit codes: 0 when nothing changed, 3 when anything is new, changed
// or missing, and 2 when an input is no inventory or an argument is missing.
TEST_F(CliDiffTest, TwoInventoriesGiveTheirChangesAndAnExitCodeThatSaysWhetherAnyChanged)
{
    const std::string old =
        File(kHeader + Row("02-00-00-00-00-01", "10.201.1.100") +
             Row("02-00-00-00-00-02", "10.201.1.101") + Row("02-00-00-00-00-03", "10.201.1.102"));
    // The same devices as JSON lines, one of them spelt in capitals.
    const std::string same = File(
        "{\"family\":\"json\",\"product\":\"QM7093E\",\"firmware\":\"1.0\",\"dhcp\":true,"
        "\"ip\":\"10.201.1.100\",\"netmask\":\"255.255.255.0\",\"gateway\":\"10.201.1.1\","
        "\"mac\":\"02-00-00-00-00-01\",\"http_open\":true,\"http_port\":80,\"https_open\":false,"
        "\"https_port\":443,\"adapter\":\"eth0\",\"source\":null,\"flags\":[]}\n" +
        std::string{"{\"family\":\"json\",\"product\":\"QM7093E\",\"firmware\":\"1.0\",\"dhcp\":"
                    "true,\"ip\":\"10.201.1.101\",\"netmask\":\"255.255.255.0\",\"gateway\":"
                    "\"10.201.1.1\",\"mac\":\"02:00:00:00:00:02\",\"http_open\":true,"
                    "\"http_port\":80,\"https_open\":false,\"https_port\":443}\n"} +
        "{\"family\":\"json\",\"product\":\"QM7093E\",\"firmware\":\"1.0\",\"dhcp\":true,"
        "\"ip\":\"10.201.1.102\",\"netmask\":\"255.255.255.0\",\"gateway\":\"10.201.1.1\","
        "\"mac\":\"02-00-00-00-00-03\",\"http_open\":true,\"http_port\":80,\"https_open\":false,"
        "\"https_port\":443}\n");
    // One change of each kind against old. Device 1 stays as it is. Device 2 moves to .42 with
    // firmware 1.1, so two fields change. Device 3 is gone and device 9 is new. This gives exit
    // code 3 and the summary "1 new, 1 changed, 1 missing". The expected output lists changed,
    // then new, then missing.
    const std::string changed = File(kHeader + Row("02-00-00-00-00-01", "10.201.1.100") +
                                     Row("02-00-00-00-00-02", "10.201.1.42", "1.1") +
                                     Row("02-00-00-00-00-09", "10.201.1.9"));
    const std::string results = File("mac,family,result\n02-00-00-00-00-01,json,verified\n");
    // One run: its arguments, the exit code it must give, and its exact stdout and stderr.
    struct Case
    {
        const char* name;
        QStringList arguments;
        int exitCode;
        std::string out;
        std::string err;
    };
    const QString was = QString::fromStdString(old);
    const auto path = [](const std::string& file) { return QString::fromStdString(file); };
    // The JSON file differs from old in its adapter, source and flags, and in the colon spelling
    // of one MAC. Yet "nothing changed" is expected, so none of these count as changes. With
    // --all, the unchanged devices are listed with the new file's spelling of their MAC.
    const Case cases[] = {
        {"nothing changed",
         {"diff", was, path(same), "--format", "jsonl"},
         0,
         "",
         "netfindra-cli: nothing changed\n"},
        {"the devices that did not change, asked for",
         {"diff", was, path(same), "--all", "--format", "csv"},
         0,
         "change,mac,family,ip,field,old,new,label\r\n"
         "same,02-00-00-00-00-01,json,10.201.1.100,,,,\r\n"
         "same,02:00:00:00:00:02,json,10.201.1.101,,,,\r\n"
         "same,02-00-00-00-00-03,json,10.201.1.102,,,,\r\n",
         "netfindra-cli: nothing changed\n"},
        {"a change of each kind",
         {"diff", was, path(changed), "--format", "jsonl"},
         3,
         "{\"change\":\"changed\",\"mac\":\"02-00-00-00-00-02\",\"family\":\"json\",\"ip\":"
         "\"10.201.1.42\",\"changes\":{\"firmware\":[\"1.0\",\"1.1\"],\"ip\":[\"10.201.1.101\","
         "\"10.201.1.42\"]},\"label\":\"\"}\n"
         "{\"change\":\"new\",\"mac\":\"02-00-00-00-00-09\",\"family\":\"json\",\"ip\":"
         "\"10.201.1.9\",\"changes\":{},\"label\":\"\"}\n"
         "{\"change\":\"missing\",\"mac\":\"02-00-00-00-00-03\",\"family\":\"json\",\"ip\":"
         "\"10.201.1.102\",\"changes\":{},\"label\":\"\"}\n",
         "netfindra-cli: 1 new, 1 changed, 1 missing\n"},
        {"a file that is no inventory",
         {"diff", was, path(results)},
         2,
         "",
         "netfindra-cli: " + results + ", line 1: \"result\" is no field of a device record\n"},
        {"one file only", {"diff", was}, 2, "", "netfindra-cli: 2 arguments are needed: OLD NEW\n"},
    };
    // SCOPED_TRACE tags every failure with the case name. A wrong exit code also prints the run's
    // stderr.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = Cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

// A search compared with last month's inventory, written by search itself.
TEST_F(CliDiffTest, ASearchComparedWithAnInventorySaysWhatChangedSinceAndSendsNothingElse)
{
    // Three simulated devices. The CSV the first search prints becomes the inventory, so the
    // comparison reads the program's own output.
    const auto devices = Devices(1, {"--family", "json", "--count", "3"});
    const Run first = Cli({"search", "--adapter", "nfeth0", "--format", "csv"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string inventory = File(first.out);
    // The comparison prints jsonl although the inventory is CSV. With no change it prints nothing
    // to stdout and exits 0.
    const Run again = Cli({"search", "--adapter", "nfeth0", "--compare",
                           QString::fromStdString(inventory), "--format", "jsonl"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "netfindra-cli: nothing changed\n");

    const Run moved = Cli({"configure", "--adapter", "nfeth0", "--mac", "02-00-00-00-00-02", "--ip",
                           "10.201.1.42", "--netmask", "255.255.255.0", "--gateway", "10.201.1.1"});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    const Run after = Cli({"search", "--adapter", "nfeth0", "--compare",
                           QString::fromStdString(inventory), "--format", "csv"});
    EXPECT_EQ(after.exitCode, 3) << after.err;
    EXPECT_EQ(after.out,
              "change,mac,family,ip,field,old,new,label\r\n"
              "changed,02-00-00-00-00-02,json,10.201.1.42,ip,10.201.1.101,10.201.1.42,\r\n");
    EXPECT_EQ(after.err, "netfindra-cli: 1 changed\n");

    // A compare file that cannot be opened is refused with exit code 2, and the system's reason is
    // given in the message.
    const Run refused = Cli({"search", "--adapter", "nfeth0", "--compare", "/nonexistent.csv"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err,
              "netfindra-cli: cannot read /nonexistent.csv: No such file or directory\n");
}

} // namespace
