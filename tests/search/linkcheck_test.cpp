// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a host on the link holds a new address, asked before anything is sent: which
// addresses are asked, what is asked about or said unchecked, and a range that passes over the
// addresses answered for.
#include "protocol/dottedquad.h"
#include "search/configuration/addressrange.h"
#include "search/configuration/configuration.h"
#include "tests/support/fakedevices.h"
#include "tests/support/fakeneighbours.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::uint32_t Ip(const char* text)
{
    return *DottedQuadValue(text);
}

// The host's adapter nfeth0, 10.201.1.1/24 at interface 7, with one device heard.
Surroundings Around()
{
    Surroundings around = SurroundingsOf({FakeAdapter()}, {PlaceOf(FakeAdapter())});
    around.heard.push_back({"02-00-00-00-01-0B", "10.201.1.30"});
    return around;
}

WantedDevice Wanted(const char* ip, const char* mac = "02-00-00-00-01-0A")
{
    return {mac, ip, "255.255.255.0", "10.201.1.1", std::nullopt, DeviceFamily::Json};
}

TEST(LinkCheck, OnlyNewAddressesInsideTheAdaptersNetworkAreAskedOnItsLink)
{
    Surroundings around = Around();
    FakeNeighbours link;
    AskTheLink({Wanted("10.201.1.40"), Wanted("10.201.1.1"), Wanted("10.201.1.30"),
                Wanted("192.168.9.9"), Wanted("10.201.1.41")},
               around, link);
    // This computer's own address and a device's are questions of their own.
    ASSERT_EQ(link.AskedSoFar().size(), 1u);
    EXPECT_EQ(link.AskedSoFar().front().interfaceIndex, 7);
    EXPECT_EQ(link.AskedSoFar().front().addresses,
              (std::vector<std::uint32_t>{Ip("10.201.1.40"), Ip("10.201.1.41")}));
    EXPECT_EQ(around.unchecked, std::vector<std::uint32_t>{Ip("192.168.9.9")});
    EXPECT_EQ(UncheckedText(around).toStdString(),
              "Not checked for another host holding it, being outside nfeth0's networks: "
              "192.168.9.9");
    // Asked once is enough.
    AskTheLink({Wanted("10.201.1.40")}, around, link);
    EXPECT_EQ(link.AskedSoFar().size(), 1u);
}

TEST(LinkCheck, AnAddressAHostAnswersForIsAskedAboutNamingItsHardwareAddress)
{
    struct Case
    {
        const char* name;
        const char* hardware;
        std::vector<std::string> questions;
    };
    const Case cases[] = {
        {"another host",
         "52:54:00:12:34:56",
         {"10.201.1.2 is answered for by 52:54:00:12:34:56, which is no device of this list"}},
        // The device itself, holding the address it is given already.
        {"the device itself", "02:00:00:00:01:0a", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surroundings around = Around();
        FakeNeighbours link;
        link.Answer(Ip("10.201.1.2"), c.hardware);
        AskTheLink({Wanted("10.201.1.2")}, around, link);
        std::vector<std::string> questions;
        for (const Question& question : QuestionsOf(Wanted("10.201.1.2"), around)) {
            EXPECT_EQ(question.kind, Question::Kind::AnsweredFor);
            questions.push_back(question.text.toStdString());
        }
        EXPECT_EQ(questions, c.questions);
        EXPECT_TRUE(UncheckedText(around).isEmpty());
    }
}

TEST(LinkCheck, ASystemThatWillNotAskLeavesTheAddressesSaidUnchecked)
{
    Surroundings around = Around();
    FakeNeighbours link;
    link.Refuse(true);
    AskTheLink({Wanted("10.201.1.40")}, around, link);
    EXPECT_TRUE(QuestionsOf(Wanted("10.201.1.40"), around).empty());
    EXPECT_EQ(UncheckedText(around).toStdString(),
              "Not checked for another host holding it, as the system would not ask the link: "
              "10.201.1.40");
}

TEST(LinkCheck, ARangePassesOverEveryAddressAHostAnswersFor)
{
    Surroundings around = Around();
    FakeNeighbours link;
    // The second is found only once the range has moved past the first.
    link.Answer(Ip("10.201.1.11"), "52:54:00:00:00:11");
    link.Answer(Ip("10.201.1.13"), "52:54:00:00:00:13");
    const AddressRange range =
        ProposeFreeAddresses("10.201.1.10", "255.255.255.0", "10.201.1.1", 2, around, link);
    ASSERT_FALSE(range.problem);
    EXPECT_EQ(range.addresses, (std::vector<std::string>{"10.201.1.10", "10.201.1.12"}));
    EXPECT_EQ(range.passedOver,
              (std::vector<HeldAddress>{{Ip("10.201.1.11"), "52:54:00:00:00:11"}}));

    const AddressRange longer =
        ProposeFreeAddresses("10.201.1.10", "255.255.255.0", "10.201.1.1", 3, around, link);
    EXPECT_EQ(longer.addresses,
              (std::vector<std::string>{"10.201.1.10", "10.201.1.12", "10.201.1.14"}));
    EXPECT_EQ(longer.passedOver.size(), 2u);
}

} // namespace
