// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/common/clause.h"

#include <QCoreApplication>

namespace {

struct ClauseTexts
{
    Q_DECLARE_TR_FUNCTIONS(ClauseTexts)
};

// The length of the well-formed UTF-8 sequence at the start of `bytes`, 0 when there is none.
std::size_t Utf8Length(std::string_view bytes)
{
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Reads bytes[0] without a check: both callers pass only nonempty views.
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char least = 0x80; // of the second byte, so that no sequence is overlong
    unsigned char most = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be A0 or more, which refuses three-byte forms of code
        // points below U+0800; for example E0 80 80 gives 0.
        least = lead == 0xE0 ? 0xA0 : 0x80;
        most = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 needs a second byte of 90 or more, which refuses overlong four-byte forms, and F4
        // allows at most 8F, so nothing past U+10FFFF passes.
        least = lead == 0xF0 ? 0x90 : 0x80;
        most = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size test short-circuits before any byte past the first is read, so a sequence cut off
    // by the end counts as malformed.
    if (bytes.size() < length || byte(1) < least || byte(1) > most) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::size_t Utf8Prefix(std::string_view bytes)
{
    std::size_t prefix = 0;
    while (prefix < bytes.size()) {
        // Stops at the first byte that starts no well-formed sequence; for example "ab\xC3" gives
        // 2, because C3 has no second byte.
        const std::size_t length = Utf8Length(bytes.substr(prefix));
        if (length == 0) {
            break;
        }
        prefix += length;
    }
    return prefix;
}

QString EchoedText(std::string_view bytes, qsizetype most)
{
    QString shown;
    qsizetype characters = 0;
    std::string_view rest = bytes;
    while (!rest.empty() && characters < most) {
        const std::size_t length = Utf8Length(rest);
        const auto lead = static_cast<unsigned char>(rest.front());
        // Only the offending byte is escaped and consumed, so the next byte gets its own chance to
        // begin a sequence. An escape counts as one character toward `most`.
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            shown += QStringLiteral("\\x%1").arg(lead, 2, 16, QLatin1Char('0'));
            rest.remove_prefix(1);
        } else {
            shown += QString::fromUtf8(rest.data(), static_cast<qsizetype>(length));
            rest.remove_prefix(length);
        }
        ++characters;
    }
    // Leftover bytes mean `most` cut the text. The count shown is the whole input's size, not what
    // remains.
    if (!rest.empty()) {
        shown += ClauseTexts::tr("… (%n bytes)", nullptr, static_cast<int>(bytes.size()));
    }
    return shown;
}
