// SPDX-License-Identifier: GPL-3.0-or-later
#include "hostnet/adapterinventory.h"
#include "hostnet/neighbours.h"

// winsock2.h must come before windows.h, which iphlpapi.h includes.
// clang-format off
#include <winsock2.h>
#include <iphlpapi.h>
// clang-format on

#include <algorithm>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <QHostAddress>
#include <QNetworkInterface>
#include <thread>

namespace {

// SendARP waits for its answer, up to the system's own time-out of seconds, and cannot be cut
// short: the addresses are asked on threads of their own, and what has not answered by the
// deadline counts as free while its thread runs out on its own time.
constexpr std::size_t kAskers = 32;

struct Probe
{
    std::vector<std::uint32_t> addresses;
    std::vector<std::optional<std::string>> held; // the answer's hardware address
    std::size_t next = 0;
    std::size_t answered = 0;
    DWORD failure = NO_ERROR;
    std::mutex lock;
    std::condition_variable done;
};

std::uint32_t SourceAddress(int interfaceIndex)
{
    const QNetworkInterface adapter = QNetworkInterface::interfaceFromIndex(interfaceIndex);
    for (const QNetworkAddressEntry& entry : adapter.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            return entry.ip().toIPv4Address();
        }
    }
    throw NeighbourProbeError{static_cast<int>(ERROR_NOT_FOUND)};
}

void Ask(const std::shared_ptr<Probe>& probe, std::uint32_t source)
{
    for (;;) {
        std::size_t at = 0;
        {
            const std::scoped_lock lock(probe->lock);
            if (probe->next == probe->addresses.size() || probe->failure != NO_ERROR) {
                return;
            }
            at = probe->next++;
        }
        std::array<ULONG, 2> hardware{};
        ULONG length = sizeof hardware;
        const DWORD result =
            SendARP(htonl(probe->addresses[at]), htonl(source), hardware.data(), &length);
        const std::scoped_lock lock(probe->lock);
        if (result == NO_ERROR && length == 6) {
            probe->held[at] = HardwareAddressText(
                std::span(reinterpret_cast<const std::uint8_t*>(hardware.data()), 6));
        } else if (result != NO_ERROR && result != ERROR_BAD_NET_NAME &&
                   result != ERROR_GEN_FAILURE && probe->failure == NO_ERROR) {
            // No answer is ERROR_BAD_NET_NAME (or a general failure on older systems); any
            // other result means the system could not ask.
            probe->failure = result;
        }
        ++probe->answered;
        probe->done.notify_all();
    }
}

} // namespace

// The error of NeighbourProbeError is a Windows system error code here.
std::vector<HeldAddress> HeldAddresses(int interfaceIndex,
                                       const std::vector<std::uint32_t>& addresses,
                                       std::chrono::milliseconds deadline)
{
    if (addresses.empty()) {
        return {};
    }
    const std::uint32_t source = SourceAddress(interfaceIndex);
    const auto until = std::chrono::steady_clock::now() + deadline;
    auto probe = std::make_shared<Probe>();
    probe->addresses = addresses;
    probe->held.resize(addresses.size());
    for (std::size_t i = 0; i < std::min(kAskers, addresses.size()); ++i) {
        std::thread([probe, source] { Ask(probe, source); }).detach();
    }
    std::unique_lock lock(probe->lock);
    probe->done.wait_until(lock, until, [&] {
        return probe->answered == probe->addresses.size() || probe->failure != NO_ERROR;
    });
    if (probe->failure != NO_ERROR) {
        throw NeighbourProbeError{static_cast<int>(probe->failure)};
    }
    std::vector<HeldAddress> held;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (probe->held[i]) {
            held.push_back({addresses[i], *probe->held[i]});
        }
    }
    // What is still being asked after the deadline is not asked further.
    probe->next = probe->addresses.size();
    return held;
}
