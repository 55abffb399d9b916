// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/scenarios.h"

#include <cstdint>
#include <QProcess>

// Another copy's frames sent to the pc's address from the device namespace, `rate` a second;
// the flood ends by itself after `seconds`, or when this is destroyed.
class Flood final
{
public:
    static constexpr int kRate = 200000;
    static constexpr int kSeconds = 5;

    Flood(const Testbed& testbed, std::uint32_t instance, int rate = kRate, int seconds = kSeconds);
    ~Flood();
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    // Runs the event loop until the flood has ended; the datagrams it sent.
    unsigned long long Finish();

private:
    int m_seconds;
    QProcess m_process;
};
