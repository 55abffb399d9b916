// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/replyrouter.h"

#include "protocol/frame.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// Only a frame of this protocol that fails the gate is another copy's reply; anything else is
// noise.
bool CarriesTheTag(std::string_view datagram)
{
    // The tag sits where TDeviceFrame puts its Tag field; the length test comes first, so a
    // datagram too short to hold the whole tag is noise rather than a partial comparison.
    constexpr std::size_t at = offsetof(TDeviceFrame, Tag);
    return datagram.size() >= at + kFrameTag.size() &&
           datagram.substr(at, kFrameTag.size()) == kFrameTag;
}

} // namespace

// An observer leaves its router when it is destroyed, so the router never keeps a pointer to a
// destroyed observer.
ReplyObserver::~ReplyObserver()
{
    if (m_router != nullptr) {
        m_router->RemoveObserver(*this);
    }
}

ReplyRouter::ReplyRouter() = default;

// Clearing each observer's back pointer lets observers that outlive the router be destroyed
// without calling into it.
ReplyRouter::~ReplyRouter()
{
    for (ReplyObserver* observer : m_observers) {
        observer->m_router = nullptr;
    }
}

// An observer belongs to at most one router: adding moves it from any earlier one, and adding it
// twice to the same router leaves it listed once.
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
    std::erase(m_observers, &observer);
    observer.m_router = nullptr;
}

void ReplyRouter::Start(const std::vector<SearchPlace>& places,
                        std::vector<std::size_t> placeOfBinding, Listening mode)
{
    // Each place is registered with the address flags; rows already in a place whose addresses
    // changed get their flags recomputed, and their observers are told through Retouch.
    m_places = places;
    m_placeOfBinding = std::move(placeOfBinding);
    m_placeNumbers.clear();
    std::vector<RowId> touched;
    for (const SearchPlace& place : m_places) {
        m_placeNumbers.push_back(m_flags.Place(place, touched));
    }
    Retouch(touched);
    // Only the families being listened for lose their rows; m_drops starts again from zero for the
    // new search.
    if (mode == Listening::Json || mode == Listening::Both) {
        Clear(DeviceFamily::Json);
    }
    if (mode == Listening::Text || mode == Listening::Both) {
        Clear(DeviceFamily::Text);
    }
    m_drops = {};
}

// Observers hear AboutToClear before rows and flags change and Cleared after both; rows of the
// other family that shared an address then hear Retouched.
void ReplyRouter::Clear(DeviceFamily family)
{
    for (ReplyObserver* observer : m_observers) {
        observer->AboutToClear(family);
    }
    m_rows[Slot(family)].Clear();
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

void ReplyRouter::Take(std::string_view datagram, DatagramOrigin origin)
{
    // A datagram that is not this instance's reply is dropped; it is counted only when it carries
    // the protocol's tag, meaning another copy of the program sent it.
    const std::optional<std::string_view> payload = ReadReply(datagram, m_instance);
    if (!payload) {
        if (CarriesTheTag(datagram)) {
            ++m_drops.otherInstance;
        }
        return;
    }
    switch (m_mode) {
    case Listening::None:
        return;
    case Listening::Json:
        TakeAsJson(*payload, origin);
        return;
    case Listening::Text:
        TakeAsText(*payload, origin);
        return;
    case Listening::Both:
        // In both modes the JSON reader goes first; a payload opening as a JSON object that it
        // still refuses counts as unreadable instead of being handed to the text reader.
        if (ReadJsonReply(*payload, m_jsonCells)) {
            Take(DeviceFamily::Json, m_jsonCells.Views(), origin);
        } else if (OpensAsJsonObject(*payload)) {
            ++m_drops.unreadable;
        } else {
            TakeAsText(*payload, origin);
        }
        return;
    }
}

// A reply one reader refuses is offered to the other family's reader only to be counted: an
// empty list is explained by "the other family answered" only when it really did.
void ReplyRouter::TakeAsJson(std::string_view payload, DatagramOrigin origin)
{
    if (ReadJsonReply(payload, m_jsonCells)) {
        Take(DeviceFamily::Json, m_jsonCells.Views(), origin);
    } else if (!OpensAsJsonObject(payload) && ReadTextReply(payload, m_textCells)) {
        ++m_drops.otherFamily;
    } else {
        ++m_drops.unreadable;
    }
}

void ReplyRouter::TakeAsText(std::string_view payload, DatagramOrigin origin)
{
    if (ReadTextReply(payload, m_textCells)) {
        Take(DeviceFamily::Text, m_textCells.Views(), origin);
    } else if (IsJsonFamilyText(payload) && m_mode == Listening::Text &&
               ReadJsonReply(payload, m_jsonCells)) {
        ++m_drops.otherFamily;
    } else {
        ++m_drops.unreadable;
    }
}

void ReplyRouter::Take(DeviceFamily family, std::span<const std::string_view> cells,
                       DatagramOrigin origin)
{
    const RowStore::Upserted upserted = m_rows[Slot(family)].Upsert(cells);
    // The first place is made on demand, so m_placeNumbers[place] below always has at least one
    // entry.
    if (m_placeNumbers.empty()) {
        // Rows taken before any search (tests, benchmarks) belong to a place of no adapter.
        std::vector<RowId> none;
        m_placeNumbers.push_back(m_flags.Place({}, none));
    }
    const std::size_t place = PlaceOf(origin);
    // m_touched is reused across replies to avoid a fresh allocation each time; it is emptied
    // first so only this reply's rows are reported.
    m_touched.clear();
    m_flags.Track({family, upserted.row}, m_placeNumbers[place], cells[SettingsOf(family).ip],
                  origin.address, m_touched);
    const HeardReply heard{family, upserted.row, upserted.added, origin.address, place, m_touched};
    for (ReplyObserver* observer : m_observers) {
        observer->Heard(heard);
    }
}

void ReplyRouter::Take(DeviceFamily family, std::span<const std::string> cells,
                       DatagramOrigin origin)
{
    // The views point into `cells`, which outlives this call, so the string_view overload does the
    // work for both.
    const std::vector<std::string_view> views(cells.begin(), cells.end());
    Take(family, std::span<const std::string_view>(views), origin);
}

std::size_t ReplyRouter::PlaceOf(DatagramOrigin origin) const
{
    // The interface it came in by names the place, even where places share an address.
    for (std::size_t place = 0; place < m_places.size(); ++place) {
        // Interface index 0 never matches, so origins without one fall back to their binding; an
        // unknown binding gives place 0.
        if (origin.interfaceIndex != 0 && m_places[place].interfaceIndex == origin.interfaceIndex) {
            return place;
        }
    }
    return origin.binding < m_placeOfBinding.size() ? m_placeOfBinding[origin.binding] : 0;
}
