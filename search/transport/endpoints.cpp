// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/transport/endpoints.h"

#include "protocol/dottedquad.h"
#include "search/transport/datagramqueue.h"
#include "search/transport/linksocket.h"
#include "search/common/logging.h"
#include "search/transport/replyreceiver.h"
#include "search/common/searchplace.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <thread>
#include <utility>

namespace {

// The context of this file's texts in the translations.
struct EndpointsTexts
{
    Q_DECLARE_TR_FUNCTIONS(EndpointsTexts)
};

// Work the handler gets per turn of the event loop: the window keeps drawing and answering
// input in between, however many replies are waiting.
constexpr std::chrono::milliseconds kTurnBudget{4};
// Received but not yet handled, at most; beyond it the socket's buffer holds the rest.
constexpr std::size_t kQueueBytes = 32 << 20;

QString NotOneAddressText(const ReplyListener::Binding& binding)
{
    return EndpointsTexts::tr("cannot listen on %1, port %2: not one IPv4 address of this host")
        .arg(binding.address)
        .arg(binding.port);
}

} // namespace

EndpointError::EndpointError(Kind kind, const QString& clause, Opening opening)
    : ClauseError(clause, opening), m_kind(kind)
{}

ReplyListener::ReplyListener(quint16 defaultPort, QObject* parent)
    : QObject(parent), m_defaultPort(defaultPort),
      m_queue(std::make_unique<DatagramQueue>(kQueueBytes)),
      m_current(std::make_unique<DatagramBatch>())
{}

ReplyListener::~ReplyListener()
{
    // The thread goes first: until it has ended it may still wake this object.
    m_receiver.reset();
}

void ReplyListener::SetHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void ReplyListener::SetJudging(std::function<Judging()> judging)
{
    m_judging = std::move(judging);
}

void ReplyListener::ClearBindings()
{
    m_bindings.clear();
}

void ReplyListener::AddBinding(const QString& address, quint16 port)
{
    m_bindings.push_back({address, port});
}

void ReplyListener::Activate()
{
    if (IsActive()) {
        return;
    }
    if (m_bindings.empty()) {
        AddBinding(QString(), m_defaultPort);
    }
    std::vector<ReplyReceiver::Endpoint> endpoints;
    for (const Binding& binding : m_bindings) {
        const QByteArray text = binding.address.toLatin1();
        QHostAddress address(QHostAddress::AnyIPv4);
        if (!MeansAllAddresses(binding.address) &&
            (!IsDottedQuad({text.constData(), static_cast<std::size_t>(text.size())}) ||
             !address.setAddress(binding.address))) {
            throw EndpointError(EndpointError::Kind::NoSuchAddress, NotOneAddressText(binding));
        }
        endpoints.push_back({address, binding.port});
    }
    auto receiver = std::make_unique<ReplyReceiver>(
        endpoints, *m_queue, [this] { ScheduleTurn(); }, m_judging);
    if (const auto& failure = receiver->Failure()) {
        const Binding& binding = m_bindings[failure->endpoint];
        switch (failure->error) {
        case QAbstractSocket::AddressInUseError:
            throw EndpointError(EndpointError::Kind::AddressInUse,
                                EndpointsTexts::tr("port %1 is already in use").arg(binding.port));
        case QAbstractSocket::SocketAddressNotAvailableError:
            throw EndpointError(EndpointError::Kind::NoSuchAddress, NotOneAddressText(binding));
        case QAbstractSocket::SocketAccessError:
            throw EndpointError(EndpointError::Kind::NotPermitted,
                                EndpointsTexts::tr("cannot listen on %1, port %2: %3")
                                    .arg(binding.address)
                                    .arg(binding.port)
                                    .arg(failure->text));
        default:
            throw EndpointError(EndpointError::Kind::Other,
                                EndpointsTexts::tr("cannot listen on %1, port %2: %3")
                                    .arg(binding.address)
                                    .arg(binding.port)
                                    .arg(failure->text));
        }
    }
    m_receiver = std::move(receiver);
}

void ReplyListener::Deactivate()
{
    if (!IsActive()) {
        return;
    }
    // The thread queues what its sockets still hold before it ends; it is handed over here,
    // under the state the caller has not changed yet, while it comes: handled batches go round
    // again instead of a burst's worth of fresh ones piling up. Under a flood that could go on
    // for ever: past the deadline the queue fills, the thread ends, and what is queued is the
    // last handed over.
    m_receiver->RequestStop();
    const Clock::time_point deadline = Clock::now() + kLastDrain;
    while (!m_receiver->Stopped()) {
        if (Clock::now() >= deadline) {
            m_receiver->Stop();
            break;
        }
        if (!Deliver(deadline)) {
            std::this_thread::sleep_for(std::chrono::microseconds{100});
        }
    }
    Deliver(Clock::time_point::max());
    m_receiver.reset();
    m_queue->Rest();
}

QHostAddress ReplyListener::LocalAddress() const
{
    if (m_bindings.empty() || MeansAllAddresses(m_bindings.front().address)) {
        return QHostAddress(QHostAddress::AnyIPv4);
    }
    return QHostAddress(m_bindings.front().address);
}

void ReplyListener::ScheduleTurn()
{
    if (!m_turnScheduled.exchange(true)) {
        QMetaObject::invokeMethod(this, &ReplyListener::DeliverTurn, Qt::QueuedConnection);
    }
}

void ReplyListener::DeliverTurn()
{
    m_turnScheduled = false;
    Deliver(Clock::now() + kTurnBudget);
    // A turn that ran out of time, or a batch queued since, needs another turn; posted, it
    // comes after whatever else the event loop has waiting.
    if (m_next < m_current->Count() || !m_queue->Rest()) {
        ScheduleTurn();
    }
}

bool ReplyListener::Deliver(Clock::time_point deadline)
{
    for (bool delivered = false;; delivered = true) {
        if (m_next == m_current->Count()) {
            std::optional<DatagramBatch> next = m_queue->Pop();
            if (!next) {
                return delivered;
            }
            m_queue->Recycle(std::exchange(*m_current, std::move(*next)));
            m_next = 0;
        }
        const std::size_t at = m_next++;
        if (m_handler) {
            try {
                m_handler(*m_current, at);
            } catch (const std::exception& error) {
                // A reply that cannot be handled is dropped; the next one is handled as usual.
                qCDebug(lcSearch) << "a datagram was dropped:" << error.what();
            } catch (...) {
                qCDebug(lcSearch) << "a datagram was dropped";
            }
        }
        if (Clock::now() >= deadline) {
            return true;
        }
    }
}

RequestBroadcaster::RequestBroadcaster(QObject* parent)
    : QObject(parent), m_socket(MakeLinkSocket())
{}

RequestBroadcaster::~RequestBroadcaster() = default;

void RequestBroadcaster::SetSourceAddress(const QHostAddress& address)
{
    if (address == m_source) {
        return;
    }
    std::unique_ptr<QUdpSocket> socket = MakeLinkSocket();
    if (address != QHostAddress(QHostAddress::AnyIPv4) && !socket->bind(address, 0)) {
        throw EndpointError(socket->error() == QAbstractSocket::SocketAccessError
                                ? EndpointError::Kind::NotPermitted
                                : EndpointError::Kind::NoSuchAddress,
                            EndpointsTexts::tr("cannot send from %1: %2")
                                .arg(address.toString(), socket->errorString()));
    }
    m_socket = std::move(socket);
    m_source = address;
}

void RequestBroadcaster::Send(const QString& host, quint16 port, std::string_view bytes)
{
    QNetworkDatagram datagram(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                              QHostAddress(host), port);
    if (m_interface > 0) {
        // On Linux IP_PKTINFO, which needs no privilege.
        datagram.setInterfaceIndex(static_cast<uint>(m_interface));
    }
    const qint64 sent = m_socket->writeDatagram(datagram);
    if (sent != static_cast<qint64>(bytes.size())) {
        throw EndpointError(EndpointError::Kind::SendFailed,
                            EndpointsTexts::tr("cannot send the request to %1, port %2: %3")
                                .arg(host)
                                .arg(port)
                                .arg(m_socket->errorString()));
    }
}
