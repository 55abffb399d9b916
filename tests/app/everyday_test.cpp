// SPDX-License-Identifier: GPL-3.0-or-later
// The window as an admin trusts it through a day's work: the boxes follow the picked device,
// Keep searching hears both families whichever tab is shown, several selected rows are
// configured together, and the commissioning dialog works from the keyboard.
#include "app/commissiondialog.h"
#include "app/savedialog.h"
#include "app/sendquestion.h"
#include "app/viewrows.h"
#include "lists/devicelistmodel.h"
#include "protocol/dottedquad.h"
#include "protocol/frame.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakedevices.h"

#include <memory>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

// Over the one adapter the fake devices are behind, every question answered as the test says
// and counted.
class EverydayTest : public FormTest
{
protected:
    void SetUp() override
    {
        Open([] { return std::vector<HostAdapter>{FakeAdapter()}; });
        m_confirm =
            SetConfirmQuestion([this](QWidget*, const QString& text, const QString& details) {
                m_asked << text;
                m_details = details;
                return m_answer;
            });
        m_devices = std::make_unique<FakeDevices>(Recording());
    }
    void TearDown() override
    {
        SetConfirmQuestion(std::move(m_confirm));
        FormTest::TearDown();
    }

    FakeDevice& AddJson(const std::string& mac, const std::string& ip)
    {
        FakeDevice device;
        device.mac = mac;
        device.ip = ip;
        return m_devices->Add(device);
    }

    DeviceListView& List(const char* name) const { return Find<DeviceListView>(name); }

    // Searches the tab's family and waits until its list holds `rows`.
    void Refresh(const char* button, const char* list, int rows)
    {
        Find<QPushButton>(button).click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return RowsOf(List(list)).rowCount() == rows; }));
    }

    void Pick(int row)
    {
        DeviceListView& view = List("Production_List");
        view.setCurrentIndex(view.model()->index(row, 0));
        Form().Production_ListClick();
    }

    std::vector<RecordingLink::Request> Configures() const
    {
        return Recording().SentOf(cmdConfigure);
    }

    std::string Text(const char* box) const { return Find<QLineEdit>(box).text().toStdString(); }

    QString Status() const { return Find<QLabel>("StatusLabel").text(); }

    // Keep searching ticked, quick rounds, a device greyed after two without an answer.
    void Watch()
    {
        Form().SetWatchTiming(40, 2);
        Find<QCheckBox>("KeepSearchingCheck").setChecked(true);
    }

    // Waits until `rounds` more discoveries have gone out.
    bool Rounds(std::size_t rounds) const
    {
        const std::size_t until = Recording().SentOf(cmdDiscover).size() + rounds;
        return QTest::qWaitFor([&] { return Recording().SentOf(cmdDiscover).size() >= until; });
    }

    CommissionDialog& Dialog() const
    {
        auto* dialog = Form().findChild<CommissionDialog*>();
        if (dialog == nullptr) {
            throw std::logic_error("no commissioning dialog is open");
        }
        return *dialog;
    }

    std::unique_ptr<FakeDevices> m_devices;
    QStringList m_asked;
    QString m_details; // of the last question
    bool m_answer = true;

private:
    ConfirmQuestion m_confirm;
};

TEST_F(EverydayTest, AnAssignedRangeIsNotUndoneByTheNextConfigure)
{
    AddJson("02-00-00-00-00-01", "10.201.1.108");
    Refresh("Refresh", "Production_List", 1);
    Pick(0);
    List("Production_List").selectAll();
    List("Production_List").findChild<QAction*>("AssignAddresses")->trigger();
    CommissionDialog& dialog = Dialog();
    dialog.SetTiming({0, 2000, 100});
    dialog.findChild<QLineEdit*>("FirstAddressEdit")->setText("10.201.1.140");
    dialog.findChild<QLineEdit*>("RangeGatewayEdit")->setText("10.201.1.1");
    dialog.findChild<QPushButton*>("SendButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Run() != nullptr && dialog.Run()->IsOver(); }));
    dialog.findChild<QPushButton*>("CloseButton")->click();

    EXPECT_EQ(Text("IPEdit"), "10.201.1.140");
    m_asked.clear();
    const std::size_t sent = Configures().size();
    Find<QPushButton>("Configure").click();
    EXPECT_TRUE(m_asked.isEmpty()) << m_asked.join('\n').toStdString();
    // Heard from its old and its new address, the device is discovered again before it is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Configures().size() == sent + 1; }));
    EXPECT_NE(Configures().back().payload.find("10.201.1.140"), std::string::npos)
        << Configures().back().payload;
    // The verdict is told by an icon and a colour too, and stays in the tip's history after the
    // next message.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Status().startsWith("✓"); }));
    const auto& status = Find<QLabel>("StatusLabel");
    EXPECT_TRUE(Find<QLabel>("StatusIcon").isVisible());
    EXPECT_NE(status.palette().color(QPalette::WindowText),
              Find("Panel1").palette().color(QPalette::WindowText));
    const QString verdict = Status().replace(QLatin1Char('\n'), QLatin1Char(' '));
    Find<QPushButton>("Refresh").click();
    EXPECT_FALSE(Find<QLabel>("StatusIcon").isVisible());
    EXPECT_TRUE(status.toolTip().contains(verdict)) << status.toolTip().toStdString();
    EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
}

// The link takes a while to say who holds addresses: the dialog asks it in the background, shows
// only the answer for the range typed last, and a Send pressed before the answer waits for it.
TEST_F(EverydayTest, TheRangeIsCheckedOnTheLinkAndOnlyTheLatestAnswerCounts)
{
    AddJson("02-00-00-00-00-01", "10.201.1.108");
    AddJson("02-00-00-00-00-02", "10.201.1.109");
    Refresh("Refresh", "Production_List", 2);
    List("Production_List").selectAll();
    List("Production_List").findChild<QAction*>("AssignAddresses")->trigger();
    CommissionDialog& dialog = Dialog();
    dialog.SetTiming({0, 2000, 100});
    dialog.findChild<QLineEdit*>("RangeGatewayEdit")->setText("10.201.1.1");
    FakeNeighbours& link = Recording().Hosts();
    link.Answer(*DottedQuadValue("10.201.1.61"), "52:54:00:12:34:56");
    link.Hold();
    // A failure part way lets the link answer, so that closing the dialog does not wait forever.
    const std::unique_ptr<FakeNeighbours, void (*)(FakeNeighbours*)> answered(
        &link, [](FakeNeighbours* held) { held->Release(); });
    auto& first = *dialog.findChild<QLineEdit*>("FirstAddressEdit");
    auto& send = *dialog.findChild<QPushButton*>("SendButton");
    const auto message = [&dialog] {
        return dialog.findChild<QLabel*>("MessageLabel")->text().toStdString();
    };
    const auto addresses = [&dialog] {
        std::vector<std::string> ips;
        for (const CommissionRow& row : dialog.Rows().Rows()) {
            ips.push_back(row.wanted.ip);
        }
        return ips;
    };

    first.setText("10.201.1.40");
    EXPECT_EQ(message(),
              "Checking 2 addresses on the link of nfeth0 for hosts already holding them…");
    EXPECT_EQ(addresses(), (std::vector<std::string>{"", ""}));
    first.setText("10.201.1.60"); // while .40 is still being asked after
    link.Let(1);
    // The link has answered for .40 once it is asked for .60; what it said about .40 is dropped.
    ASSERT_TRUE(QTest::qWaitFor([&link] { return link.AskedSoFar().size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(addresses(), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(message().starts_with("Checking 2 addresses")) << message();
    link.Let(2); // .60 and .61, then .62 past the host at .61
    ASSERT_TRUE(QTest::qWaitFor([&] { return !addresses().front().empty(); }));
    EXPECT_EQ(addresses(), (std::vector<std::string>{"10.201.1.60", "10.201.1.62"}));
    EXPECT_EQ(message(), "2 devices get 10.201.1.60 to 10.201.1.62, passing over 10.201.1.61 "
                         "(answered for by 52:54:00:12:34:56)");

    // Send pressed while a new range is asked after: nothing asked or sent until the link
    // answers, then the range it answered for.
    first.setText("10.201.1.70");
    ASSERT_TRUE(send.isEnabled());
    send.click();
    EXPECT_EQ(message(), "Checking 2 addresses on the link of nfeth0 for hosts already holding "
                         "them… Sending goes on once the link has answered.");
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_asked.isEmpty()) << m_asked.join('\n').toStdString();
    EXPECT_TRUE(Configures().empty());
    EXPECT_EQ(dialog.Run(), nullptr);
    link.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Run() != nullptr && dialog.Run()->IsOver(); }));
    EXPECT_EQ(m_asked.size(), 1);
    ASSERT_EQ(Configures().size(), 2u);
    for (const RecordingLink::Request& sent : Configures()) {
        EXPECT_EQ(sent.payload.find("10.201.1.6"), std::string::npos) << sent.payload;
    }
    EXPECT_EQ(addresses(), (std::vector<std::string>{"10.201.1.70", "10.201.1.71"}));
}

// A plan's addresses are asked after on the link once Send is pressed, in the background: the
// question comes with the link's answer, and nothing is sent before it.
TEST_F(EverydayTest, APlanIsAskedAfterOnTheLinkBeforeTheQuestion)
{
    AddJson("02-00-00-00-00-01", "10.201.1.108");
    Refresh("Refresh", "Production_List", 1);
    QTemporaryDir folder;
    const QString plan = folder.filePath(QStringLiteral("plan.csv"));
    QFile file(plan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mac,ip,netmask,gateway\n02-00-00-00-00-01,10.201.1.77,255.255.255.0,10.201.1.1\n");
    file.close();
    const OpenPathQuestion opening =
        SetOpenPathQuestion([&plan](QWidget*, const QString&) { return plan; });
    List("Production_List").findChild<QAction*>("ImportPlan")->trigger();
    SetOpenPathQuestion(opening);
    CommissionDialog& dialog = Dialog();
    FakeNeighbours& link = Recording().Hosts();
    link.Answer(*DottedQuadValue("10.201.1.77"), "52:54:00:12:34:56");
    link.Hold();
    const std::unique_ptr<FakeNeighbours, void (*)(FakeNeighbours*)> answered(
        &link, [](FakeNeighbours* held) { held->Release(); });
    auto& send = *dialog.findChild<QPushButton*>("SendButton");
    send.click();
    EXPECT_EQ(dialog.findChild<QLabel*>("MessageLabel")->text(),
              "Checking 1 address on the link of nfeth0 for hosts already holding it…");
    EXPECT_FALSE(send.isEnabled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_asked.isEmpty());
    m_answer = false;
    link.Let(1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_asked.isEmpty(); }));
    EXPECT_TRUE(m_asked.front().contains("1 device: another host on the link, which is no device "
                                         "of this list, answers for the IP (02-00-00-00-00-01)"))
        << m_asked.front().toStdString();
    EXPECT_EQ(m_details.toStdString(), "02-00-00-00-00-01: line 2: 10.201.1.77 is answered for by "
                                       "52:54:00:12:34:56, which is no device of this list");
    EXPECT_EQ(dialog.Run(), nullptr);
    EXPECT_TRUE(Configures().empty());
    EXPECT_TRUE(send.isEnabled());
}

TEST_F(EverydayTest, ADeviceMovedByAnotherHostWhileWatchedIsFollowedUnlessTheBoxIsEdited)
{
    FakeDevice& device = AddJson("02-00-00-00-00-01", "10.201.1.94");
    Refresh("Refresh", "Production_List", 1);
    Pick(0);
    Watch();
    device.ip = "10.201.1.105";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text("IPEdit") == "10.201.1.105"; }));

    // The user's netmask stays; the device moves again under it.
    Find<QLineEdit>("NetMaskEdit").setText("255.255.0.0");
    device.ip = "10.201.1.106";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text("IPEdit") == "10.201.1.106"; }));
    EXPECT_EQ(Text("NetMaskEdit"), "255.255.0.0");
    // Moved again after the edit: sending would undo it, so it is asked once and No sends
    // nothing.
    device.ip = "10.201.1.107";
    device.netmask = "255.255.255.128";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Text("IPEdit") == "10.201.1.107"; }));
    m_answer = false;
    Find<QPushButton>("Configure").click();
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_TRUE(m_asked.front().contains("netmask 255.255.255.128"))
        << m_asked.front().toStdString();
    EXPECT_TRUE(m_asked.front().contains("netmask 255.255.0.0")) << m_asked.front().toStdString();
    EXPECT_TRUE(Configures().empty());
    EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
}

// Keep searching ticked on one tab, the other shown: both lists stay honest.
class WatchAcrossTabsTest : public EverydayTest, public testing::WithParamInterface<int>
{
};

TEST_P(WatchAcrossTabsTest, ATabSwitchNeverGreysALiveDeviceAndTheShownTabIsCounted)
{
    const int start = GetParam();
    AddJson("02-00-00-00-00-01", "10.201.1.20");
    FakeDevice text;
    text.family = DeviceFamily::Text;
    text.mac = "02-00-00-00-00-02";
    text.ip = "10.201.1.30";
    m_devices->Add(text);
    auto& tabs = Find<QTabWidget>("PageControl1");
    // The other family was searched earlier; the watch starts on the tab searched last.
    tabs.setCurrentIndex(1 - start);
    if (start == 0) {
        Refresh("SPRefresh", "SPListView", 1);
    }
    tabs.setCurrentIndex(start);
    Refresh(start == 0 ? "Refresh" : "SPRefresh", start == 0 ? "Production_List" : "SPListView", 1);
    Watch();
    tabs.setCurrentIndex(1 - start);
    ASSERT_TRUE(Rounds(4));
    EXPECT_EQ(RowsOf(List("Production_List")).rowCount(), 1);
    EXPECT_EQ(RowsOf(List("SPListView")).rowCount(), 1);
    EXPECT_EQ(Status(), "Watching nfeth0 · 1 device");
    tabs.setCurrentIndex(start);
    EXPECT_EQ(Status(), "Watching nfeth0 · 1 device");
    EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(FromEitherTab, WatchAcrossTabsTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& tab) {
                             return tab.param == 0 ? "JsonToText" : "TextToJson";
                         });

TEST_F(EverydayTest, ConfigureWithThreeRowsSelectedGivesThemAllTheGatewayAndKeepsTheirIps)
{
    for (const int device : {1, 2, 3}) {
        AddJson("02-00-00-00-00-0" + std::to_string(device), "10.201.1.2" + std::to_string(device));
    }
    Refresh("Refresh", "Production_List", 3);
    Pick(0);
    List("Production_List").selectAll();
    Find<QPushButton>("Configure").click();
    EXPECT_TRUE(Configures().empty());
    CommissionDialog& dialog = Dialog();
    dialog.SetTiming({0, 2000, 100});
    dialog.findChild<QLineEdit*>("RangeGatewayEdit")->setText("10.201.1.254");
    dialog.findChild<QPushButton*>("SendButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Run() != nullptr && dialog.Run()->IsOver(); }));
    EXPECT_TRUE(dialog.Run()->AllGood());
    ASSERT_EQ(Configures().size(), 3u);
    for (std::size_t device = 0; device < 3; ++device) {
        EXPECT_EQ((*m_devices)[device].gateway, "10.201.1.254");
        EXPECT_EQ((*m_devices)[device].ip, "10.201.1.2" + std::to_string(device + 1));
    }
    dialog.findChild<QPushButton*>("CloseButton")->click();
    EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
}

TEST_F(EverydayTest, TheCommissioningDialogIsDrivenByTheKeyboardFromOpenToSend)
{
    // From the box: a factory address and gateway, which the new network does not keep.
    AddJson("02-00-00-00-00-01", "192.168.1.10").gateway = "192.168.1.1";
    AddJson("02-00-00-00-00-02", "192.168.1.10").gateway = "192.168.1.1";
    Refresh("Refresh", "Production_List", 2);
    Pick(0);
    List("Production_List").selectAll();
    List("Production_List").findChild<QAction*>("AssignAddresses")->trigger();
    CommissionDialog& dialog = Dialog();
    dialog.SetTiming({0, 2000, 100});
    dialog.activateWindow();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto focused = [&dialog] { return dialog.focusWidget()->objectName().toStdString(); };
    EXPECT_EQ(focused(), "FirstAddressEdit");
    // Alt and a letter reach a box.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(focused(), "RangeGatewayEdit");
    QTest::keyClick(dialog.focusWidget(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(focused(), "FirstAddressEdit");
    QTest::keyClicks(dialog.focusWidget(), "10.201.1.50");
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), "RangeNetmaskEdit");
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), "RangeGatewayEdit");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("RangeGatewayEdit")->text(), "");
    QTest::keyClicks(dialog.focusWidget(), "10.201.1.1");
    // Enter in a box sends nothing.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(m_asked.isEmpty());
    // The table is one stop, then the buttons.
    const std::vector<std::string> stops = {"RangeDhcpCheck", "OrderBox", "PlanView", "SendButton"};
    for (const std::string& stop : stops) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focused(), stop);
    }
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    // Asked once the link has said the range is free.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_asked.size() == 1; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Run() != nullptr && dialog.Run()->IsOver(); }));
    EXPECT_EQ(m_asked.size(), 1);
    EXPECT_EQ(Configures().size(), 2u);
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }));
    EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
}

// A range proposes the adapter's own gateway where the new network is the adapter's, never the
// devices' factory gateway; elsewhere the box stays empty, to be typed.
TEST_F(EverydayTest, AssignAddressesProposesTheAdaptersGatewayForItsOwnNetworkOnly)
{
    m_devices.reset(); // bound to the link Open replaces
    Open([] {
        HostAdapter adapter = FakeAdapter();
        adapter.gateway = "10.201.1.254";
        return std::vector<HostAdapter>{adapter};
    });
    m_devices = std::make_unique<FakeDevices>(Recording());
    AddJson("02-00-00-00-00-01", "192.168.1.10").gateway = "192.168.1.1";
    AddJson("02-00-00-00-00-02", "192.168.1.10").gateway = "192.168.1.1";
    Refresh("Refresh", "Production_List", 2);
    List("Production_List").selectAll();
    List("Production_List").findChild<QAction*>("AssignAddresses")->trigger();
    CommissionDialog& dialog = Dialog();
    auto& first = *dialog.findChild<QLineEdit*>("FirstAddressEdit");
    auto& gateway = *dialog.findChild<QLineEdit*>("RangeGatewayEdit");
    struct Case
    {
        const char* first;
        const char* proposed;
    };
    const Case cases[] = {
        {"192.168.1.50", ""}, // the devices' network, not the adapter's
        {"10.201.1.50", "10.201.1.254"},
        {"10.201.7.50", ""},
        {"10.201.1.60", "10.201.1.254"},
    };
    for (const Case& c : cases) {
        first.setText(c.first);
        EXPECT_EQ(gateway.text().toStdString(), c.proposed) << c.first;
    }
    // One typed stays, wherever the range goes.
    gateway.setText("10.201.1.1");
    first.setText("10.201.7.50");
    EXPECT_EQ(gateway.text().toStdString(), "10.201.1.1");
    dialog.close();
    EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
}

TEST_F(EverydayTest, ComparingATabNeverSearchedSaysSoRatherThanMissing)
{
    AddJson("02-00-00-00-00-01", "10.201.1.20");
    Refresh("Refresh", "Production_List", 1);
    QTemporaryDir folder;
    const QString path = folder.filePath("inventory.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("family,product,firmware,dhcp,ip,netmask,gateway,mac,http_open,http_port,"
               "https_open,https_port,adapter,source,flags\n"
               "json,QM7093E,1.0.0,false,10.201.1.20,255.255.255.0,10.201.1.1,"
               "02-00-00-00-00-01,true,80,false,443,nfeth0,,\n"
               "text,QM7093,1.0.0,,10.201.1.30,255.255.255.0,10.201.1.1,"
               "02-00-00-00-00-02,,,,,nfeth0,,\n");
    file.close();
    SetOpenPathQuestion([&path](QWidget*, const QString&) { return path; });
    // Its key reaches it wherever the focus is.
    ASSERT_TRUE(Activate());
    Find<QLineEdit>("GWEdit").setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    SetOpenPathQuestion({});
    auto& tabs = Find<QTabWidget>("PageControl1");
    EXPECT_EQ(tabs.tabText(1), "QM7093 (not searched yet)");
    EXPECT_EQ(List("SPListView").model()->rowCount(), 0);
    EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
}

} // namespace
