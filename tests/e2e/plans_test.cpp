// SPDX-License-Identifier: GPL-3.0-or-later
// Plans as spreadsheets write them, read alike by the command line's configure --from and the
// window's Import plan.
#include "app/commissiondialog.h"
#include "app/savedialog.h"
#include "search/records/csv.h"
#include "tests/e2e/windowfixture.h"
#include "tests/support/programrun.h"

#include <algorithm>
#include <functional>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

using PlansTest = WindowOnTestNetwork;

// Simulated devices: 02-00-00-00-0A-0A at 10.201.1.100 and 02-00-00-00-0A-0B at .101, both
// 255.255.255.0 behind 10.201.1.1.
struct PlanCase
{
    const char* name;
    // The file, from the search's own CSV of the devices.
    std::function<std::string(const std::string& inventory)> plan;
    // Each device's result from a dry run, "MAC result ip [kept texts]", in MAC order.
    std::vector<std::string> results;
    // Why the file is refused, after its name; none when it is not.
    const char* refused = nullptr;
};

// Two header-less rows with lower-case MACs; their addresses .200 and .201 differ from the
// devices' .100 and .101, so a dry run of a plan made from them reports would-send for both, and
// the results give the MACs upper-case.
const char* const kRows = "02-00-00-00-0a-0a,10.201.1.200,255.255.255.0,10.201.1.1\r\n"
                          "02-00-00-00-0a-0b,10.201.1.201,255.255.255.0,10.201.1.1\r\n";

// Already in MAC order, because DryRunResults sorts what it collects and each result starts with
// the MAC.
const std::vector<std::string> kBothWouldSend{"02-00-00-00-0A-0A would-send 10.201.1.200",
                                              "02-00-00-00-0A-0B would-send 10.201.1.201"};

// A text with every "," replaced.
std::string Separated(std::string text, char separator)
{
    // Every comma is replaced, including any inside quotes. That only works here because the
    // header and kRows have none. For example, "mac,ip" with ';' becomes "mac;ip".
    std::replace(text.begin(), text.end(), ',', separator);
    return text;
}

// The search's CSV with the IP address of one device changed, as a spreadsheet would edit it.
std::string WithAddress(const std::string& inventory, const std::string& mac, const std::string& ip)
{
    // A CSV that cannot be parsed, or one with no records, returns the problem text as the plan,
    // so the case's results cannot match.
    std::string problem;
    const auto records = ParseCsv(inventory, problem);
    if (!records || records->empty()) {
        return problem;
    }
    // Columns are found by exact name in the search's own header, so the edit depends on that
    // header spelling them "mac" and "ip".
    const std::vector<std::string>& header = records->front().fields;
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin());
    };
    std::string edited;
    // Each record is a copy, so editing it leaves the parsed records as they were. Every record,
    // the header included, is written back through CsvLine, so only the one field differs from the
    // inventory.
    for (CsvRecord record : *records) {
        // The MAC is compared as the search printed it, upper-case; the other device keeps its
        // .100, which is why the case expects already-set for it.
        if (record.fields[column("mac")] == mac) {
            record.fields[column("ip")] = ip;
        }
        edited += CsvLine(record.fields);
    }
    return edited;
}

// Each case runs twice: first through configure --from as a dry run, then through the window's
// Import plan.
const PlanCase kCases[] = {
    {"BOM, CRLF, quoted fields, lower-case MACs, dhcp as on and 1",
     [](const std::string&) {
         // The header names mix cases and add a dhcp column whose values are "on" and "1", and
         // some fields are quoted; the expected result is still would-send for both devices.
         return std::string{"\xEF\xBB\xBF"
                            "MAC,IP,Netmask,Gateway,dhcp\r\n"
                            "\"02-00-00-00-0a-0a\",\"10.201.1.200\",255.255.255.0,10.201.1.1,on\r\n"
                            "02-00-00-00-0a-0b,10.201.1.201,\"255.255.255.0\",10.201.1.1,1\r\n"};
     },
     kBothWouldSend},
    {"an extra column",
     [](const std::string&) {
         // The location values come back verbatim in the results, the leading "=" of "=Hall 4"
         // included.
         return std::string{"mac,ip,netmask,gateway,location\r\n"
                            "02-00-00-00-0a-0a,10.201.1.200,255.255.255.0,10.201.1.1,Hall 3\r\n"
                            "02-00-00-00-0a-0b,10.201.1.201,255.255.255.0,10.201.1.1,=Hall 4\r\n"};
     },
     {"02-00-00-00-0A-0A would-send 10.201.1.200 Hall 3",
      "02-00-00-00-0A-0B would-send 10.201.1.201 =Hall 4"}},
    {"German Excel, separated by ';'",
     [](const std::string&) {
         return Separated(std::string{"mac,ip,netmask,gateway\r\n"} + kRows, ';');
     },
     kBothWouldSend},
    {"two trailing rows of a formatted range",
     [](const std::string&) {
         // Rows of nothing but separators follow the data; the expected results still list only
         // the two devices.
         return std::string{"mac,ip,netmask,gateway\r\n"} + kRows + ",,,\r\n,,,\r\n";
     },
     kBothWouldSend},
    {"spaces after the commas",
     [](const std::string&) {
         // The results carry no leading spaces, so the space after each comma must not reach the
         // header names or the values.
         return std::string{"mac, ip, netmask, gateway\r\n"
                            "02-00-00-00-0a-0a, 10.201.1.200, 255.255.255.0, 10.201.1.1\r\n"
                            "02-00-00-00-0a-0b, 10.201.1.201, 255.255.255.0, 10.201.1.1\r\n"};
     },
     kBothWouldSend},
    {"headers as the window shows them",
     [](const std::string&) {
         return std::string{"MAC Address,IP Address,Subnet Mask,Default Gateway\r\n"} + kRows;
     },
     kBothWouldSend},
    {"an exported inventory with its ip column edited",
     [](const std::string& inventory) {
         // This plan starts from the search's real CSV rather than a literal, so it depends on the
         // search below having found both devices.
         return WithAddress(inventory, "02-00-00-00-0A-0B", "10.201.1.201");
     },
     {"02-00-00-00-0A-0A already-set 10.201.1.100", "02-00-00-00-0A-0B would-send 10.201.1.201"}},
    {"a separator no spreadsheet writes",
     [](const std::string&) {
         // A refused case has no results; its text is what follows the file's path or name in the
         // message.
         return Separated(std::string{"mac,ip,netmask,gateway\r\n"} + kRows, '|');
     },
     {},
     ", line 1: the header has one field: is the separator '|'? separate the columns by ',', ';' "
     "or a tab"},
};

// The records of a dry run's CSV, as the cases show them.
std::vector<std::string> DryRunResults(const ProgramRun& run)
{
    std::string problem;
    const auto records = ParseCsv(run.out, problem);
    std::vector<std::string> results;
    if (!records || records->empty()) {
        return results;
    }
    // The header of the dry run's own CSV decides which fields are taken and in what order they
    // are joined.
    const std::vector<std::string>& header = records->front().fields;
    for (std::size_t row = 1; row < records->size(); ++row) {
        const std::vector<std::string>& fields = (*records)[row].fields;
        std::string result;
        for (std::size_t field = 0; field < header.size(); ++field) {
            const std::string& name = header[field];
            if (name == "mac" || name == "result" || name == "ip" || name == "location") {
                result += (result.empty() ? "" : " ") + std::string{Unguarded(fields[field])};
            }
        }
        results.push_back(result);
    }
    // Sorting makes the comparison independent of the order in which the rows were printed; since
    // each result begins with the MAC, the sort puts them in MAC order.
    std::sort(results.begin(), results.end());
    return results;
}

TEST_F(PlansTest, WhatSpreadsheetsWriteIsAPlanForTheCommandLineAndTheWindow)
{
    const auto devices =
        Devices(1, {"--family", "json", "--count", "2", "--first-mac", "02-00-00-00-0A-0A"});
    Close(); // the reply port is the command line's for now
    const auto cli = [](const QStringList& arguments) {
        return RunProgram(QStringLiteral(NETFINDRA_CLI_PATH), arguments,
                          QProcessEnvironment::systemEnvironment(), 30000);
    };
    // The search runs once before the cases, and its CSV is the inventory handed to every plan
    // function.
    const ProgramRun search =
        cli({"search", "--adapter", "nfeth0", "--format", "csv", "--wait", "1", "--expect", "2"});
    ASSERT_EQ(search.exitCode, 0) << search.err;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plan.csv"));
    // Truncate keeps a shorter plan from leaving the tail of the previous one. A failing ASSERT
    // inside the lambda returns only from the lambda, not from the test.
    const auto write = [&](const PlanCase& c) {
        QFile file(path);
        const std::string text = c.plan(search.out);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is opened without QIODevice::Text, so the bytes, CRLFs included, reach the disk
        // unchanged.
        file.write(text.data(), static_cast<qint64>(text.size()));
    };

    for (const PlanCase& c : kCases) {
        SCOPED_TRACE(std::string{"the command line: "} + c.name);
        write(c);
        const ProgramRun run = cli({"configure", "--adapter", "nfeth0", "--from", path, "--dry-run",
                                    "--format", "csv", "--wait", "1"});
        if (c.refused != nullptr) {
            EXPECT_EQ(run.exitCode, 2) << run.out;
            EXPECT_EQ(run.err, "netfindra-cli: " + path.toStdString() + c.refused + "\n");
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(DryRunResults(run), c.results) << run.out;
        }
    }

    Open(TakeHostAdapters);
    Form().findChild<StatusLine*>()->SetTimings({kQuietMs});
    // The list must hold both devices before any import, so that the plan's rows can be matched
    // against them.
    SearchFor(0, "Refresh", "Production_List", 2);
    ASSERT_TRUE(WaitForSearchOver());
    // The open-file question is answered with the plan's path, so no file dialog is shown.
    SetOpenPathQuestion([&path](QWidget*, const QString&) { return path; });
    for (const PlanCase& c : kCases) {
        SCOPED_TRACE(std::string{"the window: "} + c.name);
        write(c);
        // Cleared for each case, so each error check sees only that case's messages.
        m_errors.Clear();
        for (QAction* entry : Find<DeviceListView>("Production_List").actions()) {
            if (entry->objectName() == QLatin1String("ImportPlan")) {
                entry->trigger();
            }
        }
        auto* dialog = Form().findChild<CommissionDialog*>();
        if (c.refused != nullptr) {
            EXPECT_EQ(dialog, nullptr);
            // Unlike the command line, the window names only the file, plan.csv, and not its full
            // path.
            EXPECT_EQ(m_errors.Texts(), QStringList{QStringLiteral("The plan was not imported: "
                                                                   "plan.csv%1")
                                                        .arg(QString::fromUtf8(c.refused))});
            continue;
        }
        // ASSERT stops the test here, since every check below dereferences the dialog.
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join(u'\n').toStdString();
        // What the window shows before anything is sent: the settings to be sent, the
        // plan's own columns beside them, nothing refused.
        EXPECT_TRUE(dialog->findChild<QPushButton*>("SendButton")->isEnabled())
            << dialog->findChild<QLabel*>("MessageLabel")->text().toStdString();
        const CommissionRows& rows = dialog->Rows();
        std::vector<std::string> shown;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const auto cell = [&](int column) {
                return rows.index(row, column).data().toString().toStdString();
            };
            // A dry run's would-send or already-set, from the address now and to be.
            std::string result =
                cell(CommissionRows::Mac) + " " +
                (cell(CommissionRows::AddressNow) == cell(CommissionRows::AddressToBe)
                     ? "already-set"
                     : "would-send") +
                " " + cell(CommissionRows::AddressToBe);
            // Columns past CommissionRows::Columns are the plan's own extra columns; in these
            // cases the only one is location.
            for (int kept = CommissionRows::Columns; kept < rows.columnCount(); ++kept) {
                EXPECT_EQ(rows.headerData(kept, Qt::Horizontal).toString(), "location");
                result += " " + cell(kept);
            }
            shown.push_back(result);
        }
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.results);
        // The dialog is closed and deleted so that the next case's findChild cannot find this one.
        dialog->close();
        delete dialog;
    }
    // The empty function restores the usual open-file question for whatever runs after this test.
    SetOpenPathQuestion({});
}

} // namespace
