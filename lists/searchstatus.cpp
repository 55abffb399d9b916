// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/searchstatus.h"

#include "search/silence.h"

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

QString ListeningText(const SearchFacts& facts)
{
    return QStringLiteral("Searching on %1 (%2)… %3")
               .arg(facts.adapter, facts.address, DevicesText(facts.devices)) +
           FlagsText(facts);
}

QString FinishedText(const SearchFacts& facts)
{
    if (facts.devices + facts.late > 0) {
        const QString network =
            facts.prefixLength >= 0
                ? QStringLiteral("%1/%2").arg(facts.address).arg(facts.prefixLength)
                : facts.address;
        QString text = QStringLiteral("%1 on %2 (%3) · %4")
                           .arg(DevicesText(facts.devices), facts.adapter, network,
                                facts.started.toString(QStringLiteral("HH:mm:ss")));
        if (facts.late > 0) {
            text += QStringLiteral(" · %1 more since, the last at %2")
                        .arg(facts.late)
                        .arg(facts.lastLate.toString(QStringLiteral("HH:mm:ss")));
        }
        return text + FlagsText(facts);
    }
    const DeviceFamily other =
        facts.family == DeviceFamily::Json ? DeviceFamily::Text : DeviceFamily::Json;
    const SilenceFacts silence{facts.drops, facts.adapter, facts.adapterUp,
                               !facts.address.isEmpty(), facts.linkLocalOnly};
    QString cause =
        SilenceText(silence, QStringLiteral("the %1 family").arg(FamilyProductText(other)));
    if (WhyNoneAnswered(silence) == Silence::OtherFamily) {
        cause += QStringLiteral(": use the %1 tab").arg(FamilyProductText(other));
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
