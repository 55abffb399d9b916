// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sendquestion.h"
#include "protocol/payload.h"
#include "tests/e2e/windowfixture.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

class JsonTabTest : public WindowOnTestNetwork
{
protected:
    // The frames the devices heard after the discovery request.
    static std::vector<std::string> AfterDiscovery(const DeviceSim& devices)
    {
        std::vector<std::string> lines = devices.LogLines();
        return lines.empty() ? lines : std::vector<std::string>(lines.begin() + 1, lines.end());
    }

    void Search(std::size_t rows) { SearchFor(0, "Refresh", "Production_List", rows); }
};

TEST_F(JsonTabTest, PickingARowFillsTheBoxesAndConfigureChangesThatDevice)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "3", "--dhcp"});
    Search(3);
    // Configure stays disabled until a row is picked.
    EXPECT_FALSE(Find<QPushButton>("Configure").isEnabled());
    ClickRow("Production_List", 1);
    EXPECT_TRUE(Find<QCheckBox>("DHCPEdit").isChecked());
    EXPECT_EQ(Edit("IPEdit").text(), "10.201.1.101");
    EXPECT_EQ(Edit("NetMaskEdit").text(), "255.255.255.0");
    EXPECT_EQ(Edit("GWEdit").text(), "10.201.1.1");
    EXPECT_EQ(Edit("MACEdit").text(), "02-00-00-00-00-02");
    ASSERT_TRUE(Find<QPushButton>("Configure").isEnabled());

    Find<QCheckBox>("DHCPEdit").setChecked(false);
    Edit("IPEdit").setText("10.201.1.77");
    Click("Configure");
    ASSERT_TRUE(WaitFor(
        [&] { return Rows("Production_List").Cell(1, JsonColumn::IpAddress) == "10.201.1.77"; }));
    EXPECT_EQ(Rows("Production_List").Cell(1, JsonColumn::Dhcp), "False");
    EXPECT_EQ(Rows("Production_List").rowCount(), 3);
    EXPECT_EQ(Rows("Production_List").Cell(0, JsonColumn::IpAddress), "10.201.1.100");
    // The only frame after discovery must be this Configure frame, built from the same payload
    // function and the window's instance number.
    const std::string payload = JsonConfigurePayload(false, "10.201.1.77", "255.255.255.0",
                                                     "10.201.1.1", "02-00-00-00-00-02");
    EXPECT_EQ(AfterDiscovery(*devices),
              std::vector<std::string>{Hex(BuildFrame(
                  cmdConfigure, static_cast<std::uint32_t>(Form().InstanceID()), payload))});
    EXPECT_EQ(Form().SearchMode(), 1);
}

TEST_F(JsonTabTest, LikelyMistakesAreSentOnlyWhenTheUserSaysYes)
{
    const auto devices = Devices(1, {"--family", "json", "--count", "2"});
    Search(2);
    ClickRow("Production_List", 1);
    // A picked device's own address is nobody else's: nothing to mark.
    EXPECT_EQ(Edit("IPEdit").toolTip(), "");
    ClickRow("Production_List", 0);
    EXPECT_EQ(Edit("IPEdit").toolTip(), "");
    // This computer's own address, and a gateway outside the new network: one question.
    Edit("IPEdit").setText("10.201.1.1");
    Edit("GWEdit").setText("10.9.9.9");
    QStringList asked;
    bool answer = false;
    // Replaces the confirmation dialog with a lambda that records the reasons and returns answer;
    // the previous handler is restored at the end.
    const SendQuestion previous = SetSendQuestion([&](QWidget*, const QStringList& reasons) {
        asked = reasons;
        return answer;
    });
    Click("Configure");
    // Both reasons come in one question, and the status line names only the first one.
    EXPECT_EQ(asked, (QStringList{"IP 10.201.1.1 is this computer's own address",
                                  "Gateway \"10.9.9.9\" is outside the network of "
                                  "10.201.1.1/255.255.255.0"}));
    EXPECT_EQ(StatusText(), "IP 10.201.1.1 is this computer's own address: nothing sent");
    // With "no", the device has heard only the discovery request.
    EXPECT_EQ(ReceivedBy(*devices, Env("NETFINDRA_DEV1_ADDR")),
              std::vector<std::string>{DiscoveryHex()});
    answer = true;
    Click("Configure");
    // With "yes", a second frame reaches the device.
    EXPECT_EQ(ReceivedBy(*devices, Env("NETFINDRA_DEV1_ADDR")).size(), 2u);
    EXPECT_TRUE(WaitFor([&] {
        return StatusText().startsWith("✓ 02-00-00-00-00-01 now answers with 10.201.1.1 / ");
    })) << StatusText().toStdString();
    SetSendQuestion(previous);
}

TEST_F(JsonTabTest, ConfigureSendsTheTemplateFilledIn)
{
    const auto devices = Devices(1, {"--family", "json"});
    Find<QCheckBox>("DHCPEdit").setChecked(true);
    Edit("IPEdit").setText("192.168.1.50");
    Edit("NetMaskEdit").setText("255.255.255.0");
    Edit("GWEdit").setText("192.168.1.1");
    Edit("MACEdit").setText("00-11-22-33-44-55");
    Form().ConfigureClick();
    ASSERT_TRUE(WaitFor([&] { return devices->LogLines().size() == 1; }));
    const std::string payload = R"({"IWan":{"Dhcp":1,"IPAddr":"192.168.1.50",)"
                                R"("NetMask":"255.255.255.0","Gateway":"192.168.1.1",)"
                                R"("MAC":"00-11-22-33-44-55"}})";
    // 119 bytes of payload give Length 0x77.
    ASSERT_EQ(payload.size(), 119u);
    const std::string frame =
        Hex(BuildFrame(cmdConfigure, static_cast<std::uint32_t>(Form().InstanceID()), payload));
    // Hex doubles the size: 133 bytes is the 119-byte payload plus the 14-byte header. Characters
    // 26–27 are byte 13, the Length.
    EXPECT_EQ(frame.size(), 2 * 133u);
    EXPECT_EQ(frame.substr(26, 2), "77");
    EXPECT_EQ(devices->LogLines().front(), frame);
    EXPECT_EQ(Form().SearchMode(), 1);
}

TEST_F(JsonTabTest, ConfigureFocusesTheFirstBadAddressAndSendsNothing)
{
    const auto devices = Devices(1, {"--family", "json"});
    struct Case
    {
        const char* ip;
        const char* netmask;
        const char* gateway;
        const char* focused;
    };
    // Focus goes to the first invalid box in IP, mask, gateway order. "255.255.255" fails before
    // the gateway "x" is checked, a trailing space makes the gateway invalid, and all-empty boxes
    // fail at IP.
    const Case cases[] = {
        {"192.168.1.300", "255.255.255.0", "192.168.1.1", "IPEdit"},
        {"192.168.1.50", "255.255.255", "x", "NetMaskEdit"},
        {"192.168.1.50", "255.255.255.0", "192.168.1.1 ", "GWEdit"},
        {"", "", "", "IPEdit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        Edit("IPEdit").setText(c.ip);
        Edit("NetMaskEdit").setText(c.netmask);
        Edit("GWEdit").setText(c.gateway);
        // Focus is moved away first, so the check proves that Configure moved it.
        Find<QPushButton>("Refresh").setFocus();
        Form().ConfigureClick();
        EXPECT_EQ(QApplication::focusWidget(), &Edit(c.focused));
    }
    // Search mode is still 0, no error text was shown and the device heard nothing.
    EXPECT_EQ(Form().SearchMode(), 0);
    EXPECT_TRUE(m_errors.Texts().isEmpty());
    EXPECT_TRUE(ReceivedBy(*devices, Env("NETFINDRA_DEV1_ADDR")).empty());
}

} // namespace
