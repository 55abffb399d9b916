// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/replyreader.h"

#include "protocol/frame.h"

#include <cstddef>

namespace {

// Only a frame of this protocol that fails the gate is another copy's reply; anything else is
// noise.
bool CarriesTheTag(std::string_view datagram)
{
    constexpr std::size_t at = offsetof(TDeviceFrame, Tag);
    return datagram.size() >= at + kFrameTag.size() &&
           datagram.substr(at, kFrameTag.size()) == kFrameTag;
}

} // namespace

ReplyKind ReplyReader::Read(std::string_view datagram, const Judging& judging)
{
    const std::optional<std::string_view> payload = ReadReply(datagram, judging.instance);
    if (!payload) {
        return CarriesTheTag(datagram) ? ReplyKind::OtherInstance : ReplyKind::Noise;
    }
    switch (judging.mode) {
    case Listening::None:
        return ReplyKind::Ignored;
    case Listening::Json:
        return ReadAsJson(*payload);
    case Listening::Text:
        return ReadAsText(*payload, judging.mode);
    case Listening::Both:
        if (ReadJsonReply(*payload, m_json)) {
            return Keep(ReplyKind::Json);
        }
        return OpensAsJsonObject(*payload) ? ReplyKind::Unreadable
                                           : ReadAsText(*payload, judging.mode);
    }
    return ReplyKind::Unreadable;
}

// A reply one reader refuses is offered to the other family's reader only to be counted: an
// empty list is explained by "the other family answered" only when it really did.
ReplyKind ReplyReader::ReadAsJson(std::string_view payload)
{
    if (ReadJsonReply(payload, m_json)) {
        return Keep(ReplyKind::Json);
    }
    if (!OpensAsJsonObject(payload) && ReadTextReply(payload, m_text)) {
        return ReplyKind::OtherFamily;
    }
    return ReplyKind::Unreadable;
}

ReplyKind ReplyReader::ReadAsText(std::string_view payload, Listening mode)
{
    if (ReadTextReply(payload, m_text)) {
        return Keep(ReplyKind::Text);
    }
    if (IsJsonFamilyText(payload) && mode == Listening::Text && ReadJsonReply(payload, m_json)) {
        return ReplyKind::OtherFamily;
    }
    return ReplyKind::Unreadable;
}

ReplyKind ReplyReader::Keep(ReplyKind kind)
{
    if (kind == ReplyKind::Json) {
        for (std::size_t column = 0; column < kJsonColumnCount; ++column) {
            m_views[column] = m_json[column];
        }
        m_cells = std::span<const std::string_view>(m_views.data(), kJsonColumnCount);
    } else {
        for (std::size_t column = 0; column < kTextColumnCount; ++column) {
            m_views[column] = m_text[column];
        }
        m_cells = std::span<const std::string_view>(m_views.data(), kTextColumnCount);
    }
    return kind;
}
