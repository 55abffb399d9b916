// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/dottedquad.h"
#include "search/configuration/configuration.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One pair for SameMac: the text typed, the text a device answered with, and whether the two name
// the same device.
struct SpellingCase
{
    const char* typed;
    const char* heard;
    bool same;
};

class MacSpellingTest : public testing::TestWithParam<SpellingCase>
{
};

TEST_P(MacSpellingTest, ATypedMacNamesTheDeviceInAnyUsualSpelling)
{
    const SpellingCase& c = GetParam();
    EXPECT_EQ(SameMac(c.typed, c.heard), c.same) << c.typed << " / " << c.heard;
}

// Six-byte MACs are equal across letter case, dashes, colons, dotted groups of four and bare hex.
// A five-byte MAC does not match, and neither does one that mixes dashes and colons. Texts that
// are no MAC, like the one with G or the quoted one, match only as the same text ignoring case, so
// the u-umlaut is never taken for a plain u.
INSTANTIATE_TEST_SUITE_P(
    Spellings, MacSpellingTest,
    testing::Values(SpellingCase{"02-00-00-00-01-0A", "02-00-00-00-01-0A", true},
                    SpellingCase{"02-00-00-00-01-0a", "02-00-00-00-01-0A", true},
                    SpellingCase{"02:00:00:00:01:0a", "02-00-00-00-01-0A", true},
                    SpellingCase{"0200.0000.010a", "02-00-00-00-01-0A", true},
                    SpellingCase{"02000000010A", "02-00-00-00-01-0A", true},
                    SpellingCase{"02-00-00-00-01", "02-00-00-00-01-0A", false},
                    SpellingCase{"02-00:00-00-01-0A", "02-00-00-00-01-0A", false},
                    SpellingCase{"02-00-00-00-01-0G", "02-00-00-00-01-0G", true}, // as heard
                    SpellingCase{"B\xC3\xBCro\"1", "b\xC3\xBCRO\"1", true},
                    SpellingCase{"B\xC3\xBCro1", "Buro1", false},
                    SpellingCase{"abc", "ABC", true}));

// One setting to check: the IP and gateway typed, and the question kinds expected, in the order
// QuestionsOf gives them.
struct QuestionCase
{
    const char* name;
    const char* ip;
    const char* gateway;
    std::vector<Question::Kind> asked;
};

class QuestionTest : public testing::TestWithParam<QuestionCase>
{
};

// Mistakes that are only likely come back as questions, and RefusalsOf stays empty in every row.
// Device ...01 is configured here, the device heard at .100.
TEST_P(QuestionTest, LikelyMistakesAreAskedAboutNotRefused)
{
    const QuestionCase& c = GetParam();
    Surroundings around;
    around.adapter = "nfeth0";
    around.hostAddresses = {*DottedQuadValue("10.201.1.1"), *DottedQuadValue("10.201.2.1")};
    around.adapterNetworks = {{*DottedQuadValue("10.201.1.1"), 24}};
    around.heard = {{"02-00-00-00-00-01", "10.201.1.100"}, {"02-00-00-00-00-02", "10.201.1.101"}};
    // WantedDevice fields in order are mac, ip, netmask, gateway, dhcp, family and line. Dhcp and
    // family are left unset, and the line is 0.
    const WantedDevice device{"02-00-00-00-00-01", c.ip, "255.255.255.0", c.gateway, {}, {}, 0};
    EXPECT_TRUE(RefusalsOf(device, around).empty());
    std::vector<Question::Kind> asked;
    for (const Question& question : QuestionsOf(device, around)) {
        asked.push_back(question.kind);
    }
    EXPECT_EQ(asked, c.asked);
}

using Kind = Question::Kind;

INSTANTIATE_TEST_SUITE_P(
    Settings, QuestionTest,
    testing::Values(
        QuestionCase{"plain", "10.201.1.50", "10.201.1.1", {}},
        QuestionCase{"its_own_address_again", "10.201.1.100", "10.201.1.1", {}},
        QuestionCase{"another_adapters_address",
                     "10.201.2.1",
                     "10.201.2.254",
                     {Kind::HostsAddress, Kind::OutsideAdapter}},
        QuestionCase{"this_adapters_address", "10.201.1.1", "10.201.1.254", {Kind::HostsAddress}},
        QuestionCase{"held_by_another", "10.201.1.101", "10.201.1.1", {Kind::HeldByAnother}},
        QuestionCase{"gateway_outside", "10.201.1.50", "10.9.9.9", {Kind::GatewayOutside}},
        QuestionCase{"no_gateway", "10.201.1.50", "0.0.0.0", {}},
        QuestionCase{"outside_the_adapter", "192.168.7.5", "192.168.7.1", {Kind::OutsideAdapter}}),
    [](const testing::TestParamInfo<QuestionCase>& run) { return std::string{run.param.name}; });

// One MAC heard in two spellings may be two devices: a text typed as one of them answers names
// that one; any other spelling is asked about.
struct AmbiguityCase
{
    const char* name;
    const char* typed;
    std::vector<Surroundings::Heard> heard;
    bool asked;
};

// PrintTo makes gtest print only the case name, not the bytes of the struct with its vector.
void PrintTo(const AmbiguityCase& c, std::ostream* out)
{
    *out << c.name;
}

class AmbiguityTest : public testing::TestWithParam<AmbiguityCase>
{
};

// The plan overload of QuestionsOf is used here, with a plan of one device, because ambiguity
// depends on every MAC heard.
TEST_P(AmbiguityTest, AMacHeardInTwoSpellingsIsAskedAboutUnlessTypedAsOne)
{
    const AmbiguityCase& c = GetParam();
    Surroundings around;
    around.heard = c.heard;
    const WantedDevice device{c.typed, "10.201.1.50", "255.255.255.0", "10.201.1.1", {}, {}, 0};
    std::vector<Question::Kind> asked;
    for (const Question& question : QuestionsOf(std::vector{device}, around)) {
        asked.push_back(question.kind);
    }
    EXPECT_EQ(asked,
              c.asked ? std::vector{Question::Kind::AmbiguousMac} : std::vector<Question::Kind>{});
}

// The same six bytes, heard in dash and in colon spelling, from two different addresses.
const std::vector<Surroundings::Heard> kTwoSpellings{{"02-00-00-00-00-01", "10.201.1.100"},
                                                     {"02:00:00:00:00:01", "10.201.1.101"}};

// A MAC typed exactly as either heard spelling names that device, so nothing is asked. Bare hex
// matches both spellings and draws AmbiguousMac. One spelling heard twice is one device. "ABC" and
// "Abc" are distinct texts that each match "abc" ignoring case, so they are asked about too.
INSTANTIATE_TEST_SUITE_P(
    Spellings, AmbiguityTest,
    testing::Values(AmbiguityCase{"typed_as_one", "02-00-00-00-00-01", kTwoSpellings, false},
                    AmbiguityCase{"typed_as_the_other", "02:00:00:00:00:01", kTwoSpellings, false},
                    AmbiguityCase{"typed_as_neither", "020000000001", kTwoSpellings, true},
                    AmbiguityCase{"one_spelling_heard_twice",
                                  "020000000001",
                                  {{"02-00-00-00-00-01", "10.201.1.100"},
                                   {"02-00-00-00-00-01", "10.201.1.100"}},
                                  false},
                    AmbiguityCase{"odd_texts_by_case",
                                  "abc",
                                  {{"ABC", "10.201.1.100"}, {"Abc", "10.201.1.101"}},
                                  true}),
    [](const testing::TestParamInfo<AmbiguityCase>& run) { return std::string{run.param.name}; });

// A plan is asked, device by device, what each would be asked alone; a device heard with its own
// address, in another spelling, is not the one that holds it.
TEST(Questions, APlanIsAskedWhatEachDeviceWouldBe)
{
    Surroundings around;
    around.adapter = "nfeth0";
    around.adapterNetworks = {{*DottedQuadValue("10.201.1.1"), 24}};
    // Two entries are heard at .100: ...01 in colon spelling and ...02 in dash spelling.
    around.heard = {{"02:00:00:00:00:01", "10.201.1.100"},
                    {"02-00-00-00-00-02", "10.201.1.100"},
                    {"02-00-00-00-00-03", "10.201.1.103"}};
    const std::vector<WantedDevice> plan{
        {"02-00-00-00-00-01", "10.201.1.100", "255.255.255.0", "10.201.1.1", {}, {}, 2},
        {"02-00-00-00-00-04", "10.201.1.50", "255.255.255.0", "10.9.9.9", {}, {}, 3},
        {"02-00-00-00-00-05", "10.201.1.103", "255.255.255.0", "10.201.1.1", {}, {}, 4}};
    std::vector<std::string> alone;
    for (const WantedDevice& device : plan) {
        for (const Question& question : QuestionsOf(device, around)) {
            alone.push_back(question.text.toStdString());
        }
    }
    std::vector<std::string> together;
    for (const Question& question : QuestionsOf(plan, around)) {
        together.push_back(question.text.toStdString());
    }
    // Asking about the plan gives the same texts, in the same order, as asking about each device
    // alone and joining the answers.
    EXPECT_EQ(together, alone);
    EXPECT_EQ(
        together,
        (std::vector<std::string>{
            "line 2: IP 10.201.1.100 is held by 02-00-00-00-00-02, heard in the last search",
            "line 3: Gateway \"10.9.9.9\" is outside the network of 10.201.1.50/255.255.255.0",
            "line 4: IP 10.201.1.103 is held by 02-00-00-00-00-03, heard in the last "
            "search"}));
}

// What one device is asked about, a plan of many refuses, by row: an address held by a device
// the plan does not move, this computer's own. Devices the plan moves free their addresses.
TEST(Refusals, APlanTakesNoAddressThatStaysInUse)
{
    Surroundings around;
    around.hostAddresses = {*DottedQuadValue("10.201.1.1")};
    around.heard = {{"02-00-00-00-00-01", "10.201.1.100"},
                    {"02-00-00-00-00-02", "10.201.1.101"},
                    {"02-00-00-00-00-09", "10.201.1.109"}};
    const auto plan = [](const char* first, const char* second) {
        return std::vector<WantedDevice>{
            {"02-00-00-00-00-01", first, "255.255.255.0", "10.201.1.254", {}, {}, 2},
            {"02-00-00-00-00-02", second, "255.255.255.0", "10.201.1.254", {}, {}, 3}};
    };
    struct Case
    {
        const char* name;
        std::vector<WantedDevice> devices;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        {"free addresses", plan("10.201.1.50", "10.201.1.51"), {}},
        {"one keeps its own", plan("10.201.1.100", "10.201.1.51"), {}},
        {"one takes the other's, which moves", plan("10.201.1.101", "10.201.1.51"), {}},
        {"held by one not in the plan",
         plan("10.201.1.50", "10.201.1.109"),
         {"line 3: IP 10.201.1.109 is held by 02-00-00-00-00-09, which the plan does not move"}},
        {"this computer's",
         plan("10.201.1.1", "10.201.1.51"),
         {"line 2: IP 10.201.1.1 is this computer's own address"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> refused;
        for (const Refusal& refusal : RefusalsOf(c.devices, around)) {
            refused.push_back(refusal.text.toStdString());
        }
        EXPECT_EQ(refused, c.refused);
    }
    // One device alone is asked instead.
    EXPECT_TRUE(
        RefusalsOf(std::vector<WantedDevice>{plan("10.201.1.109", "x").front()}, around).empty());
}

TEST(Refusals, AFamilyLearntLaterBringsItsOwnChecks)
{
    WantedDevice device{
        "02-00-00-00-00-01", "10.201.1.50", "255.255.255.0", "10.201.1.1", true, {}, 3};
    EXPECT_TRUE(RefusalsOf(device).empty()); // either family, as far as is known
    device.family = DeviceFamily::Text;
    const std::vector<Refusal> refusals = RefusalsOf(device);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals.front().kind, Refusal::Kind::DhcpForText);
    EXPECT_EQ(refusals.front().text, "line 3: DHCP applies to the json family only");
}

// A MAC text with a quote and a backslash is refused while no device has been heard with it. It is
// accepted once a device answered with exactly that text.
TEST(Refusals, AnOddMacIsSentOnlyToTheDeviceThatAnsweredWithIt)
{
    const WantedDevice device{
        "02\"\\00", "10.201.1.50", "255.255.255.0", "10.201.1.1", {}, DeviceFamily::Json, 0};
    Surroundings around;
    EXPECT_EQ(RefusalsOf(device, around).size(), 1u);
    around.heard = {{"02\"\\00", "10.201.1.100"}};
    EXPECT_TRUE(RefusalsOf(device, around).empty());
}

} // namespace
