// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/devicesim/responder.h"

#include "protocol/frame.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

// Serves the whole fleet from one thread over three descriptors: a socket bound to the device
// port, a separate sending socket, and a signalfd for SIGTERM and SIGINT. Run polls them.
// ReceiveAll reads a burst of datagrams and logs each, and Handle decodes it and schedules each
// answering device as a Pending entry in a min-heap ordered by due time, then by scheduling order.
// SendBatch moves due entries into m_batch, builds their frames and hands them to sendmmsg,
// keeping what the kernel refuses. Its failures set m_waitWritable or m_backOff, which change what
// Run waits for next. kBatchSize also sizes the stack arrays in SendBatch.
constexpr std::size_t kBatchSize = 256;     // replies handed to one sendmmsg
// Requests left over stay queued in the socket, and the next poll reports it readable again.
constexpr int kReceiveBurst = 64;           // requests read before replies get their turn
// 16 << 20 is 16 MiB, asked for on the sending socket only.
constexpr int kSendBufferBytes = 16 << 20;  // a 50,000-device burst should rarely wait
constexpr std::size_t kDatagramMax = 65536; // the largest UDP payload, so nothing is cut

// Must be called straight after the failing call, before anything else can overwrite errno.
[[noreturn]] void ThrowErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// A request as a device sees it: laid over a zero-filled frame record, so short datagrams
// read as zero where they end. The payload stops at Length or at a zero byte.
struct Request
{
    std::uint8_t command = 0;
    // Bytes 1 to 4 of the datagram, least significant first.
    std::uint32_t instance = 0;
    std::string_view payload;
};

// byteAt reads missing bytes as zero, so an empty datagram gives command 0, instance 0 and no
// payload. Instance bytes 01 02 00 00 give 0x0201, which is 513. The last header byte is the
// declared length; substr clamps it to the bytes that arrived. Only a datagram longer than the
// header has a payload.
Request ReadRequest(std::string_view datagram)
{
    const auto byteAt = [datagram](std::size_t at) {
        return at < datagram.size() ? static_cast<std::uint8_t>(datagram[at]) : std::uint8_t{0};
    };
    Request request;
    request.command = byteAt(0);
    for (std::size_t i = 0; i < 4; ++i) {
        request.instance |= static_cast<std::uint32_t>(byteAt(1 + i)) << (8 * i);
    }
    if (datagram.size() > kFrameHeaderSize) {
        request.payload = datagram.substr(kFrameHeaderSize, byteAt(kFrameHeaderSize - 1));
        request.payload = request.payload.substr(0, request.payload.find('\0'));
    }
    return request;
}

// Non-blocking, so the receive loop ends on EAGAIN and sendmmsg reports a full queue instead of
// stalling the loop; close-on-exec keeps the socket out of child processes.
UniqueFd UdpSocket()
{
    UniqueFd fd{socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (fd.Get() < 0) {
        ThrowErrno("cannot open a UDP socket");
    }
    return fd;
}

void SetFlag(int fd, int option, const char* name)
{
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, option, &on, sizeof on) != 0) {
        ThrowErrno(std::string{"cannot set "} + name);
    }
}

} // namespace

// Closes the descriptor it held before taking the other's; the self-check stops a self-move from
// closing the descriptor it would keep.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

// m_fleet and m_options are kept as references and must outlive the Responder. Without --seed the
// generator is seeded with one random_device draw, an unsigned int.
Responder::Responder(Fleet& fleet, const Options& options)
    : m_fleet(fleet), m_options(options), m_listener(UdpSocket()), m_sender(UdpSocket()),
      m_random(options.seed.value_or(std::random_device{}())), m_buffer(kDatagramMax)
{
    // Several simulators, one per family say, share the port; each hears every broadcast.
    SetFlag(m_listener.Get(), SO_REUSEADDR, "SO_REUSEADDR");
    // SO_REUSEADDR is set above, before bind, because it must be in place when bind runs.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kDevicePort);
    local.sin_addr = options.bindAddress;
    if (bind(m_listener.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ThrowErrno("cannot listen on UDP port " + std::to_string(kDevicePort));
    }

    SetFlag(m_sender.Get(), SO_BROADCAST, "SO_BROADCAST");
    // Bound only when an address is given; port 0 lets the kernel pick the source port. An unbound
    // socket gets its address and port on the first send.
    if (options.replyAddress.s_addr != INADDR_ANY) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr = options.replyAddress;
        if (bind(m_sender.Get(), reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
            ThrowErrno("cannot send from the address given");
        }
    }
    // The forced size needs privilege; the plain one is capped by the system but still helps.
    if (setsockopt(m_sender.Get(), SOL_SOCKET, SO_SNDBUFFORCE, &kSendBufferBytes,
                   sizeof kSendBufferBytes) != 0) {
        // A failure here is ignored as well: the default buffer still works, only smaller.
        setsockopt(m_sender.Get(), SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes,
                   sizeof kSendBufferBytes);
    }

    if (!options.logPath.empty()) {
        // O_APPEND puts each line at the end of the file even when another process appends to it
        // too.
        m_log = UniqueFd{
            open(options.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)};
        if (m_log.Get() < 0) {
            ThrowErrno("cannot open the log '" + options.logPath + "'");
        }
    }

    // The signals are blocked before the signalfd exists, so their default action of ending the
    // process never runs; from then on they only make m_signals readable.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the simulator has no other thread to mask
    if (sigprocmask(SIG_BLOCK, &stop, nullptr) != 0) {
        ThrowErrno("cannot block SIGTERM and SIGINT");
    }
    m_signals = UniqueFd{signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC)};
    if (m_signals.Get() < 0) {
        ThrowErrno("cannot watch SIGTERM and SIGINT");
    }
}

// Each pass works out what to wait for. While m_waitWritable is set, POLLOUT on the sender is
// watched with no timeout, so due replies wait for room. Otherwise the timeout is 0 when work is
// due, the time to the earliest pending reply, or -1 to sleep until a request or a signal.
void Responder::Run()
{
    for (;;) {
        const Clock::time_point now = Clock::now();
        int timeout = -1;
        std::array<pollfd, 3> fds{{
            {m_signals.Get(), POLLIN, 0},
            {m_listener.Get(), POLLIN, 0},
            {m_sender.Get(), POLLOUT, 0},
        }};
        nfds_t watched = 2;
        if (m_waitWritable) {
            watched = 3;
        } else if (m_backOff) {
            // The link's queue is full (ENOBUFS); poll cannot tell when it drains.
            timeout = 1;
            // Cleared before the poll, so SendBatch tries again after this one-millisecond pause.
            m_backOff = false;
        } else if (HasDueWork(now)) {
            timeout = 0;
        } else if (!m_pending.empty()) {
            // Rounded up so the loop never wakes before the reply is due and spins: 2.3 ms left
            // gives 3.
            timeout = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(m_pending.top().due - now).count());
        }
        if (poll(fds.data(), watched, timeout) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno("poll failed");
        }
        // A stop signal ends Run at once, before any datagrams that arrived with it are read;
        // pending replies and any unsent batch are dropped.
        if (fds[0].revents != 0) {
            return;
        }
        if (watched == 3 && fds[2].revents != 0) {
            m_waitWritable = false;
        }
        if (fds[1].revents != 0) {
            ReceiveAll();
        }
        if (!m_waitWritable && !m_backOff) {
            SendBatch();
        }
    }
}

// EAGAIN means the socket is drained. Other errors are printed and also end the burst, leaving the
// next poll to try again. Each datagram is logged before its address family is checked.
void Responder::ReceiveAll()
{
    for (int i = 0; i < kReceiveBurst; ++i) {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t size = recvfrom(m_listener.Get(), m_buffer.data(), m_buffer.size(), 0,
                                      reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (size < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                std::perror("netfindra-devicesim: receiving failed");
            }
            return;
        }
        const std::string_view datagram{m_buffer.data(), static_cast<std::size_t>(size)};
        Log(datagram);
        if (from.sin_family == AF_INET) {
            Handle(datagram, from);
        }
    }
}

// All delays count from this receive time. For a discovery the loss draw comes before Hears, so
// each device takes one draw whether it hears or not. A configuration takes a single draw, so the
// whole fleet misses it together. Other commands get no answer.
void Responder::Handle(std::string_view datagram, const sockaddr_in& from)
{
    const Clock::time_point received = Clock::now();
    const Request request = ReadRequest(datagram);
    if (request.command == cmdDiscover) {
        for (std::size_t device = 0; device < m_fleet.Size(); ++device) {
            if (!Missed() && m_fleet.Hears(device, received)) {
                Schedule(device, request.command, request.instance, from, received);
            }
        }
    } else if (request.command == cmdConfigure && !Missed()) {
        const std::vector<std::size_t> changed = m_fleet.Configure(request.payload, received);
        // Text-family devices take new settings silently; the program searches again. One
        // that restarts with them answers nothing now.
        if (m_fleet.Family() == DeviceFamily::Json) {
            for (const std::size_t device : changed) {
                if (m_fleet.Hears(device, received)) {
                    Schedule(device, request.command, request.instance, from, received);
                }
            }
        }
    }
}

// Draws 0 to 99 and misses below the percentage: with 30, draws 0 to 29 miss, 30 in 100. Zero
// takes no draw; 100 always misses.
bool Responder::Missed()
{
    return m_options.lossPercent > 0 &&
           std::uniform_int_distribution<unsigned>{0, 99}(m_random) < m_options.lossPercent;
}

// The jitter draw includes both 0 and jitterMs. The reply goes to the requester's address but to
// kReplyPort, whatever port the request came from. m_nextOrder breaks ties, so replies due at the
// same moment leave in the order they were scheduled.
void Responder::Schedule(std::size_t device, std::uint8_t command, std::uint32_t instance,
                         const sockaddr_in& from, Clock::time_point received)
{
    unsigned delayMs = m_options.delayMs;
    if (m_options.jitterMs > 0) {
        delayMs += std::uniform_int_distribution<unsigned>{0, m_options.jitterMs}(m_random);
    }
    sockaddr_in to = from;
    to.sin_port = htons(kReplyPort);
    m_pending.push({received + std::chrono::milliseconds{delayMs}, m_nextOrder++, device, command,
                    m_options.replyInstance.value_or(instance), to});
}

// Two hex digits per byte, high nibble first: byte 0x4F becomes "4f". A write of zero bytes, or an
// error other than EINTR, prints one message and drops the rest of the line.
void Responder::Log(std::string_view datagram)
{
    if (m_log.Get() < 0) {
        return;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line;
    line.reserve(datagram.size() * 2 + 1);
    for (const char c : datagram) {
        const auto byte = static_cast<unsigned char>(c);
        line.push_back(kDigits[byte >> 4]);
        line.push_back(kDigits[byte & 0xF]);
    }
    line.push_back('\n');
    // One write per line: with O_APPEND a reader never sees half a line from us.
    for (std::string_view rest = line; !rest.empty();) {
        const ssize_t written = write(m_log.Get(), rest.data(), rest.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            std::perror("netfindra-devicesim: writing the log failed");
            return;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

// A leftover batch counts as due, so replies the kernel took only in part are retried on the next
// pass without waiting.
bool Responder::HasDueWork(Clock::time_point now) const
{
    return !m_batch.empty() || (!m_pending.empty() && m_pending.top().due <= now);
}

// Fills m_batch up to kBatchSize and no further, which the fixed arrays below rely on. The payload
// is asked of the fleet when the frame is built, not when the reply was scheduled. With
// --cut-reply, substr clamps, so a cut longer than the payload keeps it whole.
void Responder::SendBatch()
{
    const Clock::time_point now = Clock::now();
    while (m_batch.size() < kBatchSize && !m_pending.empty() && m_pending.top().due <= now) {
        // The reference is used before pop, while the heap's top is still valid.
        const Pending& reply = m_pending.top();
        std::string_view payload = m_fleet.Payload(reply.device);
        if (m_options.cutReply) {
            payload = payload.substr(0, *m_options.cutReply);
        }
        m_batch.push_back({BuildFrame(reply.command, reply.instance, payload), reply.to});
        m_pending.pop();
    }
    if (m_batch.empty()) {
        return;
    }

    std::array<iovec, kBatchSize> parts{};
    std::array<mmsghdr, kBatchSize> messages{};
    for (std::size_t i = 0; i < m_batch.size(); ++i) {
        parts[i] = {m_batch[i].frame.data(), m_batch[i].frame.size()};
        // msg_name points into m_batch, which must not change size until sendmmsg returns.
        messages[i].msg_hdr.msg_name = &m_batch[i].to;
        messages[i].msg_hdr.msg_namelen = sizeof m_batch[i].to;
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int sent =
        sendmmsg(m_sender.Get(), messages.data(), static_cast<unsigned>(m_batch.size()), 0);
    // After a partial send the rest stays at the front of m_batch, in order, for the next pass.
    if (sent > 0) {
        m_batch.erase(m_batch.begin(), m_batch.begin() + sent);
        return;
    }
    switch (errno) {
    case EAGAIN:
        m_waitWritable = true;
        return;
    case EINTR:
        return;
    case ENOBUFS:
        m_backOff = true;
        return;
    default:
        // This reply can never go (no route to its requester, say); the rest still can.
        std::perror("netfindra-devicesim: dropping a reply that cannot be sent");
        // sendmmsg fails outright only when its first message fails, so the first one is dropped.
        m_batch.erase(m_batch.begin());
    }
}
