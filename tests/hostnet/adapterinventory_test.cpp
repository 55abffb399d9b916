// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostnet/adapterinventory.h"
#include "tests/support/isolation.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#endif

// Lets gtest print adapters readably when a comparison fails.
void PrintTo(const TAdapterInfo& adapter, std::ostream* out)
{
    *out << '{' << adapter.Description << " | " << adapter.IPAddress << " | " << adapter.MACAddress
         << '}';
}

namespace {

TEST(HardwareAddressText, TwoUpperCaseDigitsPerByte)
{
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    // Each byte becomes two upper-case hex digits joined by '-', for any length. One byte gives
    // "07"; no bytes give "".
    const Case cases[] = {
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "00-1A-2B-3C-4D-5E"},
        {{0xAB, 0xCD, 0xEF, 0xFF, 0x0A, 0xF0}, "AB-CD-EF-FF-0A-F0"},
        {{0x07}, "07"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0}, "00-00-00-00-00-00-00-E0"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HardwareAddressText(c.bytes), c.text);
    }
}

TEST(AddressListText, JoinsInOrderOrSaysNone)
{
    struct Case
    {
        std::vector<std::string> addresses;
        const char* text;
    };
    // Addresses keep their given order, joined by ", ". An empty list, or a single empty address,
    // gives "none".
    const Case cases[] = {
        {{"192.168.1.5"}, "192.168.1.5"},
        {{"192.168.1.5", "10.0.0.5"}, "192.168.1.5, 10.0.0.5"},
        {{"10.0.0.5", "192.168.1.5", "172.16.0.1"}, "10.0.0.5, 192.168.1.5, 172.16.0.1"},
        {{"0.0.0.0"}, "0.0.0.0"},
        {{""}, "none"},
        {{}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AddressListText(c.addresses), c.text);
    }
}

#ifdef Q_OS_LINUX
// Runs the test in a network namespace of its own, so that it can make interfaces without
// touching the suite's shared one, and returns to that namespace afterwards.
class PrivateNetwork : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_ISOLATED_NETWORK();
        // A handle to the suite's namespace is kept before unsharing, so TearDown can return to
        // it.
        m_suiteNetwork = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(m_suiteNetwork, 0);
        // The new namespace starts with only a loopback, which is down.
        ASSERT_EQ(unshare(CLONE_NEWNET), 0) << "needs CAP_SYS_ADMIN, as the test command has";
        Run("ip link set lo up");
    }

    void TearDown() override
    {
        // The namespace is restored only if the handle was opened.
        if (m_suiteNetwork >= 0) {
            EXPECT_EQ(setns(m_suiteNetwork, CLONE_NEWNET), 0);
            close(m_suiteNetwork);
        }
    }

    static void Run(const std::string& command)
    {
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

private:
    int m_suiteNetwork = -1;
};

TEST_F(PrivateNetwork, LoopbackAloneIsNoAdapter)
{
    // A namespace with only a loopback gives nullopt, not an empty list, so loopback is never
    // counted as an adapter.
    EXPECT_EQ(TakeAdapterInventory(), std::nullopt);
}

TEST_F(PrivateNetwork, ListsAdaptersInSystemOrderWithIPv4AddressesOnly)
{
    // A veth pair's peer comes first in the system's order: nf-c, nf-b, nf-d, nf-a.
    Run("ip link add nf-b type veth peer name nf-c && ip link add nf-a type veth peer name nf-d");
    // nf-b's IPv6 address is missing from the expected text, since only IPv4 is listed.
    Run("ip link set nf-b address 02:1a:2b:3c:4d:5e && ip addr add 192.0.2.5/24 dev nf-b && "
        "ip addr add 198.51.100.5/24 dev nf-b && ip addr add 2001:db8::5/64 dev nf-b && "
        "ip link set nf-b up");
    Run("ip link set nf-c address 02:00:00:00:00:0c && ip link set nf-c up");
    Run("ip link set nf-d address 02:00:00:00:00:0d && ip addr add 203.0.113.9/24 dev nf-d");
    Run("ip link set nf-a address 02:00:00:00:00:0a");

    // nf-a and nf-d were never set up yet still appear, so link state does not filter adapters.
    // nf-c is up with no address and shows "none".
    const std::vector<TAdapterInfo> expected = {
        {"nf-c", "none", "02-00-00-00-00-0C"},
        {"nf-b", "192.0.2.5, 198.51.100.5", "02-1A-2B-3C-4D-5E"},
        {"nf-d", "203.0.113.9", "02-00-00-00-00-0D"},
        {"nf-a", "none", "02-00-00-00-00-0A"},
    };
    EXPECT_EQ(TakeAdapterInventory(), expected);
}

TEST_F(PrivateNetwork, EachAdapterCarriesTheDefaultGatewayTheSystemPrefers)
{
    Run("ip link add nf-a type veth peer name nf-b && ip link add nf-c type veth peer name nf-d");
    Run("ip addr add 192.0.2.5/24 dev nf-a && ip addr add 198.51.100.5/24 dev nf-b && "
        "ip addr add 203.0.113.5/24 dev nf-c");
    Run("for link in nf-a nf-b nf-c nf-d; do ip link set $link up; done");
    // Of two default routes out of nf-a, the lower metric is the one taken.
    Run("ip route add default via 192.0.2.1 dev nf-a metric 200 && "
        "ip route add default via 192.0.2.9 dev nf-a metric 100");
    // A default route of another table, a route to one network only, and a default route with
    // no gateway are no gateway of their adapters.
    Run("ip route add default via 198.51.100.1 dev nf-b table 100 && "
        "ip route add 10.9.0.0/16 via 198.51.100.1 dev nf-b && "
        "ip route add default dev nf-c metric 300");

    std::map<std::string, std::string> gateways;
    for (const HostAdapter& adapter : TakeHostAdapters()) {
        gateways[adapter.info.Description] = adapter.gateway;
    }
    const std::map<std::string, std::string> expected = {
        {"nf-a", "192.0.2.9"}, {"nf-b", ""}, {"nf-c", ""}, {"nf-d", ""}};
    EXPECT_EQ(gateways, expected);
}

} // namespace

namespace {

// Windows hands its adapters' friendly names over as Unicode already.
TEST(AdapterNameText, ReadsLinuxNamesAsUtf8)
{
    struct Case
    {
        QString given; // as QNetworkInterface hands it over
        QString shown;
    };
    // UTF-8 bytes delivered one per Latin-1 character are re-read as UTF-8. The lone 0xE9 is not
    // valid UTF-8 and stays as given. Text that is already Unicode passes unchanged.
    const Case cases[] = {
        {"eth0", "eth0"},
        {QString::fromLatin1("nf\xC3\xA9-\xC3\xBC"
                             "0"),
         QString::fromUtf8("nf\xC3\xA9-\xC3\xBC"
                           "0")},
        {QString::fromLatin1("nf\xE9"
                             "0"),
         QString::fromLatin1("nf\xE9"
                             "0")}, // not UTF-8
        {QString::fromUtf8("Ethernet \xE2\x80\x93 2"),
         QString::fromUtf8("Ethernet \xE2\x80\x93 2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(AdapterNameText(c.given), c.shown);
    }
}
#endif

} // namespace
