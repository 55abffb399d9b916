// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzing.h"
#include "protocol/dottedquad.h"

namespace {

// The definition read literally: four dot-separated groups of one to three digits, each <= 255.
bool IsFourGroups(std::string_view text)
{
    int groups = 0;
    for (;;) {
        // When no dot is left, npos makes substr take the whole rest, so the last group goes
        // through the same checks. A trailing dot leaves an empty group and refuses, as with
        // "1.2.3.".
        const std::size_t dot = text.find('.');
        const std::string_view group = text.substr(0, dot);
        if (group.empty() || group.size() > 3 ||
            group.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        // A group has at most three digits, so the value stays below 1000 and cannot overflow.
        // Leading zeros pass, so "010" reads as 10.
        int value = 0;
        for (const char digit : group) {
            value = value * 10 + (digit - '0');
        }
        if (value > 255) {
            return false;
        }
        ++groups;
        if (dot == std::string_view::npos) {
            return groups == 4;
        }
        text.remove_prefix(dot + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = AsText(data, size);
    // The reader under test must agree with this literal reading on every input, accepted or
    // refused.
    FUZZ_CHECK(IsDottedQuad(text) == IsFourGroups(text));
    return 0;
}
