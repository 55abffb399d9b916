// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/transport/datagramqueue.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

// Storage kept for the next burst once a burst has been handled; more goes back to the system.
constexpr std::size_t kSpareBytesKept = 4 << 20;

} // namespace

void DatagramBatch::Reserve(std::size_t datagrams, std::size_t bytes)
{
    m_ends.reserve(datagrams);
    m_origins.reserve(datagrams);
    m_bytes.reserve(bytes);
}

void DatagramBatch::Append(std::string_view datagram, DatagramOrigin origin)
{
    // Datagrams lie back to back and m_ends holds each one's running end. Datagrams of 5 and 3
    // bytes give ends 5 and 8, so At(1) spans bytes 5 to 8.
    m_bytes.insert(m_bytes.end(), datagram.begin(), datagram.end());
    m_ends.push_back(static_cast<std::uint32_t>(m_bytes.size()));
    m_origins.push_back(origin);
}

void DatagramBatch::Clear()
{
    // clear keeps each vector's capacity, which is what lets a recycled batch be filled again
    // without allocating.
    m_bytes.clear();
    m_ends.clear();
    m_origins.clear();
    m_judged.reset();
    m_kinds.clear();
    m_firstCells.clear();
    m_cellBytes.clear();
    m_cells.clear();
    m_cellBegins.clear();
}

void DatagramBatch::Judge(ReplyReader& reader, const Judging& judging)
{
    // Earlier results are dropped first, so a batch can be judged again under another judging.
    m_kinds.clear();
    m_firstCells.clear();
    m_cellBytes.clear();
    m_cells.clear();
    // Where each cell's bytes begin; the views follow once no more bytes are added. The room
    // is made once a batch: a reply's cells take about as many bytes as the reply.
    m_cellBegins.clear();
    m_kinds.reserve(Count());
    m_firstCells.reserve(Count() + 1);
    m_cellBegins.reserve(Count() * kJsonColumnCount + 1);
    m_cellBytes.reserve(m_bytes.size());
    for (std::size_t index = 0; index < Count(); ++index) {
        const ReplyKind kind = reader.Read(At(index), judging);
        m_kinds.push_back(kind);
        // A datagram that is neither Json nor Text adds no cells, so its start equals the next
        // one's and CellsAt gives it an empty span.
        m_firstCells.push_back(static_cast<std::uint32_t>(m_cellBegins.size()));
        if (kind == ReplyKind::Json || kind == ReplyKind::Text) {
            for (const std::string_view cell : reader.Cells()) {
                m_cellBegins.push_back(m_cellBytes.size());
                m_cellBytes.insert(m_cellBytes.end(), cell.begin(), cell.end());
            }
        }
    }
    // These closing entries give the last datagram an index + 1 and the last cell an end.
    m_firstCells.push_back(static_cast<std::uint32_t>(m_cellBegins.size()));
    m_cellBegins.push_back(m_cellBytes.size());
    m_cells.reserve(m_cellBegins.size() - 1);
    // The views are made only after every byte is copied, because inserting into m_cellBytes may
    // move its storage. Cells "ab" and "c" give begins 0, 2, 3 and views (0,2) and (2,1).
    for (std::size_t cell = 0; cell + 1 < m_cellBegins.size(); ++cell) {
        m_cells.emplace_back(m_cellBytes.data() + m_cellBegins[cell],
                             m_cellBegins[cell + 1] - m_cellBegins[cell]);
    }
    m_judged = judging;
}

std::span<const std::string_view> DatagramBatch::CellsAt(std::size_t index) const
{
    assert(m_judged && index + 1 < m_firstCells.size());
    return std::span<const std::string_view>(m_cells).subspan(
        m_firstCells[index], m_firstCells[index + 1] - m_firstCells[index]);
}

std::string_view DatagramBatch::At(std::size_t index) const
{
    assert(index < m_ends.size());
    // The first datagram starts at byte 0, as no end precedes it.
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return {m_bytes.data() + begin, m_ends[index] - begin};
}

DatagramQueue::DatagramQueue(std::size_t byteLimit) : m_byteLimit(byteLimit) {}

DatagramBatch DatagramQueue::Spare()
{
    const std::lock_guard lock(m_mutex);
    if (m_spares.empty()) {
        return {};
    }
    DatagramBatch batch = std::move(m_spares.back());
    m_spares.pop_back();
    // The count is clamped so that it never goes below zero.
    m_spareBytes -= std::min(m_spareBytes, batch.Bytes());
    batch.Clear();
    return batch;
}

bool DatagramQueue::Push(DatagramBatch batch)
{
    const std::lock_guard lock(m_mutex);
    m_queuedBytes += batch.Bytes();
    m_batches.push_back(std::move(batch));
    // Only the push that finds the handler resting returns true; later ones return false until
    // Rest clears the flag, so each rest needs one wake.
    return !std::exchange(m_handlerAwake, true);
}

bool DatagramQueue::HasRoom() const
{
    const std::lock_guard lock(m_mutex);
    // Push itself never refuses a batch, so the queue can pass the limit by the batch pushed last.
    return m_queuedBytes < m_byteLimit;
}

void DatagramQueue::WaitForRoom(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The predicate covers spurious wakeups; the call returns on room or on timeout without saying
    // which.
    m_room.wait_for(lock, timeout, [this] { return m_queuedBytes < m_byteLimit; });
}

std::optional<DatagramBatch> DatagramQueue::Pop()
{
    std::optional<DatagramBatch> batch;
    {
        const std::lock_guard lock(m_mutex);
        if (m_batches.empty()) {
            return batch;
        }
        batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_queuedBytes -= batch->Bytes();
    }
    // The waiter is woken after the lock is released, so it does not block on the mutex; Pop is
    // the only place room is freed.
    m_room.notify_one();
    return batch;
}

void DatagramQueue::Recycle(DatagramBatch batch)
{
    const std::lock_guard lock(m_mutex);
    // Spares are kept while their total is under the limit, so it can be passed by the batch added
    // last. A batch not kept frees its storage when it is destroyed here.
    if (m_spareBytes < kSpareBytesKept) {
        m_spareBytes += batch.Bytes();
        m_spares.push_back(std::move(batch));
    }
}

bool DatagramQueue::Rest()
{
    const std::lock_guard lock(m_mutex);
    // Rest and Push share the mutex. A batch pushed before this check makes Rest return false, and
    // one pushed after finds the handler resting and asks for a wake, so no batch is left waiting.
    if (!m_batches.empty()) {
        return false;
    }
    m_handlerAwake = false;
    return true;
}
