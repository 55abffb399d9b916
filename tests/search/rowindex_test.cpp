// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/rows/rowindex.h"

#include <gtest/gtest.h>
#include <memory_resource>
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

} // namespace
