// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/recordinglink.h"

#include "protocol/frame.h"
#include "search/common/logging.h"
#include "search/common/searchplace.h"

#include <algorithm>
#include <QMetaObject>
#include <stdexcept>
#include <utility>

RecordingLink::RecordingLink(QObject* parent) : QObject(parent) {}

RecordingLink::~RecordingLink() = default;

void RecordingLink::SetReceiver(Handler handler, std::function<Judging()> judging)
{
    m_handler = std::move(handler);
    m_judging = std::move(judging);
}

void RecordingLink::Listen(const std::vector<Binding>& bindings)
{
    // As the real link: what waits is handed over under the old bindings first.
    Stop();
    m_bindings = bindings;
    // With no bindings given it listens on one binding with an empty address on kReplyPort, so
    // there is always a first binding for a Reply with an empty `to`.
    if (m_bindings.empty()) {
        m_bindings.push_back({QString(), kReplyPort});
    }
    m_listening = true;
}

void RecordingLink::Stop()
{
    // A second Stop, or one before any Listen, does nothing and hands nothing over.
    if (!m_listening) {
        return;
    }
    Deliver();
    m_listening = false;
}

void RecordingLink::SetSources(const std::vector<Source>& sources)
{
    // An empty list leaves the sources as they were, at first a single default Source, so index 0
    // stays valid for Send.
    if (!sources.empty()) {
        m_sources = sources;
    }
}

void RecordingLink::Send(std::size_t source, const QString& host, quint16 port,
                         std::string_view bytes)
{
    // The index is checked before the unplugged case, so a bad source throws out_of_range even
    // while sending is set to fail.
    if (source >= m_sources.size()) {
        throw std::out_of_range("no such source");
    }
    if (m_sendFails) {
        throw EndpointError(EndpointError::Kind::SendFailed,
                            QStringLiteral("cannot send the request to %1, port %2: unplugged")
                                .arg(host)
                                .arg(port));
    }
    // Recorded before any reading of the bytes, so every send shows in Sent(), frame or not.
    Request& request = m_sent.emplace_back();
    request.source = source;
    request.from = m_sources[source];
    request.host = host;
    request.port = port;
    request.bytes = std::string{bytes};
    // Read as a frame only when a whole header is there and the tag follows the command byte and
    // four instance bytes; the instance is little-endian, so bytes 12 34 56 7A give 0x7A563412,
    // and the payload length is the header's last byte, with substr clamping it to what was really
    // sent.
    if (bytes.size() >= kFrameHeaderSize && bytes.substr(5, kFrameTag.size()) == kFrameTag) {
        request.command = static_cast<std::uint8_t>(bytes[0]);
        for (std::size_t byte = 0; byte < 4; ++byte) {
            request.instance |=
                static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[1 + byte]))
                << (8 * byte);
        }
        request.payload = std::string{
            bytes.substr(kFrameHeaderSize, static_cast<std::uint8_t>(bytes[kFrameHeaderSize - 1]))};
    }
    if (m_answer) {
        m_answer(request);
    }
}

std::vector<RecordingLink::Request> RecordingLink::SentOf(std::uint8_t command) const
{
    std::vector<Request> sent;
    std::copy_if(m_sent.begin(), m_sent.end(), std::back_inserter(sent),
                 [command](const Request& request) { return request.command == command; });
    return sent;
}

void RecordingLink::Reply(std::string datagram, const QString& from, const QString& to, int arrival)
{
    if (!m_listening) {
        return;
    }
    // An empty `to` matches the first binding; otherwise a binding with that exact address, or one
    // meaning all addresses, hears it, and the first such binding's index is what the batch
    // records.
    const auto hears = [&to](const Binding& binding) {
        return to.isEmpty() || binding.address == to || MeansAllAddresses(binding.address);
    };
    const auto binding = std::find_if(m_bindings.begin(), m_bindings.end(), hears);
    if (binding == m_bindings.end()) {
        return;
    }
    DatagramBatch& batch = m_waiting.emplace_back();
    // Cut as the listener cuts them.
    datagram.resize(std::min(datagram.size(), sizeof(TDeviceFrame)));
    batch.Append(datagram, {QHostAddress(from).toIPv4Address(),
                            static_cast<std::uint32_t>(binding - m_bindings.begin()), arrival});
    // Read now, under the judging returned at arrival, so a later change of judging does not touch
    // batches already waiting.
    if (m_judging) {
        batch.Judge(m_reader, m_judging());
    }
    // std::exchange sets the flag and returns its old value, so a burst of replies schedules only
    // one queued Deliver, which runs at the next turn of the event loop.
    if (!std::exchange(m_deliveryScheduled, true)) {
        QMetaObject::invokeMethod(this, &RecordingLink::Deliver, Qt::QueuedConnection);
    }
}

void RecordingLink::Deliver()
{
    // Cleared first, so a Reply made from inside the handler schedules a delivery of its own; this
    // loop also drains anything appended meanwhile.
    m_deliveryScheduled = false;
    while (!m_waiting.empty()) {
        // Moved out and popped before the handler runs, so the handler may call Reply or Stop
        // without disturbing the batch in hand.
        const DatagramBatch batch = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (m_handler) {
            try {
                // A throwing handler loses only this batch; the loop goes on with the batches
                // behind it.
                m_handler(batch, 0);
            } catch (const std::exception& error) {
                // Dropped, as the real link drops it.
                qCDebug(lcSearch) << "a datagram was dropped:" << error.what();
            }
        }
    }
}
