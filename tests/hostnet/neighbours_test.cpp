// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a host answers for an address, asked on the test network's link: dev1 answers ARP for
// its own address and for one more given it here, and nothing answers for the rest.
#include "hostnet/neighbours.h"
#include "tests/support/isolation.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <net/if.h>
#include <string>

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

constexpr std::uint32_t Ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

TEST(NeighboursTest, HostsThatAnswerForAddressesAreNamedByTheirHardwareAddress)
{
    REQUIRE_ISOLATED_NETWORK();
    const std::string add =
        "ip -n " + Env("NETFINDRA_DEV1_NS") + " addr add 10.201.1.50/24 dev eth0";
    ASSERT_EQ(std::system(add.c_str()), 0);
    // testnet writes it as ip does: lower case, split by ":".
    std::string hardware = Env("NETFINDRA_DEV1_MAC");
    std::transform(hardware.begin(), hardware.end(), hardware.begin(), [](char c) {
        return c == ':' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    const int adapter = static_cast<int>(if_nametoindex(Env("NETFINDRA_PC_IF1").c_str()));
    ASSERT_GT(adapter, 0);

    // A range as Assign addresses gives out: 250 addresses, two of them held.
    std::vector<std::uint32_t> range;
    for (std::uint32_t host = 2; host < 252; ++host) {
        range.push_back(Ip(10, 201, 1, host));
    }
    const auto start = std::chrono::steady_clock::now();
    const std::vector<HeldAddress> held =
        HeldAddresses(adapter, range, std::chrono::milliseconds(500));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(held, (std::vector<HeldAddress>{{Ip(10, 201, 1, 2), hardware},
                                              {Ip(10, 201, 1, 50), hardware}}));
    EXPECT_LT(took, std::chrono::seconds(1));

    // Asked again, a free address stays free though the system now remembers it as failed.
    EXPECT_EQ(HeldAddresses(adapter, {Ip(10, 201, 1, 77), Ip(10, 201, 1, 50)},
                            std::chrono::milliseconds(300)),
              (std::vector<HeldAddress>{{Ip(10, 201, 1, 50), hardware}}));
}

} // namespace
