// SPDX-License-Identifier: GPL-3.0-or-later
// The device simulator from the pc namespace of scripts/testnet, with plain sockets: what the
// program's own tests rely on when they run against it.
#include "protocol/frame.h"
#include "tests/support/devicesim.h"
#include "tests/support/isolation.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

// Reads a setting that scripts/testnet exports and throws on an unset or empty one; the fixture's
// members call it while the fixture is built, so a missing variable fails the test before SetUp
// runs.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        throw std::runtime_error(std::string{name} + " is not set: run this under scripts/testnet");
    }
    return value;
}

// Writes the low 48 bits as six uppercase hex pairs joined by dashes, 17 characters plus the
// terminator; 0x0A000000FFFE + 2 = 0x0A0000010000 prints as 0A-00-00-01-00-00.
std::string MacText(std::uint64_t mac)
{
    char text[18];
    std::snprintf(
        text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X",
        static_cast<unsigned>((mac >> 40) & 0xFF), static_cast<unsigned>((mac >> 32) & 0xFF),
        static_cast<unsigned>((mac >> 24) & 0xFF), static_cast<unsigned>((mac >> 16) & 0xFF),
        static_cast<unsigned>((mac >> 8) & 0xFF), static_cast<unsigned>(mac & 0xFF));
    return text;
}

std::string IpText(std::uint32_t ip)
{
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
           std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF);
}

// The json family's discovery reply for one device, keys in a fixed order, firmware 2.1 and the
// web fields fixed; `product` goes in as it stands, so callers pass text that is already escaped.
std::string JsonReply(const std::string& product, bool dhcp, const std::string& ip,
                      const std::string& netmask, const std::string& gateway,
                      const std::string& mac)
{
    return R"({"Product":")" + product + R"(","Version":"2.1","Dhcp":)" +
           (dhcp ? "true" : "false") + R"(,"IPAddr":")" + ip + R"(","NetMask":")" + netmask +
           R"(","Gateway":")" + gateway + R"(","MAC":")" + mac +
           R"(","HttpOpen":true,"HttpPort":80,"HttpsOpen":false,"HttpsPort":443})";
}

// The text family's reply: product, firmware 2.05, address, netmask, gateway and MAC joined by
// commas, with no DHCP field.
std::string TextReply(const std::string& product, const std::string& ip, const std::string& netmask,
                      const std::string& gateway, const std::string& mac)
{
    return product + ",2.05," + ip + "," + netmask + "," + gateway + "," + mac;
}

// The port is stored in network order; text that is not a dotted IPv4 address throws
// invalid_argument.
sockaddr_in Address(const std::string& ip, std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) {
        throw std::invalid_argument("not an IPv4 address: " + ip);
    }
    return address;
}

// One received datagram, with the dotted address of its sender.
struct Datagram
{
    std::string bytes;
    std::string source;
};

// A UDP socket of the pc namespace, bound to one address and port.
class UdpSocket final
{
public:
    UdpSocket(const std::string& ip, std::uint16_t port) : m_fd(socket(AF_INET, SOCK_DGRAM, 0))
    {
        const int on = 1;
        // A burst of a hundred replies must not overflow the default receive buffer.
        const int bytes = 8 << 20;
        // SO_BROADCAST is needed before sendto may target a broadcast address; SO_RCVBUFFORCE asks
        // for 8 << 20 bytes, 8 MiB, even above the system's usual limit.
        setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes);
        // Port 0 lets the kernel pick a free port, which is all the senders need; listeners bind
        // kReplyPort, where the tests collect the devices' replies.
        const sockaddr_in local = Address(ip, port);
        if (bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            throw std::runtime_error("cannot bind " + ip + ":" + std::to_string(port));
        }
    }
    ~UdpSocket() { close(m_fd); }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    void Broadcast(const std::string& bytes) const
    {
        // Every broadcast goes to the devices' port; a failed or short send throws instead of
        // letting a test wait for replies that cannot come.
        const sockaddr_in to = Address(std::string{kBroadcastAddress}, kDevicePort);
        if (sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("cannot broadcast " + std::to_string(bytes.size()) + " bytes");
        }
    }

    // What arrives until `count` datagrams are in, or `wait` has passed.
    std::vector<Datagram> Receive(std::size_t count, std::chrono::milliseconds wait) const
    {
        const auto deadline = Clock::now() + wait;
        std::vector<Datagram> received;
        while (received.size() < count) {
            // Rounded up so that a fraction of a millisecond still left polls for 1 ms rather than
            // ending early; once nothing is left, or poll reports a timeout or an error, what has
            // arrived so far is returned.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd watch{m_fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            // 65536 bytes holds any UDP datagram whole, so nothing is cut before the tests check
            // sizes and length bytes.
            std::string buffer(65536, '\0');
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t size = recvfrom(m_fd, buffer.data(), buffer.size(), 0,
                                          reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (size < 0) {
                break;
            }
            buffer.resize(static_cast<std::size_t>(size));
            char source[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, source, sizeof source);
            received.push_back({buffer, source});
        }
        return received;
    }

private:
    int m_fd;
};

// The payloads of the replies that carry `instance`, checking each one's frame on the way.
// Waits for `count` of them, then a little longer to catch any beyond.
std::multiset<std::string> Replies(const UdpSocket& listener, std::uint32_t instance,
                                   std::size_t count, std::uint8_t command = cmdDiscover)
{
    // The first 13 bytes of a frame with this command and instance, that is everything in the
    // header except the payload length byte, which differs from reply to reply.
    const std::string header = BuildFrame(command, instance, "").substr(0, 13);
    std::multiset<std::string> payloads;
    // Takes one datagram per Receive call, waiting at most 100 ms each time, until `wanted`
    // payloads are in or `wait` has passed.
    const auto collect = [&](std::size_t wanted, std::chrono::milliseconds wait) {
        const auto deadline = Clock::now() + wait;
        while (payloads.size() < wanted && Clock::now() < deadline) {
            for (const Datagram& reply : listener.Receive(1, 100ms)) {
                const std::string& bytes = reply.bytes;
                // Bytes 1 to 4 hold the instance, so replies left over from an earlier request in
                // the same test are skipped rather than failed.
                if (bytes.size() < kFrameHeaderSize || bytes.substr(1, 4) != header.substr(1, 4)) {
                    continue; // another request's replies
                }
                // Once the instance matches, the command and tag must match too, and the length
                // byte must equal the size of the payload that really arrived.
                EXPECT_EQ(bytes.substr(0, 13), header) << DeviceSim::LogLineOf(bytes);
                EXPECT_EQ(static_cast<std::uint8_t>(bytes[13]), bytes.size() - kFrameHeaderSize);
                payloads.insert(bytes.substr(kFrameHeaderSize));
            }
        }
    };
    // With a count of 0 the first pass ends at once and the second listens 300 ms for any reply,
    // so an answer that should not come shows up as an extra payload and breaks the equality.
    collect(count, 10s);
    collect(count + 1, 300ms);
    return payloads;
}

class DeviceSimTest : public testing::Test
{
protected:
    void SetUp() override { REQUIRE_ISOLATED_NETWORK(); }

    const std::string m_dev1 = Env("NETFINDRA_DEV1_NS");
    const std::string m_dev2 = Env("NETFINDRA_DEV2_NS");
    const std::string m_pcAddress1 = Env("NETFINDRA_PC_ADDR1");
    const std::string m_pcAddress2 = Env("NETFINDRA_PC_ADDR2");
};

TEST_F(DeviceSimTest, BothFamiliesShareThePortAndAnswerOnePerDevice)
{
    // Two simulators in one namespace, so both families must share the device port; 50 devices
    // each makes 100 replies to the single discovery.
    DeviceSim json(m_dev1,
                   {"--family", "json", "--count", "50", "--first-mac", "02-00-00-00-00-F0",
                    "--first-ip", "10.201.1.240", "--product", R"(Q"7\)", "--firmware", "2.1"});
    DeviceSim text(m_dev1, {"--family", "text", "--count", "50", "--first-mac", "0A-00-00-00-FF-FE",
                            "--first-ip", "10.201.1.30", "--product", "X,1", "--firmware", "2.05",
                            "--gateway", "10.201.1.9"});
    const UdpSocket listener(m_pcAddress1, kReplyPort);
    const UdpSocket sender(m_pcAddress1, 0);
    const std::uint32_t instance = 0x7A563412;
    const std::string discovery = BuildFrame(cmdDiscover, instance, "");
    sender.Broadcast(discovery);

    // Addresses count up across byte boundaries; texts are escaped for their family.
    std::multiset<std::string> expected;
    for (std::uint32_t i = 0; i < 50; ++i) {
        expected.insert(JsonReply(R"(Q\"7\\)", false, IpText(0x0AC901F0 + i), "255.255.255.0",
                                  "10.201.1.1", MacText(0x0200000000F0 + i)));
        expected.insert(TextReply("X%,1", IpText(0x0AC9011E + i), "255.255.255.0", "10.201.1.9",
                                  MacText(0x0A000000FFFE + i)));
    }
    EXPECT_EQ(Replies(listener, instance, expected.size()), expected);
    for (const DeviceSim* sim : {&json, &text}) {
        // Each simulator logs exactly one line, for the one discovery it heard.
        EXPECT_THAT(sim->LogLines(), testing::ElementsAre(DeviceSim::LogLineOf(discovery)));
    }
    // Pins the log line format: lowercase hex of the frame bytes, with the instance 0x7A563412
    // written low byte first as 12 34 56 7a, ending in the zero length byte of an empty payload.
    EXPECT_EQ(DeviceSim::LogLineOf(discovery), "01123456"
                                               "7a"
                                               "5155454e44415200"
                                               "00");
}

TEST_F(DeviceSimTest, EmptyTextFieldsKeepTheirPlaces)
{
    // Empty product and firmware leave the first two fields empty but still separated by commas;
    // the rest are the defaults of a single device.
    DeviceSim text(m_dev1, {"--family", "text", "--product", "", "--firmware", ""});
    const UdpSocket listener(m_pcAddress1, kReplyPort);
    const UdpSocket sender(m_pcAddress1, 0);
    const std::uint32_t instance = 0x01020304;
    sender.Broadcast(BuildFrame(cmdDiscover, instance, ""));
    EXPECT_EQ(
        Replies(listener, instance, 1),
        std::multiset<std::string>{",,10.201.1.100,255.255.255.0,10.201.1.1,02-00-00-00-00-01"});
}

// A json-family configuration: this address, netmask 255.255.0.0, gateway 10.201.1.254, DHCP on.
std::string JsonConfiguration(const std::string& ip, const std::string& mac)
{
    return R"({"IWan":{"Dhcp":1,"IPAddr":")" + ip +
           R"(","NetMask":"255.255.0.0","Gateway":"10.201.1.254","MAC":")" + mac + R"("}})";
}

TEST_F(DeviceSimTest, ConfigureChangesOnlyTheDeviceNamedExactly)
{
    const auto json = JsonConfiguration;
    const auto text = [](const std::string& ip, const std::string& mac) {
        return mac + "," + ip + ",255.255.0.0,10.201.1.254";
    };
    // One family's run: a configure payload naming device 0B, whether the device answers it,
    // payloads it must ignore, and the discovery replies expected at the end.
    struct Case
    {
        const char* family;
        std::string payload;
        bool answers;
        // Sent after the payload; they ask for 10.201.1.66, so taking one would show.
        std::vector<std::string> ignored;
        std::vector<std::string> after; // the replies to a discovery at the end
    };
    const std::string product = "QM";
    // The ignored payloads change one thing each: a lowercase MAC, missing fields, an extra field
    // or a missing wrapper, or the other family's format; each would move 0B to .66 if it were
    // taken.
    const Case cases[] = {
        {"json",
         json("10.201.1.77", "02-00-00-00-00-0B"),
         true,
         {json("10.201.1.66", "02-00-00-00-00-0b"),
          R"({"IWan":{"Dhcp":1,"IPAddr":"10.201.1.66","MAC":"02-00-00-00-00-0B"}})",
          R"({"Dhcp":1,"IPAddr":"10.201.1.66","NetMask":"255.255.0.0",)"
          R"("Gateway":"10.201.1.254","MAC":"02-00-00-00-00-0B"})",
          text("10.201.1.66", "02-00-00-00-00-0B")},
         {JsonReply(product, false, "10.201.1.100", "255.255.255.0", "10.201.1.1",
                    "02-00-00-00-00-0A"),
          JsonReply(product, true, "10.201.1.77", "255.255.0.0", "10.201.1.254",
                    "02-00-00-00-00-0B"),
          JsonReply(product, false, "10.201.1.102", "255.255.255.0", "10.201.1.1",
                    "02-00-00-00-00-0C")}},
        {"text",
         text("10.201.1.77", "02-00-00-00-00-0B"),
         false,
         {text("10.201.1.66", "02-00-00-00-00-0b"), "02-00-00-00-00-0B,10.201.1.66,255.255.0.0",
          text("10.201.1.66", "02-00-00-00-00-0B") + ",extra",
          json("10.201.1.66", "02-00-00-00-00-0B")},
         {TextReply(product, "10.201.1.100", "255.255.255.0", "10.201.1.1", "02-00-00-00-00-0A"),
          TextReply(product, "10.201.1.77", "255.255.0.0", "10.201.1.254", "02-00-00-00-00-0B"),
          TextReply(product, "10.201.1.102", "255.255.255.0", "10.201.1.1", "02-00-00-00-00-0C")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        // The firmware must match what JsonReply and TextReply write, 2.1 and 2.05, or the
        // expected replies would never compare equal.
        const std::string firmware = c.family == "json"s ? "2.1" : "2.05";
        DeviceSim sim(m_dev1, {"--family", c.family, "--count", "3", "--first-mac",
                               "02-00-00-00-00-0A", "--product", product, "--firmware", firmware});
        const UdpSocket listener(m_pcAddress1, kReplyPort);
        const UdpSocket sender(m_pcAddress1, 0);
        // Each case starts a fresh simulator and fresh sockets; the instance goes up with every
        // request, so Replies never counts an answer to an earlier one.
        std::uint32_t instance = 1000;
        sender.Broadcast(BuildFrame(cmdConfigure, ++instance, c.payload));
        std::multiset<std::string> answer;
        // Only the json family answers a configure, and its answer is the changed device's new
        // discovery reply, after[1].
        if (c.answers) {
            answer.insert(c.after[1]);
        }
        EXPECT_EQ(Replies(listener, instance, answer.size(), cmdConfigure), answer);
        for (const std::string& payload : c.ignored) {
            SCOPED_TRACE(payload);
            sender.Broadcast(BuildFrame(cmdConfigure, ++instance, payload));
            // With none expected, Replies listens its extra 300 ms, and any answer fails the
            // check.
            EXPECT_THAT(Replies(listener, instance, 0, cmdConfigure), testing::IsEmpty());
        }

        // The closing discovery shows that only 0B changed, and that none of the ignored payloads
        // moved it from .77.
        sender.Broadcast(BuildFrame(cmdDiscover, ++instance, ""));
        EXPECT_EQ(Replies(listener, instance, 3),
                  std::multiset<std::string>(c.after.begin(), c.after.end()));
    }
}

TEST_F(DeviceSimTest, SurvivesGarbageAndStopsCleanly)
{
    DeviceSim sim(m_dev1, {"--family", "json", "--count", "2"});
    const UdpSocket listener(m_pcAddress1, kReplyPort);
    const UdpSocket sender(m_pcAddress1, 0);
    // All carry instance 7, so an answer to any of them would show among the replies below.
    const std::string garbage[] = {
        ""s,
        "\x02"s,
        "\x02\x07\x00\x00\x00QUENDAR"s,
        "\x02\x07\x00\x00\x00QUENDAR\x00\xFF{\"I"s,
        BuildFrame(cmdConfigure, 7, "{\"IWan\":"),
        BuildFrame(cmdConfigure, 7, "[1,2]"),
        BuildFrame(cmdConfigure, 7, R"({"IWan":[]})"),
        BuildFrame(cmdConfigure, 7,
                   R"({"IWan":{"Dhcp":"1","IPAddr":"1","NetMask":"2",)"
                   R"("Gateway":"3","MAC":"02-00-00-00-00-01"}})"),
        BuildFrame(cmdConfigure, 7, "\xFF\xFE\x00\x01"s),
        // Well formed, but the device's reply would no longer fit in a frame.
        BuildFrame(cmdConfigure, 7,
                   R"({"IWan":{"Dhcp":1,"IPAddr":")" + std::string(100, '1') +
                       R"(","NetMask":"2","Gateway":"3","MAC":"02-00-00-00-00-01"}})"),
        "\x09\x07\x00\x00\x00"s + std::string(3000, '\xA5'),
        "\x02\x07\x00\x00\x00"s + std::string(8000, '\x02'),
    };
    // All the garbage goes out before any reply is awaited, so the simulator must survive every
    // one of them in a row.
    for (const std::string& datagram : garbage) {
        sender.Broadcast(datagram);
    }
    // Short datagrams read as if completed with zero bytes: these two bytes ask instance 7.
    sender.Broadcast("\x01\x07"s);
    const auto defaults = [](int i) {
        return R"({"Product":"QM7093E","Version":"1.0.0","Dhcp":false,"IPAddr":"10.201.1.10)" +
               std::to_string(i) + R"(","NetMask":"255.255.255.0","Gateway":"10.201.1.1",)" +
               R"("MAC":"02-00-00-00-00-0)" + std::to_string(i + 1) +
               R"(","HttpOpen":true,"HttpPort":80,"HttpsOpen":false,"HttpsPort":443})";
    };
    const std::multiset<std::string> devices{defaults(0), defaults(1)};
    // Only the short discovery gets answers; an answer to any garbage datagram would add a payload
    // under instance 7 and break the equality.
    EXPECT_EQ(Replies(listener, 7, 2), devices);

    const std::vector<std::string> log = sim.LogLines();
    // One log line for every datagram heard, garbage included, with the short discovery last.
    ASSERT_EQ(log.size(), std::size(garbage) + 1);
    for (std::size_t i = 0; i < std::size(garbage); ++i) {
        EXPECT_EQ(log[i], DeviceSim::LogLineOf(garbage[i])) << i;
    }
    EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(DeviceSimTest, TakesListedMacTextsAsTheyStand)
{
    // Odd texts and a hardware address that two devices share, as a faulty network may have.
    std::string list = "/tmp/netfindra-maclist-XXXXXX";
    // mkstemp replaces the six X in place, so `list` ends up naming the file it created.
    const int fd = mkstemp(list.data());
    ASSERT_GE(fd, 0);
    // Four lines: a MAC, a quoted text ending in CR LF, an empty line, then the first MAC again;
    // the expected replies show three devices, so the empty line is skipped and the CR dropped.
    const std::string lines = "00-11-22-33-44-55\n\"odd\" mac\r\n\n00-11-22-33-44-55\n";
    ASSERT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    close(fd);
    DeviceSim sim(m_dev1, {"--family", "json", "--mac-list", list, "--firmware", "2.1", "--product",
                           "P", "--reply-instance", "9"});
    // Removed as soon as the simulator is up; the test relies on the list having been read by
    // then.
    unlink(list.c_str());
    const UdpSocket listener(m_pcAddress1, kReplyPort);
    const UdpSocket sender(m_pcAddress1, 0);

    sender.Broadcast(BuildFrame(cmdDiscover, 3, ""));
    const auto reply = [](int i, const std::string& mac) {
        return JsonReply("P", false, "10.201.1.10" + std::to_string(i), "255.255.255.0",
                         "10.201.1.1", mac);
    };
    // --reply-instance 9 makes the replies carry instance 9 although the discovery asked with 3,
    // so they are gathered under 9; the quotes of the odd text come back escaped as JSON.
    EXPECT_EQ(Replies(listener, 9, 3),
              (std::multiset<std::string>{reply(0, "00-11-22-33-44-55"), reply(1, R"(\"odd\" mac)"),
                                          reply(2, "00-11-22-33-44-55")}));

    sender.Broadcast(BuildFrame(cmdConfigure, 4,
                                R"({"IWan":{"Dhcp":0,"IPAddr":"10.201.1.9","NetMask":"255.0.0.0",)"
                                R"("Gateway":"10.201.1.1","MAC":"00-11-22-33-44-55"}})"));
    const std::string changed =
        JsonReply("P", false, "10.201.1.9", "255.0.0.0", "10.201.1.1", "00-11-22-33-44-55");
    // Both devices with the shared MAC take the settings and answer, so the same changed reply
    // arrives twice.
    EXPECT_EQ(Replies(listener, 9, 2, cmdConfigure),
              (std::multiset<std::string>{changed, changed}));
}

TEST_F(DeviceSimTest, DelaysEveryReply)
{
    // Five devices, each reply held back by a 300 ms delay with a jitter of 200 ms.
    DeviceSim sim(m_dev1,
                  {"--family", "text", "--count", "5", "--delay-ms", "300", "--jitter-ms", "200"});
    const UdpSocket listener(m_pcAddress1, kReplyPort);
    const UdpSocket sender(m_pcAddress1, 0);
    const auto sent = Clock::now();
    sender.Broadcast(BuildFrame(cmdDiscover, 5, ""));
    // Silence for the first 250 ms, under the 300 ms delay, then all five replies within 1500 ms
    // of the send.
    EXPECT_THAT(listener.Receive(1, 250ms), testing::IsEmpty());
    EXPECT_EQ(Replies(listener, 5, 5).size(), 5u);
    EXPECT_LT(Clock::now() - sent, 1500ms);
}

// A device that reboots to take its settings: silent, deaf to other settings meanwhile, then
// back with the settings it took.
TEST_F(DeviceSimTest, ARestartingDeviceHearsNothingUntilItIsBackWithItsNewSettings)
{
    // Two json devices, 0A and 0B, that take 1500 ms to come back after taking settings.
    DeviceSim sim(m_dev1, {"--family", "json", "--count", "2", "--first-mac", "02-00-00-00-00-0A",
                           "--product", "QM", "--firmware", "2.1", "--reboot-ms", "1500"});
    const UdpSocket listener(m_pcAddress1, kReplyPort);
    const UdpSocket sender(m_pcAddress1, 0);
    const std::string other =
        JsonReply("QM", false, "10.201.1.100", "255.255.255.0", "10.201.1.1", "02-00-00-00-00-0A");
    const std::string taken =
        JsonReply("QM", true, "10.201.1.77", "255.255.0.0", "10.201.1.254", "02-00-00-00-00-0B");
    const auto configured = Clock::now();
    sender.Broadcast(
        BuildFrame(cmdConfigure, 1, JsonConfiguration("10.201.1.77", "02-00-00-00-00-0B")));
    // A restarting device sends no configure answer, though a json device otherwise answers with
    // its new reply.
    EXPECT_THAT(Replies(listener, 1, 0, cmdConfigure), testing::IsEmpty());
    // This configure arrives while 0B is away; taking it would bring 0B back at .66 instead of
    // .77.
    sender.Broadcast(
        BuildFrame(cmdConfigure, 2, JsonConfiguration("10.201.1.66", "02-00-00-00-00-0B")));
    sender.Broadcast(BuildFrame(cmdDiscover, 3, ""));
    // Only 0A answers while 0B is restarting.
    EXPECT_EQ(Replies(listener, 3, 1), std::multiset<std::string>{other});
    // The checks above prove something only if they fell inside the 1500 ms restart.
    ASSERT_LT(Clock::now() - configured, 1500ms) << "too slow to see it restart";

    // Asked again and again until it answers.
    std::uint32_t instance = 3;
    std::multiset<std::string> back;
    // A fresh instance every round, and `back` cleared, so only a round in which both devices
    // answer ends the loop; it gives up after 5 s.
    while (back.size() < 2 && Clock::now() - configured < 5s) {
        // The first five bytes, command and instance, are enough to pick out this round's replies.
        const std::string header = BuildFrame(cmdDiscover, ++instance, "").substr(0, 5);
        sender.Broadcast(BuildFrame(cmdDiscover, instance, ""));
        back.clear();
        for (const Datagram& reply : listener.Receive(2, 200ms)) {
            if (reply.bytes.substr(0, 5) == header) {
                back.insert(reply.bytes.substr(kFrameHeaderSize));
            }
        }
    }
    // Back no sooner than the restart time, with 0B on the settings it took before restarting.
    EXPECT_GE(Clock::now() - configured, 1500ms);
    EXPECT_EQ(back, (std::multiset<std::string>{other, taken}));
}

TEST_F(DeviceSimTest, LosesRequestsAsSeededAndPlaysTheSameLossesAgain)
{
    // Runs a fresh 200-device simulator with this loss percentage and seed and gathers whole reply
    // datagrams for up to 1500 ms; all carry instance 5, so equal sets mean the same devices
    // answered.
    const auto heard = [this](const char* loss, const char* seed) {
        DeviceSim sim(m_dev1,
                      {"--family", "json", "--count", "200", "--loss", loss, "--seed", seed});
        const UdpSocket listener(m_pcAddress1, kReplyPort);
        const UdpSocket sender(m_pcAddress1, 0);
        sender.Broadcast(BuildFrame(cmdDiscover, 5, ""));
        std::multiset<std::string> payloads;
        for (const Datagram& reply : listener.Receive(200, 1500ms)) {
            payloads.insert(reply.bytes);
        }
        return payloads;
    };
    // At 50% about half of 200 should answer; the bounds 50 and 150 leave wide room for chance.
    const std::multiset<std::string> once = heard("50", "7");
    EXPECT_GT(once.size(), 50u);
    EXPECT_LT(once.size(), 150u);
    // The same seed gives the same survivors and another seed a different set; 0 loses none and
    // 100 loses all.
    EXPECT_EQ(heard("50", "7"), once);
    EXPECT_NE(heard("50", "8"), once);
    EXPECT_EQ(heard("0", "7").size(), 200u);
    EXPECT_THAT(heard("100", "7"), testing::IsEmpty());
}

TEST_F(DeviceSimTest, BroadcastLeavesByTheBoundAdapterOrTheDefaultRoute)
{
    // An unbound sender, like the program's broadcaster, goes out by the default route.
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(probe, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    const sockaddr_in broadcast = Address(std::string{kBroadcastAddress}, kDevicePort);
    // Connecting a UDP socket sends nothing, but the kernel picks the source address by route,
    // which getsockname then reports.
    ASSERT_EQ(connect(probe, reinterpret_cast<const sockaddr*>(&broadcast), sizeof broadcast), 0);
    sockaddr_in chosen{};
    socklen_t chosenSize = sizeof chosen;
    getsockname(probe, reinterpret_cast<sockaddr*>(&chosen), &chosenSize);
    close(probe);
    char source[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &chosen.sin_addr, source, sizeof source);
    // The test relies on the default route being on the first adapter.
    EXPECT_EQ(source, m_pcAddress1) << "the default route is not on " << Env("NETFINDRA_PC_IF1");

    // One simulator in each device namespace, each on its own network.
    DeviceSim dev1(m_dev1, {"--family", "text", "--first-mac", "02-00-00-00-01-01", "--first-ip",
                            "10.201.1.100"});
    DeviceSim dev2(m_dev2, {"--family", "text", "--first-mac", "02-00-00-00-02-01", "--first-ip",
                            "10.201.2.100", "--gateway", "10.201.2.1"});
    // Bound to all addresses, so replies that arrive on either adapter reach it.
    const UdpSocket listener("0.0.0.0", kReplyPort);
    struct Case
    {
        std::string from;
        std::string device;
        std::string reply;
    };
    // Text devices with the default product QM7093 and firmware 1.0.0, as the expected replies
    // show.
    const Case cases[] = {
        {m_pcAddress1, Env("NETFINDRA_DEV1_ADDR"),
         "QM7093,1.0.0,10.201.1.100,255.255.255.0,10.201.1.1,02-00-00-00-01-01"},
        {m_pcAddress2, Env("NETFINDRA_DEV2_ADDR"),
         "QM7093,1.0.0,10.201.2.100,255.255.255.0,10.201.2.1,02-00-00-00-02-01"},
    };
    std::uint32_t instance = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // A sender bound to one adapter's address must broadcast only there: exactly one reply,
        // from the device on that network; Receive waits for two so that a second reply would
        // show.
        const UdpSocket sender(c.from, 0);
        sender.Broadcast(BuildFrame(cmdDiscover, ++instance, ""));
        const std::vector<Datagram> replies = listener.Receive(2, 1s);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].source, c.device);
        EXPECT_EQ(replies[0].bytes.substr(kFrameHeaderSize), c.reply);
    }
}

TEST_F(DeviceSimTest, RefusesToStartOnBadSettings)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> options;
        const char* message;
    };
    // A 200-character product makes the json reply too long for a frame's single length byte, and
    // a second MAC after FF-FF-FF-FF-FF-FF would pass 48 bits.
    const Case cases[] = {
        {"reply over 255 bytes",
         {"--family", "json", "--product", std::string(200, 'p')},
         "would be 408 bytes; a frame holds at most 255"},
        {"no family", {"--count", "2"}, "--family json|text is required"},
        {"MACs past the last",
         {"--family", "text", "--first-mac", "FF-FF-FF-FF-FF-FF", "--count", "2"},
         "count past FF-FF-FF-FF-FF-FF"},
        {"a loss past all",
         {"--family", "json", "--loss", "101"},
         "--loss wants a whole number from 0 to 100, not '101'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A simulator that refuses its settings makes the DeviceSim constructor throw
        // runtime_error carrying exit status 2 and the simulator's message; if it starts at all,
        // the case fails.
        try {
            DeviceSim sim(m_dev1, c.options);
            ADD_FAILURE() << "it started";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr("(exit status 2)"));
            EXPECT_THAT(error.what(), testing::HasSubstr(c.message));
        }
    }
}

} // namespace
