// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/jsonreply.h"

#include "protocol/codepage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <rapidjson/allocators.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <system_error>
#include <utility>

namespace {

constexpr std::size_t kNoColumn = kJsonColumnCount;

std::string_view TruthText(bool value)
{
    return value ? "True" : "False";
}

bool IsIntegerLiteral(std::string_view literal)
{
    return std::none_of(literal.begin(), literal.end(),
                        [](char c) { return c == '.' || c == 'e' || c == 'E'; });
}

// A JSON number literal is zero exactly when its significand holds no digit other than 0.
bool IsZeroLiteral(std::string_view literal)
{
    for (const char c : literal) {
        if (c == 'e' || c == 'E') {
            break;
        }
        if (c >= '1' && c <= '9') {
            return false;
        }
    }
    return true;
}

// The decimal form of a JSON number literal. Integer literals are already exact decimal text at
// any size; other values read as a double and print without a fractional part when integral
// below 1e21 (the line JavaScript draws too: at most 21 digits), else in the shortest form that
// reads back the same.
void AppendNumberText(std::string_view literal, std::string& out)
{
    if (IsZeroLiteral(literal)) {
        out.push_back('0');
        return;
    }
    if (IsIntegerLiteral(literal)) {
        out.append(literal);
        return;
    }
    const char* const end = literal.data() + literal.size();
    double value = 0;
    if (std::from_chars(literal.data(), end, value).ec != std::errc{}) {
        out.append(literal); // beyond the range of a double: its own text is exact
        return;
    }
    std::array<char, 32> buffer{};
    const bool integral = std::trunc(value) == value && std::fabs(value) < 1e21;
    const auto result = integral
                            ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed)
                            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

// Turns the top-level object's members into cells, whichever reader found them: the first
// member of each name counts, whatever its kind.
class RowFiller final
{
public:
    explicit RowFiller(JsonCells& cells) : m_cells(cells) { m_cells.Clear(); }

    void Key(std::string_view name)
    {
        // Devices send the members in the columns' order: the one after the last is tried first.
        if (m_next < kJsonColumnCount && kJsonColumns[m_next].member == name && !m_seen[m_next]) {
            Take(m_next);
            return;
        }
        m_column = kNoColumn;
        for (std::size_t column = 0; column < kJsonColumnCount; ++column) {
            if (kJsonColumns[column].member == name && !m_seen[column]) {
                Take(column);
                return;
            }
        }
    }

    // A member holding an object or array leaves its cell empty.
    void Nested() { m_column = kNoColumn; }

    void Null() {}

    void Bool(bool value)
    {
        Fill([value](Reading, std::string& out) { out.append(TruthText(value)); });
    }

    void Number(std::string_view literal)
    {
        Fill([literal](Reading reading, std::string& out) {
            if (reading == Reading::Truth) {
                out.append(TruthText(!IsZeroLiteral(literal)));
            } else {
                AppendNumberText(literal, out);
            }
        });
    }

    // `ascii`: the bytes are known to be ASCII, which is the same text in the code page.
    void String(std::string_view bytes, bool ascii = false)
    {
        if (m_column == kJsonKeyColumn) {
            m_hasKey = true;
        }
        Fill([bytes, ascii](Reading reading, std::string& out) {
            if (reading != Reading::Text) {
                return;
            }
            if (ascii) {
                out.append(bytes);
            } else {
                AppendCodePageFromUtf8(bytes, out);
            }
        });
    }

    // A row is read when the key member held a string.
    bool HasKey() const { return m_hasKey; }

private:
    void Take(std::size_t column)
    {
        m_seen[column] = true;
        m_column = column;
        m_next = column + 1;
    }

    template <typename Write> void Fill(Write write)
    {
        if (m_column == kNoColumn) {
            return;
        }
        const std::size_t begin = m_cells.Bytes().size();
        write(kJsonColumns[m_column].reading, m_cells.Bytes());
        m_cells.Close(m_column, begin);
    }

    JsonCells& m_cells;
    std::size_t m_column = kNoColumn;
    std::size_t m_next = 0;
    std::array<bool, kJsonColumnCount> m_seen{};
    bool m_hasKey = false;
};

// RapidJSON's events for the filler. Only members of the top-level object are taken; nested
// values just move the depth. Returning false stops the reader.
class ReplyHandler final : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ReplyHandler>
{
public:
    explicit ReplyHandler(RowFiller& filler) : m_filler(filler) {}

    bool Null()
    {
        return Scalar([this] { m_filler.Null(); });
    }

    bool Bool(bool value)
    {
        return Scalar([this, value] { m_filler.Bool(value); });
    }

    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        return Scalar([this, text, length] { m_filler.Number({text, length}); });
    }

    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return Scalar([this, text, length] { m_filler.String({text, length}); });
    }

    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (m_depth == 1) {
            m_filler.Key({text, length});
        }
        return true;
    }

    bool StartObject() { return Open(true); }
    bool StartArray() { return Open(false); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    // A value that is not an object or array. At the top it means the reply is no object.
    template <typename Take> bool Scalar(Take take)
    {
        if (m_depth == 0) {
            return false;
        }
        if (m_depth == 1) {
            take();
        }
        return true;
    }

    bool Open(bool isObject)
    {
        if (m_depth == 0 && !isObject) {
            return false;
        }
        if (m_depth == 1) {
            m_filler.Nested();
        }
        ++m_depth;
        return true;
    }

    bool Close()
    {
        --m_depth;
        return true;
    }

    RowFiller& m_filler;
    std::size_t m_depth = 0;
};

// The first byte from `at` on that a plain string cannot hold: a quotation mark, a reverse
// solidus, a control character or a byte of 128 or above; `end` when there is none. Eight
// bytes at a time: each test flags its lowest matching byte exactly, and only the lowest
// flagged byte is used.
const char* PlainEnd(const char* at, const char* end)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const auto flagged = [](std::uint64_t word) {
        const auto zeroAt = [](std::uint64_t bytes) { return (bytes - kOnes) & ~bytes & kHigh; };
        return (word & kHigh) | ((word - 0x20 * kOnes) & ~word & kHigh) |
               zeroAt(word ^ ('"' * kOnes)) | zeroAt(word ^ ('\\' * kOnes));
    };
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - at >= 8; at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, at, sizeof word);
            if (const std::uint64_t found = flagged(word); found != 0) {
                return at + std::countr_zero(found) / 8;
            }
        }
    }
    for (; at != end; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') {
            return at;
        }
    }
    return end;
}

// The replies devices send are one flat object whose strings are printable ASCII without
// escapes and whose numbers are integers. This reads those, as RapidJSON's reader does but
// several times faster, and leaves anything else to it: it only ever finishes a payload that
// RapidJSON's reader reads the same way.
class FlatReader final
{
public:
    enum class Outcome
    {
        Read,   // a complete flat object; the filler has its members
        Unsure, // something else: RapidJSON's reader decides
    };

    // `json` starts after the leader.
    FlatReader(std::string_view json, RowFiller& filler)
        : m_at(json.data()), m_end(json.data() + json.size()), m_filler(filler)
    {}

    Outcome Read()
    {
        if (!Take('{')) {
            return Outcome::Unsure;
        }
        SkipSpace();
        if (Take('}')) {
            return Outcome::Read;
        }
        for (;;) {
            std::string_view name;
            if (!String(name)) {
                return Outcome::Unsure;
            }
            SkipSpace();
            if (!Take(':')) {
                return Outcome::Unsure;
            }
            SkipSpace();
            m_filler.Key(name);
            if (!Value()) {
                return Outcome::Unsure;
            }
            SkipSpace();
            if (Take('}')) {
                return Outcome::Read;
            }
            if (!Take(',')) {
                return Outcome::Unsure;
            }
            SkipSpace();
        }
    }

private:
    bool Take(char c)
    {
        if (m_at == m_end || *m_at != c) {
            return false;
        }
        ++m_at;
        return true;
    }

    void SkipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) {
            ++m_at;
        }
    }

    bool String(std::string_view& text)
    {
        if (!Take('"')) {
            return false;
        }
        // An escape (an escaped quote included) or a byte that is not printable ASCII leaves
        // the payload to RapidJSON's reader.
        const char* const quote = PlainEnd(m_at, m_end);
        if (quote == m_end || *quote != '"') {
            return false;
        }
        text = {m_at, static_cast<std::size_t>(quote - m_at)};
        m_at = quote + 1;
        return true;
    }

    bool Word(std::string_view word)
    {
        if (static_cast<std::size_t>(m_end - m_at) < word.size() ||
            std::string_view{m_at, word.size()} != word) {
            return false;
        }
        m_at += word.size();
        return true;
    }

    bool Truth()
    {
        const bool value = *m_at == 't';
        if (!Word(value ? "true" : "false")) {
            return false;
        }
        m_filler.Bool(value);
        return true;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // -?(0|[1-9][0-9]*), not followed by a fraction, an exponent or another digit.
    bool Integer()
    {
        const char* const begin = m_at;
        Take('-');
        if (m_at == m_end || !IsDigit(*m_at)) {
            return false;
        }
        if (!Take('0')) {
            while (m_at != m_end && IsDigit(*m_at)) {
                ++m_at;
            }
        }
        if (m_at != m_end && (IsDigit(*m_at) || *m_at == '.' || *m_at == 'e' || *m_at == 'E')) {
            return false;
        }
        m_filler.Number({begin, static_cast<std::size_t>(m_at - begin)});
        return true;
    }

    bool Value()
    {
        if (m_at == m_end) {
            return false;
        }
        switch (*m_at) {
        case '"': {
            std::string_view text;
            if (!String(text)) {
                return false;
            }
            m_filler.String(text, true);
            return true;
        }
        case 't':
        case 'f':
            return Truth();
        case 'n':
            if (!Word("null")) {
                return false;
            }
            m_filler.Null();
            return true;
        default:
            return Integer();
        }
    }

    const char* m_at;
    const char* m_end;
    RowFiller& m_filler;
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

bool ReadByRapidJson(std::string_view json, JsonCells& cells)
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
    rapidjson::MemoryStream stream(json.data(), json.size());
    RowFiller filler(cells);
    ReplyHandler handler(filler);
    return !reader.Parse<kFlags>(stream, handler).IsError() && filler.HasKey();
}

} // namespace

bool OpensAsJsonObject(std::string_view payload)
{
    return SkipLeader(payload).starts_with('{');
}

bool ReadJsonReply(std::string_view payload, JsonCells& cells)
{
    const std::string_view json = SkipLeader(payload);
    {
        RowFiller filler(cells);
        if (FlatReader(json, filler).Read() == FlatReader::Outcome::Read) {
            return filler.HasKey();
        }
    }
    return ReadByRapidJson(json, cells);
}

bool ReadJsonReplyByRapidJson(std::string_view payload, JsonCells& cells)
{
    return ReadByRapidJson(SkipLeader(payload), cells);
}

std::optional<JsonRow> ReadJsonReply(std::string_view payload)
{
    JsonCells cells;
    if (!ReadJsonReply(payload, cells)) {
        return std::nullopt;
    }
    return cells.Strings();
}
