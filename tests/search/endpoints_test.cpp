// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/transport/endpoints.h"
#include "tests/support/isolation.h"

#include <cstdlib>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUdpSocket>
#include <string>
#include <vector>

namespace {

// This is the fixed port for every listener in these tests, and the expected error texts below
// name it.
constexpr quint16 kPort = 55332;
const QHostAddress kLoopback(QHostAddress::LocalHost);

// Each test gets a fresh listener built on kPort, a sender socket, and a record of what the
// handler received.
class EndpointsTest : public testing::Test
{
protected:
    void SetUp() override { REQUIRE_ISOLATED_NETWORK(); }

    // Sends each text to the loopback listener and waits until the kernel has queued them all.
    void SendToListener(const std::vector<std::string>& texts)
    {
        // Each write must report the whole text as sent, so a short or failed send stops the test
        // at once.
        for (const std::string& text : texts) {
            ASSERT_EQ(m_sender.writeDatagram(text.data(), static_cast<qint64>(text.size()),
                                             kLoopback, kPort),
                      static_cast<qint64>(text.size()));
        }
    }

    // Runs the Qt event loop in slices of at most 50 ms until done holds or 5 seconds pass.
    // Callers check the outcome themselves.
    static void ProcessEventsUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }

    ReplyListener m_listener{kPort};
    std::vector<std::string> m_received;
    QUdpSocket m_sender;
};

// A binding that is not a single IPv4 address of this host must make Activate throw an error
// naming the address and port, and must leave the listener inactive. The cases are a word, a list,
// an incomplete address and an address the host does not hold.
TEST_F(EndpointsTest, RefusesAddressesThatAreNotOneOfThisHost)
{
    struct Case
    {
        QString address;
        QString error;
    };
    const Case cases[] = {
        {"none", "cannot listen on none, port 55332: not one IPv4 address of this host"},
        {"192.168.1.5, 10.0.0.5",
         "cannot listen on 192.168.1.5, 10.0.0.5, port 55332: not one IPv4 address of this host"},
        {"1.2.3", "cannot listen on 1.2.3, port 55332: not one IPv4 address of this host"},
        {"10.99.99.99",
         "cannot listen on 10.99.99.99, port 55332: not one IPv4 address of this host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // Clearing first ensures each case tests its one address alone, not together with the
        // previous case's binding.
        m_listener.ClearBindings();
        m_listener.AddBinding(c.address, kPort);
        try {
            m_listener.Activate();
            FAIL() << "activated";
        } catch (const EndpointError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), c.error);
        }
        EXPECT_FALSE(m_listener.IsActive());
    }
}

// Holding kPort exclusively on every IPv4 address must make Activate fail with the port-in-use
// message.
TEST_F(EndpointsTest, ReportsAPortInUse)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, kPort, QAbstractSocket::DontShareAddress));
    try {
        m_listener.Activate();
        FAIL() << "activated";
    } catch (const EndpointError& error) {
        EXPECT_STREQ(error.what(), "port 55332 is already in use");
    }
    EXPECT_FALSE(m_listener.IsActive());
}

// With no binding added, Activate records a single binding with an empty address at kPort and
// listens on AnyIPv4.
TEST_F(EndpointsTest, ActivatedWithoutBindingsListensOnAllAddressesAtItsPort)
{
    m_listener.Activate();
    ASSERT_EQ(m_listener.Bindings().size(), 1u);
    EXPECT_EQ(m_listener.Bindings().front().address, QString());
    EXPECT_EQ(m_listener.Bindings().front().port, kPort);
    EXPECT_EQ(m_listener.LocalAddress(), QHostAddress(QHostAddress::AnyIPv4));
    // Exclusive: a second listener on the same port must fail instead of sharing it.
    ReplyListener second(kPort);
    EXPECT_THROW(second.Activate(), EndpointError);
}

TEST_F(EndpointsTest, DeliversInArrivalOrderAndSwallowsHandlerErrors)
{
    // The handler is called once per datagram with the batch and an index. It records the datagram
    // before throwing, so the throwing datagram must appear in the record too, and every later
    // datagram must still arrive.
    m_listener.SetHandler([this](const DatagramBatch& batch, std::size_t index) {
        const std::string_view datagram = batch.At(index);
        m_received.emplace_back(datagram);
        if (datagram == "throws") {
            throw std::runtime_error("bad reply");
        }
    });
    m_listener.AddBinding("127.0.0.1", kPort);
    m_listener.Activate();
    std::vector<std::string> sent;
    // 2000 numbered replies are sent, with the one at index 7 replaced by the text that makes the
    // handler throw.
    for (int i = 0; i < 2000; ++i) {
        sent.push_back(i == 7 ? "throws" : "reply " + std::to_string(i));
    }
    sent.emplace_back(""); // an empty datagram is still a datagram
    SendToListener(sent);
    // The test waits until as many datagrams have arrived as were sent, then requires the same
    // order.
    ProcessEventsUntil([&] { return m_received.size() == sent.size(); });
    EXPECT_EQ(m_received, sent);
}

TEST_F(EndpointsTest, DeactivateHandsOverWhatIsWaitingThenDeliversNothing)
{
    m_listener.SetHandler([this](const DatagramBatch& batch, std::size_t index) {
        m_received.emplace_back(batch.At(index));
    });
    m_listener.AddBinding("127.0.0.1", kPort);
    m_listener.Activate();
    SendToListener({"a", "b", "c"});
    m_listener.Deactivate(); // no event loop ran: these are handed over here
    EXPECT_EQ(m_received, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(m_listener.IsActive());

    // After deactivation, a late datagram must reach no handler even though the event loop runs
    // for 200 ms.
    m_received.clear();
    m_sender.writeDatagram("late", 4, kLoopback, kPort);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(m_received.empty());
}

TEST_F(EndpointsTest, BroadcasterSendsFromItsSourceAddress)
{
    // A receiver on loopback port 51446 catches the broadcaster's datagram so that the sender's
    // address can be read.
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(kLoopback, 51446));
    RequestBroadcaster broadcaster;
    broadcaster.SetSourceAddress(kLoopback);
    broadcaster.Send("127.0.0.1", 51446, std::string_view("\x01\x02", 2));
    ASSERT_TRUE(receiver.waitForReadyRead(2000));
    QHostAddress from;
    // The buffer has room for 16 bytes and is then cut to the size readDatagram returns, so only
    // the two sent bytes remain.
    QByteArray bytes(16, '\0');
    bytes.resize(receiver.readDatagram(bytes.data(), bytes.size(), &from));
    EXPECT_EQ(bytes, QByteArray("\x01\x02", 2));
    EXPECT_EQ(from, kLoopback);
}

TEST_F(EndpointsTest, BroadcasterReportsASendThatFails)
{
    // Without a route for the limited broadcast the system refuses it.
    ASSERT_EQ(std::system("ip route del default"), 0);
    // Send must throw an EndpointError whose message begins with the target and port. The rest of
    // the message comes from the system and is not checked.
    RequestBroadcaster broadcaster;
    try {
        broadcaster.Send("255.255.255.255", 51446, "x");
        FAIL() << "sent";
    } catch (const EndpointError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith("cannot send the request to 255.255.255.255, port 51446: "))
            << error.what();
    }
}

} // namespace
