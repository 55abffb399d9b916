// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/windowfixture.h"

#include <fstream>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

class TextTabTest : public WindowOnTestNetwork
{
protected:
    // Picks tab 1, the text tab in the fixture's table, chooses nfeth0, clicks its refresh button
    // and waits until the list holds exactly `rows` rows. A count that never matches fails the
    // test after WaitFor's 5000 ms.
    void Search(std::size_t rows) { SearchFor(1, "SPRefresh", "SPListView", rows); }
};

TEST_F(TextTabTest, ConfigureSendsThePayloadThenSearchesAgain)
{
    const auto devices = Devices(1, {"--family", "text", "--count", "2"});
    Search(2);
    Edit("SPMACEdit").setText("00-1A-2B-3C-4D-5E");
    Edit("SPIPEdit").setText("192.168.1.50");
    Edit("SPNetMaskEdit").setText("255.255.255.0");
    Edit("SPGWEdit").setText("192.168.1.1");
    // The button stays disabled until a row is clicked. Enabling it directly lets the test
    // configure with no row picked, so the four boxes hold only what was typed here.
    Find<QPushButton>("SPConfigure").setEnabled(true);
    Click("SPConfigure");
    // This is checked right after the click, before any event processing could let a reply in.
    EXPECT_EQ(Rows("SPListView").rowCount(), 0); // emptied until the replies arrive
    ASSERT_TRUE(WaitFor([&] { return Rows("SPListView").rowCount() == 2; }));
    const auto instance = static_cast<std::uint32_t>(Form().InstanceID());
    const std::string payload = "00-1A-2B-3C-4D-5E,192.168.1.50,255.255.255.0,192.168.1.1";
    // The payload is the MAC, IP, mask and gateway joined by commas: 17 + 12 + 13 + 11 characters
    // plus 3 commas gives 56.
    ASSERT_EQ(payload.size(), 56u);
    // The simulator logs one hex line per datagram. SetUp allows one request per search, so the
    // log is the first search's discovery, the configure frame, then the discovery of the search
    // the configure starts.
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
    // Clicking a row fills the four boxes with that device's settings and enables the button.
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
    // The fresh search may list the devices in another order, so the configured device is found by
    // its MAC, not by its row.
    DeviceListModel& rows = Rows("SPListView");
    bool found = false;
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.Cell(row, TextColumn::Mac) == "02-00-00-00-00-03") {
            found = true;
            EXPECT_EQ(rows.Cell(row, TextColumn::IpAddress), "10.201.1.222");
            EXPECT_EQ(rows.Cell(row, TextColumn::Gateway), "10.201.1.254");
        } else {
            // The new address must land only on the configured device.
            EXPECT_NE(rows.Cell(row, TextColumn::IpAddress), "10.201.1.222");
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(TextTabTest, ConfigureSendsTheHardwareAddressExactlyAsTheDeviceSentIt)
{
    // Bytes that are no text in the code page must still name the device byte for byte.
    const std::string mac = "02-\xE4\xFF-00-\x80";
    // The simulator reads the hardware addresses it reports from this file, one per line. Binary
    // mode keeps the bytes unchanged.
    const std::string list = testing::TempDir() + "macs.txt";
    std::ofstream(list, std::ios::binary) << mac << "\n";
    const auto devices = Devices(1, {"--family", "text", "--mac-list", list});
    Search(1);
    ASSERT_EQ(Rows("SPListView").Cell(0, TextColumn::Mac), mac);
    ClickRow("SPListView", 0);
    // No box is edited, so the payload is exactly what the row click filled in.
    Click("SPConfigure");
    // The log ends with the re-search's discovery, so waiting for three lines ensures the
    // configure frame is already at index 1.
    ASSERT_TRUE(WaitFor([&] { return devices->LogLines().size() == 3; }));
    const std::string payload = mac + ",10.201.1.100,255.255.255.0,10.201.1.1";
    EXPECT_EQ(
        devices->LogLines()[1],
        Hex(BuildFrame(cmdConfigure, static_cast<std::uint32_t>(Form().InstanceID()), payload)));
}

TEST_F(TextTabTest, APayloadTooLongForTheFrameIsRefusedWithoutASearch)
{
    // The longest MAC whose reply still fits a frame, given settings that take more room. (No
    // JSON-family device can be sent too much: its reply would not fit a frame first.)
    const std::string mac(218, 'A');
    const std::string list = testing::TempDir() + "long-mac.txt";
    std::ofstream(list, std::ios::binary) << mac << "\n";
    // Short settings let a 218-character MAC still fit the device's reply. The typed settings are
    // longer: 218 + 12 + 13 + 10 + 3 commas = 256, one byte over the limit.
    const auto devices = Devices(1, {"--family", "text", "--first-ip", "1.1.1.1", "--netmask",
                                     "0.0.0.0", "--gateway", "0.0.0.0", "--mac-list", list});
    Search(1);
    ClickRow("SPListView", 0);
    Edit("SPIPEdit").setText("10.201.1.177");
    Edit("SPNetMaskEdit").setText("255.255.255.0");
    Edit("SPGWEdit").setText("10.201.1.1");
    Click("SPConfigure");
    EXPECT_EQ(m_errors.Texts(),
              QStringList{"The request is too long to send: 256 bytes, at most 255"});
    // ReceivedBy reads the log up to a marker sent now, so a configure frame sent before it would
    // appear. Only the first search's discovery is there.
    EXPECT_EQ(ReceivedBy(*devices, Env("NETFINDRA_DEV1_ADDR")),
              std::vector<std::string>{DiscoveryHex()});
    // No search was started, so the list keeps its one row.
    EXPECT_EQ(Rows("SPListView").rowCount(), 1);
}

TEST_F(TextTabTest, ACommaInAnyBoxSendsNothingAndStartsNoSearch)
{
    const auto devices = Devices(1, {"--family", "text"});
    Search(1);
    ClickRow("SPListView", 0);
    // Fields travel comma-separated, so a comma typed into any box is refused. Each box is tried
    // in turn.
    for (const char* box : {"SPMACEdit", "SPIPEdit", "SPNetMaskEdit", "SPGWEdit"}) {
        SCOPED_TRACE(box);
        const QString kept = Edit(box).text();
        Edit(box).setText(kept + ",255.0.0.0");
        Click("SPConfigure");
        // Refused at once: the status line says so before anything could have been sent.
        EXPECT_TRUE(StatusText().endsWith("nothing sent")) << StatusText().toStdString();
        // The refusal also puts the keyboard focus in the offending box.
        EXPECT_EQ(QApplication::focusWidget(), &Edit(box));
        // The box is restored so that in the next pass only that pass's box holds a comma.
        Edit(box).setText(kept);
    }
    EXPECT_EQ(Rows("SPListView").rowCount(), 1);
    // A refusal shows on the status line only, never as an error message.
    EXPECT_TRUE(m_errors.Texts().isEmpty());
    // The frames that did go out come after the refused ones: none of those left.
    Click("SPConfigure");
    // Three lines (discovery, configure, discovery) mean none of the four refused clicks sent
    // anything.
    ASSERT_TRUE(WaitFor([&] { return devices->LogLines().size() == 3u; }));
    EXPECT_EQ(devices->LogLines()[0], DiscoveryHex());
    EXPECT_EQ(devices->LogLines()[2], DiscoveryHex());
}

} // namespace
