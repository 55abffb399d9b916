// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/common/clause.h"
#include "search/transport/datagramqueue.h"
#include "search/transport/link.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string_view>
#include <vector>

class QUdpSocket;
class ReplyReceiver;

// Raised by the endpoints and the search roads over them; its clause is meant for the user, its
// kind for the program.
class EndpointError final : public ClauseError
{
public:
    enum class Kind
    {
        AddressInUse,  // the reply port is held by another program
        NoSuchAddress, // not one IPv4 address of this host
        NotPermitted,  // the system refused the socket
        SendFailed,    // a request was not sent whole
        NotListening,  // nothing would hear an answer
        AddressGone,   // an address the search listened on has left the adapter
        AdapterDown,   // the adapter the search went out of is down
        AdapterGone,   // the adapter the search went out of is no longer there
        Other,
    };

    EndpointError(Kind kind, const QString& clause, Opening opening = Opening::Word);
    Kind What() const { return m_kind; }

private:
    Kind m_kind;
};

// Listens for replies on its bindings and hands each datagram to one handler on this thread,
// one at a time, in arrival order. A thread of its own takes the datagrams off the sockets as
// they come, so a burst is not lost to a full socket buffer while this thread is busy, and
// reads them there when given a judging (see SetJudging); this thread handles them a few
// milliseconds' worth per turn of its event loop, so the window keeps responding. Datagrams are
// cut to their first 526 bytes, the frame record's size.
class ReplyListener final : public QObject
{
    Q_OBJECT

public:
    using Handler = Link::Handler;
    using Binding = Link::Binding;

    explicit ReplyListener(quint16 defaultPort, QObject* parent = nullptr);
    ~ReplyListener() override;

    // An exception from the handler drops that datagram only; it is logged.
    void SetHandler(Handler handler);
    // Has the receiving thread read every batch under what `judging` says as the batch is
    // taken; `judging` is called on that thread and must be safe there. From the next Activate.
    void SetJudging(std::function<Judging()> judging);

    void ClearBindings();
    void AddBinding(const QString& address, quint16 port);
    const std::vector<Binding>& Bindings() const { return m_bindings; }

    // Binds every binding (one for all addresses on the default port when there is none) and
    // starts delivering. Throws EndpointError, leaving the listener inactive.
    void Activate();

    // Hands over the datagrams already waiting, then closes; nothing is delivered afterwards.
    // Under a flood it stops taking in more after kLastDrain: what is queued by then is the
    // last.
    void Deactivate();

    bool IsActive() const { return m_receiver != nullptr; }

    // The address replies are received on: the first binding's, all addresses when unbound.
    QHostAddress LocalAddress() const;

private:
    using Clock = std::chrono::steady_clock;
    // How long Deactivate goes on taking in what keeps arriving.
    static constexpr std::chrono::milliseconds kLastDrain{50};

    // From any thread: makes sure one turn of delivery is on its way.
    void ScheduleTurn();
    void DeliverTurn();
    // Hands queued datagrams to the handler until the queue is empty or `deadline` has passed;
    // says whether it handed over any.
    bool Deliver(Clock::time_point deadline);

    quint16 m_defaultPort;
    Handler m_handler;
    std::function<Judging()> m_judging;
    std::vector<Binding> m_bindings;
    std::unique_ptr<DatagramQueue> m_queue;
    std::unique_ptr<ReplyReceiver> m_receiver;
    std::unique_ptr<DatagramBatch> m_current; // being handed over
    std::size_t m_next = 0;                   // its first datagram not yet handed over
    std::atomic<bool> m_turnScheduled{false};
};

// Sends requests; allowed to send to broadcast addresses.
class RequestBroadcaster final : public QObject
{
    Q_OBJECT

public:
    explicit RequestBroadcaster(QObject* parent = nullptr);
    ~RequestBroadcaster() override;

    // Requests leave from this address, and so through the adapter that owns it; for all
    // addresses the system picks the route. Throws EndpointError when it cannot bind.
    void SetSourceAddress(const QHostAddress& address);

    // Requests leave by this interface even where another one holds the same address; 0 lets
    // the address decide.
    void SetInterface(int index) { m_interface = index; }

    // One datagram to a dotted-quad host. Throws EndpointError when it is not sent whole.
    void Send(const QString& host, quint16 port, std::string_view bytes);

private:
    std::unique_ptr<QUdpSocket> m_socket;
    QHostAddress m_source{QHostAddress::AnyIPv4};
    int m_interface = 0;
};
