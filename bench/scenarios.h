// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/report.h"

#include <string>

// Where the run happens: the pc namespace of scripts/testnet, devices behind its first link.
struct Testbed
{
    std::string deviceNamespace; // where simulators and the flood run
    std::string interface;       // the pc's end of that link
    std::string address;         // and its address
    std::string otherInterface;  // the pc's end of the second link
    int repeats = 3;             // of every burst, for the worst and the median
    // The window's probe built with the portable receive path (NETFINDRA_PORTABLE_RECEIVE);
    // empty when there is none.
    std::string portableWindow{};
};

// Simulated devices answering one discovery, taken in by the window and by bare recvmmsg.
void RunBursts(const Testbed& testbed, double idleStallMs, Report& report);

// Replies already queued in the window's socket, drained by the whole reply path, against a
// bare recvmmsg drain, a bare parse and the program's reader alone.
void RunThroughput(const Testbed& testbed, Report& report);

// Bursts into a list sorted by address and filtered to half the devices, and a new filter text
// on the full list, against bare recvmmsg and a bare scan of the cells.
void RunLists(const Testbed& testbed, double idleStallMs, Report& report);

// netfindra-cli search --format jsonl taking queued replies, against a bare recvmmsg drain.
void RunCli(const Testbed& testbed, Report& report);

// One search of a thousand devices at 0 to 20 % loss, window and command line: the share listed
// and the time, in rounds and with one request.
void RunLoss(const Testbed& testbed, Report& report);

// Junk with another instance number at a steady rate: the window against a bare reader.
void RunFlood(const Testbed& testbed, Report& report);

// A 200-device plan of both families at 10 % loss through netfindra-cli, and the time the link
// takes to say who holds a 250-address range.
void RunLossyBatch(const Testbed& testbed, Report& report);

// Time to the window shown and resident memory, each in fresh processes, against a bare Qt
// window.
void RunStartup(const Testbed& testbed, Report& report);

// Every device of a fleet given a range from the window's commissioning dialog, against the
// same plan through netfindra-cli configure --from; and the window's longest stall meanwhile.
void RunCommission(const Testbed& testbed, double idleStallMs, Report& report);

// netfindra-cli watch over thousands of devices for minutes, a tenth of them changing or
// vanishing each minute: every event exactly once, and the resident memory after the first
// minute against the end.
void RunSoak(const Testbed& testbed, Report& report);

// The MAC of device `device` of simulator `simulator`: each simulator counts its devices up
// from its first MAC, so each has a block of 65,535 of its own.
std::string SimulatedMac(int simulator, int device);

// The window, then the command line, for `minutes` each at full speed: 5,000 devices searched
// again and again while some vanish, come back or move, batches configured, junk at 50,000
// frames a second, tabs and adapters switched.
void RunWindowSoak(const Testbed& testbed, int minutes, Report& report);
void RunCliSoak(const Testbed& testbed, int minutes, Report& report);
