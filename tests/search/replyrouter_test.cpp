// SPDX-License-Identifier: GPL-3.0-or-later
// The reply road without a socket: datagrams handed straight to the router.
#include "protocol/frame.h"
#include "search/rows/replyrouter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The instance number each fixture router is set to. Frames built under any other number count as
// another search's replies.
constexpr std::uint32_t kInstance = 4242;

// A JSON-family reply payload. The router turns it into one row of the JSON list.
const std::string kJsonReply =
    R"({"Product":"P","Version":"1","Dhcp":false,"IPAddr":"10.201.1.9","NetMask":"255.255.255.0",)"
    R"("Gateway":"10.201.1.1","MAC":"02-00-00-00-00-01","HttpOpen":true,"HttpPort":80,)"
    R"("HttpsOpen":false,"HttpsPort":443})";
// A text-family reply: six comma-separated fields. The "too_few_fields" case shows that two fields
// are unreadable.
const std::string kTextReply = "X1,2.05,10.201.1.9,255.255.255.0,10.201.1.1,02-00-00-00-00-02";

// Wraps a payload in a discover frame under `instance`, which defaults to this run's number, so a
// datagram's only difference from a good reply is its payload or its number.
std::string Reply(const std::string& payload, std::uint32_t instance = kInstance)
{
    return BuildFrame(cmdDiscover, instance, payload);
}

// Every reply the router tells of.
class Recorder final : public ReplyObserver
{
public:
    // One Heard call, kept as the fields the tests compare.
    struct Seen
    {
        DeviceFamily family;
        std::size_t row;
        bool added;
        std::size_t place;
    };

    // Appends in call order, so `seen` holds one entry per reply that made or refreshed a row. The
    // route test expects exactly one entry per row.
    void Heard(const HeardReply& reply) override
    {
        seen.push_back({reply.family, reply.row, reply.added, reply.place});
    }
    // Collects the families that a later Start empties.
    void Cleared(DeviceFamily family) override { cleared.push_back(family); }

    std::vector<Seen> seen;
    std::vector<DeviceFamily> cleared;
};

class ReplyRouterTest : public testing::Test
{
protected:
    // The instance and observer are set before any Start, so Published() begins as this instance
    // with Listening::None until a mode is set.
    ReplyRouterTest()
    {
        m_router.SetInstance(kInstance);
        m_router.AddObserver(m_recorder);
    }

    // Two places, nfeth0 and nfeth1, whose last values 2 and 3 are the interface numbers a
    // datagram's info is matched against. The mode goes to Start and is set again with SetMode.
    void Start(Listening mode)
    {
        m_router.Start({{"nfeth0", {{"10.201.1.1", 24}}, 2}, {"nfeth1", {{"10.201.2.1", 24}}, 3}},
                       {0, 1}, mode);
        m_router.SetMode(mode);
    }

    ReplyRouter m_router;
    Recorder m_recorder;
};

// One datagram and one mode, with the rows each family should gain and the drops it should cost.
struct RouteCase
{
    const char* name;
    Listening mode;
    std::string datagram;
    std::size_t jsonRows;
    std::size_t textRows;
    DropCounts drops;
};

class RouteTest : public testing::TestWithParam<RouteCase>
{
};

// Each case three ways: read by the router; read in its batch on the receiving thread under
// the same instance number and family; and read there under another search's, which the
// router must read again rather than trust.
TEST_P(RouteTest, EachDatagramMakesARowOfTheFamilyListenedForOrIsCountedAsDropped)
{
    // Each road gets its own router and recorder, so rows and drops start at zero every time.
    const RouteCase& c = GetParam();
    enum class Road
    {
        Here,
        InTheBatch,
        InAStaleBatch
    };
    std::vector<std::string> cellsReadHere;
    // Road::Here runs first and stores the cells it read; the batched roads must produce the same
    // cells.
    for (const Road road : {Road::Here, Road::InTheBatch, Road::InAStaleBatch}) {
        SCOPED_TRACE(static_cast<int>(road));
        ReplyRouter router;
        Recorder recorder;
        router.SetInstance(kInstance);
        router.AddObserver(recorder);
        router.Start({{"nfeth0", {{"10.201.1.1", 24}}, 2}}, {0}, c.mode);
        router.SetMode(c.mode);
        if (road == Road::Here) {
            // No source info is given, so only the datagram's bytes decide the outcome.
            router.TakeDatagram(c.datagram, {});
        } else {
            DatagramBatch batch;
            batch.Append(c.datagram);
            ReplyReader reader;
            // A Judging that cannot match the router's: the instance differs, and the mode is Both
            // unless the case listens for Both, in which case it is Json. For a Json-mode case,
            // the stale batch is judged under Both, which would let a text reply through; the
            // router must still drop it by its own mode.
            const Judging stale{kInstance ^ 7,
                                c.mode == Listening::Both ? Listening::Json : Listening::Both};
            batch.Judge(reader, road == Road::InTheBatch ? router.Published() : stale);
            router.TakeBatched(batch, 0);
        }
        EXPECT_EQ(router.Rows(DeviceFamily::Json).Size(), c.jsonRows);
        EXPECT_EQ(router.Rows(DeviceFamily::Text).Size(), c.textRows);
        EXPECT_EQ(router.Drops(), c.drops);
        // ASSERT rather than EXPECT, so that seen.front() below is reached only when the counts
        // agree.
        ASSERT_EQ(recorder.seen.size(), c.jsonRows + c.textRows);
        if (!recorder.seen.empty()) {
            // Row 0 of the family the first reply landed in; every column is read so that any cell
            // differing between roads shows.
            const RowStore& rows = router.Rows(recorder.seen.front().family);
            std::vector<std::string> cells;
            for (std::size_t column = 0; column < rows.Columns(); ++column) {
                cells.emplace_back(rows.Cell(0, column));
            }
            if (road == Road::Here) {
                cellsReadHere = cells;
            } else {
                EXPECT_EQ(cells, cellsReadHere);
            }
        }
    }
}

// Published() follows SetMode and SetInstance at once, without a Start. 2147483646 sits just under
// the signed 32-bit maximum.
TEST_F(ReplyRouterTest, PublishesWhatTheReceivingThreadReadsUnder)
{
    EXPECT_EQ(m_router.Published(), (Judging{kInstance, Listening::None}));
    m_router.SetMode(Listening::Text);
    m_router.SetInstance(2147483646);
    EXPECT_EQ(m_router.Published(), (Judging{2147483646, Listening::Text}));
}

// The gate reads missing bytes as zero: a datagram of four bytes spelling this run's number is
// an empty reply; shorter ones, and noise, are not counted at all.
INSTANTIATE_TEST_SUITE_P(
    Datagrams, RouteTest,
    testing::Values(
        RouteCase{"json_reply_json_mode", Listening::Json, Reply(kJsonReply), 1, 0, {}},
        RouteCase{"text_reply_json_mode", Listening::Json, Reply(kTextReply), 0, 0, {0, 1, 0}},
        RouteCase{"text_reply_text_mode", Listening::Text, Reply(kTextReply), 0, 1, {}},
        RouteCase{"json_reply_text_mode", Listening::Text, Reply(kJsonReply), 0, 0, {0, 1, 0}},
        RouteCase{"json_reply_both", Listening::Both, Reply(kJsonReply), 1, 0, {}},
        RouteCase{"text_reply_both", Listening::Both, Reply(kTextReply), 0, 1, {}},
        RouteCase{
            "other_instance", Listening::Both, Reply(kJsonReply, kInstance ^ 1), 0, 0, {1, 0, 0}},
        RouteCase{"cut_json_json_mode", Listening::Json, Reply(R"({"MAC":)"), 0, 0, {0, 0, 1}},
        RouteCase{"cut_json_both", Listening::Both, Reply(R"({"MAC":)"), 0, 0, {0, 0, 1}},
        RouteCase{"too_few_fields", Listening::Text, Reply("a,b"), 0, 0, {0, 0, 1}},
        RouteCase{"empty_payload", Listening::Both, Reply(""), 0, 0, {0, 0, 1}},
        RouteCase{"before_any_search", Listening::None, Reply(kJsonReply), 0, 0, {}},
        RouteCase{"noise_without_tag", Listening::Both, std::string(40, 'x'), 0, 0, {}},
        RouteCase{"zero_bytes", Listening::Both, std::string(), 0, 0, {}},
        RouteCase{"one_byte", Listening::Both, std::string(1, '\x01'), 0, 0, {}},
        RouteCase{"four_bytes_of_this_instance",
                  Listening::Both,
                  std::string("\x01\x92\x10\x00", 4),
                  0,
                  0,
                  {0, 0, 1}},
        RouteCase{
            "four_bytes_of_another", Listening::Both, std::string("\x01\x93\x10\x00", 4), 0, 0, {}},
        RouteCase{"cut_in_the_tag", Listening::Both, Reply(kJsonReply, 7).substr(0, 9), 0, 0, {}}),
    [](const testing::TestParamInfo<RouteCase>& run) { return std::string{run.param.name}; });

// The first datagram names interface 3, which is nfeth1's, so its row is heard on place 1. The
// second names interface 0, matches no place, and falls back to its binding 0, place 0.
// LastSourceOf returns the source given with the JSON row's datagram.
TEST_F(ReplyRouterTest, ARowIsHeardOnThePlaceOfItsInterfaceOrElseOfItsBinding)
{
    Start(Listening::Both);
    m_router.TakeDatagram(Reply(kJsonReply), {0x0AC90109, 0, 3});
    m_router.TakeDatagram(Reply(kTextReply), {0x0AC90109, 0, 0});
    ASSERT_EQ(m_recorder.seen.size(), 2u);
    EXPECT_EQ(m_recorder.seen[0].place, 1u);
    EXPECT_EQ(m_recorder.seen[1].place, 0u);
    EXPECT_EQ(m_router.Flags().LastSourceOf({DeviceFamily::Json, 0}), 0x0AC90109u);
}

TEST_F(ReplyRouterTest, ANewSearchCountsAfreshAndEmptiesOnlyItsFamilies)
{
    Start(Listening::Both);
    m_router.TakeDatagram(Reply(kJsonReply), {});
    m_router.TakeDatagram(Reply(kTextReply), {});
    m_router.TakeDatagram(Reply(""), {});
    // Both rows show one address on one place: a clash across the families.
    EXPECT_EQ(m_router.Flags().Conflicts(DeviceFamily::Json), 1u);
    EXPECT_EQ(m_router.Flags().Conflicts(DeviceFamily::Text), 1u);
    // Forgets the clears of the fixture's first Start, so only the restart's clears are compared.
    m_recorder.cleared.clear();
    // A Text-only search resets every drop count and empties only the Text list. The JSON row
    // stays, but its clash partner is gone, so its conflict count falls to 0.
    Start(Listening::Text);
    EXPECT_EQ(m_router.Drops(), DropCounts{});
    EXPECT_EQ(m_router.Rows(DeviceFamily::Json).Size(), 1u);
    EXPECT_EQ(m_router.Rows(DeviceFamily::Text).Size(), 0u);
    EXPECT_EQ(m_recorder.cleared, std::vector<DeviceFamily>{DeviceFamily::Text});
    EXPECT_EQ(m_router.Flags().Conflicts(DeviceFamily::Json), 0u);
}

// `early` is destroyed while the router lives, so the router must stop calling it; only `late`
// hears the reply. Resetting the router then ends it before `late`.
TEST_F(ReplyRouterTest, ObserversAndTheRouterMayGoInEitherOrder)
{
    auto router = std::make_unique<ReplyRouter>();
    {
        Recorder early;
        router->AddObserver(early);
    } // leaves the router
    Recorder late;
    router->AddObserver(late);
    router->SetInstance(kInstance);
    router->SetMode(Listening::Json);
    router->TakeDatagram(Reply(kJsonReply), {});
    EXPECT_EQ(late.seen.size(), 1u);
    router.reset(); // `late` is told, and leaves nothing behind when it goes
}

} // namespace
