// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/devicelistmodel.h"
#include "lists/listexport.h"
#include "search/configuration/plan.h"
#include "search/records/csv.h"
#include "translations/languages.h"

#include <gtest/gtest.h>
#include <QStringListModel>
#include <string>
#include <vector>

namespace {

// A spreadsheet parses pasted text as it parses a CSV file, so what is copied is guarded alike
// and reads back exactly once the guard is taken off.
TEST(ListExportTest, CopiedCellsAreGuardedAsTheCsvIs)
{
    const struct
    {
        const char* cell;
        const char* copied;
    } cases[] = {
        {"10.0.0.1", "10.0.0.1"},
        {"02-00-00-00-00-01", "02-00-00-00-00-01"},
        {"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"'quoted", "''quoted"},
        {"\t=1", " =1"}, // a tab becomes a space, which no spreadsheet reads as a formula
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const QStringListModel model({QString::fromUtf8(c.cell)});
        EXPECT_EQ(RowAsText(model, 0), QString::fromUtf8(c.copied));
        const std::string guarded = GuardedCell(QString::fromUtf8(c.cell)).toStdString();
        EXPECT_EQ(Unguarded(guarded), c.cell);
    }
}

// The list's captions, as a user copies them into a spreadsheet's header above copied rows, name
// a plan's columns in either language; none of them is taken for a column of the user's own.
TEST(ListExportTest, TheListsCaptionsInEnglishAndGermanNameAPlansColumns)
{
    const std::vector<std::pair<DeviceFamily, std::vector<std::string>>> rows{
        {DeviceFamily::Json,
         {"QM7093E", "1.0", "False", "10.0.0.2", "255.0.0.0", "10.0.0.1", "02-00-00-00-00-01",
          "True", "80", "False", "443"}},
        {DeviceFamily::Text,
         {"QM7093", "1.0", "10.0.0.2", "255.0.0.0", "10.0.0.1", "02-00-00-00-00-01"}},
    };
    for (const char* language : {"en", "de"}) {
        const Translations translations({QString::fromLatin1(language)});
        for (const auto& [family, cells] : rows) {
            SCOPED_TRACE(std::string{language} + " " + std::string{FamilyName(family)});
            ReplyRouter router;
            router.TakeCellStrings(family, cells);
            DeviceListModel model(router, family);
            model.Flush();
            QStringList header;
            for (int column = 0; column < model.columnCount(); ++column) {
                header << model.headerData(column, Qt::Horizontal).toString();
            }
            EXPECT_EQ(header.contains(QStringLiteral("Netzmaske")), std::string{language} == "de")
                << header.join(u',').toStdString();
            const std::string plan =
                (header.join(u'\t') + u'\n' + RowAsText(model, 0) + u'\n').toStdString();
            try {
                const std::vector<WantedDevice> devices = ReadPlan(plan, QStringLiteral("p.csv"));
                ASSERT_EQ(devices.size(), 1u);
                const WantedDevice& device = devices.front();
                EXPECT_EQ(device.mac + " " + device.ip + " " + device.netmask + " " +
                              device.gateway,
                          "02-00-00-00-00-01 10.0.0.2 255.0.0.0 10.0.0.1");
                EXPECT_EQ(device.dhcp,
                          family == DeviceFamily::Json ? std::optional<bool>(false) : std::nullopt);
                EXPECT_FALSE(device.keptNames) << (*device.keptNames)[0];
            } catch (const PlanError& error) {
                ADD_FAILURE() << error.what() << "\n" << plan;
            }
        }
    }
}

} // namespace
