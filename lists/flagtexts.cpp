// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/flagtexts.h"

#include "protocol/dottedquad.h"
#include "search/common/celltext.h"
#include "search/rows/replyrouter.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The context of this file's texts in the translations.
struct FlagTexts
{
    // This gives the namespace's texts a static `tr` whose translation context is FlagTexts.
    Q_DECLARE_TR_FUNCTIONS(FlagTexts)
};

QString DottedQuadQString(std::uint32_t address)
{
    return QString::fromStdString(DottedQuadText(address));
}

} // namespace

// Adds one line for each set bit, in the order same IP, own address, two sources, outside. A bit
// whose details the flags cannot supply (no peer, neither a second source nor a spelling, no own
// address) adds no line. So the text can be empty while bits are set.
QString WhyFlagged(const ReplyRouter& router, RowId row)
{
    const AddressFlags& flags = router.Flags();
    const std::uint8_t bits = flags.FlagsOf(row);
    const AddressFlags::Network& network = flags.NetworkOf(flags.PlaceOfRow(row));
    QStringList why;
    if ((bits & AddressFlags::SameIp) != 0) {
        // The peer is named by its key column. The product is added only when the peer belongs to
        // another family, since a same-family peer needs no product to tell it apart.
        if (const std::optional<RowId> peer = flags.PeerOf(row)) {
            const std::string_view mac =
                router.Rows(peer->family).Cell(peer->row, KeyColumn(peer->family));
            why << (peer->family == row.family
                        ? FlagTexts::tr("Same IP address as %1").arg(CellToQString(mac))
                        : FlagTexts::tr("Same IP address as %1 (%2)")
                              .arg(CellToQString(mac),
                                   QLatin1String(FamilyProduct(peer->family).data(),
                                                 static_cast<qsizetype>(
                                                     FamilyProduct(peer->family).size()))));
        }
    }
    if ((bits & AddressFlags::OwnAddress) != 0) {
        why << FlagTexts::tr("Same IP address as this computer's %1").arg(network.adapter);
    }
    if ((bits & AddressFlags::TwoSources) != 0) {
        const auto [first, other] = flags.SourcesOf(row);
        // A second source of zero means only one source was recorded. The flag then comes from the
        // same MAC spelt differently, named by that row's key cell.
        if (other != 0) {
            why << FlagTexts::tr("Two devices answer as this MAC, from %1 and %2")
                       .arg(DottedQuadQString(first), DottedQuadQString(other));
        } else if (const std::optional<RowId> spelt = flags.SpellingOf(row)) {
            why << FlagTexts::tr("This MAC also answers spelt %1")
                       .arg(CellToQString(
                           router.Rows(spelt->family).Cell(spelt->row, KeyColumn(spelt->family))));
        }
    }
    // The network shown is the adapter's first address masked by its prefix length, followed by
    // that length.
    if ((bits & AddressFlags::Outside) != 0 && !network.addresses.empty()) {
        const AddressFlags::Network::Address& own = network.addresses.front();
        why << FlagTexts::tr("Outside %1's network %2/%3: not reachable from this host until "
                             "moved")
                   .arg(network.adapter,
                        DottedQuadQString(own.address & PrefixMask(own.prefixLength)))
                   .arg(own.prefixLength);
    }
    return why.join(QLatin1Char('\n'));
}
