// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/transport/replyreceiver.h"

#include "search/transport/linksocket.h"

#include <algorithm>
#include <future>
#include <QUdpSocket>
#include <QVariant>
#include <thread>
#include <utility>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sys/socket.h>
#endif
#if NETFINDRA_RECVMMSG
#include <array>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#else
#include <QNetworkDatagram>
#endif

namespace {

// Replies from many devices arrive together; the system's default buffer drops most of them
// before the thread gets to run. This much (doubled by the system) holds a 50,000-device
// burst whole should the thread be held up.
constexpr int kReceiveBufferBytes = 32 * 1024 * 1024;
// Datagrams taken by one receive call, and so at most in one queued batch.
constexpr std::size_t kBatchDatagrams = 256;
// How long the thread waits for room or for a datagram before it looks at the stop flag again.
constexpr std::chrono::milliseconds kRecheck{100};
// How long the thread lets datagrams gather after it has taken some.
constexpr std::chrono::microseconds kGather{200};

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
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                           QVariant(kReceiveBufferBytes));
}

#if NETFINDRA_RECVMMSG
// The interface a datagram came in by, as IP_PKTINFO reports it.
int ArrivalInterface(msghdr& message)
{
    for (cmsghdr* part = CMSG_FIRSTHDR(&message); part != nullptr;
         part = CMSG_NXTHDR(&message, part)) {
        if (part->cmsg_level == IPPROTO_IP && part->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(part), sizeof info);
            return info.ipi_ifindex;
        }
    }
    return 0;
}

// Asks the system to report the interface of every datagram received.
void ReportArrivalInterface(QUdpSocket& socket)
{
    const int on = 1;
    ::setsockopt(static_cast<int>(socket.socketDescriptor()), IPPROTO_IP, IP_PKTINFO, &on,
                 sizeof on);
}
#endif

#if NETFINDRA_RECVMMSG
// Where one receive call puts its datagrams, a slot of ReplyReceiver::kKeptBytes each.
class ReceiveSlots final
{
public:
    // Left uninitialised: a page of it costs a fault only once a datagram lands in it.
    ReceiveSlots()
        : m_bytes(
              std::make_unique_for_overwrite<char[]>(kBatchDatagrams * ReplyReceiver::kKeptBytes))
    {
        for (std::size_t i = 0; i < kBatchDatagrams; ++i) {
            m_parts[i] = {Slot(i), ReplyReceiver::kKeptBytes};
            m_messages[i].msg_hdr.msg_iov = &m_parts[i];
            m_messages[i].msg_hdr.msg_iovlen = 1;
            m_messages[i].msg_hdr.msg_name = &m_senders[i];
            m_messages[i].msg_hdr.msg_control = m_controls[i].data();
        }
    }

    // Takes what `socket`, the listener's binding `binding`, holds into `batch`, at most
    // kBatchDatagrams datagrams.
    void Receive(QUdpSocket& socket, std::uint32_t binding, DatagramBatch& batch)
    {
        for (mmsghdr& message : m_messages) {
            message.msg_hdr.msg_namelen = sizeof(sockaddr_in); // the kernel shortens them
            message.msg_hdr.msg_controllen = kControlBytes;
        }
        const int got = recvmmsg(static_cast<int>(socket.socketDescriptor()), m_messages.data(),
                                 kBatchDatagrams, MSG_DONTWAIT, nullptr);
        for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(got, 0)); ++i) {
            batch.Append({Slot(i), m_messages[i].msg_len},
                         {ntohl(m_senders[i].sin_addr.s_addr), binding,
                          ArrivalInterface(m_messages[i].msg_hdr)});
        }
    }

private:
    char* Slot(std::size_t index) { return m_bytes.get() + index * ReplyReceiver::kKeptBytes; }

    std::unique_ptr<char[]> m_bytes;
    std::array<iovec, kBatchDatagrams> m_parts{};
    std::array<mmsghdr, kBatchDatagrams> m_messages{};
    std::array<sockaddr_in, kBatchDatagrams> m_senders{};
    static constexpr std::size_t kControlBytes = CMSG_SPACE(sizeof(in_pktinfo));
    std::array<std::array<char, kControlBytes>, kBatchDatagrams> m_controls{};
};
#else
// Where recvmmsg is missing: Qt's datagram API, one datagram a call, which reports the
// interface a datagram came in by as well.
class ReceiveSlots final
{
public:
    void Receive(QUdpSocket& socket, std::uint32_t binding, DatagramBatch& batch)
    {
        while (batch.Count() < kBatchDatagrams && socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram =
                socket.receiveDatagram(static_cast<qint64>(ReplyReceiver::kKeptBytes));
            if (datagram.isValid()) {
                const QByteArray& bytes = datagram.data();
                batch.Append({bytes.constData(), static_cast<std::size_t>(bytes.size())},
                             {datagram.senderAddress().toIPv4Address(), binding,
                              static_cast<int>(datagram.interfaceIndex())});
            }
        }
    }
};
#endif

} // namespace

// Everything the receiving thread owns. The sockets are made, used and closed on that thread.
class ReplyReceiver::Loop final
{
public:
    Loop(std::vector<Endpoint> endpoints, DatagramQueue& queue, std::function<void()> wake,
         JudgingSource judging)
        : m_endpoints(std::move(endpoints)), m_queue(queue), m_wake(std::move(wake)),
          m_judging(std::move(judging))
    {
#if NETFINDRA_RECVMMSG
        m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
#endif
    }

    ~Loop()
    {
#if NETFINDRA_RECVMMSG
        if (m_stopFd >= 0) {
            close(m_stopFd);
        }
#endif
    }

    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // On the receiving thread: binds, tells `bound` how that went, then receives until asked
    // to stop; finally queues what the sockets still hold, as far as the queue has room.
    void Run(std::promise<std::optional<BindFailure>> bound)
    {
        for (std::size_t i = 0; i < m_endpoints.size(); ++i) {
            std::unique_ptr<QUdpSocket> socket = MakeLinkSocket();
            if (!socket->bind(m_endpoints[i].address, m_endpoints[i].port,
                              QAbstractSocket::DontShareAddress)) {
                bound.set_value(BindFailure{i, socket->error(), socket->errorString()});
                m_sockets.clear(); // closed on the thread that made them
                return;
            }
            EnlargeReceiveBuffer(*socket);
#if NETFINDRA_RECVMMSG
            ReportArrivalInterface(*socket);
#endif
            m_sockets.push_back(std::move(socket));
        }
        bound.set_value(std::nullopt);
        Receive();
        // Within the queue's limit: under a flood the sockets refill as fast as they are read,
        // and a drain without one would never end.
        for (std::size_t i = 0; i < m_sockets.size(); ++i) {
            while (m_queue.HasRoom() && Take(i, false)) {
            }
        }
        m_sockets.clear();
    }

    // From any thread.
    void RequestStop()
    {
        m_stop = true;
#if NETFINDRA_RECVMMSG
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_stopFd, &one, sizeof one);
#endif
    }

private:
    void Receive()
    {
#if NETFINDRA_RECVMMSG
        std::vector<pollfd> watched;
        for (const auto& socket : m_sockets) {
            watched.push_back({static_cast<int>(socket->socketDescriptor()), POLLIN, 0});
        }
        watched.push_back({m_stopFd, POLLIN, 0});
#endif
        while (!m_stop) {
            if (!m_queue.HasRoom()) {
                m_queue.WaitForRoom(kRecheck);
                continue;
            }
#if NETFINDRA_RECVMMSG
            if (poll(watched.data(), watched.size(), static_cast<int>(kRecheck.count())) <= 0) {
                continue;
            }
            for (std::size_t i = 0; i < m_sockets.size(); ++i) {
                // A full batch means more is likely waiting: take it before polling again.
                if ((watched[i].revents & POLLIN) != 0) {
                    while (Take(i, true) && m_queue.HasRoom()) {
                    }
                }
            }
            // Replies come in bursts: letting a few more arrive before the next look takes
            // them in larger batches, for fewer wake-ups of this thread and of the handler.
            std::this_thread::sleep_for(kGather);
#else
            for (std::size_t i = 0; i < m_sockets.size(); ++i) {
                QUdpSocket& socket = *m_sockets[i];
                if (socket.hasPendingDatagrams() ||
                    socket.waitForReadyRead(static_cast<int>(kRecheck.count()) /
                                            static_cast<int>(m_sockets.size()))) {
                    Take(i, true);
                }
            }
#endif
        }
    }

    // Queues one batch of what socket `index` holds; says whether the batch came out full.
    // `waking`: whether a handling side at rest is to be woken for it.
    bool Take(std::size_t index, bool waking)
    {
        DatagramBatch batch = m_queue.Spare();
        batch.Reserve(kBatchDatagrams, kBatchDatagrams * kKeptBytes);
        m_slots.Receive(*m_sockets[index], static_cast<std::uint32_t>(index), batch);
        if (m_judging && batch.Count() > 0) {
            batch.Judge(m_reader, m_judging());
        }
        const bool full = batch.Count() == kBatchDatagrams;
        if (batch.Count() > 0 && m_queue.Push(std::move(batch)) && waking) {
            m_wake();
        }
        return full;
    }

    std::vector<Endpoint> m_endpoints;
    DatagramQueue& m_queue;
    std::function<void()> m_wake;
    JudgingSource m_judging;
    ReplyReader m_reader;
    std::vector<std::unique_ptr<QUdpSocket>> m_sockets;
    ReceiveSlots m_slots;
    std::atomic<bool> m_stop{false};
#if NETFINDRA_RECVMMSG
    int m_stopFd = -1; // readable once a stop is asked for, so that poll wakes at once
#endif
};

ReplyReceiver::ReplyReceiver(const std::vector<Endpoint>& endpoints, DatagramQueue& queue,
                             std::function<void()> wake, JudgingSource judging)
    : m_loop(std::make_unique<Loop>(endpoints, queue, std::move(wake), std::move(judging)))
{
    std::promise<std::optional<BindFailure>> bound;
    std::future<std::optional<BindFailure>> outcome = bound.get_future();
    // A plain thread, whose end a join makes known to every tool that checks the hand-overs.
    m_thread = std::thread([this, bound = std::move(bound)]() mutable {
#ifdef Q_OS_LINUX
        pthread_setname_np(pthread_self(), "ReplyReceiver");
#endif
        m_loop->Run(std::move(bound));
        m_finished.store(true, std::memory_order_release);
    });
    m_failure = outcome.get();
    if (m_failure) {
        m_thread.join();
    }
}

ReplyReceiver::~ReplyReceiver()
{
    Stop();
}

void ReplyReceiver::RequestStop()
{
    m_loop->RequestStop();
}

bool ReplyReceiver::Stopped() const
{
    return m_finished.load(std::memory_order_acquire);
}

void ReplyReceiver::Stop()
{
    RequestStop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}
