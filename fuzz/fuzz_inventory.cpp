// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzing.h"
#include "search/common/filetext.h"
#include "search/records/inventory.h"

#include <string>

// Any file is read or refused, never a crash, a hang or a leak; what is read is UTF-8 within
// the bounds, and so is every refusal.

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const Inventory inventory = ReadInventory(AsText(data, size), QStringLiteral("f"));
        FUZZ_CHECK(inventory.devices.size() <= kMostRecords);
        FUZZ_CHECK(inventory.holds.size() == ComparedFields().size());
        for (const InventoryDevice& device : inventory.devices) {
            FUZZ_CHECK(!device.mac.empty());
            FUZZ_CHECK(device.family == "json" || device.family == "text");
            FUZZ_CHECK(IsWellFormedUtf8(device.mac));
            FUZZ_CHECK(device.values.size() == ComparedFields().size());
            for (const std::string& value : device.values) {
                FUZZ_CHECK(value.size() <= kMostFieldBytes);
                FUZZ_CHECK(IsWellFormedUtf8(value));
            }
        }
    } catch (const InventoryError& error) {
        FUZZ_CHECK(IsWellFormedUtf8(error.what()));
    }
    return 0;
}
