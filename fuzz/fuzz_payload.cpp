// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzing.h"
#include "protocol/codepage.h"
#include "protocol/jsonreply.h"
#include "protocol/payload.h"

#include <array>
#include <fuzzer/FuzzedDataProvider.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>

namespace {

std::string_view TextOf(const rapidjson::Value& value)
{
    return {value.GetString(), value.GetStringLength()};
}

// What a JSON string must carry for a code-page text: the text itself when it is well-formed
// UTF-8, else a well-formed text of its own.
void CheckCarried(std::string_view carried, const std::string& text)
{
    FUZZ_CHECK(IsWellFormedUtf8(carried));
    FUZZ_CHECK(IsWellFormedUtf8(text) ? carried == text : carried != text);
}

void CheckJson(bool dhcp, const std::array<std::string, 4>& texts)
{
    const auto& [ip, netmask, gateway, mac] = texts;
    const std::string payload = JsonConfigurePayload(dhcp, ip, netmask, gateway, mac);

    // One complete, valid JSON value and nothing after it.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseValidateEncodingFlag>(payload.data(), payload.size());
    FUZZ_CHECK(!document.HasParseError());
    FUZZ_CHECK(document.IsObject() && document.MemberCount() == 1 && document.HasMember("IWan"));
    const rapidjson::Value& wan = document["IWan"];
    FUZZ_CHECK(wan.IsObject() && wan.MemberCount() == 5);
    const char* const names[] = {"Dhcp", "IPAddr", "NetMask", "Gateway", "MAC"};
    std::size_t index = 0;
    for (const auto& member : wan.GetObject()) {
        FUZZ_CHECK(TextOf(member.name) == names[index]);
        if (index == 0) {
            FUZZ_CHECK(member.value.IsInt() && member.value.GetInt() == (dhcp ? 1 : 0));
        } else {
            FUZZ_CHECK(member.value.IsString());
            CheckCarried(TextOf(member.value), texts[index - 1]);
        }
        ++index;
    }

    // Written compactly: writing the tree again gives the same bytes.
    rapidjson::StringBuffer again;
    rapidjson::Writer<rapidjson::StringBuffer> writer(again);
    document.Accept(writer);
    FUZZ_CHECK(std::string_view(again.GetString(), again.GetSize()) == payload);

    // The inner object read as a reply gives back what was put in, as the reader has it.
    const std::string_view prefix = R"({"IWan":)";
    FUZZ_CHECK(payload.starts_with(prefix) && payload.ends_with("}}"));
    const auto row = ReadJsonReply(
        std::string_view(payload).substr(prefix.size(), payload.size() - prefix.size() - 1));
    FUZZ_CHECK(row);
    FUZZ_CHECK((*row)[2] == (dhcp ? "True" : "False"));
    for (std::size_t text = 0; text < texts.size(); ++text) {
        FUZZ_CHECK((*row)[3 + text] == CodePageFromUtf8(Utf8FromCodePage(texts[text])));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool dhcp = input.ConsumeBool();
    std::array<std::string, 4> texts; // ip, netmask, gateway, mac
    for (std::size_t text = 0; text < 3; ++text) {
        texts[text] = input.ConsumeRandomLengthString();
    }
    texts[3] = input.ConsumeRemainingBytesAsString();

    CheckJson(dhcp, texts);
    FUZZ_CHECK(TextConfigurePayload(texts[3], texts[0], texts[1], texts[2]) ==
               texts[3] + "," + texts[0] + "," + texts[1] + "," + texts[2]);
    return 0;
}
