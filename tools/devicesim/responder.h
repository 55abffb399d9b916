// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/devicesim/fleet.h"
#include "tools/devicesim/options.h"

#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <queue>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Owns a file descriptor.
class UniqueFd final
{
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Answers the requests that reach UDP port 51446 on behalf of every device of the fleet.
class Responder final
{
public:
    // Binds the sockets and takes over SIGTERM and SIGINT. Throws std::system_error.
    Responder(Fleet& fleet, const Options& options);

    // Serves until SIGTERM or SIGINT arrives.
    void Run();

private:
    using Clock = std::chrono::steady_clock;

    struct Pending
    {
        Clock::time_point due;
        std::uint64_t order; // keeps replies that fall due together in device order
        std::size_t device;
        std::uint8_t command;
        std::uint32_t instance;
        sockaddr_in to;

        bool operator>(const Pending& other) const
        {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    struct Outgoing
    {
        std::string frame;
        sockaddr_in to;
    };

    void ReceiveAll();
    void Handle(std::string_view datagram, const sockaddr_in& from);
    void Schedule(std::size_t device, std::uint8_t command, std::uint32_t instance,
                  const sockaddr_in& from, Clock::time_point received);
    void Log(std::string_view datagram);
    bool HasDueWork(Clock::time_point now) const;
    void SendBatch();

    Fleet& m_fleet;
    const Options& m_options;
    UniqueFd m_listener;
    UniqueFd m_sender;
    UniqueFd m_signals;
    UniqueFd m_log;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> m_pending;
    std::vector<Outgoing> m_batch; // taken from m_pending, not yet accepted by the kernel
    std::uint64_t m_nextOrder = 0;
    bool m_waitWritable = false;
    bool m_backOff = false;
    // Whether a device misses the request now arriving.
    bool Missed();

    std::mt19937_64 m_random;
    std::vector<char> m_buffer;
};
