// SPDX-License-Identifier: GPL-3.0-or-later
// The window over the host's adapters as they really are: several addresses, none, renumbered,
// added, removed, sharing an address, named in UTF-8. Each case changes its own test network.
#include "tests/e2e/windowfixture.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QUdpSocket>

namespace {

// Runs `ip` with these arguments, in the pc namespace or, after "-n NS", in that one; the
// names of the device namespaces come from the test network.
void Ip(std::string arguments)
{
    for (const auto& [word, variable] :
         {std::pair{"DEV1", "NETFINDRA_DEV1_NS"}, std::pair{"DEV2", "NETFINDRA_DEV2_NS"}}) {
        for (std::size_t at; (at = arguments.find(word)) != std::string::npos;) {
            arguments.replace(at, std::string_view{word}.size(), TestNetVariable(variable));
        }
    }
    ASSERT_EQ(std::system(("ip " + arguments).c_str()), 0) << arguments;
}

struct HostSetup
{
    const char* name;
    std::vector<std::string> before; // ip commands before the window opens
    std::vector<std::string> after;  // and once it has read the adapters
    std::string adapter;             // chosen, then Refresh
    std::vector<std::string> listed; // MACs on the first tab afterwards
    const char* error;               // reported, or ""
    std::size_t heardBy1, heardBy2;  // requests the devices behind each link received
    std::string alsoListensOn;       // an address a late answer is sent to, or ""
};

void PrintTo(const HostSetup& setup, std::ostream* out)
{
    *out << setup.name;
}

const HostSetup kSetups[] = {
    {"two addresses on one adapter",
     {"addr add 10.201.3.1/24 dev nfeth0"},
     {},
     "nfeth0",
     {"02-00-00-00-01-01", "02-00-00-00-00-DD"},
     "",
     1,
     0,
     "10.201.3.1"},
    {"IPv6 only",
     {"addr flush dev nfeth1", "addr add fd00:201::1/64 dev nfeth1 nodad"},
     {},
     "nfeth1",
     {},
     "nfeth1 has no IPv4 address, so it cannot search",
     0,
     0,
     ""},
    {"address removed after start",
     {},
     {"addr del 10.201.2.1/24 dev nfeth1"},
     "nfeth1",
     {},
     "nfeth1 has no IPv4 address, so it cannot search",
     0,
     0,
     ""},
    {"renumbered after start",
     {},
     {"addr del 10.201.2.1/24 dev nfeth1", "addr add 10.201.2.50/24 dev nfeth1"},
     "nfeth1",
     {"02-00-00-00-02-01"},
     "",
     0,
     1,
     ""},
    {"removed after start",
     {},
     {"link del nfeth1"},
     "nfeth1",
     {},
     "nfeth1 is not on this computer",
     0,
     0,
     ""},
    {"two adapters sharing one address",
     {"addr flush dev nfeth1", "addr add 10.201.1.1/24 dev nfeth1", "-n DEV2 addr flush dev eth0",
      "-n DEV2 addr add 10.201.1.3/24 dev eth0"},
     {},
     "nfeth1",
     {"02-00-00-00-02-01"},
     "",
     0,
     1,
     ""},
    {"a UTF-8 name",
     {"link set nfeth1 down", "link set nfeth1 name nfé-ü0", "link set nfé-ü0 up"},
     {},
     "nfé-ü0",
     {"02-00-00-00-02-01"},
     "",
     0,
     1,
     ""},
};

class AdapterSetupTest : public WindowOnTestNetwork, public testing::WithParamInterface<HostSetup>
{
};

TEST_P(AdapterSetupTest, SearchesWhereTheSystemHasTheAdapterNow)
{
    const HostSetup& setup = GetParam();
    for (const std::string& command : setup.before) {
        Ip(command);
    }
    Open(TakeHostAdapters);
    Search().SetRounds({1, 0}); // the frames each simulator hears are counted
    for (const std::string& command : setup.after) {
        Ip(command);
    }
    const auto first = Devices(1, {"--family", "json", "--first-mac", "02-00-00-00-01-01"});
    const auto second = Devices(
        2, {"--family", "json", "--first-mac", "02-00-00-00-02-01", "--first-ip", "10.201.2.100"});
    ChooseAdapter(QString::fromUtf8(setup.adapter.c_str()));
    Click("Refresh");
    ASSERT_TRUE(WaitForSearchOver());
    if (!setup.alsoListensOn.empty()) {
        const QString address = QString::fromStdString(setup.alsoListensOn);
        SendToListener(BuildFrame(cmdDiscover, static_cast<std::uint32_t>(Form().InstanceID()),
                                  R"({"MAC":"02-00-00-00-00-DD"})"),
                       address);
        ASSERT_TRUE(WaitUntilHandled(address));
        Rows("Production_List").Flush();
    }
    std::vector<std::string> listed;
    for (int row = 0; row < Rows("Production_List").rowCount(); ++row) {
        listed.emplace_back(Rows("Production_List").Cell(row, JsonColumn::Mac));
    }
    EXPECT_EQ(listed, setup.listed);
    EXPECT_EQ(m_errors.Texts(),
              *setup.error ? QStringList{QString::fromUtf8(setup.error)} : QStringList{});
    EXPECT_EQ(first->LogLines().size(), setup.heardBy1);
    EXPECT_EQ(second->LogLines().size(), setup.heardBy2);
    // The adapters and the box stay in step, whatever came and went.
    const auto& box = Find<QComboBox>("AdapterList");
    ASSERT_EQ(box.count(), Form().AdapterCount);
    ASSERT_EQ(Form().Adapters.size(), static_cast<std::size_t>(Form().AdapterCount));
    for (int i = 0; i < box.count(); ++i) {
        EXPECT_EQ(box.itemText(i).toStdString(),
                  Form().Adapters[static_cast<std::size_t>(i)].Description);
    }
}

INSTANTIATE_TEST_SUITE_P(HostSetups, AdapterSetupTest, testing::ValuesIn(kSetups),
                         [](const testing::TestParamInfo<HostSetup>& param) {
                             std::string name = param.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

using AdapterListTest = WindowOnTestNetwork;

TEST_F(AdapterListTest, AnAdapterAddedAfterStartIsListedWhenTheBoxOpens)
{
    auto& box = Find<QComboBox>("AdapterList");
    ChooseAdapter("nfeth1");
    ASSERT_EQ(box.findText("nfdummy0"), -1);
    Ip("link add nfdummy0 type veth peer name nfdummy1");
    Ip("addr add 10.201.9.1/24 dev nfdummy0");
    box.showPopup();
    EXPECT_GE(box.findText("nfdummy0"), 0);
    EXPECT_EQ(box.currentText(), "nfeth1"); // the chosen one stays chosen
    box.hidePopup();
}

// Another program takes the reply port between two searches: said, the window goes on, and the
// port given back, the next Refresh works.
TEST_F(AdapterListTest, AReplyPortTakenBetweenTwoSearchesIsSaidAndTheWindowGoesOn)
{
    const auto near = Devices(1, {"--family", "json"});
    const auto far = Devices(2, {"--family", "json", "--first-mac", "02-00-00-00-02-01",
                                 "--first-ip", "10.201.2.100", "--gateway", "10.201.2.1"});
    SearchFor(0, "Refresh", "Production_List", 1);
    auto other = std::make_unique<QUdpSocket>();
    ASSERT_TRUE(other->bind(QHostAddress(QStringLiteral("10.201.2.1")), 55332));

    ChooseAdapter("nfeth1");
    m_errors.Clear();
    Click("Refresh");
    EXPECT_EQ(m_errors.Texts(), QStringList{"Port 55332 is already in use"});
    EXPECT_EQ(StatusText(), "The search did not start: port 55332 is already in use");
    EXPECT_EQ(Rows("Production_List").rowCount(), 1); // the list stays as it was

    other.reset();
    m_errors.Clear();
    Click("Refresh");
    EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
    ASSERT_TRUE(WaitFor([&] { return Rows("Production_List").rowCount() == 1; }));
    EXPECT_EQ(Rows("Production_List").Cell(0, JsonColumn::Mac), "02-00-00-00-02-01");
}

TEST_F(AdapterListTest, AfterAFailedSearchConfigureGoesOnlyWhereTheAnswerIsListenedFor)
{
    const auto first = Devices(1, {"--family", "json"});
    SearchFor(0, "Refresh", "Production_List", 1);
    ClickRow("Production_List", 0);

    Ip("addr del 10.201.2.1/24 dev nfeth1");
    ChooseAdapter("nfeth1");
    Click("Refresh");
    EXPECT_EQ(m_errors.Texts(), QStringList{"nfeth1 has no IPv4 address, so it cannot search"});
    m_errors.Clear();
    EXPECT_EQ(Rows("Production_List").rowCount(), 1);

    // Still listening on nfeth0: the configuration goes out there and the answer comes in.
    Edit("IPEdit").setText("10.201.1.77");
    Click("Configure");
    ASSERT_TRUE(WaitFor(
        [&] { return Rows("Production_List").Cell(0, JsonColumn::IpAddress) == "10.201.1.77"; }));
    EXPECT_TRUE(m_errors.Texts().isEmpty());
    ASSERT_EQ(first->LogLines().size(), 2u);

    // Once nfeth0's address has gone too, nothing can send from it or hear the answer there.
    Ip("addr del 10.201.1.1/24 dev nfeth0");
    Click("Configure");
    EXPECT_EQ(m_errors.Texts(),
              QStringList{"nfeth0 no longer has the address 10.201.1.1 the search listened on, so "
                          "nothing was sent: press Refresh"});
    // The line says it too, rather than the verdict before.
    EXPECT_EQ(StatusText(), "Nothing was sent: nfeth0 no longer has the address 10.201.1.1 the "
                            "search listened on, so nothing was sent: press Refresh");
    // With the address back, a marker reaches the device: nothing came before it.
    Ip("addr add 10.201.1.1/24 dev nfeth0");
    EXPECT_EQ(ReceivedBy(*first, Env("NETFINDRA_DEV1_ADDR")).size(), 2u);
}

// An adapter that went down or away after the search is said to be so, in the box and on the
// line, and nothing is sent.
TEST_F(AdapterListTest, ConfigureAfterTheAdapterWentDownOrAwaySaysSo)
{
    struct Case
    {
        const char* command;
        QString said;
    };
    const Case cases[] = {
        {"link set nfeth0 down", "nfeth0 is down, so the request was not sent"},
        {"link del nfeth0", "nfeth0 is no longer on this computer, so nothing was sent"},
    };
    const auto devices = Devices(1, {"--family", "json"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SearchFor(0, "Refresh", "Production_List", 1);
        ASSERT_TRUE(WaitForSearchOver());
        ClickRow("Production_List", 0);
        Ip(c.command);
        m_errors.Clear();
        Click("Configure");
        EXPECT_EQ(m_errors.Texts(), QStringList{c.said});
        EXPECT_EQ(StatusText(), "Nothing was sent: " + c.said);
        if (std::string_view{c.command}.ends_with("down")) {
            Ip("link set nfeth0 up");
            Ip("route add default dev nfeth0");
        }
    }
}

// A search whose adapter goes down before it is over says so, not that no device answered.
TEST_F(AdapterListTest, ASearchCutShortByItsAdapterSaysSo)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> change; // while the device is yet to answer
        const char* status;
        const char* undo; // none: the next search goes out from the adapter as it now is
        const char* from;
    };
    const Case cases[] = {
        {"down",
         {"link set nfeth0 down"},
         "✗ nfeth0 went down during the search, so devices may be missing from the list",
         "link set nfeth0 up",
         "10.201.1.1"},
        {"renumbered",
         {"addr del 10.201.1.1/24 dev nfeth0", "addr add 10.201.1.5/24 dev nfeth0"},
         "✗ nfeth0 lost the address 10.201.1.1 during the search, so devices may be missing "
         "from the list",
         nullptr,
         "10.201.1.5"},
    };
    const auto devices = Devices(1, {"--family", "json", "--delay-ms", "1000"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseAdapter("nfeth0");
        const std::size_t heard = devices->LogLines().size();
        Click("Refresh");
        ASSERT_TRUE(WaitFor([&] { return devices->LogLines().size() > heard; }));
        for (const std::string& change : c.change) {
            Ip(change);
        }
        ASSERT_TRUE(WaitFor([&] { return !StatusText().startsWith("Searching on"); }));
        EXPECT_EQ(StatusText(), c.status);
        if (c.undo != nullptr) {
            Ip(c.undo);
        }
        // A link set up carries nothing until the system says it is up.
        ASSERT_TRUE(WaitFor([] {
            std::ifstream state("/sys/class/net/nfeth0/operstate");
            std::string word;
            return state >> word && word == "up";
        }));
        // The adapter as it is now: the next search goes out from where it is.
        ChooseAdapter("nfeth0");
        m_errors.Clear();
        Click("Refresh");
        EXPECT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
        // The device answers a second after the request, and the line counts it.
        EXPECT_TRUE(WaitFor(
            [&] {
                return Rows(kJsonTab.list).rowCount() == 1 &&
                       StatusText().contains(QStringLiteral("on nfeth0 (%1/24)").arg(c.from)) &&
                       !StatusText().startsWith("No device");
            },
            5000))
            << StatusText().toStdString();
    }
}

// After a Configure, an adapter that goes down is why no answer came: the line says so rather
// than that the device may have moved away.
TEST_F(AdapterListTest, AnAdapterLostWhileAConfiguredDeviceIsAwaitedIsSaid)
{
    for (const Tab& tab : {kJsonTab, kTextTab}) {
        SCOPED_TRACE(tab.name);
        Ip("link set nfeth0 up");
        const auto devices = Devices(1, {"--family", tab.simulated, "--delay-ms", "1000"});
        SearchFor(tab.index, tab.refresh, tab.list, 1);
        ASSERT_TRUE(WaitForSearchOver());
        ClickRow(tab.list, 0);
        Edit(tab.family == DeviceFamily::Json ? "IPEdit" : "SPIPEdit").setText("10.201.1.77");
        Click(tab.configure);
        ASSERT_TRUE(m_errors.Texts().isEmpty()) << m_errors.Texts().join('\n').toStdString();
        Ip("link set nfeth0 down");
        ASSERT_TRUE(WaitFor([&] { return StatusText().startsWith("✗"); }, 6000))
            << StatusText().toStdString();
        EXPECT_EQ(StatusText(),
                  "✗ No answer from 02-00-00-00-00-01: nfeth0 went down while waiting for it");
    }
}

// A Refresh on an adapter that is down says that it is down, in the box and on the line.
TEST_F(AdapterListTest, ARefreshOnADownAdapterSaysItIsDown)
{
    Ip("link set nfeth0 down");
    ChooseAdapter("nfeth0");
    m_errors.Clear();
    Click("Refresh");
    EXPECT_EQ(m_errors.Texts(), QStringList{"nfeth0 is down, so the request was not sent"});
    EXPECT_EQ(StatusText(),
              "The search did not start: nfeth0 is down, so the request was not sent");
}

} // namespace
