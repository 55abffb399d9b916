// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/probes.h"

#include <arpa/inet.h>
#include <array>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr auto kWatchInterval = std::chrono::microseconds{250};

// Converts the clock's seconds and nanoseconds into one count of seconds.
double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// Gives 0 when the text does not start with digits, and stops at the first character that is not
// one.
std::uint64_t Number(std::string_view text)
{
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

double Milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

double ProcessCpuSeconds()
{
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

double ThreadCpuSeconds()
{
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double ResidentMegabytes(const std::string& process)
{
    // VmRSS is in kB, so dividing by 1024 gives megabytes. A missing file or line gives 0.
    std::ifstream status("/proc/" + process + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return static_cast<double>(Number(Words(line).at(1))) / 1024.0;
        }
    }
    return 0;
}

// Reads the counters of the network namespace this process is in. The "UdpLite:" lines do not
// match the "Udp:" prefix.
UdpCounters ReadUdpCounters()
{
    // Two "Udp:" lines: the names, then the values.
    std::ifstream snmp("/proc/self/net/snmp");
    std::vector<std::string> names;
    UdpCounters counters;
    for (std::string line; std::getline(snmp, line);) {
        if (!line.starts_with("Udp:")) {
            continue;
        }
        if (names.empty()) {
            names = Words(line);
            continue;
        }
        const std::vector<std::string> values = Words(line);
        for (std::size_t i = 1; i < names.size() && i < values.size(); ++i) {
            if (names[i] == "InDatagrams") {
                counters.inDatagrams = Number(values[i]);
            } else if (names[i] == "RcvbufErrors") {
                counters.rcvbufErrors = Number(values[i]);
            }
        }
        // Stops after the values line, since the first header and values pair is all that is read.
        break;
    }
    return counters;
}

std::string NamedNamespaceLink(const std::string& name)
{
    struct stat info
    {
    };
    if (stat(("/run/netns/" + name).c_str(), &info) != 0) {
        throw std::runtime_error("no network namespace named '" + name + "'");
    }
    // Builds the same "net:[inode]" form that the namespace links under /proc show, from the inode
    // of the named mount.
    return "net:[" + std::to_string(info.st_ino) + "]";
}

// Counts packets on the interface from its sysfs counter. A thread polls it every 250 us and
// records the first and last change and when `expected` more packets have arrived.
ArrivalWatch::ArrivalWatch(const std::string& interface, std::uint64_t expected)
    : m_fd(open(("/sys/class/net/" + interface + "/statistics/rx_packets").c_str(),
                O_RDONLY | O_CLOEXEC))
{
    if (m_fd < 0) {
        throw std::runtime_error("cannot read the counters of interface " + interface);
    }
    m_start = Read();
    m_expected = m_start + expected;
    m_packets = m_start;
    // Starting the last arrival at construction means Quiet measures from now when nothing
    // arrives.
    m_last = Clock::now().time_since_epoch().count();
    m_thread = std::thread([this] { Run(); });
}

ArrivalWatch::~ArrivalWatch()
{
    m_stop = true;
    // The thread is joined before the descriptor is closed, because it reads through that
    // descriptor.
    m_thread.join();
    close(m_fd);
}

bool ArrivalWatch::Quiet(Clock::duration span) const
{
    return Clock::now() - LastArrival() > span;
}

std::uint64_t ArrivalWatch::Read() const
{
    std::array<char, 32> text{};
    // pread at offset 0 reads the counter from the start each time without reopening. One byte of
    // the buffer is left spare.
    const ssize_t size = pread(m_fd, text.data(), text.size() - 1, 0);
    return size > 0 ? Number({text.data(), static_cast<std::size_t>(size)}) : 0;
}

void ArrivalWatch::Run()
{
    while (!m_stop) {
        std::this_thread::sleep_for(kWatchInterval);
        const std::uint64_t packets = Read();
        if (packets != m_packets) {
            const Clock::rep now = Clock::now().time_since_epoch().count();
            // Zero means not yet set, for both the first arrival and the completion.
            if (m_first == 0) {
                m_first = now;
            }
            m_last = now;
            m_packets = packets;
            if (m_completed == 0 && packets >= m_expected) {
                m_completed = now;
            }
        }
        // Records the watcher thread's own CPU time, separate from the loop under test.
        m_cpuNanoseconds = static_cast<std::int64_t>(ThreadCpuSeconds() * 1e9);
    }
}

int ReceiveBufferOfPort(std::uint16_t port)
{
    // Searches this process's open descriptors for an IPv4 datagram socket bound to `port`.
    // Descriptors that are not sockets fail getsockname and are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in local{};
        socklen_t size = sizeof local;
        int type = 0;
        socklen_t typeSize = sizeof type;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port ||
            getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_DGRAM) {
            continue;
        }
        int bytes = 0;
        socklen_t bytesSize = sizeof bytes;
        if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, &bytesSize) == 0) {
            // Linux reports twice the size set with SO_RCVBUF, so halving gives a value that can
            // be passed to another socket.
            return bytes / 2;
        }
    }
    // No matching socket gives 0.
    return 0;
}
