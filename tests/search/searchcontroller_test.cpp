// SPDX-License-Identifier: GPL-3.0-or-later
// The search controller on the pc namespace of the test network: replies are sent to the
// listener from inside that namespace.
#include "protocol/frame.h"
#include "search/searchcontroller.h"
#include "search/transport/udplink.h"
#include "tests/support/isolation.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <string>
#include <thread>
#include <vector>

namespace {

QString Env(const char* name)
{
    const char* value = std::getenv(name);
    return QString::fromLocal8Bit(value != nullptr ? value : "");
}

// Heard by the controller's router.
const std::string kJsonReply =
    R"({"Product":"P","Version":"1","Dhcp":false,"IPAddr":"10.201.1.9","NetMask":"255.255.255.0",)"
    R"("Gateway":"10.201.1.1","MAC":"02-00-00-00-00-01","HttpOpen":true,"HttpPort":80,)"
    R"("HttpsOpen":false,"HttpsPort":443})";
const std::string kTextReply = "X1,2.05,10.201.1.30,255.255.255.0,10.201.1.1,02-00-00-00-00-02";

struct Heard
{
    DeviceFamily family;
    bool added;
    std::uint32_t source;
    std::size_t place;
};

class Recorder final : public ReplyObserver
{
public:
    void Heard(const HeardReply& reply) override
    {
        heard.push_back({reply.family, reply.added, reply.source, reply.place});
    }
    std::vector<::Heard> heard;
};

class SearchControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_ISOLATED_NETWORK();
        m_search = std::make_unique<SearchController>(m_link, TakeHostAdapters);
        m_search->Activate();
        m_search->DrawInstance();
        m_search->Router().AddObserver(m_recorder);
    }

    std::vector<SearchPlace> BothAdapters() const
    {
        return {{"nfeth0", {{Env("NETFINDRA_PC_ADDR1").toStdString(), 24}}},
                {"nfeth1", {{Env("NETFINDRA_PC_ADDR2").toStdString(), 24}}}};
    }

    // A reply frame carrying this run's number, or `instance` when given.
    std::string Reply(const std::string& payload, std::optional<std::uint32_t> instance = {}) const
    {
        return BuildFrame(cmdDiscover, instance.value_or(m_search->Instance()), payload);
    }

    void Send(const std::vector<std::string>& datagrams, const QString& to)
    {
        for (const std::string& datagram : datagrams) {
            ASSERT_EQ(m_sender.writeDatagram(datagram.data(), static_cast<qint64>(datagram.size()),
                                             QHostAddress(to), kReplyPort),
                      static_cast<qint64>(datagram.size()));
        }
    }

    // Runs the event loop until `count` datagrams have been taken in or dropped.
    bool WaitForOutcomes(std::size_t count)
    {
        const auto outcomes = [this] {
            const DropCounts& drops = m_search->Drops();
            return m_recorder.heard.size() + drops.otherInstance + drops.otherFamily +
                   drops.unreadable;
        };
        QElapsedTimer timer;
        timer.start();
        while (outcomes() < count && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return outcomes() == count;
    }

    Recorder m_recorder;
    UdpLink m_link;
    std::unique_ptr<SearchController> m_search;
    QUdpSocket m_sender;
};

// The receiving thread reads a batch under the family listened for when it takes the batch; a
// batch read under a family changed since is read again. A burst arriving while the family
// changes back and forth ends in the JSON list or is counted as the other family's, every reply
// once, and none reaches the text list.
TEST_F(SearchControllerTest, RepliesReadWhileTheFamilyChangesNeverReachTheOtherList)
{
    constexpr int kReplies = 5000;
    const std::vector<SearchPlace> place{BothAdapters().front()};
    m_search->Listen(place, Listening::Json);
    std::vector<std::string> replies;
    for (int i = 0; i < kReplies; ++i) {
        std::string payload = kJsonReply;
        char mac[18];
        std::snprintf(mac, sizeof mac, "02-00-00-%02X-%02X-%02X", i >> 16 & 0xff, i >> 8 & 0xff,
                      i & 0xff);
        payload.replace(payload.find("02-00-00-00-00-01"), 17, mac);
        replies.push_back(Reply(payload));
    }
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        QUdpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        const QHostAddress to(Env("NETFINDRA_PC_ADDR1"));
        for (const std::string& reply : replies) {
            socket.writeDatagram(reply.data(), static_cast<qint64>(reply.size()), to, kReplyPort);
        }
        sent = true;
    });
    // The family changes between turns of the event loop until every reply is in.
    const auto outcomes = [this] {
        return m_search->Rows(DeviceFamily::Json).Size() + m_search->Drops().otherFamily;
    };
    QElapsedTimer timer;
    timer.start();
    for (bool json = false;
         (!sent || outcomes() < static_cast<std::size_t>(kReplies)) && timer.elapsed() < 20000;
         json = !json) {
        m_search->Router().SetMode(json ? Listening::Json : Listening::Text);
        QCoreApplication::processEvents();
    }
    sender.join();
    EXPECT_EQ(m_search->Rows(DeviceFamily::Text).Size(), 0u);
    EXPECT_EQ(outcomes(), static_cast<std::size_t>(kReplies));
    EXPECT_EQ(m_search->Drops().unreadable, 0u);
}

TEST_F(SearchControllerTest, ARowIsHeardFromTheReplyingAddressOnThePlaceThatReceivedIt)
{
    m_search->Search(BothAdapters(), Listening::Both);
    Send({Reply(kJsonReply)}, Env("NETFINDRA_PC_ADDR2"));
    Send({Reply(kTextReply)}, Env("NETFINDRA_PC_ADDR1"));
    ASSERT_TRUE(WaitForOutcomes(2));
    const std::vector<Heard>& heard = m_recorder.heard;
    ASSERT_EQ(heard.size(), 2u);
    // Two sockets: which one is read first is the receiving thread's affair.
    const bool jsonFirst = heard[0].family == DeviceFamily::Json;
    const Heard& json = heard[jsonFirst ? 0 : 1];
    const Heard& text = heard[jsonFirst ? 1 : 0];
    EXPECT_EQ(json.family, DeviceFamily::Json);
    EXPECT_EQ(json.place, 1u);
    EXPECT_TRUE(json.added);
    EXPECT_EQ(text.family, DeviceFamily::Text);
    EXPECT_EQ(text.place, 0u);
    // Sent from inside the pc namespace, so from one of its own addresses.
    const QHostAddress source(json.source);
    EXPECT_TRUE(source == QHostAddress(Env("NETFINDRA_PC_ADDR2")) ||
                source == QHostAddress(Env("NETFINDRA_PC_ADDR1")))
        << source.toString().toStdString();
}

} // namespace
