// SPDX-License-Identifier: GPL-3.0-or-later
// The search controller on the pc namespace of the test network: replies are sent to the
// listener from inside that namespace.
#include "protocol/frame.h"
#include "search/searchcontroller.h"
#include "tests/support/isolation.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUdpSocket>
#include <string>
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
        m_search = std::make_unique<SearchController>();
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
    std::unique_ptr<SearchController> m_search;
    QUdpSocket m_sender;
};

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
