// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/dottedquad.h"
#include "search/common/searchplace.h"
#include "search/rows/addressflags.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Json and Text build a RowId for a row index in each device family, as the flags are tracked per
// family.
constexpr RowId Json(std::size_t row)
{
    return {DeviceFamily::Json, row};
}

constexpr RowId Text(std::size_t row)
{
    return {DeviceFamily::Text, row};
}

class AddressFlagsTest : public testing::Test
{
protected:
    AddressFlagsTest()
    {
        std::vector<RowId> touched;
        // Place returns the number by which Track later names the adapter's place.
        m_eth0 = m_flags.Place({"eth0", {{"10.0.0.254", 24}}, 2}, touched);
        m_eth1 = m_flags.Place({"eth1", {{"10.0.1.254", 24}, {"192.168.7.1", 16}}, 3}, touched);
    }

    // Without a MAC, every row is a device of its own.
    std::vector<RowId> Show(RowId row, const char* ip, std::uint32_t place = 0,
                            const char* source = "", const char* mac = nullptr)
    {
        std::vector<RowId> touched;
        // Without a given MAC, this builds one from SlotOf(row.family) and the row index, so no
        // two rows share a MAC and TwoSources cannot arise between them.
        const std::string own = std::to_string(SlotOf(row.family)) + "/" + std::to_string(row.row);
        // A source that is not a dotted quad, such as the default "", is passed as 0.
        m_flags.Track(row, place, ip, mac != nullptr ? mac : own,
                      DottedQuadValue(source).value_or(0), touched);
        return touched;
    }

    // Tests a single bit of the row's flags, since a row can carry several at once.
    bool Has(RowId row, AddressFlags::Flag flag) const
    {
        return (m_flags.FlagsOf(row) & flag) != 0;
    }

    AddressFlags m_flags;
    std::uint32_t m_eth0 = 0;
    std::uint32_t m_eth1 = 0;
};

// SameIp marks rows whose IP texts are identical, and PeerOf names another row of that group.
// Moving a row's IP updates both its old and its new group. Conflicts counts the flagged rows of
// one family.
TEST_F(AddressFlagsTest, RowsSharingAnIpTextAreFlaggedUntilOneMoves)
{
    Show(Json(0), "10.0.0.1");
    Show(Json(1), "10.0.0.2");
    Show(Json(2), "10.0.0.1");
    EXPECT_TRUE(Has(Json(0), AddressFlags::SameIp));
    EXPECT_FALSE(Has(Json(1), AddressFlags::SameIp));
    EXPECT_TRUE(Has(Json(2), AddressFlags::SameIp));
    EXPECT_EQ(m_flags.Conflicts(DeviceFamily::Json), 2u);
    EXPECT_EQ(m_flags.PeerOf(Json(2)), Json(0));

    Show(Json(0), "10.0.0.2"); // leaves row 2 alone, joins row 1
    EXPECT_FALSE(Has(Json(2), AddressFlags::SameIp));
    EXPECT_TRUE(Has(Json(0), AddressFlags::SameIp));
    EXPECT_TRUE(Has(Json(1), AddressFlags::SameIp));
    EXPECT_EQ(m_flags.PeerOf(Json(0)), Json(1));

    Show(Json(1), ""); // an empty text is nobody's address
    Show(Json(2), ""); // the group of 10.0.0.1 is emptied and taken out
    Show(Json(3), "10.0.0.1");
    EXPECT_FALSE(Has(Json(3), AddressFlags::SameIp));
    EXPECT_FALSE(Has(Json(0), AddressFlags::SameIp));
    EXPECT_EQ(m_flags.Conflicts(DeviceFamily::Json), 0u);

    Show(Json(4), "010.0.0.1"); // another text of the same address: not the same text
    Show(Json(5), "10.0.0.1");
    EXPECT_FALSE(Has(Json(4), AddressFlags::SameIp));
    EXPECT_TRUE(Has(Json(3), AddressFlags::SameIp));
    EXPECT_EQ(m_flags.PeerOf(Json(5)), Json(3));
}

// Equal IP texts at one place clash across families. The same text at different places does not
// clash.
TEST_F(AddressFlagsTest, OneAddressClashesAcrossFamiliesButNotAcrossPlaces)
{
    const std::vector<RowId> touched = [&] {
        Show(Json(0), "10.0.0.7", m_eth0);
        return Show(Text(0), "10.0.0.7", m_eth0);
    }();
    EXPECT_TRUE(Has(Json(0), AddressFlags::SameIp));
    EXPECT_TRUE(Has(Text(0), AddressFlags::SameIp));
    // The second Track reports Json(0) as touched, so a caller knows the earlier row's flags
    // changed too.
    EXPECT_NE(std::find(touched.begin(), touched.end(), Json(0)), touched.end());
    EXPECT_EQ(m_flags.Conflicts(DeviceFamily::Json), 1u);
    EXPECT_EQ(m_flags.Conflicts(DeviceFamily::Text), 1u);

    Show(Json(1), "10.0.0.9", m_eth0);
    Show(Text(1), "10.0.0.9", m_eth1); // behind another adapter: another network
    EXPECT_FALSE(Has(Json(1), AddressFlags::SameIp));
    EXPECT_FALSE(Has(Text(1), AddressFlags::SameIp));

    // A new search of one family forgets its rows; the other family's row is told.
    std::vector<RowId> left;
    // Clear forgets the Text rows and reports in left the Json rows whose flags it dropped. The
    // counts of both families fall to zero.
    m_flags.Clear(DeviceFamily::Text, left);
    EXPECT_FALSE(Has(Json(0), AddressFlags::SameIp));
    EXPECT_EQ(left, std::vector<RowId>{Json(0)});
    EXPECT_EQ(m_flags.Conflicts(DeviceFamily::Text), 0u);
    EXPECT_EQ(m_flags.Conflicts(DeviceFamily::Json), 0u);
    Show(Text(0), "10.0.0.9", m_eth0);
    EXPECT_TRUE(Has(Json(1), AddressFlags::SameIp));
}

// One run of the place test: the IP, which adapter heard it and the exact flags expected.
struct PlaceCase
{
    const char* name;
    const char* ip;
    bool eth1; // heard behind eth1, else eth0
    std::uint8_t flags;
};

class PlaceFlagsTest : public AddressFlagsTest, public testing::WithParamInterface<PlaceCase>
{
};

TEST_P(PlaceFlagsTest, AnAddressIsJudgedAgainstEveryNetworkOfItsAdapter)
{
    const PlaceCase& c = GetParam();
    const RowId row = Json(0);
    Show(row, c.ip, c.eth1 ? m_eth1 : m_eth0);
    EXPECT_EQ(m_flags.FlagsOf(row), c.flags);
    // OutsideRows counts the family's Outside rows, so it is 1 exactly when this row carries the
    // flag.
    EXPECT_EQ(m_flags.OutsideRows(DeviceFamily::Json),
              (c.flags & AddressFlags::Outside) != 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PlaceFlagsTest,
    testing::Values(PlaceCase{"inside", "10.0.0.7", false, 0},
                    PlaceCase{"outside", "10.0.1.7", false, AddressFlags::Outside},
                    PlaceCase{"own", "10.0.0.254", false, AddressFlags::OwnAddress},
                    PlaceCase{"second_network", "192.168.200.4", true, 0},
                    PlaceCase{"second_address_own", "192.168.7.1", true, AddressFlags::OwnAddress},
                    PlaceCase{"outside_both", "10.0.0.7", true, AddressFlags::Outside},
                    PlaceCase{"no_dotted_quad", "10.0.0", false, 0}),
    [](const testing::TestParamInfo<PlaceCase>& run) { return std::string{run.param.name}; });

// One row and MAC heard from a second distinct source gets TwoSources. Going back to the first
// source keeps the flag.
TEST_F(AddressFlagsTest, AMacAnsweringFromTwoSourcesIsFlaggedAndItsLastSourceKept)
{
    Show(Json(0), "10.0.0.7", m_eth0, "10.0.0.7");
    EXPECT_FALSE(Has(Json(0), AddressFlags::TwoSources));
    Show(Json(0), "10.0.0.7", m_eth0, "10.0.0.8");
    EXPECT_TRUE(Has(Json(0), AddressFlags::TwoSources));
    Show(Json(0), "10.0.0.7", m_eth0, "10.0.0.7");
    // SourcesOf keeps the first two distinct sources in the order heard, while LastSourceOf
    // follows the latest.
    EXPECT_EQ(m_flags.SourcesOf(Json(0)),
              (std::pair{*DottedQuadValue("10.0.0.7"), *DottedQuadValue("10.0.0.8")}));
    EXPECT_EQ(m_flags.LastSourceOf(Json(0)), *DottedQuadValue("10.0.0.7"));
}

// Rows are keyed by exact text, so one MAC spelt twice is two rows: both are flagged, the
// earlier one touched, and the sources of every spelling count together.
TEST_F(AddressFlagsTest, AMacAnsweringUnderTwoSpellingsFlagsBothRows)
{
    Show(Json(0), "10.0.0.7", m_eth0, "10.0.0.7", "02-00-00-00-00-01");
    Show(Json(1), "10.0.0.9", m_eth0, "10.0.0.9", "02-00-00-00-00-02");
    EXPECT_FALSE(Has(Json(0), AddressFlags::TwoSources));
    const std::vector<RowId> touched =
        Show(Json(2), "10.0.0.8", m_eth0, "10.0.0.8", "02:00:00:00:00:01");
    EXPECT_NE(std::find(touched.begin(), touched.end(), Json(0)), touched.end());
    EXPECT_TRUE(Has(Json(0), AddressFlags::TwoSources));
    EXPECT_TRUE(Has(Json(2), AddressFlags::TwoSources));
    EXPECT_FALSE(Has(Json(1), AddressFlags::TwoSources));
    EXPECT_EQ(m_flags.SourcesOf(Json(2)),
              (std::pair{*DottedQuadValue("10.0.0.7"), *DottedQuadValue("10.0.0.8")}));
    // The later spelling points to the earliest row of the same MAC. A row with no other spelling
    // gets nullopt.
    EXPECT_EQ(m_flags.SpellingOf(Json(2)), Json(0));
    EXPECT_EQ(m_flags.SpellingOf(Json(1)), std::nullopt);
    // The other family's lists are its own.
    Show(Text(0), "10.0.0.7", m_eth0, "10.0.0.7", "02-00-00-00-00-02");
    EXPECT_FALSE(Has(Text(0), AddressFlags::TwoSources));
    std::vector<RowId> cleared;
    // After the Json rows are cleared, their sources are forgotten, so the new Json(0) with one
    // source is not flagged.
    m_flags.Clear(DeviceFamily::Json, cleared);
    Show(Json(0), "10.0.0.8", m_eth0, "10.0.0.8", "02:00:00:00:00:01");
    EXPECT_FALSE(Has(Json(0), AddressFlags::TwoSources));
}

// An adapter is placed by name, so the same name returns its existing place. Its rows are judged
// again only when its networks change.
TEST_F(AddressFlagsTest, AnAdapterKeepsItsPlaceAndItsRowsAreJudgedAgainWhenItIsRenumbered)
{
    Show(Text(0), "10.0.5.7", m_eth0);
    EXPECT_TRUE(Has(Text(0), AddressFlags::Outside));
    std::vector<RowId> touched;
    // Placing eth0 again with unchanged networks returns m_eth0 and touches no row.
    EXPECT_EQ(m_flags.Place({"eth0", {{"10.0.0.254", 24}}, 2}, touched), m_eth0);
    EXPECT_TRUE(touched.empty());
    EXPECT_EQ(m_flags.Place({"eth0", {{"10.0.5.1", 24}}, 2}, touched), m_eth0);
    EXPECT_EQ(touched, std::vector<RowId>{Text(0)});
    EXPECT_FALSE(Has(Text(0), AddressFlags::Outside));
}

} // namespace
