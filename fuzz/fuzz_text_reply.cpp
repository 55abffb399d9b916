// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzing.h"
#include "protocol/frame.h"
#include "protocol/textreply.h"

#include <vector>

namespace {

// The result always holds at least one field: empty text gives one empty field, and "a,,b" gives
// "a", "", "b".
std::vector<std::string_view> SplitAtCommas(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return fields;
        }
        text.remove_prefix(comma + 1);
    }
}

// A percent sign or a byte of 128 or more may change the bytes of a field, so the plain comma
// split is only compared when neither occurs.
bool HasEscapeOrWideByte(std::string_view text)
{
    for (const char c : text) {
        if (c == '%' || static_cast<unsigned char>(c) >= 128) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto payload = ReadReply(AsText(data, size), kFuzzInstance);
    if (!payload) {
        return 0;
    }
    const std::optional<TextRow> row = ReadTextReply(*payload);
    // A payload that opens with a brace must never be read as a text row.
    if (payload->starts_with('{')) {
        FUZZ_CHECK(!row);
    }
    if (row) {
        // Fields only ever lose bytes (escapes, separators), never gain them.
        std::size_t bytes = kTextColumnCount - 1;
        for (const std::string& cell : *row) {
            bytes += cell.size();
        }
        FUZZ_CHECK(bytes <= payload->size());
    }
    // Without escapes and two-byte characters the fields are plain comma splits.
    if (!HasEscapeOrWideByte(*payload)) {
        const std::vector<std::string_view> fields = SplitAtCommas(*payload);
        // Fields beyond kTextColumnCount are allowed, and only the leading columns are compared.
        const bool taken = !payload->starts_with('{') && fields.size() >= kTextColumnCount;
        FUZZ_CHECK(row.has_value() == taken);
        for (std::size_t column = 0; row && column < kTextColumnCount; ++column) {
            FUZZ_CHECK((*row)[column] == fields[column]);
        }
    }
    return 0;
}
