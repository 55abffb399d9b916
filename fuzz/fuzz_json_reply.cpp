// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzing.h"
#include "protocol/codepage.h"
#include "protocol/frame.h"
#include "protocol/jsonreply.h"

#include <array>
#include <charconv>
#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <string>
#include <system_error>

// Checks every reading against RapidJSON's own tree of the same payload (numbers kept as their
// text there, so a number and a string look alike: the checks allow for both), and the quick
// reader of flat objects against RapidJSON's reader.

namespace {

struct Member
{
    const char* name;
    bool truth;
};

constexpr std::array<Member, kJsonColumnCount> kMembers{{
    {"Product", false},
    {"Version", false},
    {"Dhcp", true},
    {"IPAddr", false},
    {"NetMask", false},
    {"Gateway", false},
    {"MAC", false},
    {"HttpOpen", true},
    {"HttpPort", false},
    {"HttpsOpen", true},
    {"HttpsPort", false},
}};

std::string_view SkipLeader(std::string_view payload)
{
    if (payload.starts_with("\xEF\xBB\xBF")) {
        payload.remove_prefix(3);
    }
    while (!payload.empty() && static_cast<unsigned char>(payload.front()) <= 32) {
        payload.remove_prefix(1);
    }
    return payload;
}

std::string_view TextOf(const rapidjson::Value& value)
{
    return {value.GetString(), value.GetStringLength()};
}

// The value of a text that reads whole as a number; nothing when it does not.
std::optional<double> NumberOf(std::string_view text)
{
    if (text.empty() || !(text.front() == '-' || (text.front() >= '0' && text.front() <= '9'))) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) {
        return std::nullopt;
    }
    return error == std::errc{} ? value : std::numeric_limits<double>::quiet_NaN();
}

void CheckCell(const std::string& cell, const rapidjson::Value* value, bool truth)
{
    if (value == nullptr || value->IsNull() || value->IsObject() || value->IsArray()) {
        FUZZ_CHECK(cell.empty());
        return;
    }
    if (value->IsBool()) {
        FUZZ_CHECK(cell == (value->GetBool() ? "True" : "False"));
        return;
    }
    const std::string_view text = TextOf(*value);
    const std::optional<double> number = NumberOf(text);
    if (truth) {
        // Empty for a string; for a number its truth, where a double can tell.
        FUZZ_CHECK(cell.empty() || cell == "True" || cell == "False");
        FUZZ_CHECK(cell.empty() || number);
        if (!cell.empty() && number && *number == *number) {
            FUZZ_CHECK(cell == (*number != 0 ? "True" : "False"));
        }
        return;
    }
    FUZZ_CHECK(IsWellFormedUtf8(cell));
    if (cell == CodePageFromUtf8(text)) {
        return;
    }
    // Otherwise a number in its decimal form, which must read back as the same value.
    FUZZ_CHECK(number && *number == *number);
    FUZZ_CHECK(NumberOf(cell) == number);
    FUZZ_CHECK(cell.find_first_of("eE") != std::string::npos || cell.size() <= 22);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto payload = ReadReply(AsText(data, size), kFuzzInstance);
    if (!payload) {
        return 0;
    }
    const std::optional<JsonRow> row = ReadJsonReply(*payload);

    // The quick reader for flat objects reads exactly as RapidJSON's reader alone does.
    JsonCells quick;
    JsonCells reference;
    const bool read = ReadJsonReply(*payload, quick);
    FUZZ_CHECK(read == ReadJsonReplyByRapidJson(*payload, reference));
    for (std::size_t column = 0; read && column < kJsonColumnCount; ++column) {
        FUZZ_CHECK(quick[column] == reference[column]);
    }

    const std::string_view json = SkipLeader(*payload);
    // A plain memory stream: Document::Parse(text, length) would skip a second byte-order mark.
    rapidjson::MemoryStream stream(json.data(), json.size());
    rapidjson::Document document;
    document.ParseStream<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag |
                         rapidjson::kParseNumbersAsStringsFlag>(stream);
    const bool isObject = !document.HasParseError() && document.IsObject();
    const auto find = [&](const char* name) -> const rapidjson::Value* {
        // Both find the first member of that name.
        return isObject && document.HasMember(name) ? &document[name] : nullptr;
    };

    const rapidjson::Value* mac = find("MAC");
    if (!row) {
        // No object, no MAC, or a MAC that is not a string (a number looks like one here).
        FUZZ_CHECK(mac == nullptr || !mac->IsString() || NumberOf(TextOf(*mac)));
        return 0;
    }
    FUZZ_CHECK(mac != nullptr && mac->IsString());
    for (std::size_t column = 0; column < kJsonColumnCount; ++column) {
        CheckCell((*row)[column], find(kMembers[column].name), kMembers[column].truth);
    }
    // Nothing after the value is read.
    FUZZ_CHECK(ReadJsonReply(std::string{*payload} + R"(}{"MAC":"x"})") == row);
    return 0;
}
