// SPDX-License-Identifier: GPL-3.0-or-later
// netfindra-bench-flood ADDRESS PORT RATE SECONDS INSTANCE: sends reply frames carrying
// INSTANCE at RATE datagrams a second for SECONDS to ADDRESS:PORT, then prints how many went.
// Started by netfindra-bench inside a device namespace of scripts/testnet.
#include "protocol/frame.h"
#include "tests/support/isolation.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t kBatch = 256;
constexpr auto kTick = std::chrono::milliseconds{1};

// A reply as a JSON-family device sends it, so that only the instance number tells it apart.
constexpr const char* kPayload =
    R"({"Product":"QM7093E","Version":"1.0.0","Dhcp":false,"IPAddr":"10.201.1.100",)"
    R"("NetMask":"255.255.255.0","Gateway":"10.201.1.1","MAC":"02-00-00-00-00-01",)"
    R"("HttpOpen":true,"HttpPort":80,"HttpsOpen":false,"HttpsPort":443})";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fputs("usage: netfindra-bench-flood ADDRESS PORT RATE SECONDS INSTANCE\n", stderr);
        return 2;
    }
    if (const testing::AssertionResult isolated = InIsolatedNetwork(); !isolated) {
        std::fprintf(stderr, "netfindra-bench-flood: %s\n", isolated.message());
        return 1;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[2])));
    if (inet_pton(AF_INET, argv[1], &to.sin_addr) != 1) {
        std::fprintf(stderr, "netfindra-bench-flood: not an IPv4 address: %s\n", argv[1]);
        return 2;
    }
    const auto rate = std::strtoull(argv[3], nullptr, 10);
    const auto seconds = std::strtoull(argv[4], nullptr, 10);
    std::string frame = BuildFrame(
        cmdDiscover, static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10)), kPayload);

    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::array<iovec, kBatch> parts{};
    std::array<mmsghdr, kBatch> messages{};
    for (std::size_t i = 0; i < kBatch; ++i) {
        parts[i] = {frame.data(), frame.size()};
        messages[i].msg_hdr.msg_name = &to;
        messages[i].msg_hdr.msg_namelen = sizeof to;
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }

    // Paced by the clock: every tick owes what the rate allows since the start, so a late tick
    // catches up instead of lowering the rate.
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds{seconds};
    unsigned long long sent = 0;
    for (auto tick = start; tick < end; tick += kTick) {
        std::this_thread::sleep_until(tick);
        const auto owed = static_cast<unsigned long long>(
            std::chrono::duration<double>(tick - start + kTick).count() *
            static_cast<double>(rate));
        while (sent < owed) {
            const auto batch =
                static_cast<unsigned>(std::min<unsigned long long>(kBatch, owed - sent));
            const int went = sendmmsg(fd, messages.data(), batch, 0);
            if (went > 0) {
                sent += static_cast<unsigned long long>(went);
            } else if (errno != EINTR && errno != EAGAIN && errno != ENOBUFS) {
                std::perror("netfindra-bench-flood: sendmmsg");
                return 1;
            } else {
                break; // the link is full: the next tick tries again
            }
        }
    }
    std::printf("sent %llu\n", sent);
    close(fd);
    return 0;
}
