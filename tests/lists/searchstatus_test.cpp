// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/searchstatus.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Only rounds after the first are reported. A trailing round that found nothing does not stretch
// the range. So {8, 3, 1, 0} says rounds 2 to 3, and {8, 3, 0, 1} says rounds 2 to 4, each with 3
// + 1 = 4 found. {12, 0} says nothing.
TEST(SearchStatusTest, AFinishedSearchSaysWhatItsLaterRoundsFound)
{
    const struct
    {
        std::vector<std::size_t> foundPerRound;
        // Empty when no round past the first found a device.
        const char* said; // after the time
    } cases[] = {
        {{}, ""},
        {{12}, ""},
        {{12, 0}, ""},
        {{10, 2, 0}, " · 2 found in the 2nd round"},
        {{10, 1, 0}, " · 1 found in the 2nd round"},
        {{0, 12, 0}, " · 12 found in the 2nd round"},
        {{8, 3, 1, 0}, " · 4 found in rounds 2 to 3"},
        {{8, 3, 0, 1}, " · 4 found in rounds 2 to 4"},
    };
    for (const auto& c : cases) {
        SearchFacts facts;
        facts.adapter = QStringLiteral("nfeth0");
        facts.address = QStringLiteral("10.201.1.1");
        facts.prefixLength = 24;
        facts.started = QTime(14, 3, 7);
        facts.devices = 12;
        facts.foundPerRound = c.foundPerRound;
        EXPECT_EQ(FinishedText(facts).toStdString(),
                  std::string{"12 devices on nfeth0 (10.201.1.1/24) · 14:03:07"} + c.said);
    }
}

} // namespace
