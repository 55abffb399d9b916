// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzing.h"
#include "search/common/filetext.h"
#include "search/configuration/plan.h"

#include <string>

// Any file is read or refused as a plan (or, built with FUZZ_RESULTS, as a results file for a
// restore), never a crash, a hang or a leak; what is read is UTF-8 within the bounds, and every
// refusal is UTF-8 and short, whatever the file.

namespace {

#ifdef FUZZ_RESULTS
constexpr bool kRestore = true;
#else
constexpr bool kRestore = false;
#endif

// Ten refusals of a line each, the values in them cut.
constexpr std::size_t kMostMessageBytes = 8192;

void CheckText(const std::string& text)
{
    FUZZ_CHECK(text.size() <= kMostFieldBytes);
    FUZZ_CHECK(IsWellFormedUtf8(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QStringList skipped;
    try {
        const std::vector<WantedDevice> devices =
            ReadPlan(AsText(data, size), QStringLiteral("f"), kRestore, &skipped);
        FUZZ_CHECK(!devices.empty() && devices.size() <= kMostRecords);
        for (const WantedDevice& device : devices) {
            FUZZ_CHECK(device.line >= 2);
            for (const std::string* text :
                 {&device.mac, &device.ip, &device.netmask, &device.gateway}) {
                CheckText(*text);
            }
            FUZZ_CHECK(!kRestore || !device.family);
            // The plan's own columns: a name and a text each, within the bounds.
            FUZZ_CHECK(device.kept.size() == (device.keptNames ? device.keptNames->size() : 0));
            FUZZ_CHECK(device.kept.size() <= kMostFields);
            for (std::size_t column = 0; column < device.kept.size(); ++column) {
                CheckText(device.kept[column]);
                CheckText((*device.keptNames)[column]);
                FUZZ_CHECK(!(*device.keptNames)[column].empty());
            }
        }
    } catch (const PlanError& error) {
        const std::string what = error.what();
        FUZZ_CHECK(IsWellFormedUtf8(what));
        FUZZ_CHECK(what.size() <= kMostMessageBytes);
    }
    for (const QString& left : skipped) {
        FUZZ_CHECK(IsWellFormedUtf8(left.toStdString()));
    }
    return 0;
}
