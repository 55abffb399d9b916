// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostnet/adapterinventory.h"
#include "protocol/columns.h"
#include "tests/support/recordinglink.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <string>

// The host's one adapter the devices are behind: nfeth0, 10.201.1.1/24, up, interface 7.
HostAdapter FakeAdapter();

// One device on the far side of a recording link, with the settings it holds now; by default
// in the network of FakeAdapter.
struct FakeDevice
{
    DeviceFamily family = DeviceFamily::Json;
    std::string mac;
    std::string ip = "10.201.1.20";
    std::string netmask = "255.255.255.0";
    std::string gateway = "10.201.1.1";
    bool dhcp = false;
    // Configuration requests it answers without taking them: lost on its way in, say.
    int ignoresConfigures = 0;
    bool silent = false;       // hears requests, answers none
    int missesDiscoveries = 0; // the next discovery requests are lost on their way to it
    // Answers only configuration requests, as a responder that lies in wait.
    bool answersDiscovery = true;
    std::string source; // the address its replies come from; empty: its IP

    // Its reply payload with the settings it holds.
    std::string Payload() const;
};

// Devices that answer what a recording link sends as real ones do: a discovery with their
// settings; a configuration request naming their MAC by taking its settings, and in the JSON
// family by answering with them, as the text family only answers the next discovery. Replies
// go to the address the request left from, or wherever the link listens.
class FakeDevices final
{
public:
    explicit FakeDevices(RecordingLink& link);
    ~FakeDevices();
    FakeDevices(const FakeDevices&) = delete;
    FakeDevices& operator=(const FakeDevices&) = delete;

    FakeDevice& Add(FakeDevice device);
    // From now on each device misses each request, and each answer is lost, with chance
    // `share`, drawn apart from a generator seeded with `seed`, as on a busy link.
    void Lose(double share, std::uint32_t seed);
    FakeDevice& operator[](std::size_t index) { return m_devices[index]; }

private:
    // The reply of device `index` to a request of `command` under `instance`, sent now.
    void Answer(std::size_t index, std::uint8_t command, std::uint32_t instance, const QString& to);
    void Take(const RecordingLink::Request& request);

    bool Lost();

    RecordingLink& m_link;
    std::deque<FakeDevice> m_devices; // stay where they are as more are added
    std::bernoulli_distribution m_loss{0.0};
    std::mt19937 m_draw;
};
