// SPDX-License-Identifier: GPL-3.0-or-later
// A peer behind the first adapter that answers a search with every kind of bad datagram mixed
// among good replies of both families.
#include "tests/e2e/windowfixture.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <QLineEdit>
#include <QTabWidget>
#include <rapidjson/document.h>
#include <sched.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// A UDP socket living in another network namespace, bound to the devices' port there.
class PeerSocket final
{
public:
    // Creates the socket inside the namespace named by netns, then binds it to kDevicePort there.
    // Throws std::runtime_error if the namespace cannot be entered, the socket cannot be made or
    // the bind fails.
    explicit PeerSocket(const std::string& netns)
    {
        // setns changes the namespace of the calling thread only, so a helper thread enters it and
        // the socket keeps that namespace after the thread ends. join() returns before m_fd is
        // checked, so the value the lambda wrote by reference is the one tested.
        std::thread([&] {
            // Only this thread moves; the socket stays in the namespace it was made in.
            const int ns = ::open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
            // If open or setns fails, m_fd stays -1 and the check below throws.
            if (ns >= 0 && ::setns(ns, CLONE_NEWNET) == 0) {
                m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            }
            // The namespace descriptor is closed whether or not setns succeeded; the socket does
            // not need it afterwards.
            if (ns >= 0) {
                ::close(ns);
            }
        }).join();
        if (m_fd < 0) {
            throw std::runtime_error("cannot open a socket in " + netns);
        }
        // Set before bind, because the option only affects binds made after it.
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Zero-initialised, so sin_addr is INADDR_ANY and the peer hears requests sent to any
        // address in its namespace.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(kDevicePort);
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            throw std::runtime_error("cannot bind the peer");
        }
    }
    // The peer owns m_fd alone; copying is deleted so the descriptor is closed exactly once.
    ~PeerSocket() { ::close(m_fd); }
    PeerSocket(const PeerSocket&) = delete;
    PeerSocket& operator=(const PeerSocket&) = delete;

    // A zero timeout makes this a non-blocking check: true only when poll reports the one
    // descriptor ready.
    bool Readable() const
    {
        pollfd ready{m_fd, POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1;
    }

    // The request waiting on the devices' port; its sender is where replies go from now on.
    std::string Read()
    {
        // A datagram longer than 2048 bytes is cut to this size by recvfrom.
        std::string bytes(2048, '\0');
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // MSG_DONTWAIT: callers check Readable() first. If nothing is waiting, recvfrom returns
        // -1, which the resize below clamps to an empty string.
        const ssize_t size = ::recvfrom(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&from), &fromSize);
        bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
        // Keeps the sender's address but swaps its port for kReplyPort, so replies reach the
        // window's listener rather than the port the request left from.
        m_requester = from;
        m_requester.sin_port = htons(kReplyPort);
        return bytes;
    }

    // Sends to the listener of the window whose request came last.
    void Reply(const std::string& datagram)
    {
        // Retries until the datagram is accepted. ENOBUFS or EAGAIN mean the send queue is full,
        // so it waits up to 10 ms for POLLOUT and tries again. Any other error throws, so a burst
        // of 64 KB datagrams slows the test down instead of failing it.
        for (;;) {
            if (::sendto(m_fd, datagram.data(), datagram.size(), 0,
                         reinterpret_cast<const sockaddr*>(&m_requester),
                         sizeof m_requester) >= 0) {
                return;
            }
            if (errno != ENOBUFS && errno != EAGAIN) {
                throw std::runtime_error("cannot send to the window");
            }
            pollfd writable{m_fd, POLLOUT, 0};
            ::poll(&writable, 1, 10);
        }
    }

private:
    int m_fd = -1;
    // Filled by Read(), so Reply() needs a request read first to have a destination.
    sockaddr_in m_requester{};
};

// A frame with a Length byte of our choosing, which may lie about the payload.
std::string FrameWithLength(std::uint32_t instance, std::uint8_t length, const std::string& payload)
{
    // BuildFrame with an empty payload yields the header alone. Its byte 13 is overwritten and the
    // payload is appended without correcting it. In the JSON tab test, a 119-byte payload makes a
    // 133-byte frame with 0x77 at index 13, so the header is 14 bytes.
    std::string frame = BuildFrame(cmdDiscover, instance, "");
    frame[13] = static_cast<char>(length);
    return frame + payload;
}

// A well-formed reply with fixed values. JsonCells gives the eleven cells the JSON tab should show
// for it: Dhcp 1 as "True", HttpOpen 0 as "False", HttpsOpen true as "True", and the ports as
// decimal text.
std::string Json(const std::string& product, const std::string& ip, const std::string& mac)
{
    return R"({"Product":")" + product + R"(","Version":"1.2","Dhcp":1,"IPAddr":")" + ip +
           R"(","NetMask":"255.255.255.0","Gateway":"10.201.1.1","MAC":")" + mac +
           R"(","HttpOpen":0,"HttpPort":8080,"HttpsOpen":true,"HttpsPort":8443})";
}

using Cells = std::vector<std::string>;

Cells JsonCells(const std::string& product, const std::string& ip, const std::string& mac)
{
    return {product, "1.2",   "True", ip,     "255.255.255.0", "10.201.1.1",
            mac,     "False", "8080", "True", "8443"};
}

class HostilePeerTest : public WindowOnTestNetwork
{
protected:
    void SetUp() override
    {
        WindowOnTestNetwork::SetUp();
        // Stops before creating the peer when the base fixture has already failed fatally.
        if (HasFatalFailure()) {
            return;
        }
        m_peer = std::make_unique<PeerSocket>(Env("NETFINDRA_DEV1_NS"));
        ChooseAdapter("nfeth0");
    }

    // The next request the peer hears, while the window's event loop runs.
    std::string Receive()
    {
        // WaitFor keeps the window's event loop running while polling, so the window can send. On
        // timeout it records a failure and returns an empty string, which matches no frame.
        if (!WaitFor([this] { return m_peer->Readable(); })) {
            ADD_FAILURE() << "no request reached the peer";
            return {};
        }
        return m_peer->Read();
    }

    std::vector<Cells> RowsOf(const std::string& list)
    {
        DeviceListModel& rows = Rows(list);
        std::vector<Cells> all;
        for (int row = 0; row < rows.rowCount(); ++row) {
            Cells cells;
            // The device's own cells: the label column is the user's.
            const int columns = rows.LabelColumn().value_or(rows.columnCount());
            for (int column = 0; column < columns; ++column) {
                cells.emplace_back(rows.Cell(row, column));
            }
            all.push_back(cells);
        }
        return all;
    }

    // Sends the datagrams, then one last good reply whose row shows that all before it were
    // handled.
    void SendThenAwait(const std::vector<std::string>& datagrams, const std::string& list,
                       const std::string& last, std::size_t rows)
    {
        // All datagrams go out in order from one socket. The wait then needs the row count to
        // equal rows exactly, so rows must count the good replies among datagrams plus last.
        for (const std::string& datagram : datagrams) {
            m_peer->Reply(datagram);
        }
        m_peer->Reply(last);
        // A failed ASSERT here only returns from this helper; the calling test goes on to compare
        // rows.
        ASSERT_TRUE(WaitFor([&] { return Rows(list).rowCount() == static_cast<int>(rows); }));
    }

    std::unique_ptr<PeerSocket> m_peer;
};

TEST_F(HostilePeerTest, JsonTabListsEveryGoodReplyExactlyAndNothingElse)
{
    // The first request after Refresh must be an empty-payload discover frame carrying the
    // window's instance number. Reading it also makes the window the peer's reply target.
    Click("Refresh");
    const std::uint32_t instance = static_cast<std::uint32_t>(Form().InstanceID());
    ASSERT_EQ(Receive(), BuildFrame(cmdDiscover, instance, ""));
    const auto frame = [instance](const std::string& payload) {
        return BuildFrame(cmdDiscover, instance, payload);
    };
    // Holds a quote, a backslash, a comma, a percent sign and control bytes 0x01 and 0x1f. The
    // literal is split because "end" starts with a hex digit, and \x1fend would otherwise be read
    // as one escape.
    const std::string oddMac = "q\"b\\s,%\x01\x1f"
                               "end";
    // The same MAC as JSON escapes it; the window must decode it back to oddMac byte for byte.
    const std::string oddMacJson = R"(q\"b\\s,%\u0001\u001fend)";
    const std::string good1 = Json("A", "10.201.1.50", "02-00-00-00-00-01");
    const std::vector<std::string> datagrams = {
        frame(good1),
        "", // empty
        BuildFrame(cmdDiscover, instance ^ 1u, Json("X", "1.1.1.1", "02-00-00-00-00-0F")),
        BuildFrame(cmdDiscover, instance + 0x10000u, good1),            // another run's number
        frame(Json("Y", "9.9.9.9", "02-00-00-00-00-01")).substr(0, 60), // lying Length: too long
        FrameWithLength(instance, 40, Json("Y", "9.9.9.9", "02-00-00-00-00-01")), // too short
        frame("{\"MAC\":\"02-00-00-00-00-01\",\0\"Product\":\"Y\"}"s), // zero byte inside
        frame(Json("B\xC3(", "10.201.1.51", "02-00-00-00-00-02")),     // invalid UTF-8 in a text
        frame(std::string(250, '[')),                                  // deep nesting
        frame("[" + Json("Y", "9.9.9.9", "02-00-00-00-00-01") + "]"),
        frame("42"),
        frame("\"02-00-00-00-00-01\""),
        frame("true"),
        frame("null"),
        frame(R"({"Product":"NoMac","IPAddr":"9.9.9.9"})"),
        frame(R"({"MAC":12,"Product":"NumberMac"})"),
        frame(R"({"MAC":"02-00-00-00-00-03","MAC":"02-00-00-00-00-99","Product":"Dup",)"
              R"("Product":"Second","Dhcp":"yes","HttpPort":null,"IPAddr":{"a":1}})"),
        frame(Json("Odd", "10.201.1.53", oddMacJson)),
        frame("Text,1.0,10.201.1.60,255.255.255.0,10.201.1.1,02-00-00-00-00-01"), // other family
        frame("7,1.0,10.201.1.61,255.255.255.0,10.201.1.1,02-00-00-00-00-07"),
        std::string(65507, '\xAB'), // the largest datagram
        FrameWithLength(instance, 255, std::string(65493, '\xAB')),
        frame(Json("A", "10.201.1.50", "02-00-00-00-00-01")) + std::string(65000, 'z'),
    };
    // Five rows: the four good replies above plus Last.
    SendThenAwait(datagrams, "Production_List",
                  frame(Json("Last", "10.201.1.99", "02-00-00-00-00-FF")), 5);

    // The Dup row keeps the first value of each repeated key ("Dup" and 02-00-00-00-00-03). The
    // wrongly typed Dhcp, HttpPort and IPAddr, and the keys that are absent, show as empty cells.
    Cells dup(11);
    dup[0] = "Dup";
    dup[6] = "02-00-00-00-00-03";
    const std::vector<Cells> expected = {
        JsonCells("A", "10.201.1.50", "02-00-00-00-00-01"),
        JsonCells("", "10.201.1.51", "02-00-00-00-00-02"),
        dup,
        JsonCells("Odd", "10.201.1.53", oddMac),
        JsonCells("Last", "10.201.1.99", "02-00-00-00-00-FF"),
    };
    EXPECT_EQ(RowsOf("Production_List"), expected);
    // The text list stays empty, although two text-shaped payloads arrived in JSON frames.
    EXPECT_EQ(RowsOf("SPListView"), std::vector<Cells>{});

    // The device with the odd MAC is configured by exactly that MAC, in valid JSON.
    ClickRow("Production_List", 3);
    ASSERT_EQ(Find<QLineEdit>("MACEdit").text().toStdString(), oddMac);
    Click("Configure");
    // The Configure request reaches the same peer socket and is read like the discovery request.
    const std::string request = Receive();
    const auto payload = ReadReply(request, instance);
    ASSERT_TRUE(payload.has_value());
    rapidjson::Document document;
    // kParseValidateEncodingFlag turns invalid UTF-8 into a parse error, so the payload must be
    // valid UTF-8 as well as valid JSON.
    document.Parse<rapidjson::kParseValidateEncodingFlag>(payload->data(), payload->size());
    ASSERT_FALSE(document.HasParseError()) << *payload;
    ASSERT_TRUE(document.IsObject() && document.HasMember("IWan"));
    const auto& iwan = document["IWan"];
    ASSERT_TRUE(iwan.IsObject() && iwan.HasMember("MAC") && iwan["MAC"].IsString());
    EXPECT_EQ(std::string(iwan["MAC"].GetString(), iwan["MAC"].GetStringLength()), oddMac);
    EXPECT_EQ(request[0], static_cast<char>(cmdConfigure));
}

TEST_F(HostilePeerTest, TextTabListsEveryGoodReplyExactlyAndNothingElse)
{
    // Index 1 is the text tab, whose search button is SPRefresh.
    Find<QTabWidget>("PageControl1").setCurrentIndex(1);
    Click("SPRefresh");
    const std::uint32_t instance = static_cast<std::uint32_t>(Form().InstanceID());
    ASSERT_EQ(Receive(), BuildFrame(cmdDiscover, instance, ""));
    const auto frame = [instance](const std::string& payload) {
        return BuildFrame(cmdDiscover, instance, payload);
    };
    // Rows come only from P1, the "P%,2" line, the "P\xE4" line and P4. The blank, five-field,
    // JSON, wrong-instance, short-Length, zero-cut and oversized datagrams must add nothing.
    const std::vector<std::string> datagrams = {
        frame("P1,1.0,10.201.1.70,255.255.255.0,10.201.1.1,02-00-00-00-00-01"),
        frame(""),
        "",
        frame("   "),
        frame("P,1.0,10.201.1.71,255.255.255.0,10.201.1.1"),  // five fields
        frame(Json("J", "10.201.1.72", "02-00-00-00-00-01")), // the other family
        BuildFrame(cmdDiscover, instance ^ 0x80u, "X,1,2,3,4,02-00-00-00-00-01"),
        FrameWithLength(instance, 20, "Y,1.0,9.9.9.9,255.0.0.0,9.9.9.1,02-00-00-00-00-01"),
        frame("Y,1.0,9.9.9.9,255.0.0.0,\0,02-00-00-00-00-01"s), // zero byte cuts it short
        frame("P%,2,2.0,10.201.1.73, 255.255.255.0 ,10.201.1.1,02-00-00-00-00-02,extra,more"),
        frame("P\xE4,,3.0,10.201.1.74,255.255.255.0,10.201.1.1,02-00-00-00-00-03"),
        frame("P4,1.0,10.201.1.75,255.255.255.0,10.201.1.1,q\"b\\%s"),
        FrameWithLength(instance, 255, std::string(65493, '\xAB')),
    };
    SendThenAwait(datagrams, "SPListView",
                  frame("Last,9,10.201.1.99,255.255.255.0,10.201.1.1,02-00-00-00-00-FF"), 5);
    // "P%,2" becomes "P,2", so "%," carries a literal comma. The spaces around the mask are kept,
    // the trailing extra fields do not shift any cell, and the lone "%s" in P4's MAC stays as it
    // is.
    const std::vector<Cells> expected = {
        {"P1", "1.0", "10.201.1.70", "255.255.255.0", "10.201.1.1", "02-00-00-00-00-01"},
        {"P,2", "2.0", "10.201.1.73", " 255.255.255.0 ", "10.201.1.1", "02-00-00-00-00-02"},
        {"P\xE4,", "3.0", "10.201.1.74", "255.255.255.0", "10.201.1.1", "02-00-00-00-00-03"},
        {"P4", "1.0", "10.201.1.75", "255.255.255.0", "10.201.1.1", "q\"b\\%s"},
        {"Last", "9", "10.201.1.99", "255.255.255.0", "10.201.1.1", "02-00-00-00-00-FF"},
    };
    EXPECT_EQ(RowsOf("SPListView"), expected);
    EXPECT_EQ(RowsOf("Production_List"), std::vector<Cells>{});
}

} // namespace
