// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/probes.h"

#include <atomic>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <vector>

// A plain UDP socket read with recvmmsg and nothing else: what the kernel delivers, and how
// fast it can be taken, with none of the program's work.
class BareReceiver final
{
public:
    // Binds address:port with a receive buffer of `bufferBytes` (forced past the system's cap).
    BareReceiver(const std::string& address, std::uint16_t port, int bufferBytes);
    ~BareReceiver();
    BareReceiver(const BareReceiver&) = delete;
    BareReceiver& operator=(const BareReceiver&) = delete;

    // Broadcasts a discovery request from this socket, so that replies come back to it.
    void SendDiscovery(std::uint32_t instance);

    struct Stream
    {
        std::size_t datagrams = 0;
        Clock::time_point last{};
        double cpuSeconds = 0;
    };
    // Reads as datagrams come until `expected` are in, `stop` is set, or nothing came for
    // `quiet`.
    Stream Receive(std::size_t expected, Clock::duration quiet, const std::atomic<bool>* stop);

    struct Drain
    {
        std::size_t datagrams = 0;
        double seconds = 0;
    };
    // Takes everything already queued as fast as it can, into one batch of buffers used over
    // and over, as a receiving loop would.
    Drain DrainQueued();

    // Takes everything already queued, keeping a copy of each datagram.
    std::vector<std::string> TakeQueued();

    int Descriptor() const { return m_fd; }

private:
    int m_fd;
};

// Waits until a socket's queue stops growing: a burst has then arrived whole.
void WaitUntilQueueSettles(int fd, Clock::duration quiet, Clock::duration limit);
