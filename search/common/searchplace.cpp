// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/common/searchplace.h"

#include "protocol/dottedquad.h"
#include "search/common/celltext.h"

#include <algorithm>
#include <QCoreApplication>

bool MeansAllAddresses(const QString& address)
{
    return address.isEmpty() || address == QLatin1String("0.0.0.0");
}

bool MeansAllAddresses(const std::string& address)
{
    return address.empty() || address == "0.0.0.0";
}

SearchPlace PlaceOf(const HostAdapter& adapter)
{
    return {CellToQString(adapter.info.Description), adapter.ipv4, adapter.index};
}

namespace {

// The context of this file's texts in the translations.
struct SearchPlaceTexts
{
    Q_DECLARE_TR_FUNCTIONS(SearchPlaceTexts)
};

QString TextOf(AdapterError::Kind kind, const QString& adapter)
{
    // Every Kind returns inside the switch. The empty text after it is reached only by a value
    // outside the enum.
    switch (kind) {
    case AdapterError::Kind::NoneFound:
        return SearchPlaceTexts::tr("no network adapter with an IPv4 address was found on this "
                                    "computer");
    case AdapterError::Kind::NoneChosen:
        return SearchPlaceTexts::tr("no network adapter is chosen, so there is nowhere to search");
    case AdapterError::Kind::Unknown:
        return SearchPlaceTexts::tr("%1 is not on this computer").arg(adapter);
    case AdapterError::Kind::NoIpv4:
        return SearchPlaceTexts::tr("%1 has no IPv4 address, so it cannot search").arg(adapter);
    }
    return {};
}

} // namespace

bool LinkLocalOnly(const std::vector<AdapterAddress>& addresses)
{
    // An empty list does not count as link-local only. Addresses in 169.254/16 are recognized by
    // their text prefix.
    return !addresses.empty() &&
           std::all_of(addresses.begin(), addresses.end(), [](const AdapterAddress& address) {
               return address.ip.starts_with("169.254.");
           });
}


// Unknown and NoIpv4 begin with the adapter's name or address as given, keeping its case; the
// other kinds begin with a lower-case word.
AdapterError::AdapterError(Kind kind, const QString& adapter)
    : ClauseError(TextOf(kind, adapter),
                  kind == Kind::Unknown || kind == Kind::NoIpv4 ? Opening::Name : Opening::Word),
      m_kind(kind)
{}

std::vector<SearchPlace> ChoosePlaces(const QString& wanted, const std::vector<HostAdapter>& host)
{
    std::vector<SearchPlace> places;
    // "all" is tested first, so that text never selects a single adapter by name.
    if (wanted == QLatin1String("all")) {
        for (const HostAdapter& adapter : host) {
            // Adapters that are down or have no IPv4 address are skipped silently; an error is
            // thrown only when none remains.
            if (adapter.up && !adapter.ipv4.empty()) {
                places.push_back(PlaceOf(adapter));
            }
        }
        if (places.empty()) {
            throw AdapterError(AdapterError::Kind::NoneFound);
        }
        return places;
    }
    if (wanted.isEmpty()) {
        throw AdapterError(AdapterError::Kind::NoneChosen);
    }
    // Names are tried before addresses, and the first adapter with a matching name wins. A
    // matching name without IPv4 throws NoIpv4 instead of going on to try addresses.
    for (const HostAdapter& adapter : host) {
        if (CellToQString(adapter.info.Description) == wanted) {
            if (adapter.ipv4.empty()) {
                throw AdapterError(AdapterError::Kind::NoIpv4, wanted);
            }
            return {PlaceOf(adapter)};
        }
    }
    for (const HostAdapter& adapter : host) {
        for (const AdapterAddress& address : adapter.ipv4) {
            if (QString::fromStdString(address.ip) == wanted) {
                SearchPlace place = PlaceOf(adapter);
                // The place keeps only the address that was asked for, so the listener binds that
                // one and requests leave from it.
                place.addresses = {address};
                return {place};
            }
        }
    }
    // `wanted` is named in the message whether it was meant as a name or as an address.
    throw AdapterError(AdapterError::Kind::Unknown, wanted);
}
