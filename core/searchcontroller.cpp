// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/searchcontroller.h"

#include "protocol/frame.h"
#include "protocol/jsonreply.h"
#include "protocol/textreply.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <utility>

namespace {

bool MeansAllAddresses(const QString& address)
{
    return address.isEmpty() || address == QLatin1String("0.0.0.0");
}

// Requests from a place leave from its first address, and so through the adapter owning it.
QHostAddress SourceOf(const SearchPlace& place)
{
    if (place.addresses.isEmpty() || MeansAllAddresses(place.addresses.front())) {
        return QHostAddress(QHostAddress::AnyIPv4);
    }
    return QHostAddress(place.addresses.front());
}

} // namespace

SearchController::SearchController(QObject* parent)
    : QObject(parent), m_jsonRows(new DeviceListModel(DeviceFamily::Json, this)),
      m_textRows(new DeviceListModel(DeviceFamily::Text, this)),
      m_listener(new ReplyListener(kReplyPort, this))
{
    m_listener->SetHandler(
        [this](std::string_view datagram, DatagramOrigin origin) { TakeReply(datagram, origin); });
    m_listener->Activate();
    m_placeOfBinding.assign(m_listener->Bindings().size(), 0);
    m_broadcasters.push_back(new RequestBroadcaster(this));
}

SearchController::~SearchController() = default;

void SearchController::DrawInstance()
{
    // QRandomGenerator::global() is seeded by the system; every value below the bound is as
    // likely.
    m_instance = QRandomGenerator::global()->bounded(
        static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
}

DeviceListModel& SearchController::Rows(DeviceFamily family)
{
    return family == DeviceFamily::Json ? *m_jsonRows : *m_textRows;
}

void SearchController::SetReplyObserver(ReplyObserver observer)
{
    m_observer = std::move(observer);
}

void SearchController::Search(const std::vector<SearchPlace>& places, Listening mode)
{
    Bind(places, mode);
    Broadcast(cmdDiscover, {});
    m_mode = mode;
}

void SearchController::Listen(const std::vector<SearchPlace>& places, Listening mode)
{
    Bind(places, mode);
    m_mode = mode;
}

void SearchController::Bind(const std::vector<SearchPlace>& places, Listening mode)
{
    // An address is bound once, for the first place holding it: two adapters may share one.
    std::vector<ReplyListener::Binding> bindings;
    std::vector<std::size_t> placeOfBinding;
    for (std::size_t place = 0; place < places.size(); ++place) {
        for (const QString& address : places[place].addresses) {
            if (std::none_of(bindings.begin(), bindings.end(),
                             [&address](const auto& bound) { return bound.address == address; })) {
                bindings.push_back({address, kReplyPort});
                placeOfBinding.push_back(place);
            }
        }
    }
    const std::vector<ReplyListener::Binding> previous = m_listener->Bindings();
    m_listener->Deactivate();
    const auto listenOn = [this](const std::vector<ReplyListener::Binding>& on) {
        m_listener->ClearBindings();
        for (const ReplyListener::Binding& binding : on) {
            m_listener->AddBinding(binding.address, binding.port);
        }
        m_listener->Activate();
    };
    try {
        listenOn(bindings);
    } catch (const EndpointError&) {
        // A failed search leaves the listening as it was; should that fail too (its address has
        // gone), the listener stays closed and Configure refuses to send.
        try {
            listenOn(previous);
        } catch (const EndpointError&) {
        }
        throw;
    }
    m_places = places;
    m_placeOfBinding = std::move(placeOfBinding);

    while (m_broadcasters.size() < m_places.size()) {
        m_broadcasters.push_back(new RequestBroadcaster(this));
    }
    while (m_broadcasters.size() > std::max<std::size_t>(m_places.size(), 1)) {
        delete m_broadcasters.back();
        m_broadcasters.pop_back();
    }
    for (std::size_t place = 0; place < m_places.size(); ++place) {
        m_broadcasters[place]->SetSourceAddress(SourceOf(m_places[place]));
        m_broadcasters[place]->SetInterface(m_places[place].interfaceIndex);
    }

    // The rows are judged against the first place's network.
    AddressFlags::Network network;
    if (!m_places.empty()) {
        const SearchPlace& first = m_places.front();
        network.adapter = first.name;
        const QHostAddress own = SourceOf(first);
        network.own = own == QHostAddress(QHostAddress::AnyIPv4) ? 0 : own.toIPv4Address();
        network.prefixLength = m_places.size() == 1 ? first.prefixLength : -1;
    }
    if (mode == Listening::Json || mode == Listening::Both) {
        m_jsonRows->SetNetwork(network);
    }
    if (mode == Listening::Text || mode == Listening::Both) {
        m_textRows->SetNetwork(network);
    }
    m_drops = {};
}

void SearchController::Discover()
{
    Broadcast(cmdDiscover, {});
}

void SearchController::SendConfiguration(std::string_view payload, Listening mode)
{
    if (!m_listener->IsActive()) {
        throw EndpointError(QStringLiteral("Nothing listens for the device's answer, so nothing "
                                           "was sent: press Refresh first."));
    }
    // A socket outlives its address: the request would still leave, but the answer to the
    // address that has gone would reach nobody.
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    for (const SearchPlace& place : m_places) {
        for (const QString& address : place.addresses) {
            if (!MeansAllAddresses(address) && !own.contains(QHostAddress(address))) {
                throw EndpointError(QStringLiteral("%1 no longer has the address %2 the search "
                                                   "listened on, so nothing was sent: press "
                                                   "Refresh.")
                                        .arg(place.name, address));
            }
        }
    }
    Broadcast(cmdConfigure, payload);
    m_mode = mode;
}

void SearchController::Broadcast(std::uint8_t command, std::string_view payload)
{
    const std::string frame = BuildFrame(command, m_instance, payload);
    const QString host = QString::fromLatin1(kBroadcastAddress.data(),
                                             static_cast<qsizetype>(kBroadcastAddress.size()));
    for (RequestBroadcaster* broadcaster : m_broadcasters) {
        broadcaster->Send(host, kDevicePort, frame);
    }
}

void SearchController::TakeReply(std::string_view datagram, DatagramOrigin origin)
{
    const std::optional<std::string_view> payload = ReadReply(datagram, m_instance);
    if (!payload) {
        // Only a frame of this protocol is another copy's reply; anything else is noise.
        if (datagram.substr(offsetof(TDeviceFrame, Tag), kFrameTag.size()) == kFrameTag) {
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
void SearchController::TakeAsJson(std::string_view payload, DatagramOrigin origin)
{
    if (ReadJsonReply(payload, m_jsonCells)) {
        Take(DeviceFamily::Json, m_jsonCells.Views(), origin);
    } else if (!OpensAsJsonObject(payload) && ReadTextReply(payload, m_textCells)) {
        ++m_drops.otherFamily;
    } else {
        ++m_drops.unreadable;
    }
}

void SearchController::TakeAsText(std::string_view payload, DatagramOrigin origin)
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

void SearchController::Take(DeviceFamily family, std::span<const std::string_view> cells,
                            DatagramOrigin origin)
{
    const DeviceListModel::Upserted upserted = Rows(family).Upsert(cells, origin.address);
    if (m_observer) {
        m_observer({family, upserted.row, upserted.added, origin.address, PlaceOf(origin)});
    }
}

std::size_t SearchController::PlaceOf(DatagramOrigin origin) const
{
    // The interface it came in by names the place, even where places share an address.
    for (std::size_t place = 0; place < m_places.size(); ++place) {
        if (origin.interfaceIndex != 0 && m_places[place].interfaceIndex == origin.interfaceIndex) {
            return place;
        }
    }
    return origin.binding < m_placeOfBinding.size() ? m_placeOfBinding[origin.binding] : 0;
}
