// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/listexport.h"
#include "search/records/csv.h"

#include <gtest/gtest.h>
#include <QStringListModel>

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

} // namespace
