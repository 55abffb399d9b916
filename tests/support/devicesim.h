// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// One running netfindra-devicesim in a network namespace, for the life of the object: the
// constructor returns once it listens, the destructor stops it (SIGTERM) and reaps it.
// Every datagram it receives goes to a log file of its own.
class DeviceSim final
{
public:
    // Starts `ip netns exec <netns> netfindra-devicesim <options> --log <file>` and waits up
    // to `timeout` for its ready line. Throws std::runtime_error, with the simulator's error
    // output, when it does not become ready.
    DeviceSim(const std::string& netns, const std::vector<std::string>& options,
              std::chrono::milliseconds timeout = std::chrono::seconds{10});
    ~DeviceSim();
    DeviceSim(const DeviceSim&) = delete;
    DeviceSim& operator=(const DeviceSim&) = delete;

    const std::string& LogPath() const { return m_logPath; }

    // The datagrams received so far, one lowercase hex line each.
    std::vector<std::string> LogLines() const;

    // How the log writes a datagram: its bytes in lowercase hex.
    static std::string LogLineOf(std::string_view bytes);

    // Sends SIGTERM and waits for the simulator to end; returns its exit status, or -1 when
    // it did not exit by itself. Later calls return the same.
    int Stop();

private:
    pid_t m_pid = -1;
    int m_status = -1;
    std::string m_logPath;
    std::string m_errorPath;
};

// A variable the test network sets (see scripts/testnet); the empty text when unset.
std::string TestNetVariable(const char* name);

// The test network's first link (nfeth0 to device namespace 1's eth0) deleted, or made again as
// it was: the same names, addresses and route, as an adapter unplugged and plugged back. A new
// link has a new interface index. Throws std::runtime_error when an `ip` command fails.
void DeleteFirstLink();
void MakeFirstLinkAgain();

// A host on the first link that answers ARP for `ip` (in 10.201.1.0/24) and is no device, as
// scripts/testnet's NETFINDRA_TESTNET_HOSTS adds: device namespace 1 takes the address too.
// Returns that host's hardware address as the programs write it (upper case, dashes). Throws
// std::runtime_error when the `ip` command fails.
std::string AddHostOnTheLink(const std::string& ip);

// A simulator in device namespace 1 or 2 of the test network.
std::unique_ptr<DeviceSim> SimulatedDevices(int network, std::vector<std::string> options);
