// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/configuration/configuration.h"
#include "search/records/labels.h"
#include "search/records/records.h"
#include "search/rows/replyrouter.h"
#include "search/searchcontroller.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Settings the run would not send, for reasons found once the devices were heard: nothing was
// sent. Its text lists every reason, one sentence each joined by "; "; what the sender can do
// about it is each front end's to say.
class RefusedError final : public std::runtime_error
{
public:
    enum class Kind
    {
        Refused, // a refusal: these settings are never sent
        Asked,   // only questions, and the sender had not said yes to them
    };

    RefusedError(Kind kind, const QStringList& reasons);
    Kind What() const { return m_kind; }
    const QStringList& Reasons() const { return m_reasons; }

private:
    Kind m_kind;
    QStringList m_reasons;
};

// Configures many devices at once where a search controller listens: learns the family, the
// exact MAC text and the settings of every device not given its family by a discovery, sends
// each its settings unless it has them already, then asks again until each has answered with
// them, the time is up or the run is cancelled. A device heard without them since its last
// request is sent them again at the next asking, up to kMaxSends requests in all: a request or
// its answer lost on a busy link costs a round, not the device. Only answers from where a device
// was heard, or from its new address, verify it; a second address answering as its MAC makes it a
// conflict. An adapter that goes down or loses
// its address is waited for until the time for answers is up; one that leaves the computer ends the
// run. Everything runs on the controller's thread, from its event loop.
class ConfigurationRun final : public QObject, private ReplyObserver
{
    Q_OBJECT

public:
    // Enough for a device to take its settings on a link that loses one frame in five (one
    // in 600 misses all four), few enough that one ignoring them is not flooded.
    static constexpr int kMaxSends = 4;

    struct Timing
    {
        int discoveryMs = 2000;  // for the devices whose family is learnt; ends once all are heard
        int verifyMs = 5000;     // one deadline for the whole run; 0: sent, not verified
        int rediscoverMs = 1000; // within either, a discovery request this often
    };

    struct Checks
    {
        Surroundings around; // the host's addresses and the adapters' networks; the rows heard
                             // are added by the run
        bool sendQuestioned = false; // send what would only be asked about: the sender was
                                     // asked and said yes, or forced it
        bool sendAlreadySet = false; // send devices the settings they already answer with
        bool dryRun = false;         // check and judge everything, send nothing
        // Ask the link whether a host holds a new address, once the devices are heard; not
        // when the sender has asked already.
        bool askTheLink = false;
    };

    // One device, from the request to the verdict.
    struct Device
    {
        WantedDevice wanted; // its MAC and family as the device answered, once found
        bool found = false;  // its family is known
        bool sent = false;
        bool answered = false;       // it answered after the request was sent
        int sends = 0;               // configuration requests sent to it
        bool unchangedSince = false; // heard without the settings since its last request
        bool verified = false;
        bool alreadySet = false; // it answered with the settings before: not sent
        bool decided = false;    // its verdict is final
        std::string typed;       // its MAC as given, before its own text was learnt
        // Where it answers from (0: not known yet), and another address that answered as its
        // MAC in any spelling while the run listened (0: none): then nothing it says can be
        // trusted, for either may be the one that answers.
        std::uint32_t source = 0;
        std::uint32_t otherSource = 0;
        std::vector<std::string> before; // its answer before anything was sent; empty: unknown
        std::vector<std::string> cells;  // its last answer
        std::string decidedAt;           // when its verdict became final, ISO 8601 with offset
        std::string adapter;             // the adapter it was last heard on; empty: not heard
    };

    // `devices` must have passed RefusalsOf. The run listens where `search` listens, for
    // `mode`, or for both families while `search` listens for both; the rows the controller
    // holds stay, and a device they hold has its answer from before taken from there.
    ConfigurationRun(SearchController& search, std::vector<WantedDevice> devices, Listening mode,
                     QObject* parent = nullptr);
    ~ConfigurationRun() override;

    // Begins the run and returns; Over is emitted once it has ended. Before anything is sent,
    // the settings are checked again with what the discovery heard: RefusedError for a
    // refusal, and for a question unless sendQuestioned. Throws EndpointError or FrameError as
    // the controller does. An error after the discovery ends the run and is kept as Failure();
    // what was sent stays in Devices().
    void Start(const Timing& timing, const Checks& checks);
    // Start, then the event loop until the run is over; throws its failure.
    void Run(const Timing& timing, const Checks& checks);
    // Stops waiting: nothing more is sent, what was sent is said to be sent.
    void Cancel();
    // Cancel, for a signal: what was not sent is said interrupted.
    void Interrupt();

    bool IsOver() const { return m_phase == Phase::Over; }
    std::exception_ptr Failure() const { return m_failure; }
    // How long the devices have to answer with their settings; 0: not verified.
    int VerifyMs() const { return m_timing.verifyMs; }
    // What became of the adapter the run ended without; none while it has it.
    const std::optional<SearchController::AdapterTrouble>& LostAdapter() const
    {
        return m_lostAdapter;
    }
    const std::vector<Device>& Devices() const { return m_devices; }
    // What the checks found worth telling but not asking (devices restored to the address they
    // shared before), once they have passed.
    const QStringList& Notes() const { return m_notes; }
    Verdict VerdictOf(const Device& device) const;
    // Whether the device answers with the address it was restored to and shares it only with
    // devices of this run restored to it too: no clash, the state it had before.
    bool SharesAsBefore(const Device& device) const;
    // Every device verified or already set; sent, when not verifying; would be sent, in a dry
    // run.
    bool AllGood() const;
    // Which new addresses the link was not asked after, and why; empty when all were or the
    // link was not asked.
    const QString& UncheckedNote() const { return m_uncheckedNote; }

signals:
    // A device was found, sent its settings, answered or verified.
    void DeviceChanged(std::size_t device);
    // A device's verdict is final: once each, as soon as it is known (not found or already set
    // after the checks, verified when heard so), the rest as the run ends or is cancelled.
    // Never after a refusal.
    void Decided(std::size_t device);
    void Over();
    // The link was asked who holds the new addresses, before anything is sent.
    void LinkAsked();

private:
    enum class Phase
    {
        Ready,
        Learning,
        Verifying,
        Over,
    };

    void Heard(const HeardReply& reply) override;
    Device* About(const HeardReply& reply);
    // Whether an answer as `device`'s MAC from `source` showing IP text `ip` may be its own:
    // from where it was heard, or, once sent, from its new address. Any other source is kept
    // as the second one.
    bool Witness(Device& device, std::uint32_t source, std::string_view ip);
    // Every device sent its settings has its verdict.
    bool AllSentSettled() const { return m_settled == m_sent; }
    void Check(Surroundings around, bool sendQuestioned);
    // Sends, once `device` has its new settings, those that waited for it to leave its address.
    void Release(std::size_t device);
    void Send();
    // A few requests each millisecond: sent at once, a thousand would hold up every answer
    // and the window with them, and overflow the devices.
    void SendSome();
    // Runs a step that sends or asks: an EndpointError has the adapter waited for, any other
    // error ends the run. Says whether the step went through.
    bool Reached(const std::function<void()>& send);
    bool Sending() const { return m_nextToSend < m_toSend.size(); }
    void Rediscover();
    void Decide(std::size_t index);
    // An EndpointError while sending or asking: the adapter is waited for, or the run ends.
    void Trouble(std::exception_ptr error);
    void LookForTheAdapter();
    void LoseTheAdapter(const SearchController::AdapterTrouble& trouble);
    void End();
    // Cancelled or failed: what was sent and not verified was not waited for.
    bool Stopped() const { return m_cancelled || m_failure != nullptr; }

    SearchController& m_search;
    std::vector<Device> m_devices;
    std::unordered_map<std::string, std::size_t> m_byMac; // MacKey to device
    std::size_t m_found = 0;
    std::size_t m_foundAsTyped = 0; // found, answering with the MAC text exactly as given
    std::size_t m_sent = 0;
    std::size_t m_settled = 0; // sent, and verified or found to be in conflict
    // The devices to send, in order; then those heard without their settings, again.
    std::vector<std::size_t> m_toSend;
    std::size_t m_nextToSend = 0; // into m_toSend
    // While verifying, a device whose new address another holds now is sent once that one has
    // left it: by device, those waiting for it, and how many each still waits for.
    std::vector<std::vector<std::size_t>> m_waiting;
    std::vector<std::size_t> m_waitsFor;
    QStringList m_notes;
    bool m_allSent = false; // every device was sent its request once
    bool m_learnt = false;  // the discovery that finds the devices is over
    Listening m_mode;
    Timing m_timing;
    Checks m_checks;
    Phase m_phase = Phase::Ready;
    bool m_cancelled = false;
    bool m_interrupted = false;
    bool m_checked = false; // the settings passed the checks with what was heard
    std::optional<SearchController::AdapterTrouble> m_lostAdapter;    // the run ended without it
    std::optional<SearchController::AdapterTrouble> m_adapterTrouble; // waited for
    std::exception_ptr m_failure;
    QString m_uncheckedNote;
    QTimer m_deadline;     // of the discovery, then of the verification
    QTimer m_rediscovery;  // while verifying
    QTimer m_sending;      // the next few requests
    QTimer m_adapterCheck; // while the adapter is waited for
    static constexpr int kAdapterCheckMs = 100;
};

// Adds every device the router's rows hold, of either family, to what settings are checked
// against.
void AddHeard(Surroundings& around, const ReplyRouter& router);

// The fields of a configuration result record, in order.
const std::vector<const char*>& ResultFields();
// Those of the results of `wanted`'s plan: ResultFields, then the plan's own columns it kept.
std::vector<const char*> ResultFields(const WantedDevice& wanted);
// mac, family, result, the settings the device last answered with (null when it did not; in a
// dry run those it would be sent), those it answered with before (previous_*, null when not
// known), then when the verdict was reached, the adapter, the product and the device's label;
// last, the texts of the plan's own columns, as read.
Record ResultRecord(const ConfigurationRun& run, const ConfigurationRun::Device& device,
                    const Labels& labels);
// The result record of a device that no run took: not listed, so never sent.
Record NotFoundRecord(const WantedDevice& wanted, const Labels& labels);
// Why a device's verdict is a conflict: "two devices answer as 02-00-00-00-00-01, from
// 10.201.1.2 and 10.201.1.3".
QString ConflictText(const ConfigurationRun::Device& device);
// How many devices came to each verdict, the best first: "48 verified, 1 no-answer".
QString VerdictSummary(const ConfigurationRun& run);

// A result as people read it: its record name in English ("no-answer"), translated otherwise.
// Records keep the names.
QString VerdictText(Verdict verdict);
