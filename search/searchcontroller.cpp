// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/searchcontroller.h"

#include "protocol/frame.h"
#include "search/common/celltext.h"
#include "search/common/logging.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <QRandomGenerator>
#include <utility>

namespace {

// Requests from a place leave from its first address, and so through the adapter owning it.
QHostAddress SourceOf(const SearchPlace& place)
{
    if (place.addresses.empty() || MeansAllAddresses(place.addresses.front().ip)) {
        return QHostAddress(QHostAddress::AnyIPv4);
    }
    return QHostAddress(QString::fromStdString(place.addresses.front().ip));
}

// The adapter of this interface index among `host`'s, if it is there; none for index 0.
const HostAdapter* AdapterOf(const std::vector<HostAdapter>& host, int index)
{
    const auto found = std::find_if(host.begin(), host.end(), [index](const HostAdapter& adapter) {
        return index > 0 && adapter.index == index;
    });
    return found == host.end() ? nullptr : &*found;
}

} // namespace

SearchController::SearchController(Link& link, AdapterInventory inventory, QObject* parent)
    : QObject(parent), m_link(link), m_inventory(std::move(inventory))
{
    // The gate and the readers may run on a receiving thread, which reads only the published
    // judging of the router; the rows are made here.
    m_link.SetReceiver([this](const DatagramBatch& batch,
                              std::size_t index) { m_router.TakeBatched(batch, index); },
                       [this] { return m_router.Published(); });
    m_router.AddObserver(*this);
    m_nextRound.setSingleShot(true);
    m_nextRound.setTimerType(Qt::PreciseTimer);
    connect(&m_nextRound, &QTimer::timeout, this, &SearchController::NextRound);
}

SearchController::~SearchController()
{
    // The link outlives the controller: it drops what is still on its way, and a receiving
    // thread that judges for the router has ended before the router goes.
    m_link.SetReceiver({}, {});
    m_link.Stop();
    m_router.RemoveObserver(*this);
}

void SearchController::Activate()
{
    m_link.Listen({});
}

void SearchController::DrawInstance()
{
    // QRandomGenerator::global() is seeded by the system; every value below the bound is as
    // likely.
    m_router.SetInstance(QRandomGenerator::global()->bounded(
        static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
}

void SearchController::Search(const std::vector<SearchPlace>& places, Listening mode)
{
    EndRounds();
    m_foundPerRound.clear();
    m_dropsBeforeRound.clear();
    Bind(places, mode);
    Broadcast(cmdDiscover, {});
    m_router.SetMode(mode);
    BeginRounds();
}

void SearchController::Listen(const std::vector<SearchPlace>& places, Listening mode)
{
    EndRounds();
    Bind(places, mode);
    m_router.SetMode(mode);
}

void SearchController::Bind(const std::vector<SearchPlace>& places, Listening mode)
{
    // An address is bound once, for the first place holding it: two adapters may share one.
    std::vector<Link::Binding> bindings;
    std::vector<std::size_t> placeOfBinding;
    for (std::size_t place = 0; place < places.size(); ++place) {
        for (const AdapterAddress& own : places[place].addresses) {
            const QString address = QString::fromStdString(own.ip);
            if (std::none_of(bindings.begin(), bindings.end(),
                             [&address](const auto& bound) { return bound.address == address; })) {
                bindings.push_back({address, kReplyPort});
                placeOfBinding.push_back(place);
            }
        }
    }
    const std::vector<Link::Binding> previous = m_link.Bindings();
    try {
        m_link.Listen(bindings);
    } catch (const EndpointError&) {
        // A failed search leaves the listening as it was; should that fail too (its address has
        // gone), the link stays closed and Configure refuses to send.
        try {
            m_link.Listen(previous);
        } catch (const EndpointError& again) {
            qCDebug(lcSearch) << "cannot listen where the last search did:" << again.what();
        }
        throw;
    }

    std::vector<Link::Source> sources;
    sources.reserve(places.size());
    for (const SearchPlace& place : places) {
        sources.push_back({SourceOf(place), place.interfaceIndex});
    }
    m_sources = std::max<std::size_t>(sources.size(), 1);
    m_link.SetSources(sources);
    m_router.Start(places, std::move(placeOfBinding), mode);
}

void SearchController::Discover()
{
    FollowRecreatedAdapters();
    Broadcast(cmdDiscover, {});
}

void SearchController::FollowRecreatedAdapters()
{
    const std::vector<HostAdapter> host = m_inventory();
    const auto named = [](const HostAdapter& adapter, const QString& name) {
        return adapter.index > 0 && CellToQString(adapter.info.Description) == name;
    };
    std::vector<Link::Source> sources;
    std::vector<std::pair<std::size_t, int>> moves; // place, interface now
    for (std::size_t number = 0; number < Places().size(); ++number) {
        const SearchPlace& place = Places()[number];
        sources.push_back({SourceOf(place), place.interfaceIndex});
        const HostAdapter* adapter = AdapterOf(host, place.interfaceIndex);
        if (place.interfaceIndex <= 0 || (adapter != nullptr && named(*adapter, place.name))) {
            continue;
        }
        const auto again = std::find_if(host.begin(), host.end(), [&](const HostAdapter& one) {
            return named(one, place.name);
        });
        if (again != host.end()) {
            moves.emplace_back(number, again->index);
            sources.back().interfaceIndex = again->index;
        }
    }
    if (moves.empty()) {
        return;
    }
    // The sockets of the adapter that went may never hear its successor. Should they not bind,
    // nothing has moved and the next discovery tries again.
    m_link.Listen(m_link.Bindings());
    for (const auto& [place, index] : moves) {
        qCDebug(lcSearch) << Places()[place].name << "was made again, now interface" << index;
        m_router.MovePlace(place, index);
    }
    m_link.SetSources(sources);
}

void SearchController::DiscoverInRounds()
{
    EndRounds();
    Discover();
    BeginRounds();
}

void SearchController::BeginRounds()
{
    m_foundPerRound.assign(1, 0);
    m_dropsBeforeRound.assign(1, m_router.Drops());
    if (m_rounds.most > 1) {
        m_nextRound.start(m_rounds.spacingMs);
    } else {
        emit RoundsEnded();
    }
}

void SearchController::Heard(const HeardReply& reply)
{
    // A device first heard after the rounds is no round's find.
    if (reply.added && m_nextRound.isActive()) {
        ++m_foundPerRound.back();
    }
}

void SearchController::NextRound()
{
    const bool found = m_foundPerRound.back() > 0;
    // An empty first round may be the one lost; one that brought nothing new after others did
    // says everyone that can answer has.
    const bool noneYet = std::all_of(m_foundPerRound.begin(), m_foundPerRound.end(),
                                     [](std::size_t devices) { return devices == 0; });
    if ((!found && !noneYet) || m_foundPerRound.size() >= static_cast<std::size_t>(m_rounds.most)) {
        emit RoundsEnded();
        return;
    }
    try {
        Broadcast(cmdDiscover, {});
    } catch (const EndpointError& error) {
        // The front ends tell the adapter's trouble once the search is over.
        qCDebug(lcSearch) << "a later round of the search was not sent:" << error.what();
        emit RoundsEnded();
        return;
    }
    m_foundPerRound.push_back(0);
    m_dropsBeforeRound.push_back(m_router.Drops());
    m_nextRound.start(m_rounds.spacingMs);
}

DropCounts SearchController::RoundDrops() const
{
    if (m_dropsBeforeRound.empty()) {
        return m_router.Drops();
    }
    DropCounts most;
    for (std::size_t round = 0; round < m_dropsBeforeRound.size(); ++round) {
        const DropCounts& from = m_dropsBeforeRound[round];
        const DropCounts& to = round + 1 < m_dropsBeforeRound.size() ? m_dropsBeforeRound[round + 1]
                                                                     : m_router.Drops();
        most.otherInstance = std::max(most.otherInstance, to.otherInstance - from.otherInstance);
        most.otherFamily = std::max(most.otherFamily, to.otherFamily - from.otherFamily);
        most.unreadable = std::max(most.unreadable, to.unreadable - from.unreadable);
    }
    return most;
}

void SearchController::EndRounds()
{
    if (m_nextRound.isActive()) {
        m_nextRound.stop();
        emit RoundsEnded();
    }
}

std::optional<SearchController::AdapterTrouble> SearchController::TroubleWithAdapters() const
{
    if (Places().empty()) {
        return std::nullopt;
    }
    const std::vector<HostAdapter> host = m_inventory();
    for (const SearchPlace& place : Places()) {
        if (place.interfaceIndex <= 0) {
            continue;
        }
        const HostAdapter* adapter = AdapterOf(host, place.interfaceIndex);
        if (adapter == nullptr) {
            return AdapterTrouble{EndpointError::Kind::AdapterGone, place.name, {}};
        }
        if (!adapter->up) {
            return AdapterTrouble{EndpointError::Kind::AdapterDown, place.name, {}};
        }
    }
    for (const SearchPlace& place : Places()) {
        for (const AdapterAddress& address : place.addresses) {
            const auto held = [&address](const HostAdapter& adapter) {
                return std::any_of(
                    adapter.ipv4.begin(), adapter.ipv4.end(),
                    [&address](const AdapterAddress& own) { return own.ip == address.ip; });
            };
            if (!MeansAllAddresses(address.ip) && std::none_of(host.begin(), host.end(), held)) {
                return AdapterTrouble{EndpointError::Kind::AddressGone, place.name,
                                      QString::fromStdString(address.ip)};
            }
        }
    }
    return std::nullopt;
}

QString WhatBecameOf(const SearchController::AdapterTrouble& trouble)
{
    switch (trouble.kind) {
    case EndpointError::Kind::AdapterGone:
        return SearchController::tr("%1 left this computer").arg(trouble.adapter);
    case EndpointError::Kind::AddressGone:
        return SearchController::tr("%1 lost the address %2").arg(trouble.adapter, trouble.address);
    default:
        return SearchController::tr("%1 went down").arg(trouble.adapter);
    }
}

QString DuringTheSearch(const SearchController::AdapterTrouble& trouble)
{
    return SearchController::tr("%1 during the search, so devices may be missing from the list")
        .arg(WhatBecameOf(trouble));
}

QString DuringTheRun(const SearchController::AdapterTrouble& trouble)
{
    return SearchController::tr(
               "%1 during the run%2, so not every device could be sent its settings "
               "and heard with them")
        .arg(WhatBecameOf(trouble), trouble.kind == EndpointError::Kind::AdapterGone
                                        ? QString()
                                        : SearchController::tr(" and was not back in time"));
}

void SearchController::CheckAnswersCanArrive() const
{
    if (!m_link.IsListening()) {
        throw EndpointError(
            EndpointError::Kind::NotListening,
            SearchController::tr("nothing listens for the device's answer, so nothing "
                                 "was sent"));
    }
    // A socket outlives its adapter and its address: the request would still leave, or fail
    // in the socket's words, and the answer would reach nobody.
    const std::optional<AdapterTrouble> trouble = TroubleWithAdapters();
    if (!trouble) {
        return;
    }
    QString clause;
    switch (trouble->kind) {
    case EndpointError::Kind::AdapterGone:
        clause = SearchController::tr("%1 is no longer on this computer, so nothing was sent")
                     .arg(trouble->adapter);
        break;
    case EndpointError::Kind::AddressGone:
        clause = SearchController::tr("%1 no longer has the address %2 the search listened on, so "
                                      "nothing was sent")
                     .arg(trouble->adapter, trouble->address);
        break;
    default:
        clause =
            SearchController::tr("%1 is down, so the request was not sent").arg(trouble->adapter);
        break;
    }
    throw EndpointError(trouble->kind, clause, ClauseError::Opening::Name);
}

void SearchController::SendCheckedConfiguration(std::string_view payload, Listening mode)
{
    Broadcast(cmdConfigure, payload);
    m_router.SetMode(mode);
}

void SearchController::Broadcast(std::uint8_t command, std::string_view payload)
{
    const std::string frame = BuildFrame(command, m_router.Instance(), payload);
    const QString host = QString::fromLatin1(kBroadcastAddress.data(),
                                             static_cast<qsizetype>(kBroadcastAddress.size()));
    for (std::size_t place = 0; place < m_sources; ++place) {
        try {
            m_link.Send(place, host, kDevicePort, frame);
        } catch (const EndpointError& error) {
            if (error.What() != EndpointError::Kind::SendFailed || place >= Places().size()) {
                throw;
            }
            // The socket's words name neither the adapter nor the likely cause.
            qCDebug(lcSearch) << error.what();
            const SearchPlace& from = Places()[place];
            const std::vector<HostAdapter> adapters = m_inventory();
            const HostAdapter* adapter = AdapterOf(adapters, from.interfaceIndex);
            const bool down = adapter != nullptr && !adapter->up;
            throw EndpointError(
                EndpointError::Kind::SendFailed,
                down
                    ? SearchController::tr("%1 is down, so the request was not sent").arg(from.name)
                    : SearchController::tr("the request could not leave %1: is it connected?")
                          .arg(from.name),
                down ? ClauseError::Opening::Name : ClauseError::Opening::Word);
        }
    }
}
