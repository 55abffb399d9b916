// SPDX-License-Identifier: GPL-3.0-or-later
// Which language a run speaks, and the translations it loads.
#include "translations/languages.h"

#include <gtest/gtest.h>
#include <map>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <string>

namespace {

// Each case gives WantedLanguages an explicit request and a fake environment. The expectations fix
// the order of precedence. A non-empty asked language is the whole answer. LC_ALL or LC_MESSAGES
// goes before LANG. LANGUAGE's colon list comes ahead of that locale. A C, C.UTF-8 or POSIX locale
// empties the list even when LANGUAGE is set. Encodings (".UTF-8") and modifiers ("@euro") are cut
// off.
TEST(Languages, TheLanguagesWantedAreReadAsGettextReadsThem)
{
    const struct
    {
        const char* name;
        QString asked;
        std::map<std::string, QString> environment;
        QStringList wanted;
    } cases[] = {
        {"nothing set", {}, {}, {}},
        {"LANG", {}, {{"LANG", "de_DE.UTF-8"}}, {"de_DE"}},
        {"a modifier", {}, {{"LANG", "de_DE.UTF-8@euro"}}, {"de_DE"}},
        {"LC_ALL over LANG", {}, {{"LC_ALL", "de_AT"}, {"LANG", "fr_FR"}}, {"de_AT"}},
        {"LC_MESSAGES over LANG", {}, {{"LC_MESSAGES", "de"}, {"LANG", "fr_FR"}}, {"de"}},
        {"LANGUAGE first",
         {},
         {{"LANGUAGE", "fr:de"}, {"LANG", "en_GB.UTF-8"}},
         {"fr", "de", "en_GB"}},
        {"the C locale", {}, {{"LANGUAGE", "de"}, {"LANG", "C"}}, {}},
        {"C.UTF-8", {}, {{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, {}},
        {"POSIX", {}, {{"LC_ALL", "POSIX"}, {"LANG", "de_DE"}}, {}},
        {"--lang over all", "de", {{"LANGUAGE", "fr"}, {"LANG", "C"}}, {"de"}},
        {"--lang with an encoding", "de_DE.UTF-8", {}, {"de_DE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Names are looked up only in the case's map, so the real process environment cannot
        // change the result; an absent name reads as an empty QString.
        const Environment environment = [&c](const char* name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? QString() : found->second;
        };
        EXPECT_EQ(WantedLanguages(c.asked, environment), c.wanted);
    }
}

// The cases show that "--lang X" and "--lang=X" are removed from any position and X is returned. A
// missing value, a value that is itself an option, an empty "=" value, or an option after "--"
// leaves the list untouched and returns empty. When the option repeats, the last value wins and
// every occurrence is removed.
TEST(Languages, LangIsTakenOutOfTheArgumentsWhereverItIs)
{
    const struct
    {
        QStringList arguments;
        QString language;
        QStringList rest;
    } cases[] = {
        {{"cli", "search", "--lang", "de", "--wait", "1"}, "de", {"cli", "search", "--wait", "1"}},
        {{"cli", "--lang=de_AT", "search"}, "de_AT", {"cli", "search"}},
        {{"cli", "search"}, {}, {"cli", "search"}},
        {{"cli", "--lang"}, {}, {"cli", "--lang"}},
        {{"cli", "--lang", "--help"}, {}, {"cli", "--lang", "--help"}},
        {{"cli", "--lang="}, {}, {"cli", "--lang="}},
        {{"cli", "diff", "--", "--lang", "de"}, {}, {"cli", "diff", "--", "--lang", "de"}},
        {{"cli", "--lang", "fr", "--lang", "de"}, "de", {"cli"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // TakeLanguage edits its argument in place, so a copy is needed to check both the returned
        // language and what remains.
        QStringList arguments = c.arguments;
        EXPECT_EQ(TakeLanguage(arguments), c.language);
        EXPECT_EQ(arguments, c.rest);
    }
}

// Languages are tried in order until one has a translation. "fr_FR" and "en_GB" fall back to
// English. "de_DE" finds German. With "en" first, English is chosen before "de" is tried.
TEST(Languages, TheFirstLanguageWithATranslationIsSpoken)
{
    const struct
    {
        QStringList wanted;
        QString language;
        QString refresh;  // a text of the window
        QString devices2; // a plural form
        QString device1;
    } cases[] = {
        {{}, "en", "Refresh", "2 devices", "1 device"},
        {{"fr_FR"}, "en", "Refresh", "2 devices", "1 device"},
        {{"en_GB"}, "en", "Refresh", "2 devices", "1 device"},
        {{"de_DE"}, "de", "Aktualisieren", "2 Geräte", "1 Gerät"},
        {{"fr", "de"}, "de", "Aktualisieren", "2 Geräte", "1 Gerät"},
        {{"en", "de"}, "en", "Refresh", "2 devices", "1 device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted.join(':').toStdString());
        // The translation is active only while this object lives: the translate calls below depend
        // on it, and each round's object is destroyed at the end of the round.
        const Translations speaking(c.wanted);
        EXPECT_EQ(speaking.Language(), c.language);
        EXPECT_EQ(QCoreApplication::translate("TForm1", "Refresh"), c.refresh);
        // Passing n as the last argument makes Qt replace %n and pick the plural form by count, so
        // 2 gives "Geräte" and 1 gives "Gerät".
        EXPECT_EQ(QCoreApplication::translate("SilenceTexts", "%n device(s)", nullptr, 2),
                  c.devices2);
        EXPECT_EQ(QCoreApplication::translate("SilenceTexts", "%n device(s)", nullptr, 1),
                  c.device1);
    }
    // Gone with the object: the source texts again.
    EXPECT_EQ(QCoreApplication::translate("TForm1", "Refresh"), "Refresh");
}

// Unmet returns a message only when a language was asked for and nothing covers it. An empty
// request gives nullopt. So does "de_CH", which is served by "de", and so does English.
TEST(Languages, ALanguageAskedForWithoutATranslationIsSaid)
{
    const Translations french({QStringLiteral("fr")});
    EXPECT_EQ(french.Unmet(QStringLiteral("fr")),
              "there is no translation for 'fr', so the texts stay English (languages: en, de)");
    EXPECT_EQ(french.Unmet(QString()), std::nullopt);
    const Translations german({QStringLiteral("de_CH")});
    EXPECT_EQ(german.Unmet(QStringLiteral("de_CH")), std::nullopt);
    const Translations english({QStringLiteral("en")});
    EXPECT_EQ(english.Unmet(QStringLiteral("en")), std::nullopt);
}

// Every placeholder of a source (%1, %n) is in its translation, and no other: a translation
// that drops one shows a device's address nowhere, or the wrong one.
TEST(Languages, EveryTranslationKeepsItsSourcesPlaceholders)
{
    for (const char* file : {"netfindra_de.ts", "netfindra_en.ts"}) {
        SCOPED_TRACE(file);
        QFile ts(QStringLiteral(NETFINDRA_SOURCE_DIR "/translations/") + QLatin1String(file));
        ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&ts);
        // Matches %1, %L1, %n and %Ln. Sorting the found lists lets a translation reorder
        // placeholders, but a dropped or doubled one, such as "%1 %1" against "%1", still differs.
        const QRegularExpression placeholder(QStringLiteral("%(?:L?\\d+|L?n)"));
        const auto placeholders = [&placeholder](const QString& text) {
            QStringList found;
            for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
                found << match.captured();
            }
            found.sort();
            return found;
        };
        QString source;
        // Plural messages have no translation text of their own, so their numerusform children are
        // checked one by one instead.
        bool numerus = false; // its forms are the translation element's children
        int checked = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) {
                continue;
            }
            // Reset at each message, so a plural message does not make the next plain message skip
            // its translation element.
            if (xml.name() == QLatin1String("message")) {
                numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            } else if (xml.name() == QLatin1String("source")) {
                // Kept until the next source element; the translations that follow within the same
                // message compare against it.
                source = xml.readElementText();
            } else if ((xml.name() == QLatin1String("translation") && !numerus) ||
                       xml.name() == QLatin1String("numerusform")) {
                const QString translation = xml.readElementText();
                // Unfinished, empty translations have nothing to compare and do not count toward
                // checked.
                if (translation.trimmed().isEmpty()) {
                    continue;
                }
                ++checked;
                EXPECT_EQ(placeholders(translation), placeholders(source))
                    << source.toStdString() << "\n→ " << translation.toStdString();
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        // Makes sure at least one translation was compared, so a file that parses but matches no
        // element cannot pass with nothing checked.
        EXPECT_GT(checked, 0);
    }
}

} // namespace
