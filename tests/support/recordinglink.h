// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/transport/endpoints.h"
#include "search/transport/link.h"
#include "tests/support/fakeneighbours.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <QObject>
#include <QString>
#include <string>
#include <vector>

// A link without sockets, for tests: every request sent is recorded, and the replies the test
// makes reach the receiver as the receiving thread hands them over, read on their way under the
// judging of the moment they arrive, at the next turn of the event loop.
class RecordingLink final : public QObject, public Link
{
    Q_OBJECT

public:
    struct Request
    {
        std::size_t source;
        Source from;
        QString host;
        quint16 port;
        std::string bytes;
        // As a frame, when it is one; else command 0.
        std::uint8_t command = 0;
        std::uint32_t instance = 0;
        std::string payload;
    };

    explicit RecordingLink(QObject* parent = nullptr);
    ~RecordingLink() override;

    void SetReceiver(Handler handler, std::function<Judging()> judging) override;
    void Listen(const std::vector<Binding>& bindings) override;
    void Stop() override;
    bool IsListening() const override { return m_listening; }
    const std::vector<Binding>& Bindings() const override { return m_bindings; }
    void SetSources(const std::vector<Source>& sources) override;
    void Send(std::size_t source, const QString& host, quint16 port,
              std::string_view bytes) override;

    const std::vector<Request>& Sent() const { return m_sent; }
    // The requests of this command sent so far.
    std::vector<Request> SentOf(std::uint8_t command) const;

    // Told of every request as it is sent, after it is recorded: the test's devices answer.
    void OnSend(std::function<void(const Request&)> answer) { m_answer = std::move(answer); }

    // One datagram from `from` to `to`, an address listened on (empty: wherever the first
    // binding listens), that arrived by interface `arrival`. Dropped unless a binding hears it.
    void Reply(std::string datagram, const QString& from, const QString& to = {}, int arrival = 0);
    // Replies on their way, not handed over yet.
    std::size_t Waiting() const { return m_waiting.size(); }

    // Until cleared, every send throws EndpointError SendFailed, as from an unplugged adapter.
    void FailSending(bool fail) { m_sendFails = fail; }

    const NeighbourProbe& Neighbours() const override { return m_neighbours; }
    FakeNeighbours& Hosts() { return m_neighbours; }

private:
    void Deliver();

    FakeNeighbours m_neighbours;
    Handler m_handler;
    std::function<Judging()> m_judging;
    std::vector<Binding> m_bindings;
    std::vector<Source> m_sources{Source{}};
    bool m_listening = false;
    std::vector<Request> m_sent;
    std::function<void(const Request&)> m_answer;
    std::deque<DatagramBatch> m_waiting;
    bool m_deliveryScheduled = false;
    ReplyReader m_reader;
    bool m_sendFails = false;
};
