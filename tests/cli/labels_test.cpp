// SPDX-License-Identifier: GPL-3.0-or-later
// The user's labels in what the command line prints, and a labels file it cannot read.
#include "tests/cli/clifixture.h"

namespace {

using CliLabelsTest = CliTest;

// The label holds a formula prefix, quotes, a comma, a newline and non-ASCII text. The file stores
// it with a leading apostrophe and CSV quoting. The jsonl run expects the label without the
// apostrophe. The file's colon-spelled MAC must still match the dash-spelled MAC the search
// prints. Device 1 has no entry and must get an empty label.
TEST_F(CliLabelsTest, SearchCarriesEachDevicesLabelGuardedInCsvAndExactInJson)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "2"});
    const std::string label = "=SUM(A1), \"north\"\nhall 3 – Süd";
    const std::string labels =
        File("mac,label\n02:00:00:00:00:02,\"'=SUM(A1), \"\"north\"\"\nhall 3 – Süd\"\n");
    const QString file = QString::fromStdString(labels);

    const Run lines = Cli({"search", "--adapter", "nfeth0", "--labels", file, "--format", "jsonl"});
    ASSERT_EQ(lines.exitCode, 0) << lines.err;
    std::map<std::string, std::string> byMac;
    for (const std::string& line : lines.Lines()) {
        const rapidjson::Document record = Json(line);
        byMac[record["mac"].GetString()] = record["label"].GetString();
    }
    EXPECT_EQ(byMac, (std::map<std::string, std::string>{{"02-00-00-00-00-01", ""},
                                                         {"02-00-00-00-00-02", label}}));

    // In CSV, label is the column after flags. The label is written back with its apostrophe,
    // doubled quotes and the inner bare newline, while the record itself ends in "\r\n".
    const Run csv = Cli(
        {"search", "--adapter", "nfeth0", "--labels", file, "--format", "csv", "--expect", "2"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_NE(csv.out.find("flags,label\r\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find(",\"'=SUM(A1), \"\"north\"\"\nhall 3 – Süd\"\r\n"), std::string::npos)
        << csv.out;
}

// A labels file that cannot be read stops the command before anything is sent.
TEST_F(CliLabelsTest, ABadOrMissingLabelsFileIsAUsageError)
{
    const std::string broken = File("mac,name\n02-00-00-00-00-01,x\n");
    // An inventory with a header and no records, used as both diff inputs, so that only the labels
    // file can make the command fail.
    const QString empty = QString::fromStdString(File("mac,family\n"));
    struct Case
    {
        const char* name;
        QStringList arguments;
        std::string err;
    };
    // A wrong header, a missing path and a directory, one for each command. Each must give exit
    // code 2 with nothing on stdout.
    const Case cases[] = {
        {"search, a file of another header",
         {"search", "--adapter", "nfeth0", "--labels", QString::fromStdString(broken)},
         "netfindra-cli: " + broken +
             ", line 1: the header is not \"mac,label\", so these are no labels\n"},
        {"diff, no such file",
         {"diff", empty, empty, "--labels", "/nonexistent/labels.csv"},
         "netfindra-cli: --labels /nonexistent/labels.csv: no such file\n"},
        {"configure, a folder",
         {"configure", "--adapter", "nfeth0", "--mac", "02-00-00-00-00-01", "--ip", "10.201.1.5",
          "--netmask", "255.255.255.0", "--gateway", "10.201.1.1", "--labels", "/tmp"},
         "netfindra-cli: cannot read /tmp: file to open is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = Cli(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace
