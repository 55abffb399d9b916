// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/windowfixture.h"

#include <fstream>
#include <QLineEdit>
#include <QTabWidget>

namespace {

class TextTabTest : public WindowOnTestNetwork
{
protected:
    void Search(std::size_t rows) { SearchFor(1, "SPRefresh", "SPListView", rows); }
};

TEST_F(TextTabTest, FiftyDevicesGiveFiftyRowsAndTheOtherFamilyStaysOff)
{
    const auto text = Devices(1, {"--family", "text", "--count", "50", "--product", "QM,7093"});
    const auto json =
        Devices(1, {"--family", "json", "--count", "5", "--first-mac", "02-00-00-00-09-01"});
    Search(50);
    Settle();
    DeviceListModel& rows = Rows("SPListView");
    ASSERT_EQ(rows.rowCount(), 50);
    EXPECT_EQ(rows.Cell(0, TextColumn::Production), "QM,7093"); // sent as "QM%,7093"
    EXPECT_EQ(rows.Cell(0, TextColumn::Firmware), "1.0.0");
    EXPECT_EQ(rows.Cell(49, TextColumn::IpAddress), "10.201.1.149");
    EXPECT_EQ(rows.Cell(49, TextColumn::Mac), "02-00-00-00-00-32");
    EXPECT_EQ(Rows("Production_List").rowCount(), 0);
}

TEST_F(TextTabTest, ConfigureSendsThePayloadThenSearchesAgain)
{
    const auto devices = Devices(1, {"--family", "text", "--count", "2"});
    Search(2);
    Edit("SPMACEdit").setText("00-1A-2B-3C-4D-5E");
    Edit("SPIPEdit").setText("192.168.1.50");
    Edit("SPNetMaskEdit").setText("255.255.255.0");
    Edit("SPGWEdit").setText("192.168.1.1");
    Find<QPushButton>("SPConfigure").setEnabled(true);
    Click("SPConfigure");
    EXPECT_EQ(Rows("SPListView").rowCount(), 0); // emptied until the replies arrive
    ASSERT_TRUE(WaitFor([&] { return Rows("SPListView").rowCount() == 2; }));
    const auto instance = static_cast<std::uint32_t>(Form().InstanceID());
    const std::string payload = "00-1A-2B-3C-4D-5E,192.168.1.50,255.255.255.0,192.168.1.1";
    ASSERT_EQ(payload.size(), 56u);
    EXPECT_EQ(
        devices->LogLines(),
        (std::vector<std::string>{DiscoveryHex(), Hex(BuildFrame(cmdConfigure, instance, payload)),
                                  DiscoveryHex()}));
    EXPECT_EQ(Form().SearchMode(), 2);
}

TEST_F(TextTabTest, ConfiguringADeviceShowsItsNewSettingsAfterTheFreshSearch)
{
    const auto devices = Devices(1, {"--family", "text", "--count", "3"});
    Search(3);
    EXPECT_FALSE(Find<QPushButton>("SPConfigure").isEnabled());
    ClickRow("SPListView", 2);
    EXPECT_EQ(Edit("SPIPEdit").text(), "10.201.1.102");
    EXPECT_EQ(Edit("SPNetMaskEdit").text(), "255.255.255.0");
    EXPECT_EQ(Edit("SPGWEdit").text(), "10.201.1.1");
    EXPECT_EQ(Edit("SPMACEdit").text(), "02-00-00-00-00-03");
    ASSERT_TRUE(Find<QPushButton>("SPConfigure").isEnabled());

    Edit("SPIPEdit").setText("10.201.1.222");
    Edit("SPGWEdit").setText("10.201.1.254");
    Click("SPConfigure");
    ASSERT_TRUE(WaitFor([&] { return Rows("SPListView").rowCount() == 3; }));
    DeviceListModel& rows = Rows("SPListView");
    bool found = false;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.Cell(row, TextColumn::Mac) == "02-00-00-00-00-03") {
            found = true;
            EXPECT_EQ(rows.Cell(row, TextColumn::IpAddress), "10.201.1.222");
            EXPECT_EQ(rows.Cell(row, TextColumn::Gateway), "10.201.1.254");
        } else {
            EXPECT_NE(rows.Cell(row, TextColumn::IpAddress), "10.201.1.222");
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(TextTabTest, AHardwareAddressHoldingACommaSendsNothing)
{
    const auto devices = Devices(1, {"--family", "text", "--count", "1"});
    Search(1);
    Edit("SPMACEdit").setText("00-1A,2B");
    Find<QPushButton>("SPConfigure").setEnabled(true);
    Click("SPConfigure");
    Settle();
    EXPECT_EQ(devices->LogLines(), std::vector<std::string>{DiscoveryHex()});
    EXPECT_EQ(Rows("SPListView").rowCount(), 1);
    EXPECT_TRUE(m_errors.Texts().isEmpty());
}

TEST_F(TextTabTest, APayloadTooLongForTheFrameIsRefusedWithoutASearch)
{
    const auto devices = Devices(1, {"--family", "text", "--count", "1"});
    Search(1);
    Edit("SPIPEdit").setText(QString(260, QChar('9')));
    Find<QPushButton>("SPConfigure").setEnabled(true);
    Click("SPConfigure");
    Settle();
    EXPECT_EQ(m_errors.Texts(),
              QStringList{"The request is too long to send: 263 bytes, at most 255."});
    EXPECT_EQ(devices->LogLines(), std::vector<std::string>{DiscoveryHex()});
    EXPECT_EQ(Rows("SPListView").rowCount(), 1);
}

TEST_F(TextTabTest, ConfigureSendsTheHardwareAddressExactlyAsTheDeviceSentIt)
{
    // Bytes that are no text in the code page must still name the device byte for byte.
    const std::string mac = "02-\xE4\xFF-00-\x80";
    const std::string list = testing::TempDir() + "macs.txt";
    std::ofstream(list, std::ios::binary) << mac << "\n";
    const auto devices = Devices(1, {"--family", "text", "--mac-list", list});
    Search(1);
    ASSERT_EQ(Rows("SPListView").Cell(0, TextColumn::Mac), mac);
    ClickRow("SPListView", 0);
    Click("SPConfigure");
    ASSERT_TRUE(WaitFor([&] { return devices->LogLines().size() == 3; }));
    const std::string payload = mac + ",10.201.1.100,255.255.255.0,10.201.1.1";
    EXPECT_EQ(
        devices->LogLines()[1],
        Hex(BuildFrame(cmdConfigure, static_cast<std::uint32_t>(Form().InstanceID()), payload)));
}

} // namespace
