// SPDX-License-Identifier: GPL-3.0-or-later
// What the status line says, word for word, after searches, refusals and configurations.
#include "protocol/frame.h"
#include "tests/e2e/windowfixture.h"
#include "tests/support/programrun.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTime>
#include <set>

namespace {

// A window on the test network whose status line keeps its normal timings, with helpers to search
// from a tab and to wait for a status prefix.
class StatusTest : public WindowOnTestNetwork
{
protected:
    // The status line as people see it: a search is over after 1.5 s of quiet.
    void SetUp() override
    {
        WindowOnTestNetwork::SetUp();
        // After a fatal failure in the base SetUp, Form may not be usable, so the timings are left
        // alone.
        if (!HasFatalFailure()) {
            Form().findChild<StatusLine*>()->SetTimings({});
        }
    }

    // Waits until the status line says something that starts with `start`.
    bool WaitForStatus(const QString& start, int milliseconds = 6000)
    {
        // Only the start of the text is matched, because successful searches end with a time and
        // counts that vary.
        return WaitFor([&] { return StatusText().startsWith(start); }, milliseconds);
    }

    // The tab is switched first so that StatusText reads that tab's line; tab 0 uses Refresh and
    // any other tab uses SPRefresh.
    void Refresh(int tab)
    {
        Find<QTabWidget>("PageControl1").setCurrentIndex(tab);
        ChooseAdapter("nfeth0");
        Click(tab == 0 ? "Refresh" : "SPRefresh");
    }
};

TEST_F(StatusTest, SaysHowManyAnsweredOrWhyNoneDid)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> simulator; // empty: no devices at all
        int tab;
        QString finished;
    };
    // Every no-answer case shares this prefix, and its reason follows the "·".
    const QString none = "No device answered on nfeth0 (10.201.1.1) · ";
    const Case cases[] = {
        {"one device", {"--family", "json"}, 0, "1 device on nfeth0 (10.201.1.1/24) · "},
        {"several devices",
         {"--family", "text", "--count", "3"},
         1,
         "3 devices on nfeth0 (10.201.1.1/24) · "},
        {"the other family answered",
         {"--family", "text", "--count", "2"},
         0,
         none + "2 devices of the QM7093 family answered: use the QM7093 tab"},
        {"the other family, the other way",
         {"--family", "json"},
         1,
         none + "1 device of the QM7093E family answered: use the QM7093E tab"},
        {"another copy's instance",
         {"--family", "json", "--reply-instance", "7"},
         0,
         none + "1 reply was for another copy of Netfindra on this network"},
        {"no answer at all",
         {},
         0,
         none + "check that the devices are on this adapter's network and that UDP port 55332 "
                "is not blocked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulator lives only for one iteration, so each case's devices are gone before the
        // next one starts; nullptr means no devices at all.
        const auto devices = c.simulator.empty() ? nullptr : Devices(1, c.simulator);
        const QTime started = QTime::currentTime();
        Refresh(c.tab);
        // The searching text must be there right after the click, before any event is processed.
        EXPECT_TRUE(StatusText().startsWith("Searching on nfeth0 (10.201.1.1)… "))
            << StatusText().toStdString();
        ASSERT_TRUE(WaitForStatus(c.finished)) << StatusText().toStdString();
        // Success lines end with the search's start time and are checked by prefix and time;
        // failure lines have no time, so they are compared whole.
        if (c.finished.contains(" devices on ") || c.finished.contains(" device on ")) {
            // The time the search began.
            const QTime said =
                QTime::fromString(StatusText().mid(c.finished.size(), 8), "HH:mm:ss");
            // The eight characters after the prefix are parsed as HH:mm:ss and must lie within a
            // second of the time taken before the click. For example, 12:00:01 against 12:00:00
            // gives secsTo -1, whose absolute value is 1 and passes.
            EXPECT_LE(std::abs(said.secsTo(started)), 1) << StatusText().toStdString();
        } else {
            EXPECT_EQ(StatusText(), c.finished);
        }
        // The same words, elided to fit, on the screen; the whole in the tip and for screen
        // readers.
        EXPECT_TRUE(Status().toolTip().startsWith(StatusText()));
        EXPECT_EQ(Status().accessibleName(), "Status");
    }
}

TEST_F(StatusTest, UnreadableRepliesAndWhatWasIgnoredAreCounted)
{
    Refresh(0);
    const auto instance = static_cast<std::uint32_t>(Form().InstanceID());
    // The body is cut off inside the JSON, so the reply counts as one that could not be read, and
    // no device row results.
    SendToListener(BuildFrame(cmdDiscover, instance, "{\"MAC\":"), "10.201.1.1");
    ASSERT_TRUE(WaitForStatus("No device answered on nfeth0 (10.201.1.1) · "));
    EXPECT_EQ(StatusText(),
              "No device answered on nfeth0 (10.201.1.1) · 1 reply could not be read");

    // One device of each family; in the JSON search, the text device's reply is counted only in
    // the tooltip, as ignored.
    const auto devices = Devices(1, {"--family", "json"});
    const auto others = Devices(1, {"--family", "text", "--first-mac", "02-00-00-00-09-01"});
    Refresh(0);
    ASSERT_TRUE(WaitForStatus("1 device on nfeth0"));
    EXPECT_TRUE(Status().toolTip().endsWith("\nReplies ignored: 1 of the other family"))
        << Status().toolTip().toStdString();
}

// Only this run's devices keep its search open: however many frames of another copy, of the
// other family or that cannot be read keep coming, the search is over once the devices are
// quiet, and the frames are counted as ignored.
TEST_F(StatusTest, AFloodOfFramesNoDeviceOfThisRunSentKeepsNoSearchOpen)
{
    const auto instance = static_cast<std::uint32_t>(Form().InstanceID());
    struct Case
    {
        const char* name;
        std::string frame;
        const char* ignored;
    };
    // A reply with the instance's bit flipped, a text-family body on the JSON search, and a JSON
    // body cut short, each counted under its own label.
    const Case cases[] = {
        {"another copy's", BuildFrame(cmdDiscover, instance ^ 0x40000000u, "{}"),
         " for another copy"},
        {"the other family's",
         BuildFrame(cmdDiscover, instance,
                    "QM7093,1.0,10.201.1.9,255.255.255.0,10.201.1.1,02-00-00-00-00-09"),
         " of the other family"},
        {"unreadable", BuildFrame(cmdDiscover, instance, "{\"mac\":"), " unreadable"},
    };
    const auto devices = Devices(1, {"--family", "json"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A QTimer fires only while the event loop runs, so the frames keep arriving every 10 ms
        // during the wait below.
        QTimer flood;
        QObject::connect(&flood, &QTimer::timeout, [&c] { SendToListener(c.frame, "10.201.1.1"); });
        flood.start(10);
        Refresh(0);
        // Two seconds, against 1.5 s of quiet: the search can end in time only if the flood does
        // not count as its devices speaking.
        ASSERT_TRUE(WaitForStatus("1 device on nfeth0", 2000)) << StatusText().toStdString();
        // The timer is still running, so frames kept coming right up to the moment the search
        // ended.
        EXPECT_TRUE(flood.isActive());
        flood.stop();
        EXPECT_TRUE(Status().toolTip().contains(c.ignored)) << Status().toolTip().toStdString();
    }
}

TEST_F(StatusTest, FlagsAddressConflictsAndDevicesOutsideTheNetwork)
{
    const auto first = Devices(1, {"--family", "json"});
    const auto twin =
        Devices(1, {"--family", "json", "--first-mac", "02-00-00-00-00-02"}); // .100 as well
    const auto away = Devices(
        1, {"--family", "json", "--first-mac", "02-00-00-00-00-03", "--first-ip", "192.168.7.5"});
    Refresh(0);
    ASSERT_TRUE(WaitForStatus("3 devices on nfeth0"));
    // Both members of the shared-address pair are counted, which makes two conflicts.
    EXPECT_TRUE(StatusText().endsWith(" · 2 conflicts · 1 outside this network"))
        << StatusText().toStdString();

    DeviceListModel& rows = Rows("Production_List");
    const auto& view = Find<DeviceListView>("Production_List");
    // RowOf is dereferenced unchecked, so the MAC must be listed; tooltips are read from view
    // column 3.
    const auto tip = [&](const std::string& mac) {
        const int row = static_cast<int>(*rows.RowOf(mac));
        return view.model()->index(row, 3).data(Qt::ToolTipRole).toString();
    };
    // A row counts as flagged only if both column 3 has a decoration and column 0 has a
    // background.
    const auto decorated = [&](const std::string& mac) {
        const int row = static_cast<int>(*rows.RowOf(mac));
        return !view.model()->index(row, 3).data(Qt::DecorationRole).isNull() &&
               !view.model()->index(row, 0).data(Qt::BackgroundRole).isNull();
    };
    EXPECT_EQ(tip("02-00-00-00-00-01"), "Same IP address as 02-00-00-00-00-02");
    EXPECT_EQ(tip("02-00-00-00-00-02"), "Same IP address as 02-00-00-00-00-01");
    EXPECT_EQ(tip("02-00-00-00-00-03"),
              "Outside nfeth0's network 10.201.1.0/24: not reachable from this host until moved");
    EXPECT_TRUE(decorated("02-00-00-00-00-03"));

    // Moved into the network and off the shared address, the flags go.
    ClickRow("Production_List", static_cast<int>(*rows.RowOf("02-00-00-00-00-03")));
    Edit("IPEdit").setText("10.201.1.60");
    Click("Configure");
    ASSERT_TRUE(WaitForStatus("✓ 02-00-00-00-00-03 now answers with 10.201.1.60"));
    EXPECT_EQ(tip("02-00-00-00-00-03"), "");
    EXPECT_FALSE(decorated("02-00-00-00-00-03"));
    // Moving the twin to .61 is what clears the flag on the first device, which was not itself
    // configured.
    ClickRow("Production_List", static_cast<int>(*rows.RowOf("02-00-00-00-00-02")));
    Edit("IPEdit").setText("10.201.1.61");
    Click("Configure");
    ASSERT_TRUE(WaitForStatus("✓ 02-00-00-00-00-02 now answers with 10.201.1.61"));
    EXPECT_EQ(tip("02-00-00-00-00-01"), "");
    EXPECT_FALSE(decorated("02-00-00-00-00-01"));
}

TEST_F(StatusTest, DevicesOfBothFamiliesOnOneAddressAreBothFlagged)
{
    // Both devices answer from .100, one in each family's list, so the conflict spans the two
    // tabs.
    const auto json = Devices(1, {"--family", "json"}); // 10.201.1.100
    const auto text = Devices(1, {"--family", "text", "--first-mac", "02-00-00-00-09-01"});
    Refresh(0);
    ASSERT_TRUE(WaitFor([&] { return Rows("Production_List").rowCount() == 1; }));
    Refresh(1);
    ASSERT_TRUE(WaitFor([&] { return Rows("SPListView").rowCount() == 1; }));
    const auto& jsonView = Find<DeviceListView>("Production_List");
    const auto& textView = Find<DeviceListView>("SPListView");
    const QModelIndex jsonIp = jsonView.model()->index(0, Index(JsonColumn::IpAddress));
    const QModelIndex textIp = textView.model()->index(0, Index(TextColumn::IpAddress));
    // The JSON row's flag may appear only after the text search, hence the wait rather than a
    // single check.
    ASSERT_TRUE(WaitFor([&] { return !jsonIp.data(Qt::DecorationRole).isNull(); }));
    EXPECT_EQ(jsonIp.data(Qt::ToolTipRole).toString(),
              "Same IP address as 02-00-00-00-09-01 (QM7093)");
    EXPECT_FALSE(jsonView.model()->index(0, 0).data(Qt::BackgroundRole).isNull());
    EXPECT_EQ(textIp.data(Qt::ToolTipRole).toString(),
              "Same IP address as 02-00-00-00-00-01 (QM7093E)");
    EXPECT_FALSE(textIp.data(Qt::DecorationRole).isNull());
    ASSERT_TRUE(WaitForStatus("1 device on nfeth0"));
    // The conflict appears once in the text tab's line, not twice.
    EXPECT_TRUE(StatusText().endsWith(" · 1 conflict")) << StatusText().toStdString();
}

TEST_F(StatusTest, TwoDevicesAnsweringAsOneMacAndTheHostsOwnAddressAreFlagged)
{
    const auto device = Devices(1, {"--family", "text", "--first-ip", "10.201.1.1"});
    Refresh(1);
    ASSERT_TRUE(WaitFor([&] { return Rows("SPListView").Size() == 1; }));
    // A second device answers as the same MAC, from another address.
    SendToListener(BuildFrame(cmdDiscover, static_cast<std::uint32_t>(Form().InstanceID()),
                              "QM7093,1.0.0,10.201.1.1,255.255.255.0,10.201.1.1,"
                              "02-00-00-00-00-01"),
                   "10.201.1.1");
    ASSERT_TRUE(WaitForStatus("1 device on nfeth0"));
    const auto& view = Find<DeviceListView>("SPListView");
    EXPECT_EQ(view.model()->index(0, 2).data(Qt::ToolTipRole).toString(),
              "Same IP address as this computer's nfeth0\n"
              "Two devices answer as this MAC, from 10.201.1.2 and 10.201.1.1");
    EXPECT_TRUE(StatusText().endsWith(" · 1 conflict")) << StatusText().toStdString();
}

TEST_F(StatusTest, AConfigurationIsJudgedByTheDevicesAnswer)
{
    struct Case
    {
        const char* name;
        int tab;
        std::vector<std::string> simulator;
        bool stopDevices; // before Configure
        QString said;
    };
    const QString mac = "02-00-00-00-00-01";
    // Each family has a verified, an unchanged and a silent case; the silent cases read
    // differently because the JSON one waits 3 s for an answer while the text one looks for the
    // MAC in a new search.
    const Case cases[] = {
        {"json, verified",
         0,
         {"--family", "json"},
         false,
         "✓ " + mac + " now answers with 10.201.1.77 / 255.255.255.0 / 10.201.1.1"},
        {"json, unchanged",
         0,
         {"--family", "json", "--ignore-configure"},
         false,
         "✗ " + mac + " answered but still has IP 10.201.1.100 / 255.255.255.0 / 10.201.1.1"},
        {"json, no answer",
         0,
         {"--family", "json"},
         true,
         "✗ No answer from " + mac +
             " within 3 s: it may have taken an address outside this network — press Refresh"},
        {"text, verified",
         1,
         {"--family", "text"},
         false,
         "✓ " + mac + " now answers with 10.201.1.77 / 255.255.255.0 / 10.201.1.1"},
        {"text, unchanged",
         1,
         {"--family", "text", "--ignore-configure"},
         false,
         "✗ " + mac + " answered but still has IP 10.201.1.100 / 255.255.255.0 / 10.201.1.1"},
        {"text, not listed",
         1,
         {"--family", "text"},
         true,
         "✗ " + mac +
             " is not listed after the new search: it may have taken an address outside this "
             "network — press Refresh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not const, so that the simulator can be reset before Configure in the silent cases.
        auto devices = Devices(1, c.simulator);
        const std::string list = c.tab == 0 ? "Production_List" : "SPListView";
        SearchFor(c.tab, c.tab == 0 ? "Refresh" : "SPRefresh", list, 1);
        ClickRow(list, 0);
        Edit(c.tab == 0 ? "IPEdit" : "SPIPEdit").setText("10.201.1.77");
        if (c.stopDevices) {
            devices.reset();
        }
        Click(c.tab == 0 ? "Configure" : "SPConfigure");
        // The first words differ by tab: the JSON tab says it is waiting for an answer, while the
        // text tab spells out the settings it sent.
        EXPECT_TRUE(StatusText().startsWith(c.tab == 0 ? "Sent new settings to " + mac +
                                                             "… waiting for its answer"
                                                       : "Sent 10.201.1.77 / 255.255.255.0 / "
                                                         "10.201.1.1 to " +
                                                             mac))
            << StatusText().toStdString();
        ASSERT_TRUE(WaitForStatus(c.said)) << StatusText().toStdString();
        EXPECT_EQ(StatusText(), c.said);
        // Not cut short at the window's first size: on two lines where one is too short.
        Find<QTabWidget>("PageControl1").setCurrentIndex(c.tab);
        // The label may wrap onto a second line, but once the newline is joined back into a space
        // the text must equal the whole status, and the label must lie within its parent.
        EXPECT_EQ(Status().text().replace('\n', ' '), c.said);
        EXPECT_LE(Status().text().count('\n'), 1);
        EXPECT_TRUE(Status().parentWidget()->rect().contains(Status().geometry()));
    }
}

// A second responder on the segment, from an address of its own, answers as the device's MAC
// and with the settings sent, while the device keeps its own: never a ✓.
TEST_F(StatusTest, ASecondAnswererAsTheMacIsAConflictNotAVerification)
{
    const ProgramRun added =
        RunProgram(QStringLiteral("ip"),
                   {QStringLiteral("-n"), QString::fromStdString(Env("NETFINDRA_DEV1_NS")),
                    QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.201.1.3/24"),
                    QStringLiteral("dev"), QStringLiteral("eth0")},
                   QProcessEnvironment::systemEnvironment(), 10000);
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // The real device ignores the configuration and so keeps its own settings; only the second
    // responder answers with the new ones.
    const auto device = Devices(1, {"--family", "json", "--ignore-configure"});
    const auto spoofer = Devices(
        1, {"--family", "json", "--first-ip", "10.201.1.150", "--reply-from", "10.201.1.3"});
    SearchFor(0, "Refresh", "Production_List", 1);
    // Both answers in, so the row is known to be heard from two addresses.
    const auto& view = Find<DeviceListView>("Production_List");
    // Configure must wait until both answers are in, or else the window would not yet know that
    // two addresses answer as one MAC.
    ASSERT_TRUE(WaitFor([&view] {
        return view.model()
            ->index(0, 2)
            .data(Qt::ToolTipRole)
            .toString()
            .contains("Two devices answer as this MAC");
    }));
    ClickRow("Production_List", 0);
    Edit("IPEdit").setText("10.201.1.77");
    Click("Configure");
    ASSERT_TRUE(WaitForStatus("✗ 02-00-00-00-00-01 is not verified: two devices answer as "
                              "02-00-00-00-00-01, from "))
        << StatusText().toStdString();
    // Both source addresses, the device's .2 and the second responder's .3, must appear in the
    // refusal.
    EXPECT_TRUE(StatusText().contains("10.201.1.2")) << StatusText().toStdString();
    EXPECT_TRUE(StatusText().contains("10.201.1.3")) << StatusText().toStdString();
}

TEST_F(StatusTest, EachTabSaysWhatItsOwnLastSearchFoundAndFollowsLateReplies)
{
    const auto json = Devices(1, {"--family", "json", "--count", "2"});
    // The text devices start at .150, so no address is shared with the JSON devices at .100 and
    // .101.
    const auto text = Devices(1, {"--family", "text", "--count", "3", "--first-mac",
                                  "02-00-00-00-09-01", "--first-ip", "10.201.1.150"});
    Refresh(0);
    ASSERT_TRUE(WaitForStatus("2 devices on nfeth0")) << StatusText().toStdString();
    Refresh(1);
    ASSERT_TRUE(WaitForStatus("3 devices on nfeth0")) << StatusText().toStdString();
    Find<QTabWidget>("PageControl1").setCurrentIndex(0);
    EXPECT_TRUE(StatusText().startsWith("2 devices on nfeth0 (10.201.1.1/24) · "))
        << StatusText().toStdString();
    Find<QTabWidget>("PageControl1").setCurrentIndex(1);
    // The finished line of the text tab, which a late reply must extend, not replace.
    const QString before = StatusText();

    // A device of the text family answering after the search was over.
    SendToListener(BuildFrame(cmdDiscover, static_cast<std::uint32_t>(Form().InstanceID()),
                              "QM7093,1.0.0,10.201.1.160,255.255.255.0,10.201.1.1,"
                              "02-00-00-00-09-09"),
                   "10.201.1.1");
    // A reply after the search has ended adds a row and appends the count and time of the last
    // late reply.
    ASSERT_TRUE(WaitForStatus(before + " · 1 more since, the last at "))
        << StatusText().toStdString();
    EXPECT_EQ(Rows("SPListView").rowCount(), 4);
    EXPECT_TRUE(QRegularExpression("· 1 more since, the last at \\d\\d:\\d\\d:\\d\\d$")
                    .match(StatusText())
                    .hasMatch())
        << StatusText().toStdString();

    // Late replies that keep coming: the line follows them while they come.
    int sent = 0;
    // Each pass sends a new MAC, starting with 02-00-00-00-0A-10, until the count passes one or 40
    // replies have gone out.
    for (; sent < 40 && StatusText().contains(" · 1 more since"); ++sent) {
        SendToListener(BuildFrame(cmdDiscover, static_cast<std::uint32_t>(Form().InstanceID()),
                                  "QM7093,1.0.0,10.201.1.161,255.255.255.0,10.201.1.1,"
                                  "02-00-00-00-0A-" +
                                      std::to_string(10 + sent)),
                       "10.201.1.1");
        // A predicate that is never true makes WaitFor simply process events for 20 ms.
        WaitFor([] { return false; }, 20); // a reply every 20 ms
    }
    // Fewer than 40 sends means the line changed while the replies were still coming.
    EXPECT_LT(sent, 40) << StatusText().toStdString();
    EXPECT_TRUE(StatusText().contains(" more since, the last at ")) << StatusText().toStdString();
}

// On a link that loses a tenth of the frames, one Refresh still lists every device, each once,
// and the line says what the later rounds found.
TEST_F(StatusTest, ARefreshOnALossyLinkListsEveryDeviceAndSaysWhatLaterRoundsFound)
{
    for (const Tab& tab : {kJsonTab, kTextTab}) {
        SCOPED_TRACE(tab.name);
        // A fixed seed makes the 10 percent loss repeat identically from run to run.
        const auto devices = Devices(
            1, {"--family", tab.simulated, "--count", "100", "--loss", "10", "--seed", "3"});
        Refresh(tab.index);
        ASSERT_TRUE(WaitForStatus("100 devices on nfeth0 (10.201.1.1/24) · ", 10000))
            << StatusText().toStdString();
        EXPECT_EQ(Rows(tab.list).rowCount(), 100);
        // The later rounds must be reported either as the 2nd round alone or as rounds 2 to 3 or 2
        // to 4.
        EXPECT_TRUE(QRegularExpression(" · \\d+ found in (the 2nd round|rounds 2 to [34])($| · )")
                        .match(StatusText())
                        .hasMatch())
            << StatusText().toStdString();
        std::set<std::string> macs;
        for (int row = 0; row < Rows(tab.list).rowCount(); ++row) {
            macs.emplace(tab.family == DeviceFamily::Json
                             ? Rows(tab.list).Cell(row, JsonColumn::Mac)
                             : Rows(tab.list).Cell(row, TextColumn::Mac));
        }
        // A hundred distinct MACs among 100 rows means every device is listed, each exactly once.
        EXPECT_EQ(macs.size(), 100u);
    }
}

TEST_F(StatusTest, ASearchThatCannotStartSaysWhy)
{
    struct Case
    {
        AdapterInventory host;
        const char* adapter;
        QString said;
    };
    // An adapter without IPv4 fails on Refresh; a host with no adapters fails as soon as the
    // window opens.
    const Case cases[] = {
        {FakeHost(ThreeAdapters()), "virbr0",
         "The search did not start: virbr0 has no IPv4 address, so it cannot search"},
        {FakeHost({}), "", "No network adapter with an IPv4 address was found on this computer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        Open(c.host);
        // The case with no adapter has nothing to choose or click, so its message must already be
        // there after Open.
        if (*c.adapter != '\0') {
            EXPECT_EQ(StatusText(), "");
            ChooseAdapter(c.adapter);
            Click("Refresh");
        }
        EXPECT_EQ(StatusText(), c.said);
        m_errors.Clear();
    }
}

TEST_F(StatusTest, ASearchRightAfterConfigureSaysWhatTheSearchFinds)
{
    // The 300 ms delay makes the device's answer to Configure arrive after the Refresh below.
    const auto devices = Devices(1, {"--family", "json", "--delay-ms", "300"});
    SearchFor(0, "Refresh", "Production_List", 1);
    ClickRow("Production_List", 0);
    Click("Configure");
    Click("Refresh"); // before the device's answer
    EXPECT_TRUE(StatusText().startsWith("Searching on nfeth0 (10.201.1.1)… "))
        << StatusText().toStdString();
    EXPECT_TRUE(WaitForStatus("1 device on nfeth0")) << StatusText().toStdString();
}

TEST_F(StatusTest, RefusalsSayWhichBoxAndWhy)
{
    Edit("NetMaskEdit").setText("255.255.0");
    Form().ConfigureClick(); // the button waits for a row to be picked
    EXPECT_EQ(StatusText(), "Netmask \"255.255.0\" is not an IPv4 address: nothing sent");
    // Focus moves to the box that caused the refusal.
    EXPECT_TRUE(Edit("NetMaskEdit").hasFocus());

    struct Case
    {
        const char* box;
        QString text;
        QString tip; // empty: not marked
    };
    // Order matters: each valid text clears the mark the previous text left, and the gateway is
    // judged against the IP and netmask that the earlier cases left in their boxes.
    const Case cases[] = {
        {"IPEdit", "1.2.3", "IP \"1.2.3\" is not an IPv4 address"},
        {"IPEdit", "192.168.1.10", ""},
        {"NetMaskEdit", "255.0.255.0", "Netmask \"255.0.255.0\" is not a contiguous netmask"},
        {"NetMaskEdit", "255.255.255.0", ""},
        {"GWEdit", "10.9.9.9",
         "Gateway \"10.9.9.9\" is outside the network of 192.168.1.10/255.255.255.0"},
        {"GWEdit", "192.168.1.1", ""},
        {"SPIPEdit", "10.0.0.300", "IP \"10.0.0.300\" is not an IPv4 address"},
        {"SPIPEdit", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string{c.box} + " " + c.text.toStdString());
        Edit(c.box).setText(c.text);
        EXPECT_EQ(Edit(c.box).toolTip(), c.tip);
        // A box has a style sheet exactly when it is marked.
        EXPECT_EQ(Edit(c.box).styleSheet().isEmpty(), c.tip.isEmpty());
        // Marked or not, a box keeps the window's text size.
        EXPECT_EQ(Edit(c.box).font().pixelSize(), Form().font().pixelSize());
    }
}

} // namespace
