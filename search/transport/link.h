// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostnet/neighbours.h"
#include "search/transport/datagramqueue.h"

#include <cstddef>
#include <functional>
#include <QHostAddress>
#include <QString>
#include <string_view>
#include <vector>

// Where the search roads meet the network: replies heard on bindings are handed to one handler
// on the thread that made the link, requests go out from sources. UdpLink is the one over the
// host's UDP sockets; tests record what is sent and answer themselves. Errors are EndpointError.
class Link
{
public:
    struct Binding
    {
        QString address; // dotted quad; empty or 0.0.0.0 for all addresses
        quint16 port;
    };

    // Where requests leave from: an address of this host, and so the adapter owning it (any:
    // the system picks the route), by an interface even where another holds the same address
    // (0: the address decides).
    struct Source
    {
        QHostAddress address{QHostAddress::AnyIPv4};
        int interfaceIndex = 0;
    };

    // The datagram `index` of `batch`, its bytes, origin and, where it was read, what it is.
    using Handler = std::function<void(const DatagramBatch& batch, std::size_t index)>;

    Link() = default;
    virtual ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Every datagram heard goes to `handler`, one at a time, in arrival order; an exception from
    // it drops that datagram only. Where the datagrams are read before they are handed over,
    // they are read under what `judging` says, which must be safe to call from any thread.
    virtual void SetReceiver(Handler handler, std::function<Judging()> judging) = 0;

    // Listens on `bindings` only, or on all addresses at the reply port when there is none.
    // Throws EndpointError, and then listens nowhere.
    virtual void Listen(const std::vector<Binding>& bindings) = 0;
    // Hands over what has been heard already; nothing is handed over afterwards.
    virtual void Stop() = 0;
    virtual bool IsListening() const = 0;
    // What it listens on, or listened on last.
    virtual const std::vector<Binding>& Bindings() const = 0;

    // Requests leave from these sources from now on, one sender each; none keeps the first
    // sender as it is. Throws EndpointError when a source cannot be bound.
    virtual void SetSources(const std::vector<Source>& sources) = 0;
    // One datagram from source `source` to a dotted-quad host. Throws EndpointError when it is
    // not sent whole.
    virtual void Send(std::size_t source, const QString& host, quint16 port,
                      std::string_view bytes) = 0;

    // Who answers on the adapters' links for an address.
    virtual const NeighbourProbe& Neighbours() const = 0;
};
