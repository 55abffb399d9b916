// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostnet/adapterinventory.h"
#include "hostnet/neighbours.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace {

class Fd final
{
public:
    explicit Fd(int fd) : m_fd(fd)
    {
        if (m_fd < 0) {
            throw NeighbourProbeError{errno};
        }
    }
    ~Fd() { close(m_fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The discard service: a host that answers ARP but runs nothing there drops the datagram.
constexpr std::uint16_t kDiscardPort = 9;
// How often the neighbour table is read while answers are awaited.
constexpr std::chrono::milliseconds kPollEvery{10};

// Sets off the resolution of each address: the system asks the link (ARP) before it can send
// the empty datagram, and keeps the answer in its neighbour table.
void Ask(int interfaceIndex, const std::vector<std::uint32_t>& addresses)
{
    const Fd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    for (const std::uint32_t ip : addresses) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kDiscardPort);
        to.sin_addr.s_addr = htonl(ip);
        // The adapter chosen, whatever the routes say.
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
        msghdr message{};
        message.msg_name = &to;
        message.msg_namelen = sizeof to;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_ifindex = interfaceIndex;
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
        // A failure here (no route, a full queue) leaves the address unanswered, so free.
        (void)sendmsg(socket.Get(), &message, MSG_DONTWAIT);
    }
}

struct Neighbour
{
    std::uint16_t state = 0;
    std::string hardware;
};

// The IPv4 neighbour table of one adapter, by address (host byte order).
std::unordered_map<std::uint32_t, Neighbour> ReadTable(int interfaceIndex)
{
    const Fd link(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    struct
    {
        nlmsghdr header;
        ndmsg body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.body.ndm_family = AF_INET;
    request.body.ndm_ifindex = interfaceIndex;
    if (send(link.Get(), &request, sizeof request, 0) < 0) {
        throw NeighbourProbeError{errno};
    }
    std::unordered_map<std::uint32_t, Neighbour> table;
    alignas(nlmsghdr) std::array<char, 32768> buffer{};
    for (;;) {
        const ssize_t size = recv(link.Get(), buffer.data(), buffer.size(), 0);
        if (size < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw NeighbourProbeError{errno};
        }
        auto left = static_cast<unsigned>(size);
        for (auto* message = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(message, left);
             message = NLMSG_NEXT(message, left)) {
            if (message->nlmsg_type == NLMSG_DONE) {
                return table;
            }
            if (message->nlmsg_type == NLMSG_ERROR) {
                throw NeighbourProbeError{EPROTO};
            }
            if (message->nlmsg_type != RTM_NEWNEIGH) {
                continue;
            }
            ndmsg entry{};
            if (message->nlmsg_len < NLMSG_LENGTH(sizeof entry)) {
                continue;
            }
            std::memcpy(&entry, reinterpret_cast<const char*>(message) + NLMSG_HDRLEN,
                        sizeof entry);
            if (entry.ndm_family != AF_INET || entry.ndm_ifindex != interfaceIndex) {
                continue;
            }
            std::uint32_t ip = 0;
            Neighbour neighbour{entry.ndm_state, {}};
            const std::size_t headers = NLMSG_LENGTH(sizeof(ndmsg));
            const char* at = reinterpret_cast<const char*>(message) + NLMSG_ALIGN(headers);
            std::size_t attributesLeft =
                message->nlmsg_len > headers ? message->nlmsg_len - headers : 0;
            while (attributesLeft >= sizeof(rtattr)) {
                rtattr attribute{};
                std::memcpy(&attribute, at, sizeof attribute);
                if (attribute.rta_len < sizeof attribute || attribute.rta_len > attributesLeft) {
                    break;
                }
                const char* data = at + RTA_LENGTH(0);
                const std::size_t length = attribute.rta_len - RTA_LENGTH(0);
                if (attribute.rta_type == NDA_DST && length == sizeof ip) {
                    std::memcpy(&ip, data, sizeof ip);
                } else if (attribute.rta_type == NDA_LLADDR && length == 6) {
                    std::array<std::uint8_t, 6> hardware{};
                    std::memcpy(hardware.data(), data, hardware.size());
                    neighbour.hardware = HardwareAddressText(hardware);
                }
                const std::size_t step =
                    std::min<std::size_t>(RTA_ALIGN(attribute.rta_len), attributesLeft);
                at += step;
                attributesLeft -= step;
            }
            if (ip != 0) {
                table[ntohl(ip)] = std::move(neighbour);
            }
        }
    }
}

// A host answered for it: the table holds its hardware address.
bool Answered(const Neighbour& neighbour)
{
    return !neighbour.hardware.empty() &&
           (neighbour.state &
            (NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP)) != 0;
}

} // namespace

std::vector<HeldAddress> HeldAddresses(int interfaceIndex,
                                       const std::vector<std::uint32_t>& addresses,
                                       std::chrono::milliseconds deadline)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + deadline;
    // An answer kept from before may be stale: every address is asked anew, and only an entry
    // confirmed since counts. Entries the system already holds as reachable were confirmed
    // within its own reachable time.
    Ask(interfaceIndex, addresses);
    std::unordered_map<std::uint32_t, Neighbour> table;
    for (;;) {
        table = ReadTable(interfaceIndex);
        bool waiting = false;
        for (const std::uint32_t ip : addresses) {
            const auto found = table.find(ip);
            if (found == table.end() ||
                (found->second.state & (NUD_INCOMPLETE | NUD_DELAY | NUD_PROBE)) != 0) {
                waiting = true;
                break;
            }
        }
        if (!waiting || Clock::now() >= end) {
            break;
        }
        std::this_thread::sleep_for(kPollEvery);
    }
    std::vector<HeldAddress> held;
    for (const std::uint32_t ip : addresses) {
        const auto found = table.find(ip);
        if (found != table.end() && Answered(found->second)) {
            held.push_back({ip, found->second.hardware});
        }
    }
    return held;
}
