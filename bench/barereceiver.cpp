// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/barereceiver.h"

#include "protocol/frame.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <linux/sock_diag.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Up to 256 datagrams per recvmmsg, each in its own 2048-byte slot; a longer datagram is cut to
// the slot's size.
constexpr std::size_t kBatch = 256;
constexpr std::size_t kSlotBytes = 2048;

// Reads errno at once, so it must be called right after the failing system call.
[[noreturn]] void Fail(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

sockaddr_in Address(const std::string& text, std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + text);
    }
    return address;
}

// SO_MEMINFO is Linux-specific; the RMEM_ALLOC entry is the bytes the receive queue holds now.
std::uint32_t QueuedBytes(int fd)
{
    std::array<std::uint32_t, SK_MEMINFO_VARS> info{};
    socklen_t size = sizeof info;
    if (getsockopt(fd, SOL_SOCKET, SO_MEMINFO, info.data(), &size) != 0) {
        Fail("SO_MEMINFO");
    }
    return info[SK_MEMINFO_RMEM_ALLOC];
}

// Buffers for one recvmmsg call of kBatch datagrams, used over and over.
class Batch final
{
public:
    // One contiguous buffer, slot i starting at i × 2048; no sender address is asked for, since
    // msg_name stays null.
    Batch() : m_buffers(kBatch * kSlotBytes)
    {
        for (std::size_t i = 0; i < kBatch; ++i) {
            m_parts[i] = {m_buffers.data() + i * kSlotBytes, kSlotBytes};
            m_messages[i].msg_hdr.msg_iov = &m_parts[i];
            m_messages[i].msg_hdr.msg_iovlen = 1;
        }
    }

    int Receive(int fd, int flags)
    {
        return recvmmsg(fd, m_messages.data(), kBatch, flags, nullptr);
    }

    // The view points into the reused buffer and stays valid only until the next Receive.
    std::string_view Datagram(std::size_t i) const
    {
        return {m_buffers.data() + i * kSlotBytes, m_messages[i].msg_len};
    }

private:
    std::vector<char> m_buffers;
    std::array<iovec, kBatch> m_parts{};
    std::array<mmsghdr, kBatch> m_messages{};
};

} // namespace

BareReceiver::BareReceiver(const std::string& address, std::uint16_t port, int bufferBytes)
    : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
{
    if (m_fd < 0) {
        Fail("socket");
    }
    const int on = 1;
    // SO_RCVBUFFORCE may exceed the system's receive-buffer ceiling but needs CAP_NET_ADMIN;
    // SO_BROADCAST is what lets SendDiscovery send to the broadcast address.
    if (setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &bufferBytes, sizeof bufferBytes) != 0 ||
        setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        Fail("setsockopt");
    }
    const sockaddr_in local = Address(address, port);
    if (bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        Fail("bind " + address + ":" + std::to_string(port));
    }
}

BareReceiver::~BareReceiver()
{
    close(m_fd);
}

void BareReceiver::SendDiscovery(std::uint32_t instance)
{
    const std::string frame = BuildFrame(cmdDiscover, instance, {});
    const sockaddr_in to = Address(std::string{kBroadcastAddress}, kDevicePort);
    // A short send counts as a failure like an error does.
    if (sendto(m_fd, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) != static_cast<ssize_t>(frame.size())) {
        Fail("sending the discovery request");
    }
}

// Stops at `expected` datagrams, at the stop flag, or after `quiet` with nothing received; the
// quiet clock starts at the call, so a silent network ends it after `quiet`.
BareReceiver::Stream BareReceiver::Receive(std::size_t expected, Clock::duration quiet,
                                           const std::atomic<bool>* stop)
{
    Batch batch;
    const double cpuBefore = ThreadCpuSeconds();
    Stream stream;
    Clock::time_point latest = Clock::now();
    while (stream.datagrams < expected && (stop == nullptr || !*stop)) {
        pollfd watch{m_fd, POLLIN, 0};
        // The 10 ms poll bounds how late the stop flag and the quiet limit are noticed.
        if (poll(&watch, 1, 10) <= 0) {
            if (Clock::now() - latest > quiet) {
                break;
            }
            continue;
        }
        // A failed or empty receive after poll is not counted; the loop simply polls again.
        const int got = batch.Receive(m_fd, MSG_DONTWAIT);
        if (got > 0) {
            stream.datagrams += static_cast<std::size_t>(got);
            latest = stream.last = Clock::now();
        }
    }
    stream.cpuSeconds = ThreadCpuSeconds() - cpuBefore;
    return stream;
}

// Empties what is already queued without waiting, and times how long that took.
BareReceiver::Drain BareReceiver::DrainQueued()
{
    Batch batch;
    Drain drain;
    const Clock::time_point start = Clock::now();
    for (int got; (got = batch.Receive(m_fd, MSG_DONTWAIT)) > 0;) {
        drain.datagrams += static_cast<std::size_t>(got);
    }
    drain.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return drain;
}

// Each datagram is copied out, since the batch's slots are overwritten by the next receive.
std::vector<std::string> BareReceiver::TakeQueued()
{
    Batch batch;
    std::vector<std::string> datagrams;
    for (int got; (got = batch.Receive(m_fd, MSG_DONTWAIT)) > 0;) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
            datagrams.emplace_back(batch.Datagram(i));
        }
    }
    return datagrams;
}

// Samples the queue's bytes every 5 ms and returns once they have stayed unchanged for `quiet`, or
// after `limit` in all; each change restarts the quiet clock.
void WaitUntilQueueSettles(int fd, Clock::duration quiet, Clock::duration limit)
{
    const Clock::time_point start = Clock::now();
    Clock::time_point changed = start;
    std::uint32_t bytes = QueuedBytes(fd);
    while (Clock::now() - changed < quiet && Clock::now() - start < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
        const std::uint32_t now = QueuedBytes(fd);
        if (now != bytes) {
            bytes = now;
            changed = Clock::now();
        }
    }
}
