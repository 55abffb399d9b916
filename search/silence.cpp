// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/silence.h"

#include <QCoreApplication>

namespace {

// The context of this file's texts in the translations.
struct SilenceTexts
{
    Q_DECLARE_TR_FUNCTIONS(SilenceTexts)
};

} // namespace

QString DevicesText(std::size_t count)
{
    // Qt picks the plural form from the count, so this reads "1 device" or "3 devices" by each
    // language's own rule.
    return SilenceTexts::tr("%n device(s)", nullptr, static_cast<int>(count));
}

// The causes are tried in the enum's order, so any dropped reply decides before the adapter's
// state. For example, a down adapter that still passed on one reply of the other family gives
// OtherFamily.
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
    // This is reached only with no drops and an adapter that is up and has IPv4, and then only the
    // link-local flag tells the last two causes apart.
    return facts.linkLocalOnly ? Silence::LinkLocalOnly : Silence::Unexplained;
}

QString SilenceText(const SilenceFacts& facts, const QString& family)
{
    const DropCounts& drops = facts.drops;
    switch (WhyNoneAnswered(facts)) {
    case Silence::OtherFamily:
        return SilenceTexts::tr("%1 of %2 answered").arg(DevicesText(drops.otherFamily), family);
    case Silence::OtherInstance:
        // The inner text carries the plural of the reply count and the outer one the rest, so two
        // such replies read "2 replies were for another copy…".
        return SilenceTexts::tr("%1 for another copy of Netfindra on this network")
            .arg(SilenceTexts::tr("%n replies were", nullptr,
                                  static_cast<int>(drops.otherInstance)));
    case Silence::Unreadable:
        return SilenceTexts::tr("%n replies could not be read", nullptr,
                                static_cast<int>(drops.unreadable));
    case Silence::AdapterDown:
        return SilenceTexts::tr("%1 is down").arg(facts.adapter);
    case Silence::NoIpv4:
        return SilenceTexts::tr("%1 has no IPv4 address").arg(facts.adapter);
    case Silence::LinkLocalOnly:
        return SilenceTexts::tr("%1 has only a link-local address: is there a DHCP server?")
            .arg(facts.adapter);
    case Silence::Unexplained:
        // Unexplained leaves the switch for the general advice below.
        break;
    }
    return SilenceTexts::tr("check that the devices are on this adapter's network and that UDP "
                            "port 55332 is not blocked");
}
