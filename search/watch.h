// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/records/inventory.h"
#include "search/rows/addressflags.h"
#include "search/rows/replyrouter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <span>
#include <vector>

class SearchController;

// Searches again and again where a search controller listens, without emptying its rows, and
// says what changes: a device that appears, changes what it says of itself or its address
// flags, is not heard for a number of rounds, or comes back; and the expected devices the first
// round did not hear. What it keeps grows with the devices, not with the rounds.
class DeviceWatch final : public QObject, private ReplyObserver
{
    Q_OBJECT

public:
    struct Timing
    {
        int everyMs = 5000; // a discovery request this often; a round is the time between two
        int goneAfter = 3;  // rounds without an answer that make a device gone
    };

    // The rows `search` holds now are known already; the first round begins now and the next
    // discovery goes out `everyMs` from now.
    DeviceWatch(SearchController& search, Timing timing, QObject* parent = nullptr);
    ~DeviceWatch() override;

    bool IsGone(RowId row) const;
    // When the row's device was last heard; invalid for a row the watch does not know.
    QDateTime LastHeard(RowId row) const;
    std::size_t GoneCount(DeviceFamily family) const { return m_gone[SlotOf(family)]; }

    // The devices that ought to answer: those of `expected` not heard by the end of the first
    // round are Missing then. Set before the first round ends.
    void Expect(Inventory expected);

signals:
    void Appeared(RowId row);
    void Changed(RowId row, const std::vector<FieldChange>& changes);
    void Gone(RowId row);
    void Back(RowId row);
    // Its address flags (AddressFlags::Flag) are no longer what they were when last told.
    void FlagsChanged(RowId row, std::uint8_t was, std::uint8_t now);
    // An expected device the first round did not hear; valid during the call.
    void Missing(const InventoryDevice& device);
    // A round's discovery request could not be sent; the next round tries again.
    void DiscoveryFailed(const QString& clause);

private:
    struct Seen
    {
        std::size_t lastRound = 0;
        bool gone = false;
        QDateTime lastHeard;
        InventoryDevice device; // what it said of itself last
        std::uint8_t flags = 0; // as last told
    };

    void Heard(const HeardReply& reply) override;
    void Cleared(DeviceFamily family) override;
    void Retouched(std::span<const RowId> touched) override;
    // Tells of the known rows among `touched` whose flags are not what was last told.
    void CompareFlags(std::span<const RowId> touched);
    void TellMissing();
    void EndRound();
    std::vector<Seen>& Of(DeviceFamily family);
    const std::vector<Seen>& Of(DeviceFamily family) const;

    SearchController& m_search;
    Timing m_timing;
    std::array<std::vector<Seen>, 2> m_seen; // per family, per row
    std::vector<bool> m_holds;               // every compared field
    std::size_t m_round = 0;
    std::array<std::size_t, 2> m_gone{}; // per family
    Inventory m_expected;                // until the first round ends
    QTimer m_rounds;
};
