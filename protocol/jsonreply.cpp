// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/jsonreply.h"

#include "protocol/codepage.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <rapidjson/allocators.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <system_error>
#include <utility>

namespace {

constexpr std::size_t kNoColumn = kJsonColumnCount;

std::string TruthText(bool value)
{
    return value ? "True" : "False";
}

bool IsIntegerLiteral(std::string_view literal)
{
    return literal.find_first_of(".eE") == std::string_view::npos;
}

// A JSON number literal is zero exactly when its significand holds no digit other than 0.
bool IsZeroLiteral(std::string_view literal)
{
    const std::string_view significand = literal.substr(0, literal.find_first_of("eE"));
    return significand.find_first_of("123456789") == std::string_view::npos;
}

// The decimal form of a JSON number literal. Integer literals are already exact decimal text at
// any size; other values read as a double and print without a fractional part when integral
// below 1e21 (the line JavaScript draws too: at most 21 digits), else in the shortest form that
// reads back the same.
std::string NumberText(std::string_view literal)
{
    if (IsZeroLiteral(literal)) {
        return "0";
    }
    if (IsIntegerLiteral(literal)) {
        return std::string{literal};
    }
    const char* const end = literal.data() + literal.size();
    double value = 0;
    if (std::from_chars(literal.data(), end, value).ec != std::errc{}) {
        return std::string{literal}; // beyond the range of a double: its own text is exact
    }
    std::array<char, 32> buffer{};
    const bool integral = std::trunc(value) == value && std::fabs(value) < 1e21;
    const auto result = integral
                            ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed)
                            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), result.ptr};
}

// Collects the members of the top-level object as the reader reports them. Only members of that
// object are taken; nested values just move the depth. Returning false stops the reader.
class ReplyHandler final : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ReplyHandler>
{
public:
    bool Null()
    {
        return Scalar([](Reading) { return std::string{}; });
    }

    bool Bool(bool value)
    {
        return Scalar([value](Reading) { return TruthText(value); });
    }

    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        const std::string_view literal{text, length};
        return Scalar([literal](Reading reading) {
            return reading == Reading::Truth ? TruthText(!IsZeroLiteral(literal))
                                             : NumberText(literal);
        });
    }

    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        const std::string_view bytes{text, length};
        if (m_depth == 1 && m_column == kJsonKeyColumn) {
            m_hasKey = true;
        }
        return Scalar([bytes](Reading reading) {
            return reading == Reading::Text ? CodePageFromUtf8(bytes) : std::string{};
        });
    }

    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (m_depth == 1) {
            m_column = kNoColumn;
            const std::string_view name{text, length};
            for (std::size_t column = 0; column < kJsonColumnCount; ++column) {
                if (kJsonColumns[column].member == name && !m_seen[column]) {
                    m_seen[column] = true; // the first occurrence counts, whatever its kind
                    m_column = column;
                    break;
                }
            }
        }
        return true;
    }

    bool StartObject() { return Open(true); }
    bool StartArray() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    std::optional<JsonRow> TakeRow()
    {
        if (!m_hasKey) {
            return std::nullopt;
        }
        return std::move(m_row);
    }

private:
    // A value that is not an object or array. At the top it means the reply is no object.
    template <typename CellFor> bool Scalar(CellFor cellFor)
    {
        if (m_depth == 0) {
            return false;
        }
        if (m_depth == 1 && m_column != kNoColumn) {
            m_row[m_column] = cellFor(kJsonColumns[m_column].reading);
        }
        return true;
    }

    bool Open(bool isObject)
    {
        if (m_depth == 0 && !isObject) {
            return false;
        }
        ++m_depth; // a member holding an object or array leaves its cell empty
        return true;
    }

    bool Close()
    {
        --m_depth;
        return true;
    }

    std::size_t m_depth = 0;
    std::size_t m_column = kNoColumn;
    std::array<bool, kJsonColumnCount> m_seen{};
    bool m_hasKey = false;
    JsonRow m_row;
};

// Skips an optional UTF-8 byte-order mark, then every byte of code 32 or below.
std::string_view SkipLeader(std::string_view payload)
{
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (payload.starts_with(kByteOrderMark)) {
        payload.remove_prefix(kByteOrderMark.size());
    }
    while (!payload.empty() && static_cast<unsigned char>(payload.front()) <= 32) {
        payload.remove_prefix(1);
    }
    return payload;
}

} // namespace

bool OpensAsJsonObject(std::string_view payload)
{
    return SkipLeader(payload).starts_with('{');
}

std::optional<JsonRow> ReadJsonReply(std::string_view payload)
{
    // Iterative, so nesting depth costs heap instead of call stack; stop after the first value;
    // numbers as their literal text, so their decimal form is ours and exact. The parser's
    // working stack lives in a local buffer and reaches for the heap only for unusual replies.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
    alignas(std::max_align_t) std::array<char, 1024> scratch;
    rapidjson::MemoryPoolAllocator<> allocator(scratch.data(), scratch.size());
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>>
        reader(&allocator, 512);

    const std::string_view json = SkipLeader(payload);
    rapidjson::MemoryStream stream(json.data(), json.size());
    ReplyHandler handler;
    if (reader.Parse<kFlags>(stream, handler).IsError()) {
        return std::nullopt;
    }
    return handler.TakeRow();
}
