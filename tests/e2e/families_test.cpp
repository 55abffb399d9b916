// SPDX-License-Identifier: GPL-3.0-or-later
// What both tabs do alike, run once per tab.
#include "tests/e2e/windowfixture.h"

#include <QLineEdit>

namespace {

class FamilyTabTest : public WindowOnTestNetwork, public testing::WithParamInterface<Tab>
{
protected:
    const Tab& ThisTab() const { return GetParam(); }
    const char* OtherFamily() const
    {
        return ThisTab().family == DeviceFamily::Json ? "text" : "json";
    }
    const char* OtherList() const
    {
        return ThisTab().family == DeviceFamily::Json ? "SPListView" : "Production_List";
    }
};

TEST_P(FamilyTabTest, FiftyDevicesGiveFiftyRowsAndTheOtherFamilyStaysOff)
{
    const auto mine =
        Devices(1, {"--family", ThisTab().simulated, "--count", "50", "--product", "QM,7093"});
    const auto others =
        Devices(1, {"--family", OtherFamily(), "--count", "5", "--first-mac", "02-00-00-00-09-01"});
    SearchFor(ThisTab().index, ThisTab().refresh, ThisTab().list, 50);
    // By then every device of the other family has answered too, and been left out.
    ASSERT_TRUE(WaitFor([&] { return StatusText().startsWith("50 devices on nfeth0"); }))
        << StatusText().toStdString();
    DeviceListModel& rows = Rows(ThisTab().list);
    ASSERT_EQ(rows.rowCount(), 50);
    const SettingColumns columns = SettingsOf(ThisTab().family);
    // A comma in a text reply's field travels escaped ("QM%,7093"); JSON carries it as it is.
    EXPECT_EQ(rows.CellAt(0, 0), "QM,7093");
    EXPECT_EQ(rows.CellAt(0, 1), "1.0.0");
    EXPECT_EQ(rows.CellAt(0, columns.ip), "10.201.1.100");
    EXPECT_EQ(rows.CellAt(49, columns.ip), "10.201.1.149");
    EXPECT_EQ(rows.CellAt(49, columns.mac), "02-00-00-00-00-32");
    if (ThisTab().family == DeviceFamily::Json) {
        EXPECT_EQ(rows.Cell(0, JsonColumn::Dhcp), "False");
        EXPECT_EQ(rows.Cell(0, JsonColumn::HttpOpen), "True");
        EXPECT_EQ(rows.Cell(0, JsonColumn::HttpPort), "80");
        EXPECT_EQ(rows.Cell(0, JsonColumn::HttpsPort), "443");
    }
    EXPECT_EQ(Rows(OtherList()).rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tabs, FamilyTabTest, testing::Values(kJsonTab, kTextTab),
                         [](const testing::TestParamInfo<Tab>& tab) {
                             return std::string{tab.param.name};
                         });

} // namespace
