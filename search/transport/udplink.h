// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/transport/endpoints.h"
#include "search/transport/link.h"

#include <memory>
#include <QObject>
#include <vector>

// The link over the host's UDP sockets: the reply listener IdUDPServer1 on the reply port and
// the request broadcasters, IdUDPClient1 the first of them. Nothing is bound until Listen.
class UdpLink final : public QObject, public Link
{
    Q_OBJECT

public:
    explicit UdpLink(QObject* parent = nullptr);
    ~UdpLink() override;

    void SetReceiver(Handler handler, std::function<Judging()> judging) override;
    void Listen(const std::vector<Binding>& bindings) override;
    void Stop() override;
    bool IsListening() const override { return m_listener->IsActive(); }
    const std::vector<Binding>& Bindings() const override { return m_listener->Bindings(); }
    const NeighbourProbe& Neighbours() const override { return m_neighbours; }
    void SetSources(const std::vector<Source>& sources) override;
    void Send(std::size_t source, const QString& host, quint16 port,
              std::string_view bytes) override;

private:
    SystemNeighbours m_neighbours;
    std::unique_ptr<ReplyListener> m_listener;
    std::vector<std::unique_ptr<RequestBroadcaster>> m_broadcasters; // never empty
};
