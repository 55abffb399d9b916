// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/datagramqueue.h"
#include "core/devicelistmodel.h"
#include "core/endpoints.h"
#include "protocol/columns.h"
#include "protocol/jsonreply.h"
#include "protocol/textreply.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <QObject>
#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

// Which device family's replies are taken in.
enum class Listening
{
    None, // no search yet: every reply is dropped
    Json,
    Text,
    Both, // a reply that reads as a JSON-family one is one, any other is read as a text reply
};

// Where a search listens and sends from: one adapter.
struct SearchPlace
{
    QString name;           // the adapter's, for messages and records
    QStringList addresses;  // the listener binds each; requests leave from the first
    int interfaceIndex = 0; // requests leave by it; 0: by the first address's route
    int prefixLength = -1;  // of the first address's network; -1: unknown
};

// Datagrams that no row was made of, by reason; noise that is no frame at all is not counted.
// Counted anew by every search.
struct DropCounts
{
    std::size_t otherInstance = 0; // frames carrying another copy's instance number
    std::size_t otherFamily = 0;   // a good reply of the family not listened for
    std::size_t unreadable = 0;    // carries this run's number but reads as neither family

    bool operator==(const DropCounts&) const = default;
};

// A reply that made or updated a row.
struct HeardReply
{
    DeviceFamily family;
    std::size_t row; // in Rows(family)
    bool added;
    std::uint32_t source; // the replying IPv4 address, host byte order
    std::size_t place;    // index into Places()
};

// The search and configuration roads that every front end takes: it owns the reply listener,
// the request broadcasters (one per place searched), the run's instance number and the family
// listened for; it routes each accepted reply to its family's reader and rows, and counts what
// it drops. Everything runs on the thread that made it.
class SearchController final : public QObject
{
    Q_OBJECT

public:
    using ReplyObserver = std::function<void(const HeardReply&)>;

    // Activates the listener on all addresses at the reply port and makes an unbound
    // broadcaster. Throws EndpointError when the port is taken.
    explicit SearchController(QObject* parent = nullptr);
    ~SearchController() override;

    // Draws the run's instance number, uniformly from 0 to 2147483646.
    void DrawInstance();
    std::uint32_t Instance() const { return m_instance; }
    Listening Mode() const { return m_mode; }

    DeviceListModel& Rows(DeviceFamily family);
    const DropCounts& Drops() const { return m_drops; }
    // The places of the last search that started; empty before.
    const std::vector<SearchPlace>& Places() const { return m_places; }

    ReplyListener& Listener() { return *m_listener; }
    RequestBroadcaster& Broadcaster() { return *m_broadcasters.front(); }

    // Called with every reply that made or updated a row.
    void SetReplyObserver(ReplyObserver observer);

    // Listens afresh on `places`, empties the rows of the family or families of `mode`,
    // broadcasts one discovery request from each place, then listens for `mode`. Throws
    // EndpointError: when the listener cannot be bound, it listens where it did before and
    // nothing else has changed; when a request cannot be sent, the rows have been emptied but
    // the family listened for has not changed.
    void Search(const std::vector<SearchPlace>& places, Listening mode);

    // As Search, without the discovery request: for a configuration sent without one.
    void Listen(const std::vector<SearchPlace>& places, Listening mode);

    // One more discovery request from every place of the last search; the rows stay.
    void Discover();

    // Broadcasts a configuration request with this payload from every place, then listens for
    // `mode`. Throws EndpointError or FrameError, the mode then unchanged; refuses while the
    // listener is not active, for then nothing would hear the device's answer.
    void SendConfiguration(std::string_view payload, Listening mode);

    // The reply road for one datagram the listener received.
    void TakeReply(std::string_view datagram, DatagramOrigin origin);

private:
    void Bind(const std::vector<SearchPlace>& places, Listening mode);
    void Broadcast(std::uint8_t command, std::string_view payload);
    void Take(DeviceFamily family, std::span<const std::string_view> cells, DatagramOrigin origin);
    std::size_t PlaceOf(DatagramOrigin origin) const;
    void TakeAsJson(std::string_view payload, DatagramOrigin origin);
    void TakeAsText(std::string_view payload, DatagramOrigin origin);

    std::uint32_t m_instance = 0;
    Listening m_mode = Listening::None;
    DropCounts m_drops;
    std::vector<SearchPlace> m_places;
    std::vector<std::size_t> m_placeOfBinding;
    DeviceListModel* m_jsonRows;
    DeviceListModel* m_textRows;
    ReplyListener* m_listener;
    std::vector<RequestBroadcaster*> m_broadcasters; // never empty; children of this object
    ReplyObserver m_observer;
    // Each reply is read into these, kept for the next.
    JsonCells m_jsonCells;
    TextCells m_textCells;
};
