// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/searchstatus.h"

#include "search/silence.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The context of this file's texts in the translations.
struct SearchStatusTexts
{
    // Gives this empty struct a static tr(), which the free functions below call so that each text
    // is looked up under one context.
    Q_DECLARE_TR_FUNCTIONS(SearchStatusTexts)
};

// Builds the text with an explicit length from the view's size, because a string_view need not end
// in a null byte.
QString FamilyProductText(DeviceFamily family)
{
    const std::string_view product = FamilyProduct(family);
    return QString::fromLatin1(product.data(), static_cast<qsizetype>(product.size()));
}

// " · K conflicts · K outside this network", for what is not zero.
QString FlagsText(const SearchFacts& facts)
{
    // Starts empty, so when both counts are zero the caller appends nothing at all.
    QString text;
    if (facts.conflicts > 0) {
        // The %n form passes the count to the translations, so they can choose the singular or
        // plural wording.
        text += QStringLiteral(" · ") +
                SearchStatusTexts::tr("%n conflict(s)", nullptr, static_cast<int>(facts.conflicts));
    }
    if (facts.outside > 0) {
        text += QStringLiteral(" · ") +
                SearchStatusTexts::tr("%1 outside this network").arg(facts.outside);
    }
    return text;
}

// " · K found in the 2nd round", when a request after the first found devices.
QString RoundsText(const std::vector<std::size_t>& foundPerRound)
{
    std::size_t later = 0;
    std::size_t last = 0; // the last round that found any, counted from 1
    // Index 0 is the first request's round and is skipped, so only later rounds count. With {5, 0,
    // 2, 1} the loop gives later 3 and last 4, which reads " · 3 found in rounds 2 to 4". With {5,
    // 2} it gives later 2 and last 2, which reads " · 2 found in the 2nd round". An empty vector
    // or one with a single entry never enters the loop and gives the empty text.
    for (std::size_t round = 1; round < foundPerRound.size(); ++round) {
        if (foundPerRound[round] > 0) {
            later += foundPerRound[round];
            // Index 1 is round 2, hence the plus one. Empty rounds between non-empty ones do not
            // lower `last`.
            last = round + 1;
        }
    }
    if (later == 0) {
        return {};
    }
    const int devices = static_cast<int>(later);
    return QStringLiteral(" · ") +
           (last == 2
                ? SearchStatusTexts::tr("%n found in the 2nd round", nullptr, devices)
                : SearchStatusTexts::tr("%n found in rounds 2 to %1", nullptr, devices).arg(last));
}

} // namespace

QString ListeningText(const SearchFacts& facts)
{
    return SearchStatusTexts::tr("Searching on %1 (%2)… %3")
               .arg(facts.adapter, facts.address, DevicesText(facts.devices)) +
           FlagsText(facts);
}

QString FinishedText(const SearchFacts& facts)
{
    // Devices that answered on time or late both count toward this form. Only when both counts are
    // zero does the text explain the silence instead.
    if (facts.devices + facts.late > 0) {
        const QString network =
            facts.prefixLength >= 0
                ? QStringLiteral("%1/%2").arg(facts.address).arg(facts.prefixLength)
                : facts.address;
        QString text = SearchStatusTexts::tr("%1 on %2 (%3) · %4")
                           .arg(DevicesText(facts.devices), facts.adapter, network,
                                facts.started.toString(QStringLiteral("HH:mm:ss"))) +
                       RoundsText(facts.foundPerRound);
        if (facts.late > 0) {
            text += QStringLiteral(" · ") +
                    SearchStatusTexts::tr("%1 more since, the last at %2")
                        .arg(facts.late)
                        .arg(facts.lastLate.toString(QStringLiteral("HH:mm:ss")));
        }
        return text + FlagsText(facts);
    }
    // The silence text names the family this search was not for, because replies from that family
    // are one cause it can report.
    const DeviceFamily other =
        facts.family == DeviceFamily::Json ? DeviceFamily::Text : DeviceFamily::Json;
    // The fourth field is true whenever the adapter had an address at all.
    const SilenceFacts silence{facts.drops, facts.adapter, facts.adapterUp,
                               !facts.address.isEmpty(), facts.linkLocalOnly};
    QString cause =
        SilenceText(silence, SearchStatusTexts::tr("the %1 family").arg(FamilyProductText(other)));
    // The hint to switch tabs is appended only when the silence is put down to the other family.
    if (WhyNoneAnswered(silence) == Silence::OtherFamily) {
        cause += QStringLiteral(": ") +
                 SearchStatusTexts::tr("use the %1 tab").arg(FamilyProductText(other));
    }
    return SearchStatusTexts::tr("No device answered on %1 (%2) · %3")
        .arg(facts.adapter, facts.address, cause);
}

QString IgnoredText(const DropCounts& drops)
{
    // Only non-zero counts get a part. For example, otherFamily 2 and unreadable 1 give "Replies
    // ignored: 2 of the other family, 1 unreadable".
    QStringList parts;
    if (drops.otherFamily > 0) {
        parts << SearchStatusTexts::tr("%1 of the other family").arg(drops.otherFamily);
    }
    if (drops.otherInstance > 0) {
        parts << SearchStatusTexts::tr("%1 for another copy").arg(drops.otherInstance);
    }
    if (drops.unreadable > 0) {
        parts << SearchStatusTexts::tr("%1 unreadable").arg(drops.unreadable);
    }
    // When every count is zero the result is a null QString, so the tool tip can stay blank.
    return parts.isEmpty()
               ? QString()
               : SearchStatusTexts::tr("Replies ignored: %1").arg(parts.join(QStringLiteral(", ")));
}
