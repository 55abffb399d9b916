// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/configuration.h"
#include "search/records.h"
#include "search/replyrouter.h"

#include <QStringList>
#include <stdexcept>
#include <string>
#include <vector>

class SearchController;

// Settings the run would not send, for reasons found once the devices were heard: nothing was
// sent. Its text lists every reason, one sentence each joined by "; ".
class RefusedError final : public std::runtime_error
{
public:
    explicit RefusedError(const QStringList& reasons);
};

// Configures many devices at once on one search controller: learns the family, the exact MAC
// text and the settings of every device not given its family by a discovery, sends each its
// settings unless it has them already, then asks again until each has answered with them or the
// time is up. Runs the event loop while it waits.
class ConfigurationRun final : private ReplyObserver
{
public:
    struct Timing
    {
        int discoveryMs = 2000;  // for the devices whose family is learnt; ends once all are heard
        int verifyMs = 5000;     // one deadline for the whole run; 0: sent, not verified
        int rediscoverMs = 1000; // within it, a discovery request this often
    };

    struct Checks
    {
        Surroundings around; // the host's addresses and the adapters' networks; the rows heard
                             // are added by the run
        bool force = false;  // send what would only be asked about, and to devices that
                             // already have the settings
        bool dryRun = false; // check and judge everything, send nothing
    };

    // One device, from the request to the verdict.
    struct Device
    {
        WantedDevice wanted; // its MAC and family as the device answered, once found
        bool found = false;  // its family is known
        bool sent = false;
        bool answered = false; // it answered after the request was sent
        bool verified = false;
        bool alreadySet = false;         // it answered with the settings before: not sent
        std::vector<std::string> before; // its answer before anything was sent; empty: unknown
        std::vector<std::string> cells;  // its last answer
    };

    // `devices` must have passed RefusalsOf.
    ConfigurationRun(SearchController& search, std::vector<WantedDevice> devices);
    ~ConfigurationRun() override;

    // Before anything is sent, the settings are checked again with what the discovery heard:
    // throws RefusedError for a refusal, and for a question unless forced. Throws EndpointError
    // or FrameError as the controller does; what was sent stays in Devices().
    void Run(const std::vector<SearchPlace>& places, const Timing& timing, const Checks& checks);

    const std::vector<Device>& Devices() const { return m_devices; }
    Verdict VerdictOf(const Device& device) const;
    // Every device verified or already set; sent, when not verifying; would be sent, in a dry
    // run.
    bool AllGood() const;

private:
    void Heard(const HeardReply& reply) override;
    Device* About(const HeardReply& reply);
    void Check(Surroundings around, bool force) const;
    std::size_t Count(bool Device::*holds) const;

    SearchController& m_search;
    std::vector<Device> m_devices;
    bool m_verifying = true;
    bool m_learning = false;
    bool m_dryRun = false;
};

// Adds every device the router's rows hold, of either family, to what settings are checked
// against.
void AddHeard(Surroundings& around, const ReplyRouter& router);

// The fields of a configuration result record, in order.
const std::vector<const char*>& ResultFields();
// mac, family, result, the settings the device last answered with (null when it did not), and
// those it answered with before (previous_*, null when not known).
Record ResultRecord(const ConfigurationRun& run, const ConfigurationRun::Device& device);
