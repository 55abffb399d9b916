// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/replyreader.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Where a datagram came from: the sender's IPv4 address (host byte order), the index of the
// listener's binding whose socket received it, and the interface it arrived on (0: unknown).
struct DatagramOrigin
{
    std::uint32_t address = 0;
    std::uint32_t binding = 0;
    int interfaceIndex = 0;

    bool operator==(const DatagramOrigin&) const = default;
};

// Datagrams as one receive call took them, stored back to back: no allocation per datagram,
// and the storage goes round again once the batch has been handled.
class DatagramBatch final
{
public:
    // Room for `datagrams` datagrams of `bytes` bytes in all, so that filling it reallocates
    // nothing.
    void Reserve(std::size_t datagrams, std::size_t bytes);
    void Append(std::string_view datagram, DatagramOrigin origin = {});
    void Clear();

    std::size_t Count() const { return m_ends.size(); }
    // Held in all: the datagrams and what was read of them.
    std::size_t Bytes() const { return m_bytes.size() + m_cellBytes.size(); }
    std::string_view At(std::size_t index) const;
    DatagramOrigin OriginAt(std::size_t index) const { return m_origins[index]; }

    // Reads every datagram under `judging` with `reader`: what each is and, for a reply read,
    // its cells, kept in the batch. Done once the batch is whole.
    void Judge(ReplyReader& reader, const Judging& judging);
    // What the batch was read under; nothing when it was not read.
    const std::optional<Judging>& Judged() const { return m_judged; }
    ReplyKind KindAt(std::size_t index) const { return m_kinds[index]; }
    // The cells of a datagram read as a reply; as long as the batch is not changed.
    std::span<const std::string_view> CellsAt(std::size_t index) const;

private:
    std::vector<char> m_bytes;
    std::vector<std::uint32_t> m_ends;
    std::vector<DatagramOrigin> m_origins;
    // What Judge made of them.
    std::optional<Judging> m_judged;
    std::vector<ReplyKind> m_kinds;
    std::vector<std::uint32_t> m_firstCells; // per datagram into m_cells, and the end
    std::vector<char> m_cellBytes;
    std::vector<std::size_t> m_cellBegins; // per cell, into m_cellBytes
    std::vector<std::string_view> m_cells; // into m_cellBytes
};

// Carries batches from the receiving thread to the thread that hands them to the handler, in
// order. It holds at most about `byteLimit` bytes; the receiving thread leaves the rest to the
// socket's own buffer until there is room again.
class DatagramQueue final
{
public:
    explicit DatagramQueue(std::size_t byteLimit);

    // Receiving side. An empty batch, with storage used before when there is some.
    DatagramBatch Spare();
    // Queues `batch`; true when the handling side was resting and needs waking.
    bool Push(DatagramBatch batch);
    bool HasRoom() const;
    // Waits until there is room or `timeout` has passed.
    void WaitForRoom(std::chrono::milliseconds timeout);

    // Handling side. The oldest batch, or nothing when none is queued.
    std::optional<DatagramBatch> Pop();
    // Gives a handled batch's storage back.
    void Recycle(DatagramBatch batch);
    // True, and the handling side counts as resting, when nothing is queued; false when there
    // is more to handle.
    bool Rest();

private:
    const std::size_t m_byteLimit;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<DatagramBatch> m_batches;
    std::vector<DatagramBatch> m_spares;
    std::size_t m_queuedBytes = 0;
    std::size_t m_spareBytes = 0;
    bool m_handlerAwake = false;
};
