#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

// Datagrams as one receive call took them, stored back to back: no allocation per datagram,
// and the storage goes round again once the batch has been handled.
class DatagramBatch final
{
public:
    // Room for `datagrams` datagrams of `bytes` bytes in all, so that filling it reallocates
    // nothing.
    void Reserve(std::size_t datagrams, std::size_t bytes);
    void Append(std::string_view datagram);
    void Clear();

    std::size_t Count() const { return m_ends.size(); }
    std::size_t Bytes() const { return m_bytes.size(); }
    std::string_view At(std::size_t index) const;

private:
    std::vector<char> m_bytes;
    std::vector<std::uint32_t> m_ends;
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
