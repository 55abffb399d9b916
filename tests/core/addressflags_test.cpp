// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/addressflags.h"
#include "core/rowindex.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Rows whose keys are their numbers as text, placed at chosen slots: the index is tested on
// runs of colliding keys, wrapping round its end, whatever the hash function does.
struct IndexCase
{
    const char* name;
    std::vector<std::uint32_t> homes; // row r's hash
    std::vector<std::size_t> erased;  // rows taken out, in this order
};

class RowIndexTest : public testing::TestWithParam<IndexCase>
{
};

TEST_P(RowIndexTest, RowsTakenOutLeaveEveryOtherRowFound)
{
    const IndexCase& c = GetParam();
    RowIndex index(std::pmr::get_default_resource());
    const auto keyOf = [](std::size_t row) { return std::to_string(row); };
    for (std::size_t row = 0; row < c.homes.size(); ++row) {
        index.Insert(c.homes[row], row);
    }
    std::vector<bool> gone(c.homes.size(), false);
    for (const std::size_t row : c.erased) {
        index.Erase(c.homes[row], row);
        gone[row] = true;
        for (std::size_t other = 0; other < c.homes.size(); ++other) {
            const auto found = index.Find(keyOf(other), c.homes[other], keyOf);
            EXPECT_EQ(found.has_value(), !gone[other]) << "row " << other << " after " << row;
            if (found) {
                EXPECT_EQ(*found, other);
            }
        }
    }
    index.Insert(c.homes.front(), 99);
    EXPECT_EQ(index.Find("99", c.homes.front(), keyOf), std::optional<std::size_t>{99});
}

// 1023 is the last of the first 1024 slots.
INSTANTIATE_TEST_SUITE_P(
    Runs, RowIndexTest,
    testing::Values(
        IndexCase{"one_home_first_out", {5, 5, 5, 5}, {0, 1, 2, 3}},
        IndexCase{"one_home_last_out", {5, 5, 5, 5}, {3, 2, 1, 0}},
        IndexCase{"one_home_middle_out", {5, 5, 5, 5}, {1, 2, 0, 3}},
        IndexCase{"mixed_homes", {5, 6, 5, 7, 6, 5}, {0, 4, 2, 1, 5, 3}},
        IndexCase{"home_after_the_gap_stays", {5, 6, 6, 8}, {0, 1, 2, 3}},
        IndexCase{"wrapping_round_the_end", {1022, 1023, 1023, 1022, 0, 0}, {1, 0, 4, 3, 5, 2}},
        IndexCase{"wrapped_home_after_the_gap", {1023, 1023, 0, 1}, {0, 2, 1, 3}}),
    [](const testing::TestParamInfo<IndexCase>& run) { return std::string{run.param.name}; });

class AddressFlagsTest : public testing::Test
{
protected:
    void Show(std::size_t row, const char* ip, std::uint32_t source = 0)
    {
        std::vector<std::size_t> touched;
        m_flags.Track(row, ip, source, touched);
    }

    bool SameIp(std::size_t row) const
    {
        return (m_flags.FlagsOf(row) & AddressFlags::SameIp) != 0;
    }

    QString Why(std::size_t row) const
    {
        return m_flags.WhyOf(row, [](std::size_t other) { return QString::number(other); });
    }

    AddressFlags m_flags;
};

TEST_F(AddressFlagsTest, RowsSharingAnIpTextAreFlaggedUntilOneMoves)
{
    Show(0, "10.0.0.1");
    Show(1, "10.0.0.2");
    Show(2, "10.0.0.1");
    EXPECT_TRUE(SameIp(0));
    EXPECT_FALSE(SameIp(1));
    EXPECT_TRUE(SameIp(2));
    EXPECT_EQ(m_flags.Conflicts(), 2u);
    EXPECT_EQ(Why(2), QStringLiteral("Same IP address as 0"));

    Show(0, "10.0.0.2"); // leaves row 2 alone, joins row 1
    EXPECT_FALSE(SameIp(2));
    EXPECT_TRUE(SameIp(0));
    EXPECT_TRUE(SameIp(1));
    EXPECT_EQ(Why(0), QStringLiteral("Same IP address as 1"));

    Show(1, ""); // an empty text is nobody's address
    Show(2, ""); // the group of 10.0.0.1 is emptied and taken out
    Show(3, "10.0.0.1");
    EXPECT_FALSE(SameIp(3));
    EXPECT_FALSE(SameIp(0));
    EXPECT_EQ(m_flags.Conflicts(), 0u);

    Show(4, "010.0.0.1"); // another text of the same address: not the same text
    Show(5, "10.0.0.1");
    EXPECT_FALSE(SameIp(4));
    EXPECT_TRUE(SameIp(3));
    EXPECT_EQ(Why(5), QStringLiteral("Same IP address as 3"));

    m_flags.Clear();
    Show(0, "10.0.0.1");
    EXPECT_FALSE(SameIp(0));
    EXPECT_EQ(m_flags.Conflicts(), 0u);
}

} // namespace
