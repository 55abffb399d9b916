// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span);

// CPU time of the whole process (every thread) and of the calling thread, in seconds.
double ProcessCpuSeconds();
double ThreadCpuSeconds();

// Resident memory of a process ("self": this one), in MiB.
double ResidentMegabytes(const std::string& process = "self");

// The UDP counters of this network namespace (/proc/net/snmp). InDatagrams counts what
// sockets read; RcvbufErrors what the kernel dropped because a receive buffer was full.
struct UdpCounters
{
    std::uint64_t inDatagrams = 0;
    std::uint64_t rcvbufErrors = 0;
};
UdpCounters ReadUdpCounters();

// "net:[inode]" of a namespace made by `ip netns add`, as /proc/<pid>/ns/net names it.
std::string NamedNamespaceLink(const std::string& name);

// Watches an interface's receive counter from a thread of its own, so that a burst's first and
// last packet are seen at the wire rather than by whoever reads them.
class ArrivalWatch final
{
public:
    // `expected`: the packets of the burst to come.
    ArrivalWatch(const std::string& interface, std::uint64_t expected);
    ~ArrivalWatch();
    ArrivalWatch(const ArrivalWatch&) = delete;
    ArrivalWatch& operator=(const ArrivalWatch&) = delete;

    std::uint64_t Packets() const { return m_packets.load() - m_start; }
    Clock::time_point FirstArrival() const
    {
        return Clock::time_point{Clock::duration{m_first.load()}};
    }
    Clock::time_point LastArrival() const
    {
        return Clock::time_point{Clock::duration{m_last.load()}};
    }
    // When the expected packets were in: the burst's last, whatever stray packets come later.
    Clock::time_point Completed() const
    {
        return m_completed != 0 ? Clock::time_point{Clock::duration{m_completed.load()}}
                                : LastArrival();
    }
    bool Quiet(Clock::duration span) const;
    // CPU the watching thread has used, to be taken out of process figures.
    double CpuSeconds() const { return static_cast<double>(m_cpuNanoseconds.load()) * 1e-9; }

private:
    std::uint64_t Read() const;
    void Run();

    int m_fd;
    std::uint64_t m_start;
    std::uint64_t m_expected;
    std::atomic<std::uint64_t> m_packets;
    std::atomic<Clock::rep> m_first{0};
    std::atomic<Clock::rep> m_last;
    std::atomic<Clock::rep> m_completed{0};
    std::atomic<std::int64_t> m_cpuNanoseconds{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The receive buffer size (as set, before the kernel doubles it) of this process's UDP socket
// bound to `port`, or 0 when there is none.
int ReceiveBufferOfPort(std::uint16_t port);
