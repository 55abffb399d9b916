// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostnet/adapterinventory.h"
#include "search/common/clause.h"

#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

// Where a search listens and sends from: one adapter.
struct SearchPlace
{
    QString name;                          // the adapter's, for messages and records
    std::vector<AdapterAddress> addresses; // the listener binds each; requests leave from the first
    int interfaceIndex = 0;                // requests leave by it; 0: by the first address's route
};

// Whether a listening address text stands for every address of the host.
bool MeansAllAddresses(const QString& address);
bool MeansAllAddresses(const std::string& address);

// The adapter as the place a search runs on.
SearchPlace PlaceOf(const HostAdapter& adapter);

// Whether an adapter's only addresses are link-local ones (169.254/16): no DHCP server answered.
bool LinkLocalOnly(const std::vector<AdapterAddress>& addresses);

// An adapter that cannot be searched on; its clause is meant for the user.
class AdapterError final : public ClauseError
{
public:
    enum class Kind
    {
        NoneFound,  // the host has no adapter with an IPv4 address
        NoneChosen, // no adapter was picked
        Unknown,    // no adapter of that name (or address) is on the host
        NoIpv4,     // the adapter has no IPv4 address
    };

    // `adapter`: the name or address asked for.
    explicit AdapterError(Kind kind, const QString& adapter = {});
    Kind What() const { return m_kind; }

private:
    Kind m_kind;
};

// The places `wanted` names among the host's adapters: an adapter's name, one of the host's IPv4
// addresses (that address alone is then used), or "all" (every adapter that is up and has an
// IPv4 address). Throws AdapterError.
std::vector<SearchPlace> ChoosePlaces(const QString& wanted, const std::vector<HostAdapter>& host);
