// SPDX-License-Identifier: GPL-3.0-or-later
// A list exported from the window and the command line's inventory of the same devices are the
// same records.
#include "app/viewrows.h"
#include "lists/listexport.h"
#include "search/records/csv.h"
#include "tests/e2e/windowfixture.h"
#include "tests/support/programrun.h"

#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using InventoryTest = WindowOnTestNetwork;

// Records a test failure if parsing fails and then returns no rows. Row 0, the header, stays first
// while the records after it are sorted, so two exports with the same records in different orders
// compare equal.
std::vector<std::vector<std::string>> SortedCsv(const std::string& text)
{
    std::string problem;
    const auto records = ParseCsv(text, problem);
    EXPECT_TRUE(records) << problem;
    std::vector<std::vector<std::string>> rows;
    for (const CsvRecord& record : records.value_or(std::vector<CsvRecord>{})) {
        rows.push_back(record.fields);
    }
    if (!rows.empty()) {
        std::sort(rows.begin() + 1, rows.end());
    }
    return rows;
}

// Text that is not a JSON array yields no objects. Sorting by "mac" removes the window's
// IP-descending order from the comparison.
std::vector<QJsonObject> SortedJson(const std::string& text)
{
    std::vector<QJsonObject> objects;
    for (const QJsonValue& value :
         QJsonDocument::fromJson(QByteArray::fromStdString(text)).array()) {
        objects.push_back(value.toObject());
    }
    std::sort(objects.begin(), objects.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a["mac"].toString() < b["mac"].toString();
    });
    return objects;
}

TEST_F(InventoryTest, TheWindowsExportEqualsTheCommandLinesSearchFieldForField)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "3"});
    const auto twin = Devices(1, {"--family", "json", "--first-mac", "02-00-00-00-00-09"});
    const auto away = Devices(
        1, {"--family", "json", "--first-mac", "02-00-00-00-07-01", "--first-ip", "192.168.7.5"});
    SearchFor(0, "Refresh", "Production_List", 5);
    // Sorted and filtered as the user left it: the export holds the shown rows in that order.
    Find<DeviceListView>("Production_List")
        .sortByColumn(static_cast<int>(JsonColumn::IpAddress), Qt::DescendingOrder);
    const ShownRows& shown = ShownRowsOf(Find<DeviceListView>("Production_List"));
    ASSERT_EQ(shown.rowCount(), 5);
    const std::string windowCsv = ExportedList(shown, Format::Csv);
    const std::string windowJson = ExportedList(shown, Format::Json);
    Close(); // the port is the command line's now

    // Searches the same adapter and family for 0.5 s, with a 30 s limit on the run. A non-zero
    // exit records a failure, but the output is still compared.
    const auto cli = [](const char* format) {
        const ProgramRun run = RunProgram(QStringLiteral(NETFINDRA_CLI_PATH),
                                          {"search", "--adapter", "nfeth0", "--family", "json",
                                           "--wait", "0.5", "--format", format},
                                          QProcessEnvironment::systemEnvironment(), 30000);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    };
    const auto csv = SortedCsv(windowCsv);
    // Six rows: the header plus the five records.
    ASSERT_EQ(csv.size(), 6u);
    EXPECT_EQ(csv, SortedCsv(cli("csv")));
    const std::vector<QJsonObject> json = SortedJson(windowJson);
    ASSERT_EQ(json.size(), 5u);
    EXPECT_EQ(json, SortedJson(cli("json")));
    // Flags and typed values travel alike.
    EXPECT_EQ(json[0]["flags"].toArray(), QJsonArray{"duplicate_ip"});
    EXPECT_EQ(json[0]["http_port"], QJsonValue(80));
}

} // namespace
