// SPDX-License-Identifier: GPL-3.0-or-later
// Many devices commissioned from the window: a range assigned to a selection, or a plan
// imported, sent on the configuration run, verified, and the way back.
#include "app/commissiondialog.h"
#include "app/savedialog.h"
#include "app/sendquestion.h"
#include "app/windowsettings.h"
#include "search/configuration/configuration.h"
#include "tests/e2e/windowfixture.h"

#include <chrono>
#include <map>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <set>

namespace {

class CommissioningTest : public WindowOnTestNetwork, public testing::WithParamInterface<Tab>
{
protected:
    void SetUp() override
    {
        WindowOnTestNetwork::SetUp();
        m_confirm = SetConfirmQuestion([this](QWidget*, const QString& text, const QString&) {
            m_asked << text;
            return true;
        });
    }
    void TearDown() override
    {
        SetConfirmQuestion(std::move(m_confirm));
        SetOpenPathQuestion({});
        SetSavePathQuestion({});
        WindowOnTestNetwork::TearDown();
    }

    const Tab& ThisTab() const { return GetParam(); }
    const char* OtherFamily() const
    {
        return ThisTab().family == DeviceFamily::Json ? "text" : "json";
    }

    CommissionDialog& Dialog()
    {
        CommissionDialog* dialog = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            dialog = Form().findChild<CommissionDialog*>();
            return dialog != nullptr && dialog->isVisible();
        }));
        if (dialog == nullptr) {
            throw std::logic_error("no commissioning dialog");
        }
        // Simulated devices answer at once; one that keeps its settings is waited for so long.
        dialog->SetTiming({2000, 3000, 500});
        return *dialog;
    }

    static QPushButton& ButtonOf(CommissionDialog& dialog, const char* name)
    {
        return *dialog.findChild<QPushButton*>(name);
    }

    void Trigger(const char* action)
    {
        auto& view = Find<DeviceListView>(ThisTab().list);
        for (QAction* entry : view.actions()) {
            if (entry->objectName() == QLatin1String(action)) {
                entry->trigger();
                return;
            }
        }
        FAIL() << "no action " << action;
    }

    // Waits until the link has answered for the range typed last and the preview shows it.
    static bool WaitForPreview(CommissionDialog& dialog)
    {
        return WaitFor([&] { return !Message(dialog).startsWith("Checking "); });
    }

    static QString Message(CommissionDialog& dialog)
    {
        return dialog.findChild<QLabel*>("MessageLabel")->text();
    }

    static bool WaitForRun(CommissionDialog& dialog)
    {
        return WaitFor([&] { return dialog.Run() != nullptr && dialog.Run()->IsOver(); }, 15000);
    }

    static std::map<std::string, std::string> Results(const CommissionDialog& dialog)
    {
        std::map<std::string, std::string> results;
        for (const CommissionRow& row : dialog.Rows().Rows()) {
            results[row.wanted.mac] =
                row.verdict ? std::string{VerdictName(*row.verdict)} : std::string{"none"};
        }
        return results;
    }

    std::string ConfigurationHex(const WantedDevice& wanted) const
    {
        return Hex(BuildFrame(cmdConfigure, static_cast<std::uint32_t>(Form().InstanceID()),
                              ConfigurationPayload(ThisTab().family, wanted)));
    }

    // Opens the plan `text` through Import plan, from a file in `folder`.
    void Import(const QTemporaryDir& folder, const char* text)
    {
        const QString path = folder.filePath("plan.csv");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        SetOpenPathQuestion([path](QWidget*, const QString&) { return path; });
        Trigger("ImportPlan");
    }

    QStringList m_asked;

private:
    ConfirmQuestion m_confirm;
};

TEST_P(CommissioningTest, ARangePassesOverAddressesInUseIsVerifiedAndCanBeRestored)
{
    const auto fleet = Devices(1, {"--family", ThisTab().simulated, "--count", "50"});
    const auto stubborn =
        Devices(1, {"--family", ThisTab().simulated, "--first-mac", "02-00-00-00-01-01",
                    "--first-ip", "10.201.1.160", "--ignore-configure"});
    // Addresses in use by the other family count too.
    const auto others = Devices(1, {"--family", OtherFamily(), "--count", "3", "--first-mac",
                                    "02-00-00-00-09-01", "--first-ip", "10.201.1.21"});
    const int otherTab = 1 - ThisTab().index;
    SearchFor(otherTab, otherTab == 0 ? "Refresh" : "SPRefresh",
              otherTab == 0 ? "Production_List" : "SPListView", 3);
    SearchFor(ThisTab().index, ThisTab().refresh, ThisTab().list, 51);
    ASSERT_TRUE(WaitForSearchOver());

    auto& view = Find<DeviceListView>(ThisTab().list);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Find<QTabWidget>("PageControl1").tabText(ThisTab().index),
              QStringLiteral("%1 (51 selected)")
                  .arg(ThisTab().family == DeviceFamily::Json ? "QM7093E" : "QM7093"));
    EXPECT_TRUE(StatusText().endsWith(" · 51 selected")) << StatusText().toStdString();
    Trigger("AssignAddresses");
    CommissionDialog& dialog = Dialog();
    auto& first = *dialog.findChild<QLineEdit*>("FirstAddressEdit");
    EXPECT_FALSE(ButtonOf(dialog, "SendButton").isEnabled());
    QTest::keyClicks(&first, "10.201.1.20");
    dialog.findChild<QComboBox*>("OrderBox")->setCurrentIndex(1); // by MAC
    ASSERT_TRUE(WaitForPreview(dialog));

    // The preview: consecutive addresses from .20, passing over .21 to .23 of the other family.
    std::vector<WantedDevice> preview;
    for (const CommissionRow& row : dialog.Rows().Rows()) {
        preview.push_back(row.wanted);
    }
    ASSERT_EQ(preview.size(), 51u);
    EXPECT_EQ(preview[0].ip, "10.201.1.20");
    EXPECT_EQ(preview[1].ip, "10.201.1.24");
    EXPECT_EQ(preview[50].ip, "10.201.1.73");
    EXPECT_EQ(dialog.Rows().index(1, CommissionRows::AddressNow).data().toString(), "10.201.1.101");
    ASSERT_TRUE(ButtonOf(dialog, "SendButton").isEnabled());
    QTest::mouseClick(&ButtonOf(dialog, "SendButton"), Qt::LeftButton);
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked.front(),
              "Send new settings to 51 devices on nfeth0? Each leaves its current address.");
    ASSERT_TRUE(WaitForRun(dialog));

    std::map<std::string, std::string> results = Results(dialog);
    EXPECT_EQ(results["02-00-00-00-01-01"], "answered-unchanged");
    results.erase("02-00-00-00-01-01");
    for (const auto& [mac, result] : results) {
        EXPECT_EQ(result, "verified") << mac;
    }
    // What was sent is what the preview showed, each device once; the stubborn one, which
    // answered without its settings each time, as often as a run tries.
    std::multiset<std::string> expected;
    for (const WantedDevice& wanted : preview) {
        const int sends = wanted.mac == "02-00-00-00-01-01" ? ConfigurationRun::kMaxSends : 1;
        for (int send = 0; send < sends; ++send) {
            expected.insert(ConfigurationHex(wanted));
        }
    }
    // Each device answered after its configuration had arrived, so the log holds them all; the
    // simulators of dev1 all hear every broadcast.
    std::multiset<std::string> received;
    for (const std::string& line : fleet->LogLines()) {
        if (line != DiscoveryHex()) {
            received.insert(line);
        }
    }
    EXPECT_EQ(received, expected);
    // The list shows the new addresses as the devices answered with them.
    const DeviceListModel& rows = Rows(ThisTab().list);
    const std::size_t ip = SettingsOf(ThisTab().family).ip;
    ASSERT_TRUE(WaitFor([&] {
        return rows.RowOf("02-00-00-00-00-02") &&
               rows.CellAt(*rows.RowOf("02-00-00-00-00-02"), ip) == "10.201.1.24";
    }));
    EXPECT_TRUE(ButtonOf(dialog, "SendAgainButton").isEnabled()); // the stubborn one
    // The table shows where each device answers from now.
    EXPECT_EQ(dialog.Rows().index(1, CommissionRows::AddressNow).data().toString(), "10.201.1.24");

    // Results export with the settings from before.
    QTemporaryDir folder;
    const QString path = folder.filePath("results.csv");
    SetSavePathQuestion([&path](QWidget*, const QString&, const QString&) { return path; });
    QTest::mouseClick(&ButtonOf(dialog, "ExportResultsButton"), Qt::LeftButton);
    QFile exported(path);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = exported.readAll().split('\n');
    EXPECT_EQ(lines[0].trimmed(), "mac,family,result,sends,ip,netmask,gateway,dhcp,previous_ip,"
                                  "previous_netmask,previous_gateway,previous_dhcp,time,adapter,"
                                  "product,label");
    EXPECT_TRUE(lines[1].startsWith(QByteArray("02-00-00-00-00-01,") + ThisTab().simulated +
                                    ",verified,1,10.201.1.20,"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(",10.201.1.100,")) << lines[1].toStdString();

    // Ten chosen devices go back to where they were.
    auto& table = *dialog.findChild<QTableView*>("PlanView");
    table.selectionModel()->select(
        QItemSelection(table.model()->index(0, 0), table.model()->index(9, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(ButtonOf(dialog, "RestoreButton").isEnabled());
    QTest::mouseClick(&ButtonOf(dialog, "RestoreButton"), Qt::LeftButton);
    ASSERT_EQ(m_asked.size(), 2);
    EXPECT_EQ(m_asked.back(), "Send 10 devices on nfeth0 the settings they had before?");
    ASSERT_TRUE(WaitForRun(dialog));
    ASSERT_EQ(dialog.Run()->Devices().size(), 10u);
    EXPECT_TRUE(dialog.Run()->AllGood());
    for (int row = 0; row < 10; ++row) {
        const std::string mac = QStringLiteral("02-00-00-00-00-%1")
                                    .arg(row + 1, 2, 16, QLatin1Char('0'))
                                    .toUpper()
                                    .toStdString();
        ASSERT_TRUE(rows.RowOf(mac)) << mac;
        EXPECT_EQ(rows.CellAt(*rows.RowOf(mac), ip), "10.201.1." + std::to_string(100 + row));
    }
}

TEST_P(CommissioningTest, CancelStopsTheWaitingAndSaysWhatWasSent)
{
    const auto devices =
        Devices(1, {"--family", ThisTab().simulated, "--count", "5", "--ignore-configure"});
    SearchFor(ThisTab().index, ThisTab().refresh, ThisTab().list, 5);
    Find<DeviceListView>(ThisTab().list).selectAll();
    Trigger("AssignAddresses");
    CommissionDialog& dialog = Dialog();
    dialog.SetTiming({2000, 60000, 500});
    QTest::keyClicks(dialog.findChild<QLineEdit*>("FirstAddressEdit"), "10.201.1.30");
    QTest::mouseClick(&ButtonOf(dialog, "SendButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return dialog.Run() != nullptr; }));
    EXPECT_FALSE(ButtonOf(dialog, "CloseButton").isEnabled());
    // Waiting: every device was sent its settings, none verified.
    ASSERT_TRUE(WaitFor([&] { return StatusText().startsWith("Verified 0 of 5"); }))
        << StatusText().toStdString();
    QTest::mouseClick(&ButtonOf(dialog, "CancelRunButton"), Qt::LeftButton);
    ASSERT_TRUE(dialog.Run()->IsOver());
    for (const auto& [mac, result] : Results(dialog)) {
        EXPECT_EQ(result, "sent") << mac;
    }
    EXPECT_TRUE(StatusText().startsWith("5 sent")) << StatusText().toStdString();
    EXPECT_TRUE(ButtonOf(dialog, "SendAgainButton").isEnabled());
    EXPECT_TRUE(ButtonOf(dialog, "CloseButton").isEnabled());
}

// The adapter lost part way: a flap is waited through, an adapter still down when the time for
// answers is up is said so, device by device and on the status line.
TEST_P(CommissioningTest, AnAdapterLostPartWayIsWaitedForThenSaid)
{
    struct Case
    {
        const char* name;
        std::chrono::milliseconds downFor; // 0: it stays down
        const char* result;
        const char* status;
    };
    const Case cases[] = {
        {"a flap", std::chrono::milliseconds{300}, "answered-unchanged", "5 answered-unchanged"},
        {"down", std::chrono::milliseconds{0}, "adapter-lost",
         "Sending stopped: nfeth0 went down during the run and was not back in time, so not "
         "every device could be sent its settings and heard with them (5 adapter-lost)"},
    };
    const auto devices =
        Devices(1, {"--family", ThisTab().simulated, "--count", "5", "--ignore-configure"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchFor(ThisTab().index, ThisTab().refresh, ThisTab().list, 5);
        ASSERT_TRUE(WaitForSearchOver());
        Find<DeviceListView>(ThisTab().list).selectAll();
        Trigger("AssignAddresses");
        CommissionDialog& dialog = Dialog();
        // Asked again often, so that the flap falls on requests.
        dialog.SetTiming({2000, 2000, 100});
        QTest::keyClicks(dialog.findChild<QLineEdit*>("FirstAddressEdit"), "10.201.1.30");
        // The flap took the default route with it, and so the gateway proposed: typed.
        dialog.findChild<QLineEdit*>("RangeGatewayEdit")->setText("10.201.1.1");
        QTest::mouseClick(&ButtonOf(dialog, "SendButton"), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return StatusText().startsWith("Verified 0 of 5"); }))
            << StatusText().toStdString();
        ASSERT_EQ(QProcess::execute("ip", {"link", "set", "nfeth0", "down"}), 0);
        if (c.downFor.count() > 0) {
            QTest::qWait(static_cast<int>(c.downFor.count()));
            ASSERT_EQ(QProcess::execute("ip", {"link", "set", "nfeth0", "up"}), 0);
        }
        ASSERT_TRUE(WaitForRun(dialog));
        for (const auto& [mac, result] : Results(dialog)) {
            EXPECT_EQ(result, c.result) << mac;
        }
        EXPECT_EQ(StatusText().toStdString(), std::string{c.status} + " · 5 selected");
        EXPECT_TRUE(ButtonOf(dialog, "SendAgainButton").isEnabled());
        ButtonOf(dialog, "CloseButton").click();
        ASSERT_EQ(QProcess::execute("ip", {"link", "set", "nfeth0", "up"}), 0);
    }
}

TEST_P(CommissioningTest, AnImportedPlanIsCheckedWholeAndSendsOnlyToListedDevices)
{
    struct Case
    {
        const char* name;
        const char* plan;
        const char* refusal; // empty: sent
        std::map<std::string, std::string> results;
    };
    const Case cases[] = {
        {"one bad row refuses the plan",
         "mac,ip,netmask,gateway\n"
         "02-00-00-00-00-01,10.201.1.40,255.255.255.0,10.201.1.1\n"
         "02-00-00-00-00-02,10.201.1.300,255.255.255.0,10.201.1.1\n",
         "The plan is refused, nothing will be sent: line 3: IP \"10.201.1.300\" is not an IPv4 "
         "address",
         {{"02-00-00-00-00-01", "none"}, {"02-00-00-00-00-02", "none"}}},
        {"a device not listed is not found",
         "mac,ip,netmask,gateway\n"
         "02:00:00:00:00:01,10.201.1.41,255.255.255.0,10.201.1.1\n"
         "02-00-00-00-07-07,10.201.1.42,255.255.255.0,10.201.1.1\n",
         "",
         {{"02-00-00-00-00-01", "verified"}, {"02-00-00-00-07-07", "not-found"}}},
    };
    const auto devices = Devices(1, {"--family", ThisTab().simulated, "--count", "2"});
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchFor(ThisTab().index, ThisTab().refresh, ThisTab().list, 2);
        ASSERT_TRUE(WaitForSearchOver());
        const std::size_t sentBefore = ConfigurationsReceived(*devices).size();
        Import(folder, c.plan);
        CommissionDialog& dialog = Dialog();
        auto& send = ButtonOf(dialog, "SendButton");
        if (*c.refusal != '\0') {
            EXPECT_EQ(dialog.findChild<QLabel*>("MessageLabel")->text(), c.refusal);
            EXPECT_FALSE(send.isEnabled());
        } else {
            ASSERT_TRUE(send.isEnabled());
            QTest::mouseClick(&send, Qt::LeftButton);
            ASSERT_TRUE(WaitForRun(dialog));
            EXPECT_EQ(ConfigurationsReceived(*devices).size(), sentBefore + 1);
        }
        std::map<std::string, std::string> results = Results(dialog);
        EXPECT_EQ(results, c.results);
        dialog.close();
        EXPECT_EQ(ConfigurationsReceived(*devices).size(),
                  sentBefore + (*c.refusal != '\0' ? 0 : 1));
    }
}

// A device that answers from its new address while another still holds it is marked at once, as
// the list marks it, and the results say so.
// A device that is to take the address of one that does not leave it is never sent: no address
// is held by two devices at once.
TEST_P(CommissioningTest, AnAddressIsTakenOnlyOnceItsHolderHasLeftIt)
{
    const auto moving = Devices(1, {"--family", ThisTab().simulated});
    const auto stubborn =
        Devices(1, {"--family", ThisTab().simulated, "--first-mac", "02-00-00-00-01-01",
                    "--first-ip", "10.201.1.160", "--ignore-configure"});
    SearchFor(ThisTab().index, ThisTab().refresh, ThisTab().list, 2);
    ASSERT_TRUE(WaitForSearchOver());
    QTemporaryDir folder;
    // A shift whose leaver does not take its new settings.
    Import(folder, "mac,ip,netmask,gateway\n"
                   "02-00-00-00-00-01,10.201.1.160,255.255.255.0,10.201.1.1\n"
                   "02-00-00-00-01-01,10.201.1.45,255.255.255.0,10.201.1.1\n");
    CommissionDialog& dialog = Dialog();
    QTest::mouseClick(&ButtonOf(dialog, "SendButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitForRun(dialog));
    std::map<std::string, std::string> results = Results(dialog);
    EXPECT_EQ(results["02-00-00-00-00-01"], "not-sent");
    EXPECT_EQ(results["02-00-00-00-01-01"], "answered-unchanged");
}

// Commissioning goes on where it was left: a range starts from the netmask and gateway the
// last range was sent with, in this run and the next. The first range, with none kept, is
// proposed the gateway the test network routes by (via 10.201.1.2 out of nfeth0), not the
// devices' own.
TEST_P(CommissioningTest, ARangeStartsFromTheNetmaskAndGatewaySentLast)
{
    const auto fleet = Devices(1, {"--family", ThisTab().simulated, "--count", "2"});
    const QTemporaryDir folder;
    auto settings = std::make_unique<WindowSettings>(folder.filePath("netfindra.conf"));
    const auto assign = [this](bool send) {
        SearchFor(ThisTab().index, ThisTab().refresh, ThisTab().list, 2);
        EXPECT_TRUE(WaitForSearchOver());
        auto& view = Find<DeviceListView>(ThisTab().list);
        view.selectAll();
        Trigger("AssignAddresses");
        CommissionDialog& dialog = Dialog();
        // The gateway is proposed once the first address shows the new network is the adapter's.
        dialog.findChild<QLineEdit*>("FirstAddressEdit")->setText("10.201.1.40");
        const QString kept[] = {dialog.findChild<QLineEdit*>("RangeNetmaskEdit")->text(),
                                dialog.findChild<QLineEdit*>("RangeGatewayEdit")->text()};
        if (send) {
            dialog.findChild<QLineEdit*>("RangeNetmaskEdit")->setText("255.255.0.0");
            dialog.findChild<QLineEdit*>("RangeGatewayEdit")->setText("10.201.0.1");
            QTest::mouseClick(&ButtonOf(dialog, "SendButton"), Qt::LeftButton);
            EXPECT_TRUE(WaitForRun(dialog));
        }
        dialog.close();
        return std::pair{kept[0], kept[1]};
    };
    Open(TakeHostAdapters, settings.get());
    EXPECT_EQ(assign(true),
              std::pair(QStringLiteral("255.255.255.0"), QStringLiteral("10.201.1.2")));
    EXPECT_EQ(assign(false),
              std::pair(QStringLiteral("255.255.0.0"), QStringLiteral("10.201.0.1")));
    Close();
    settings = std::make_unique<WindowSettings>(folder.filePath("netfindra.conf"));
    Open(TakeHostAdapters, settings.get());
    EXPECT_EQ(assign(false),
              std::pair(QStringLiteral("255.255.0.0"), QStringLiteral("10.201.0.1")));
    Close();
}

// A host on the devices' segment that is no device (a PC, say) answers ARP for the address
// typed: the window asks, naming the host's hardware address, and No sends nothing.
TEST_P(CommissioningTest, ConfigureToAnAddressAHostHoldsAsksNamingItAndNoSendsNothing)
{
    const std::string hardware = AddHostOnTheLink("10.201.1.42");
    const auto devices = Devices(1, {"--family", ThisTab().simulated});
    SearchFor(ThisTab().index, ThisTab().refresh, ThisTab().list, 1);
    ASSERT_TRUE(WaitForSearchOver());
    ClickRow(ThisTab().list, 0);
    Edit(ThisTab().family == DeviceFamily::Json ? "IPEdit" : "SPIPEdit").setText("10.201.1.42");
    QStringList asked;
    const SendQuestion previous = SetSendQuestion([&asked](QWidget*, const QStringList& reasons) {
        asked = reasons;
        return false;
    });
    Click(ThisTab().configure);
    SetSendQuestion(previous);
    EXPECT_EQ(asked,
              QStringList{QString::fromStdString("10.201.1.42 is answered for by " + hardware +
                                                 ", which is no device of this list")});
    EXPECT_TRUE(ConfigurationsReceived(*devices).empty());
    // Searched again, the device is where it was.
    Click(ThisTab().refresh);
    ASSERT_TRUE(WaitFor([this] { return StatusText().startsWith("1 device on nfeth0"); }))
        << StatusText().toStdString();
    const std::string_view ip = ThisTab().family == DeviceFamily::Json
                                    ? Rows(ThisTab().list).Cell(0, JsonColumn::IpAddress)
                                    : Rows(ThisTab().list).Cell(0, TextColumn::IpAddress);
    EXPECT_EQ(ip, "10.201.1.100");
}

// Assign addresses… over a range holding an address a host answers for: the preview passes over
// it and says whose it is, and the batch gives it to nobody.
TEST_P(CommissioningTest, ARangePassesOverAnAddressAHostHoldsAndGivesItToNobody)
{
    const std::string hardware = AddHostOnTheLink("10.201.1.42");
    const auto devices = Devices(1, {"--family", ThisTab().simulated, "--count", "3"});
    SearchFor(ThisTab().index, ThisTab().refresh, ThisTab().list, 3);
    ASSERT_TRUE(WaitForSearchOver());
    Find<DeviceListView>(ThisTab().list).selectAll();
    Trigger("AssignAddresses");
    CommissionDialog& dialog = Dialog();
    QTest::keyClicks(dialog.findChild<QLineEdit*>("FirstAddressEdit"), "10.201.1.40");
    ASSERT_TRUE(WaitForPreview(dialog));
    EXPECT_EQ(Message(dialog).toStdString(),
              "3 devices get 10.201.1.40 to 10.201.1.43, passing over 10.201.1.42 (answered for "
              "by " +
                  hardware + ")");
    QTest::mouseClick(&ButtonOf(dialog, "SendButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitForRun(dialog));
    std::set<std::string> given;
    std::set<std::string> sent;
    for (const CommissionRow& row : dialog.Rows().Rows()) {
        EXPECT_EQ(row.verdict, Verdict::Verified) << row.wanted.mac;
        given.insert(row.wanted.ip);
        sent.insert(ConfigurationHex(row.wanted));
    }
    EXPECT_EQ(given, (std::set<std::string>{"10.201.1.40", "10.201.1.41", "10.201.1.43"}));
    EXPECT_EQ(ConfigurationsReceived(*devices), sent);
}

INSTANTIATE_TEST_SUITE_P(Tabs, CommissioningTest, testing::Values(kJsonTab, kTextTab),
                         [](const testing::TestParamInfo<Tab>& run) {
                             return std::string{run.param.name};
                         });

} // namespace
