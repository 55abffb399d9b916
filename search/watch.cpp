// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/watch.h"

#include "search/common/logging.h"
#include "search/common/macidentity.h"
#include "search/records/devicerecord.h"
#include "search/searchcontroller.h"

#include <set>
#include <string>

DeviceWatch::DeviceWatch(SearchController& search, Timing timing, QObject* parent)
    : QObject(parent), m_search(search), m_timing(timing), m_holds(ComparedFields().size(), true)
{
    // Each row the controller already holds starts as heard in round 0, with its current device
    // and flags. So it is not told as Appeared, and it turns Gone after goneAfter rounds with no
    // reply. m_holds, all true, makes ChangesBetween compare every field.
    const QDateTime now = QDateTime::currentDateTime();
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        for (std::size_t row = 0; row < m_search.Rows(family).Size(); ++row) {
            const RowId id{family, row};
            Of(family).push_back({0, false, now,
                                  InventoryDeviceOf(DeviceRecord(m_search.Router(), id, {})),
                                  m_search.Router().Flags().FlagsOf(id)});
        }
    }
    // Observing starts before the timer so replies from now on update these rows; the first
    // EndRound fires everyMs from now.
    m_search.Router().AddObserver(*this);
    m_rounds.setTimerType(Qt::PreciseTimer);
    m_rounds.setInterval(m_timing.everyMs);
    connect(&m_rounds, &QTimer::timeout, this, &DeviceWatch::EndRound);
    m_rounds.start();
}

DeviceWatch::~DeviceWatch() = default;

std::vector<DeviceWatch::Seen>& DeviceWatch::Of(DeviceFamily family)
{
    return m_seen[SlotOf(family)];
}

const std::vector<DeviceWatch::Seen>& DeviceWatch::Of(DeviceFamily family) const
{
    return m_seen[SlotOf(family)];
}

bool DeviceWatch::IsGone(RowId row) const
{
    const std::vector<Seen>& seen = Of(row.family);
    // A row the watch has not heard is never gone.
    return row.row < seen.size() && seen[row.row].gone;
}

QDateTime DeviceWatch::LastHeard(RowId row) const
{
    const std::vector<Seen>& seen = Of(row.family);
    return row.row < seen.size() ? seen[row.row].lastHeard : QDateTime();
}

void DeviceWatch::Heard(const HeardReply& reply)
{
    std::vector<Seen>& seen = Of(reply.family);
    const RowId row{reply.family, reply.row};
    InventoryDevice now = InventoryDeviceOf(DeviceRecord(m_search.Router(), row, {}));
    // A row index past the end is a device not seen before, so the vector grows to take it.
    if (reply.row >= seen.size()) {
        seen.resize(reply.row + 1);
        seen[reply.row] = {m_round, false, QDateTime::currentDateTime(), std::move(now),
                           m_search.Router().Flags().FlagsOf(row)};
        emit Appeared(row);
        // A newcomer can give devices already known a flag: one more with the same address.
        CompareFlags(reply.touched);
        return;
    }
    Seen& device = seen[reply.row];
    device.lastRound = m_round;
    device.lastHeard = QDateTime::currentDateTime();
    if (device.gone) {
        device.gone = false;
        // Takes back the count EndRound added when it marked this row gone, so GoneCount stays in
        // step.
        --m_gone[SlotOf(reply.family)];
        emit Back(row);
    }
    std::vector<FieldChange> changes = ChangesBetween(device.device, now, m_holds);
    // The kept device is replaced only when something differs, so the next comparison is against
    // what was last told.
    if (!changes.empty()) {
        device.device = std::move(now);
        emit Changed(row, changes);
    }
    CompareFlags(reply.touched);
}

void DeviceWatch::Retouched(std::span<const RowId> touched)
{
    CompareFlags(touched);
}

void DeviceWatch::CompareFlags(std::span<const RowId> touched)
{
    for (const RowId& row : touched) {
        std::vector<Seen>& seen = Of(row.family);
        if (row.row >= seen.size()) {
            continue; // not heard yet: it appears with the flags it has then
        }
        const std::uint8_t now = m_search.Router().Flags().FlagsOf(row);
        if (const std::uint8_t was = seen[row.row].flags; was != now) {
            seen[row.row].flags = now;
            emit FlagsChanged(row, was, now);
        }
    }
}

void DeviceWatch::Expect(Inventory expected)
{
    m_expected = std::move(expected);
}

void DeviceWatch::TellMissing()
{
    // By MAC alone: an inventory holds a device once, whichever family it was heard in.
    std::set<std::string> heard;
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        for (const Seen& device : Of(family)) {
            heard.insert(MacKey(device.device.mac));
        }
    }
    // Moved out and reset, so the expected devices are checked and told only once.
    const Inventory expected = std::move(m_expected);
    m_expected = {};
    for (const InventoryDevice& device : expected.devices) {
        if (!heard.contains(MacKey(device.mac))) {
            emit Missing(device);
        }
    }
}

void DeviceWatch::Cleared(DeviceFamily family)
{
    // Forgets the family's rows: later replies for them come through Heard as newcomers and are
    // told as Appeared again.
    m_gone[SlotOf(family)] = 0;
    Of(family).clear();
}

void DeviceWatch::EndRound()
{
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        std::vector<Seen>& seen = Of(family);
        for (std::size_t row = 0; row < seen.size(); ++row) {
            Seen& device = seen[row];
            // The subtraction is unsigned, but lastRound is only ever set from m_round, so it
            // never exceeds it. Example: goneAfter 3, last heard in round 2: at the end of round 5
            // the difference is 3 and the device turns Gone.
            if (!device.gone &&
                m_round - device.lastRound >= static_cast<std::size_t>(m_timing.goneAfter)) {
                device.gone = true;
                ++m_gone[SlotOf(family)];
                emit Gone({family, row});
            }
        }
    }
    // Only the end of the first round tells Missing, before the round number moves on.
    if (m_round == 0) {
        TellMissing();
    }
    // Incremented before Discover so replies to this request count for the new round.
    ++m_round;
    try {
        m_search.Discover();
    } catch (const std::exception& error) {
        qCDebug(lcSearch) << "a round's discovery was not sent:" << error.what();
        emit DiscoveryFailed(QString::fromStdString(error.what()));
    }
}
