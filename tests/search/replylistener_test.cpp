// SPDX-License-Identifier: GPL-3.0-or-later
// The reply listener's receiving thread and its hand-over, through the listener's own interface.
#include "search/transport/endpoints.h"
#include "tests/support/isolation.h"

#include <chrono>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUdpSocket>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr quint16 kPort = 55332;
const QHostAddress kLoopback(QHostAddress::LocalHost);

class ReplyListenerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_ISOLATED_NETWORK();
        // The handler gets a batch and an index into it. It copies the datagram out, notes the
        // current turn count, and then busy-waits m_handlingTime, if set, so that handing over
        // takes real time.
        m_listener.SetHandler([this](const DatagramBatch& batch, std::size_t index) {
            const std::string_view datagram = batch.At(index);
            m_received.emplace_back(datagram);
            m_turnOfEach.push_back(m_turns);
            if (m_handlingTime.count() > 0) {
                // A slow handler, busy as the window's would be.
                const auto end = std::chrono::steady_clock::now() + m_handlingTime;
                while (std::chrono::steady_clock::now() < end) {
                }
            }
        });
        m_listener.AddBinding("127.0.0.1", kPort);
        m_listener.Activate();
        // Counts the turns of the event loop.
        QObject::connect(&m_turnCounter, &QTimer::timeout, [this] { ++m_turns; });
        // A zero-interval timer fires once per turn of the event loop. m_turns therefore counts
        // turns, and m_turnOfEach shows which datagrams were handed over in the same turn.
        m_turnCounter.start(0);
    }

    void Send(const std::string& text)
    {
        // An ASSERT inside a void helper only returns from Send, so the test goes on and fails on
        // its own expectations.
        ASSERT_EQ(
            m_sender.writeDatagram(text.data(), static_cast<qint64>(text.size()), kLoopback, kPort),
            static_cast<qint64>(text.size()));
    }

    static std::vector<std::string> Numbered(int count)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) {
            texts.push_back("reply " + std::to_string(i));
        }
        return texts;
    }

    // The loop processes events until done or 10 s have passed. It does not fail on timeout; the
    // caller's checks report what arrived.
    void ProcessEventsUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    ReplyListener m_listener{kPort};
    QUdpSocket m_sender;
    QTimer m_turnCounter;
    int m_turns = 0;
    std::chrono::microseconds m_handlingTime{0};
    std::vector<std::string> m_received;
    std::vector<int> m_turnOfEach; // the turn count when each datagram was handed over
};

TEST_F(ReplyListenerTest, ADatagramOfAnySizeIsCutToTheFrameRecordAndTheNextStillArrives)
{
    // 65507 bytes is the largest UDP payload over IPv4. Every datagram is cut to 526 bytes: the
    // largest keeps its first 526, the 527 x's lose one, and the 526 y's arrive whole.
    std::string largest(65507, '\0');
    for (std::size_t i = 0; i < largest.size(); ++i) {
        largest[i] = static_cast<char>('a' + i % 26);
    }
    const std::vector<std::string> sent = {largest, std::string(527, 'x'), std::string(526, 'y'),
                                           "after"};
    for (const std::string& text : sent) {
        Send(text);
    }
    ProcessEventsUntil([&] { return m_received.size() == sent.size(); });
    EXPECT_EQ(m_received, (std::vector<std::string>{largest.substr(0, 526), std::string(526, 'x'),
                                                    std::string(526, 'y'), "after"}));
}

TEST_F(ReplyListenerTest, AFloodIsHandedOverAFewMillisecondsAtATimeWithTheLoopTurningBetween)
{
    m_handlingTime = std::chrono::microseconds{1000};
    const std::vector<std::string> sent = Numbered(60);
    for (const std::string& text : sent) {
        Send(text);
    }
    ProcessEventsUntil([&] { return m_received.size() == sent.size(); });
    ASSERT_EQ(m_received, sent);
    // At 1 ms each, a turn hands over a handful, never the whole flood.
    std::size_t longestRun = 0;
    // run counts how many consecutive datagrams shared a turn. A longest run of 2 to 12 shows
    // batching without the whole flood of 60 handed over at once.
    for (std::size_t i = 0, run = 0; i < m_turnOfEach.size(); ++i) {
        run = i > 0 && m_turnOfEach[i] == m_turnOfEach[i - 1] ? run + 1 : 1;
        longestRun = std::max(longestRun, run);
    }
    EXPECT_GE(longestRun, 2u);
    EXPECT_LE(longestRun, 12u);
}

TEST_F(ReplyListenerTest, DeactivateHalfwayHandsOverTheRestOnceInOrderAndReopensClean)
{
    m_handlingTime = std::chrono::microseconds{200};
    const std::vector<std::string> sent = Numbered(3000);
    for (const std::string& text : sent) {
        Send(text);
    }
    // Deactivation comes after at least 100 datagrams but before all 3000.
    ProcessEventsUntil([&] { return m_received.size() >= 100; });
    ASSERT_LT(m_received.size(), sent.size()) << "the flood went over in one go";
    m_listener.Deactivate();
    // No events are processed after Deactivate, so it must itself hand over every remaining
    // datagram, in order.
    EXPECT_EQ(m_received, sent);

    // Whatever turn was still on its way finds nothing to hand over.
    m_received.clear();
    m_handlingTime = {};
    m_listener.Activate();
    // Any hand-over turn queued before deactivation runs during this processing and must deliver
    // nothing.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_TRUE(m_received.empty());
    Send("after");
    ProcessEventsUntil([&] { return !m_received.empty(); });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(m_received, std::vector<std::string>{"after"});
}

TEST_F(ReplyListenerTest, ABurstJustBeforeDeactivateIsHandedOverWholeAndTheNextSearchHearsAgain)
{
    // No event loop runs meanwhile: the receiving thread has queued the first, the last are
    // still in the socket when Deactivate comes.
    const std::vector<std::string> sent = Numbered(2000);
    for (const std::string& text : sent) {
        Send(text);
    }
    // Deactivate must deliver both the datagrams already queued by the thread and those still in
    // the socket, in sending order.
    m_listener.Deactivate();
    EXPECT_EQ(m_received, sent);

    m_received.clear();
    m_listener.Activate();
    Send("after");
    ProcessEventsUntil([&] { return !m_received.empty(); });
    EXPECT_EQ(m_received, std::vector<std::string>{"after"});
}

} // namespace
