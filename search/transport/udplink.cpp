// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/transport/udplink.h"

#include "protocol/frame.h"

#include <algorithm>
#include <utility>

// Keeps the broadcasters vector from ever being empty, so Send with source 0 works before any
// SetSources call.
Link::~Link() = default;

UdpLink::UdpLink(QObject* parent)
    : QObject(parent), m_listener(std::make_unique<ReplyListener>(kReplyPort, this))
{
    m_listener->setObjectName(QStringLiteral("IdUDPServer1"));
    m_broadcasters.push_back(std::make_unique<RequestBroadcaster>(this));
    m_broadcasters.front()->setObjectName(QStringLiteral("IdUDPClient1"));
}

// The listener goes first: it hands over nothing more once it has gone.
UdpLink::~UdpLink() = default;

void UdpLink::SetReceiver(Handler handler, std::function<Judging()> judging)
{
    m_listener->SetHandler(std::move(handler));
    m_listener->SetJudging(std::move(judging));
}

void UdpLink::Listen(const std::vector<Binding>& bindings)
{
    // The listener is deactivated first so that the whole set of bindings is replaced, not added
    // to, before it starts again.
    m_listener->Deactivate();
    m_listener->ClearBindings();
    for (const Binding& binding : bindings) {
        m_listener->AddBinding(binding.address, binding.port);
    }
    m_listener->Activate();
}

void UdpLink::Stop()
{
    m_listener->Deactivate();
}

void UdpLink::SetSources(const std::vector<Source>& sources)
{
    while (m_broadcasters.size() < sources.size()) {
        m_broadcasters.push_back(std::make_unique<RequestBroadcaster>(this));
    }
    // Drops any broadcasters past the number of sources but always keeps one. Example: 3
    // broadcasters and 1 source leave 1; 1 broadcaster and 3 sources grow to 3 in the loop above.
    // With no sources, the one kept holds its earlier address and interface.
    m_broadcasters.resize(std::max<std::size_t>(sources.size(), 1));
    for (std::size_t source = 0; source < sources.size(); ++source) {
        m_broadcasters[source]->SetSourceAddress(sources[source].address);
        m_broadcasters[source]->SetInterface(sources[source].interfaceIndex);
    }
}

void UdpLink::Send(std::size_t source, const QString& host, quint16 port, std::string_view bytes)
{
    // at() throws std::out_of_range for a source index past the last broadcaster.
    m_broadcasters.at(source)->Send(host, port, bytes);
}
