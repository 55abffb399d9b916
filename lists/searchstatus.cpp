// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/searchstatus.h"

#include <QStringList>

namespace {

QString FamilyProductText(DeviceFamily family)
{
    const std::string_view product = FamilyProduct(family);
    return QString::fromLatin1(product.data(), static_cast<qsizetype>(product.size()));
}

QString Counted(std::size_t count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// " · K conflicts · K outside this network", for what is not zero.
QString FlagsText(const SearchFacts& facts)
{
    QString text;
    if (facts.conflicts > 0) {
        text += QStringLiteral(" · ") + Counted(facts.conflicts, "conflict", "conflicts");
    }
    if (facts.outside > 0) {
        text += QStringLiteral(" · %1 outside this network").arg(facts.outside);
    }
    return text;
}

} // namespace

QString DevicesText(std::size_t count)
{
    return Counted(count, "device", "devices");
}

QString ListeningText(const SearchFacts& facts)
{
    return QStringLiteral("Searching on %1 (%2)… %3")
               .arg(facts.adapter, facts.address, DevicesText(facts.devices)) +
           FlagsText(facts);
}

QString FinishedText(const SearchFacts& facts)
{
    if (facts.devices > 0) {
        const QString network =
            facts.prefixLength >= 0
                ? QStringLiteral("%1/%2").arg(facts.address).arg(facts.prefixLength)
                : facts.address;
        return QStringLiteral("%1 on %2 (%3) · %4")
                   .arg(DevicesText(facts.devices), facts.adapter, network,
                        facts.started.toString(QStringLiteral("HH:mm:ss"))) +
               FlagsText(facts);
    }
    const DeviceFamily other =
        facts.family == DeviceFamily::Json ? DeviceFamily::Text : DeviceFamily::Json;
    QString cause;
    if (facts.drops.otherFamily > 0) {
        cause = QStringLiteral("%1 of the %2 family answered: use the %2 tab")
                    .arg(DevicesText(facts.drops.otherFamily), FamilyProductText(other));
    } else if (facts.drops.otherInstance > 0) {
        cause = QStringLiteral("%1 for another copy of Netfindra on this network")
                    .arg(facts.drops.otherInstance == 1
                             ? QStringLiteral("1 reply was")
                             : QStringLiteral("%1 replies were").arg(facts.drops.otherInstance));
    } else if (facts.drops.unreadable > 0) {
        cause = facts.drops.unreadable == 1
                    ? QStringLiteral("1 reply could not be read")
                    : QStringLiteral("%1 replies could not be read").arg(facts.drops.unreadable);
    } else if (!facts.adapterUp) {
        cause = QStringLiteral("%1 is down").arg(facts.adapter);
    } else if (facts.address.isEmpty()) {
        cause = QStringLiteral("%1 has no IPv4 address").arg(facts.adapter);
    } else if (facts.linkLocalOnly) {
        cause = QStringLiteral("%1 has only a link-local address: is there a DHCP server?")
                    .arg(facts.adapter);
    } else {
        cause = QStringLiteral("check that the devices are on this adapter's network and that "
                               "UDP port 55332 is not blocked");
    }
    return QStringLiteral("No device answered on %1 (%2) · %3")
        .arg(facts.adapter, facts.address, cause);
}

QString IgnoredText(const DropCounts& drops)
{
    QStringList parts;
    if (drops.otherFamily > 0) {
        parts << QStringLiteral("%1 of the other family").arg(drops.otherFamily);
    }
    if (drops.otherInstance > 0) {
        parts << QStringLiteral("%1 for another copy").arg(drops.otherInstance);
    }
    if (drops.unreadable > 0) {
        parts << QStringLiteral("%1 unreadable").arg(drops.unreadable);
    }
    return parts.isEmpty() ? QString()
                           : QStringLiteral("Replies ignored: ") + parts.join(QStringLiteral(", "));
}
