// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/watch.h"

#include "search/common/logging.h"
#include "search/records/devicerecord.h"
#include "search/searchcontroller.h"

DeviceWatch::DeviceWatch(SearchController& search, Timing timing, QObject* parent)
    : QObject(parent), m_search(search), m_timing(timing), m_holds(ComparedFields().size(), true)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        for (std::size_t row = 0; row < m_search.Rows(family).Size(); ++row) {
            Of(family).push_back(
                {0, false, now,
                 InventoryDeviceOf(DeviceRecord(m_search.Router(), {family, row}, {}))});
        }
    }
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
    if (reply.row >= seen.size()) {
        seen.resize(reply.row + 1);
        seen[reply.row] = {m_round, false, QDateTime::currentDateTime(), std::move(now)};
        emit Appeared(row);
        return;
    }
    Seen& device = seen[reply.row];
    device.lastRound = m_round;
    device.lastHeard = QDateTime::currentDateTime();
    if (device.gone) {
        device.gone = false;
        --m_gone[SlotOf(reply.family)];
        emit Back(row);
    }
    std::vector<FieldChange> changes = ChangesBetween(device.device, now, m_holds);
    if (!changes.empty()) {
        device.device = std::move(now);
        emit Changed(row, changes);
    }
}

void DeviceWatch::Cleared(DeviceFamily family)
{
    m_gone[SlotOf(family)] = 0;
    Of(family).clear();
}

void DeviceWatch::EndRound()
{
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        std::vector<Seen>& seen = Of(family);
        for (std::size_t row = 0; row < seen.size(); ++row) {
            Seen& device = seen[row];
            if (!device.gone &&
                m_round - device.lastRound >= static_cast<std::size_t>(m_timing.goneAfter)) {
                device.gone = true;
                ++m_gone[SlotOf(family)];
                emit Gone({family, row});
            }
        }
    }
    ++m_round;
    try {
        m_search.Discover();
    } catch (const std::exception& error) {
        qCDebug(lcSearch) << "a round's discovery was not sent:" << error.what();
        emit DiscoveryFailed(QString::fromStdString(error.what()));
    }
}
