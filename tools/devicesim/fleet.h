// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/devicesim/options.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// Raised when a device's reply would not fit in one frame.
class PayloadTooLong final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The devices of one run and the settings they hold now.
class Fleet final
{
public:
    // Throws PayloadTooLong.
    explicit Fleet(const Options& options);

    std::size_t Size() const { return m_devices.size(); }
    DeviceFamily Family() const { return m_options.family; }

    // The reply payload device `index` sends with its current settings.
    std::string_view Payload(std::size_t index) const { return m_devices[index].payload; }

    using Clock = std::chrono::steady_clock;

    // Whether device `index` hears requests at `now`: not while it restarts (--reboot-ms).
    bool Hears(std::size_t index, Clock::time_point now) const
    {
        return now >= m_devices[index].awake;
    }

    // Applies a configuration payload that arrived at `now`: every device whose hardware-address
    // text it names and that hears takes the settings. The other family's payloads and
    // malformed ones change nothing. Returns the devices it names that heard it (with
    // --ignore-configure they keep their settings).
    std::vector<std::size_t> Configure(std::string_view payload, Clock::time_point now);

private:
    struct Settings
    {
        std::string mac;
        std::string ip;
        std::string netmask;
        std::string gateway;
        bool dhcp = false;
    };

    struct Device
    {
        Settings settings;
        std::string payload;
        Clock::time_point awake{}; // hears nothing before, restarting
    };

    std::string BuildPayload(const Settings& settings) const;

    Options m_options;
    std::vector<Device> m_devices;
};
