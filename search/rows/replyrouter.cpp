// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/rows/replyrouter.h"

#include <algorithm>
#include <cstddef>
#include <utility>

// Turns each received datagram into a row update and tells the registered observers about it.
// TakeDatagram reads raw bytes with its own reader. TakeBatched reuses a receiving-thread read
// only when that read used the current instance and mode. TakeReply then counts a drop or passes
// the cells to TakeCells, which upserts the family's row, tracks its address flags under the
// reply's place, and reports Heard with the rows that were touched. Start and Clear must run
// before a search's replies, so that place numbers, rows and drop counts belong to that search.
ReplyObserver::~ReplyObserver()
{
    if (m_router != nullptr) {
        m_router->RemoveObserver(*this);
    }
}

ReplyRouter::ReplyRouter() = default;

// Detaches every observer, so that an observer destroyed later does not call back into a dead
// router.
ReplyRouter::~ReplyRouter()
{
    for (ReplyObserver* observer : m_observers) {
        observer->m_router = nullptr;
    }
}

// An observer belongs to at most one router, and adding it twice to this router moves it to the
// end instead of listing it twice.
void ReplyRouter::AddObserver(ReplyObserver& observer)
{
    if (observer.m_router != nullptr) {
        observer.m_router->RemoveObserver(observer);
    }
    observer.m_router = this;
    m_observers.push_back(&observer);
}

void ReplyRouter::RemoveObserver(ReplyObserver& observer)
{
    // Removes every pointer to this observer; removing one that was never added only resets its
    // router pointer.
    std::erase(m_observers, &observer);
    observer.m_router = nullptr;
}

void ReplyRouter::Start(const std::vector<SearchPlace>& places,
                        std::vector<std::size_t> placeOfBinding, Listening mode)
{
    m_places = places;
    m_placeOfBinding = std::move(placeOfBinding);
    m_placeNumbers.clear();
    std::vector<RowId> touched;
    // Places are numbered before any rows are emptied, so that rows whose adapter addresses
    // changed are retouched while they still exist.
    for (const SearchPlace& place : m_places) {
        m_placeNumbers.push_back(m_flags.Place(place, touched));
    }
    Retouch(touched);
    if (mode == Listening::Json || mode == Listening::Both) {
        Clear(DeviceFamily::Json);
    }
    if (mode == Listening::Text || mode == Listening::Both) {
        Clear(DeviceFamily::Text);
    }
    m_drops = {};
}

void ReplyRouter::Clear(DeviceFamily family)
{
    for (ReplyObserver* observer : m_observers) {
        observer->AboutToClear(family);
    }
    m_rows[SlotOf(family)].Clear();
    std::vector<RowId> touched;
    m_flags.Clear(family, touched);
    for (ReplyObserver* observer : m_observers) {
        observer->Cleared(family);
    }
    Retouch(touched);
}

void ReplyRouter::Retouch(std::span<const RowId> touched)
{
    if (touched.empty()) {
        return;
    }
    for (ReplyObserver* observer : m_observers) {
        observer->Retouched(touched);
    }
}

void ReplyRouter::SetInstance(std::uint32_t instance)
{
    m_judging.instance = instance;
    Publish();
}

void ReplyRouter::SetMode(Listening mode)
{
    m_judging.mode = mode;
    Publish();
}

void ReplyRouter::Publish()
{
    // Instance in the high bits, mode in the low byte, stored as one atomic value: instance 5 with
    // a mode of value 2 becomes 0x502.
    m_published.store(std::uint64_t{m_judging.instance} << 8 |
                          static_cast<std::uint8_t>(m_judging.mode),
                      std::memory_order_release);
}

Judging ReplyRouter::Published() const
{
    const std::uint64_t published = m_published.load(std::memory_order_acquire);
    return {static_cast<std::uint32_t>(published >> 8), static_cast<Listening>(published & 0xff)};
}

void ReplyRouter::TakeDatagram(std::string_view datagram, DatagramOrigin origin)
{
    const ReplyKind kind = m_reader.Read(datagram, m_judging);
    TakeReply(kind, m_reader.Cells(), origin);
}

void ReplyRouter::TakeBatched(const DatagramBatch& batch, std::size_t index)
{
    if (batch.Judged() == m_judging) {
        TakeReply(batch.KindAt(index), batch.CellsAt(index), batch.OriginAt(index));
    } else {
        TakeDatagram(batch.At(index), batch.OriginAt(index));
    }
}

void ReplyRouter::TakeReply(ReplyKind kind, std::span<const std::string_view> cells,
                            DatagramOrigin origin)
{
    switch (kind) {
    // Noise and ignored frames are not counted as drops.
    case ReplyKind::Noise:
    case ReplyKind::Ignored:
        return;
    case ReplyKind::OtherInstance:
        ++m_drops.otherInstance;
        return;
    case ReplyKind::OtherFamily:
        ++m_drops.otherFamily;
        return;
    case ReplyKind::Unreadable:
        ++m_drops.unreadable;
        return;
    case ReplyKind::Json:
        TakeCells(DeviceFamily::Json, cells, origin);
        return;
    case ReplyKind::Text:
        TakeCells(DeviceFamily::Text, cells, origin);
        return;
    }
}

void ReplyRouter::TakeCells(DeviceFamily family, std::span<const std::string_view> cells,
                            DatagramOrigin origin)
{
    const RowStore::Upserted upserted = m_rows[SlotOf(family)].Upsert(cells);
    // Rows taken without any Start get a single place with no adapter, and every later reply uses
    // it.
    if (m_placeNumbers.empty()) {
        // Rows taken before any search (tests, benchmarks) belong to a place of no adapter.
        std::vector<RowId> none;
        m_placeNumbers.push_back(m_flags.Place({}, none));
    }
    const std::size_t place = PlaceOf(origin);
    // The buffer is reused from reply to reply; the span handed to observers is valid only until
    // the next reply clears it.
    m_touched.clear();
    m_flags.Track({family, upserted.row}, m_placeNumbers[place], cells[SettingsOf(family).ip],
                  cells[KeyColumn(family)], origin.address, m_touched);
    const HeardReply heard{family, upserted.row, upserted.added, origin.address, place, m_touched};
    for (ReplyObserver* observer : m_observers) {
        observer->Heard(heard);
    }
}

void ReplyRouter::TakeCellStrings(DeviceFamily family, std::span<const std::string> cells,
                                  DatagramOrigin origin)
{
    const std::vector<std::string_view> views(cells.begin(), cells.end());
    TakeCells(family, std::span<const std::string_view>(views), origin);
}

void ReplyRouter::MovePlace(std::size_t place, int index)
{
    m_places.at(place).interfaceIndex = index;
}

std::size_t ReplyRouter::PlaceOf(DatagramOrigin origin) const
{
    // The interface it came in by names the place, even where places share an address.
    for (std::size_t place = 0; place < m_places.size(); ++place) {
        // An interface index of 0 means unknown and never matches a place. Otherwise the binding
        // chooses the place: with placeOfBinding {0, 2}, binding 1 gives place 2, and binding 5,
        // out of range, gives place 0.
        if (origin.interfaceIndex != 0 && m_places[place].interfaceIndex == origin.interfaceIndex) {
            return place;
        }
    }
    return origin.binding < m_placeOfBinding.size() ? m_placeOfBinding[origin.binding] : 0;
}
