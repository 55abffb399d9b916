// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/silence.h"

QString DevicesText(std::size_t count)
{
    return count == 1 ? QStringLiteral("1 device") : QStringLiteral("%1 devices").arg(count);
}

Silence WhyNoneAnswered(const SilenceFacts& facts)
{
    if (facts.drops.otherFamily > 0) {
        return Silence::OtherFamily;
    }
    if (facts.drops.otherInstance > 0) {
        return Silence::OtherInstance;
    }
    if (facts.drops.unreadable > 0) {
        return Silence::Unreadable;
    }
    if (!facts.adapterUp) {
        return Silence::AdapterDown;
    }
    if (!facts.hasIpv4) {
        return Silence::NoIpv4;
    }
    return facts.linkLocalOnly ? Silence::LinkLocalOnly : Silence::Unexplained;
}

QString SilenceText(const SilenceFacts& facts, const QString& family)
{
    const DropCounts& drops = facts.drops;
    switch (WhyNoneAnswered(facts)) {
    case Silence::OtherFamily:
        return QStringLiteral("%1 of %2 answered").arg(DevicesText(drops.otherFamily), family);
    case Silence::OtherInstance:
        return QStringLiteral("%1 for another copy of Netfindra on this network")
            .arg(drops.otherInstance == 1
                     ? QStringLiteral("1 reply was")
                     : QStringLiteral("%1 replies were").arg(drops.otherInstance));
    case Silence::Unreadable:
        return drops.unreadable == 1
                   ? QStringLiteral("1 reply could not be read")
                   : QStringLiteral("%1 replies could not be read").arg(drops.unreadable);
    case Silence::AdapterDown:
        return QStringLiteral("%1 is down").arg(facts.adapter);
    case Silence::NoIpv4:
        return QStringLiteral("%1 has no IPv4 address").arg(facts.adapter);
    case Silence::LinkLocalOnly:
        return QStringLiteral("%1 has only a link-local address: is there a DHCP server?")
            .arg(facts.adapter);
    case Silence::Unexplained:
        break;
    }
    return QStringLiteral("check that the devices are on this adapter's network and that UDP "
                          "port 55332 is not blocked");
}
