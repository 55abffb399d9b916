// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostnet/adapterinventory.h"
#include "search/common/searchplace.h"
#include "search/rows/replyrouter.h"
#include "search/transport/endpoints.h"
#include "search/transport/link.h"

#include <cstdint>
#include <optional>
#include <QObject>
#include <QTimer>
#include <string_view>
#include <vector>

// The search and configuration roads that every front end takes, over a link to the network
// (one source per place searched) and the host's adapters as `inventory` finds them. It owns
// the reply router, which holds the run's instance number, the family listened for and the
// rows. Everything runs on the thread that made it and the link.
//
// A search goes out in rounds: the same discovery request again, `spacingMs` after the one
// before, while the round before brought a device not heard before (or none has answered yet),
// `most` requests at most. On a link that loses one frame in ten a device is missed by every one
// of four rounds once in ten thousand; on a loss-free link the second round brings nothing and
// ends the rounds, within the time a single request's answers were waited for.
class SearchController final : public QObject, private ReplyObserver
{
    Q_OBJECT

public:
    struct Rounds
    {
        int most = 4;
        int spacingMs = 375; // four rounds are out within the window's 1.5 s of quiet
    };

    // Binds nothing yet; `link` must outlive the controller.
    SearchController(Link& link, AdapterInventory inventory, QObject* parent = nullptr);
    ~SearchController() override;

    // Listens on all addresses at the reply port, as before any search. Throws EndpointError
    // when the port is taken.
    void Activate();
    bool IsListening() const { return m_link.IsListening(); }
    // Takes in what has been received by now; nothing is heard afterwards.
    void StopListening() { m_link.Stop(); }
    const NeighbourProbe& Neighbours() const { return m_link.Neighbours(); }
    // The host's adapters now.
    std::vector<HostAdapter> HostAdapters() const { return m_inventory(); }

    // Draws the run's instance number, uniformly from 0 to 2147483646.
    void DrawInstance();
    std::uint32_t Instance() const { return m_router.Instance(); }
    Listening Mode() const { return m_router.Mode(); }

    ReplyRouter& Router() { return m_router; }
    const ReplyRouter& Router() const { return m_router; }
    const RowStore& Rows(DeviceFamily family) const { return m_router.Rows(family); }
    const DropCounts& Drops() const { return m_router.Drops(); }
    // The replies dropped in answer to one request of the last search in rounds, the most any
    // round had of each kind: a device answering every round is one device, not four.
    DropCounts RoundDrops() const;
    const std::vector<SearchPlace>& Places() const { return m_router.Places(); }

    // Listens afresh on `places`, empties the rows of the family or families of `mode`,
    // broadcasts one discovery request from each place, then listens for `mode`. Throws
    // EndpointError: when the listener cannot be bound, it listens where it did before and
    // nothing else has changed; when a request cannot be sent, the rows have been emptied but
    // the family listened for has not changed.
    void Search(const std::vector<SearchPlace>& places, Listening mode);

    // As Search, without the discovery request: for a configuration sent without one. Ends
    // the rounds.
    void Listen(const std::vector<SearchPlace>& places, Listening mode);

    // One more discovery request from every place of the last search; the rows stay. An adapter
    // of the search deleted and made again under its name (a USB adapter plugged back) is
    // followed first, as a new search would find it.
    void Discover();
    // A discovery request in rounds, as a search sends it, from every place of the last
    // search; the rows stay.
    void DiscoverInRounds();

    // For the searches from now on.
    void SetRounds(const Rounds& rounds) { m_rounds = rounds; }
    // Devices first heard in each round of the last search in rounds, the first round first;
    // one element per request sent so far.
    const std::vector<std::size_t>& FoundPerRound() const { return m_foundPerRound; }
    bool RoundsOver() const { return !m_nextRound.isActive(); }
    // No further request of the last search in rounds goes out.
    void EndRounds();

    // Throws EndpointError when a device's answer would reach nobody: nothing listens, or an
    // adapter is down, gone or no longer has the address the search listened on.
    void CheckAnswersCanArrive() const;
    // The first adapter of the last search that is down (AdapterDown), gone (AdapterGone) or
    // no longer has the address the search listened on (AddressGone, with that address).
    struct AdapterTrouble
    {
        EndpointError::Kind kind;
        QString adapter;
        QString address;
    };
    std::optional<AdapterTrouble> TroubleWithAdapters() const;
    // Broadcasts a configuration request with this payload from every place, then listens for
    // `mode`; throws EndpointError or FrameError, the mode then unchanged. Called after
    // CheckAnswersCanArrive in the same turn of the event loop, once for many requests: asking the
    // system for its addresses costs more than the send.
    void SendCheckedConfiguration(std::string_view payload, Listening mode);

signals:
    // No further request of the last search in rounds will go out.
    void RoundsEnded();

private:
    void Heard(const HeardReply& reply) override;
    void BeginRounds();
    void NextRound();
    void Bind(const std::vector<SearchPlace>& places, Listening mode);
    void Broadcast(std::uint8_t command, std::string_view payload);
    void FollowRecreatedAdapters();

    Link& m_link;
    AdapterInventory m_inventory;
    ReplyRouter m_router;
    std::size_t m_sources = 1; // the link's, one per place of the last search or one
    Rounds m_rounds;
    std::vector<std::size_t> m_foundPerRound;
    std::vector<DropCounts> m_dropsBeforeRound; // as the router counted them when each went
    QTimer m_nextRound;
};

// "nfeth0 went down", "nfeth0 left this computer", "nfeth0 lost the address 10.201.1.1".
QString WhatBecameOf(const SearchController::AdapterTrouble& trouble);
// "nfeth0 went down during the search, so devices may be missing from the list": a search's
// list is cut short, not empty of devices.
QString DuringTheSearch(const SearchController::AdapterTrouble& trouble);
// "nfeth0 went down during the run and was not back in time, so ...": a configuration run
// ended before every device it sent to could be heard.
QString DuringTheRun(const SearchController::AdapterTrouble& trouble);
