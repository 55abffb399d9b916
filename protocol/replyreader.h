// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/jsonreply.h"
#include "protocol/textreply.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// Which device family's replies are taken in.
enum class Listening : std::uint8_t
{
    None, // no search yet: every reply is dropped
    Json,
    Text,
    Both, // a reply that reads as a JSON-family one is one, any other is read as a text reply
};

// What a datagram is judged under: this run's instance number and the family listened for.
struct Judging
{
    std::uint32_t instance = 0;
    Listening mode = Listening::None;

    bool operator==(const Judging&) const = default;
};

// What a datagram turned out to be.
enum class ReplyKind : std::uint8_t
{
    Noise,         // no frame of this protocol: not counted
    OtherInstance, // a frame carrying another copy's instance number
    OtherFamily,   // a good reply of the family not listened for
    Unreadable,    // carries this run's number but reads as neither family
    Ignored,       // this run's reply while no family is listened for
    Json,          // a reply of the JSON family, read
    Text,          // a reply of the text family, read
};

// The instance-number gate and the family readers: what one datagram is, under one judging.
// Keeps the cells of the last reply it read. Holds no state between datagrams but its buffers,
// so one reader may judge for any thread, one thread at a time.
class ReplyReader final
{
public:
    ReplyKind Read(std::string_view datagram, const Judging& judging);

    // The cells of the last datagram read as Json or Text; valid until the next Read.
    std::span<const std::string_view> Cells() const { return m_cells; }

private:
    ReplyKind ReadAsJson(std::string_view payload);
    ReplyKind ReadAsText(std::string_view payload, Listening mode);
    ReplyKind Keep(ReplyKind kind);

    JsonCells m_json;
    TextCells m_text;
    std::span<const std::string_view> m_cells;
    std::array<std::string_view, kJsonColumnCount> m_views{};
};
