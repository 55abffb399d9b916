// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/codepage.h"

#include <rapidjson/encodings.h>
#include <rapidjson/memorystream.h>

// The program's code page is UTF-8, so converting is a matter of checking the bytes only.

namespace {

struct DiscardingStream
{
    void Put(char) {}
};

// The length of the valid UTF-8 sequence that starts `bytes`, or 0 when none does.
std::size_t SequenceLength(std::string_view bytes)
{
    rapidjson::MemoryStream stream(bytes.data(), bytes.size());
    DiscardingStream sink;
    return rapidjson::UTF8<>::Validate(stream, sink) ? stream.Tell() : 0;
}

} // namespace

bool AppendCodePageFromUtf8(std::string_view utf8, std::string& out)
{
    // Most device texts are ASCII through and through: one pass finds out.
    unsigned char any = 0;
    for (const char c : utf8) {
        any |= static_cast<unsigned char>(c);
    }
    if (any < 0x80) {
        out.append(utf8);
        return true;
    }
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = SequenceLength(utf8.substr(at));
        if (length == 0) {
            return false;
        }
        at += length;
    }
    out.append(utf8);
    return true;
}

std::string CodePageFromUtf8(std::string_view utf8)
{
    std::string text;
    AppendCodePageFromUtf8(utf8, text);
    return text;
}

std::string Utf8FromCodePage(std::string_view text)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text.substr(at));
        if (length == 0) {
            utf8.append(kReplacement);
            ++at;
        } else {
            utf8.append(text.substr(at, length));
            at += length;
        }
    }
    return utf8;
}
