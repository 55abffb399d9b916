// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/searchcontroller.h"

#include "protocol/frame.h"
#include "search/common/logging.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <QNetworkInterface>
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

} // namespace

SearchController::SearchController(QObject* parent)
    : QObject(parent), m_listener(new ReplyListener(kReplyPort, this))
{
    // The gate and the readers run on the receiving thread, which reads only the published
    // judging of the router; the rows are made here.
    m_listener->SetJudging([this] { return m_router.Published(); });
    m_listener->SetHandler([this](const DatagramBatch& batch, std::size_t index) {
        m_router.TakeBatched(batch, index);
    });
    m_listener->Activate();
    m_broadcasters.push_back(new RequestBroadcaster(this));
}

SearchController::~SearchController()
{
    // The listener hands over nothing more once it has gone, so the router may follow.
    delete m_listener;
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
    Bind(places, mode);
    Broadcast(cmdDiscover, {});
    m_router.SetMode(mode);
}

void SearchController::Listen(const std::vector<SearchPlace>& places, Listening mode)
{
    Bind(places, mode);
    m_router.SetMode(mode);
}

void SearchController::Bind(const std::vector<SearchPlace>& places, Listening mode)
{
    // An address is bound once, for the first place holding it: two adapters may share one.
    std::vector<ReplyListener::Binding> bindings;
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
        } catch (const EndpointError& again) {
            qCDebug(lcSearch) << "cannot listen where the last search did:" << again.what();
        }
        throw;
    }

    while (m_broadcasters.size() < places.size()) {
        m_broadcasters.push_back(new RequestBroadcaster(this));
    }
    while (m_broadcasters.size() > std::max<std::size_t>(places.size(), 1)) {
        delete m_broadcasters.back();
        m_broadcasters.pop_back();
    }
    for (std::size_t place = 0; place < places.size(); ++place) {
        m_broadcasters[place]->SetSourceAddress(SourceOf(places[place]));
        m_broadcasters[place]->SetInterface(places[place].interfaceIndex);
    }
    m_router.Start(places, std::move(placeOfBinding), mode);
}

void SearchController::Discover()
{
    Broadcast(cmdDiscover, {});
}

std::optional<SearchController::AdapterTrouble> SearchController::TroubleWithAdapters() const
{
    for (const SearchPlace& place : Places()) {
        if (place.interfaceIndex <= 0) {
            continue;
        }
        const QNetworkInterface adapter =
            QNetworkInterface::interfaceFromIndex(place.interfaceIndex);
        if (!adapter.isValid()) {
            return AdapterTrouble{EndpointError::Kind::AdapterGone, place.name, {}};
        }
        if (!adapter.flags().testFlag(QNetworkInterface::IsUp)) {
            return AdapterTrouble{EndpointError::Kind::AdapterDown, place.name, {}};
        }
    }
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    for (const SearchPlace& place : Places()) {
        for (const AdapterAddress& address : place.addresses) {
            const QString text = QString::fromStdString(address.ip);
            if (!MeansAllAddresses(text) && !own.contains(QHostAddress(text))) {
                return AdapterTrouble{EndpointError::Kind::AddressGone, place.name, text};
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
    if (!m_listener->IsActive()) {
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
    for (std::size_t place = 0; place < m_broadcasters.size(); ++place) {
        try {
            m_broadcasters[place]->Send(host, kDevicePort, frame);
        } catch (const EndpointError& error) {
            if (error.What() != EndpointError::Kind::SendFailed || place >= Places().size()) {
                throw;
            }
            // The socket's words name neither the adapter nor the likely cause.
            qCDebug(lcSearch) << error.what();
            const SearchPlace& from = Places()[place];
            const QNetworkInterface adapter =
                QNetworkInterface::interfaceFromIndex(from.interfaceIndex);
            const bool down =
                adapter.isValid() && !adapter.flags().testFlag(QNetworkInterface::IsUp);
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
