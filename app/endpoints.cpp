/*
 * Listens for and sends UDP datagrams. ReplyListener binds one socket per address and port it has
 * been given, or one on every IPv4 address at its default port when it has none, and hands each
 * datagram to the handler through one shared buffer. Datagrams go in batches per turn of the event
 * loop, and a batch that leaves datagrams waiting queues the next one. Deactivate hands over
 * everything still waiting before it closes the sockets. RequestBroadcaster sends datagrams from
 * one socket, bound to a source address or left for the system to bind, and replaces that socket
 * when the source changes.
 */
#include "app/endpoints.h"

#include "protocol/dottedquad.h"

#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

#include <utility>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace {

// Replies from many devices arrive together; the system's default buffer drops most of them.
constexpr int kReceiveBufferBytes = 8 * 1024 * 1024;
// Datagrams handled per turn of the event loop, so a flood never freezes the window.
constexpr int kDeliveryBudget = 512;
// Room for the largest UDP payload: a datagram read into a smaller buffer would be cut short.
constexpr std::size_t kLargestDatagram = 65536;

void EnlargeReceiveBuffer(QUdpSocket& socket)
{
#ifdef Q_OS_LINUX
    // Past the system's cap when we hold the privilege, else up to the cap.
    const int bytes = kReceiveBufferBytes;
    if (::setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE,
                     &bytes, sizeof bytes) == 0) {
        return;
    }
#endif
    // Reached on other systems, or when the forced size is refused: the system may cap this size,
    // and no failure is reported, so the socket may keep a smaller buffer.
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                           QVariant(kReceiveBufferBytes));
}

// Activate and LocalAddress both take these two forms as binding to every IPv4 address.
bool MeansAllAddresses(const QString& address)
{
    return address.isEmpty() || address == QLatin1String("0.0.0.0");
}

} // namespace

EndpointError::EndpointError(const QString& text) : std::runtime_error(text.toStdString()) {}

// The buffer is sized once and reused by every read of every socket.
ReplyListener::ReplyListener(quint16 defaultPort, QObject* parent)
    : QObject(parent), m_defaultPort(defaultPort), m_buffer(kLargestDatagram)
{
}

ReplyListener::~ReplyListener() = default;

void ReplyListener::SetHandler(Handler handler)
{
    m_handler = std::move(handler);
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
    // The added binding stays in m_bindings, so LocalAddress reports every address from then on.
    if (m_bindings.empty()) {
        AddBinding(QString(), m_defaultPort);
    }
    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    for (const Binding& binding : m_bindings) {
        const QByteArray text = binding.address.toLatin1();
        QHostAddress address(QHostAddress::AnyIPv4);
        // Any address other than the all-addresses forms must pass both the dotted-quad check and
        // QHostAddress's parse, or it is refused with the same words as an address this host
        // lacks.
        if (!MeansAllAddresses(binding.address) &&
            (!IsDottedQuad({text.constData(), static_cast<std::size_t>(text.size())}) ||
             !address.setAddress(binding.address))) {
            throw EndpointError(QStringLiteral("Cannot listen on %1, port %2: not one IPv4 "
                                               "address of this host")
                                    .arg(binding.address)
                                    .arg(binding.port));
        }
        auto socket = std::make_unique<QUdpSocket>();
        // DontShareAddress: a port already bound elsewhere fails here as AddressInUseError instead
        // of being shared.
        if (!socket->bind(address, binding.port, QAbstractSocket::DontShareAddress)) {
            switch (socket->error()) {
            case QAbstractSocket::AddressInUseError:
                throw EndpointError(
                    QStringLiteral("Port %1 is already in use").arg(binding.port));
            case QAbstractSocket::SocketAddressNotAvailableError:
                throw EndpointError(QStringLiteral("Cannot listen on %1, port %2: not one IPv4 "
                                                   "address of this host")
                                        .arg(binding.address)
                                        .arg(binding.port));
            default:
                throw EndpointError(QStringLiteral("Cannot listen on %1, port %2: %3")
                                        .arg(binding.address)
                                        .arg(binding.port)
                                        .arg(socket->errorString()));
            }
        }
        // After bind: the socket has no descriptor before it is bound.
        EnlargeReceiveBuffer(*socket);
        // The pointer stays valid after the move below, which moves only the owner; the connection
        // ends when the socket is destroyed.
        QUdpSocket* raw = socket.get();
        connect(raw, &QUdpSocket::readyRead, this, [this, raw] { Deliver(*raw, kDeliveryBudget); });
        sockets.push_back(std::move(socket));
    }
    // Sockets are kept only once every binding has bound; a throw above destroys the sockets made
    // so far in this call.
    m_sockets = std::move(sockets);
}

void ReplyListener::Deactivate()
{
    for (const auto& socket : m_sockets) {
        // Replies already received still reach the handler before their socket closes.
        Deliver(*socket, -1);
    }
    m_sockets.clear();
}

QHostAddress ReplyListener::LocalAddress() const
{
    // Only the first binding counts, even when there are several.
    if (m_bindings.empty() || MeansAllAddresses(m_bindings.front().address)) {
        return QHostAddress(QHostAddress::AnyIPv4);
    }
    return QHostAddress(m_bindings.front().address);
}

// A negative budget hands over everything waiting.
void ReplyListener::Deliver(QUdpSocket& socket, int budget)
{
    // A negative budget only grows more negative, so it runs until nothing waits. A budget of 512
    // with 700 waiting handles 512 and leaves 188 for the queued turn.
    for (; budget != 0 && socket.hasPendingDatagrams(); --budget) {
        const qint64 size = socket.readDatagram(m_buffer.data(),
                                                static_cast<qint64>(m_buffer.size()));
        // A failed read or a missing handler still uses up a datagram and a unit of the budget.
        if (size < 0 || !m_handler) {
            continue;
        }
        try {
            m_handler({m_buffer.data(), static_cast<std::size_t>(size)});
        } catch (...) {
            // A reply that cannot be handled is dropped; the next one is handled as usual.
        }
    }
    if (budget == 0 && socket.hasPendingDatagrams()) {
        QUdpSocket* raw = &socket;
        // The socket is the timer's context, so the turn is dropped if the socket is destroyed
        // first.
        QTimer::singleShot(0, raw, [this, raw] { Deliver(*raw, kDeliveryBudget); });
    }
}

RequestBroadcaster::RequestBroadcaster(QObject* parent)
    : QObject(parent), m_socket(std::make_unique<QUdpSocket>())
{
}

RequestBroadcaster::~RequestBroadcaster() = default;

void RequestBroadcaster::SetSourceAddress(const QHostAddress& address)
{
    if (address == m_source) {
        return;
    }
    auto socket = std::make_unique<QUdpSocket>();
    // The new socket replaces the old one only once it has bound, so a failure here leaves sending
    // from the previous source.
    if (address != QHostAddress(QHostAddress::AnyIPv4) && !socket->bind(address, 0)) {
        throw EndpointError(QStringLiteral("Cannot send from %1: %2")
                                .arg(address.toString(), socket->errorString()));
    }
    m_socket = std::move(socket);
    m_source = address;
}

void RequestBroadcaster::Send(const QString& host, quint16 port, std::string_view bytes)
{
    const qint64 sent = m_socket->writeDatagram(bytes.data(), static_cast<qint64>(bytes.size()),
                                                QHostAddress(host), port);
    if (sent != static_cast<qint64>(bytes.size())) {
        // A write that sends fewer bytes than asked, or fails, throws; `host` is taken as an
        // address, not a name to look up.
        throw EndpointError(QStringLiteral("Cannot send the request to %1, port %2: %3")
                                .arg(host)
                                .arg(port)
                                .arg(m_socket->errorString()));
    }
}
