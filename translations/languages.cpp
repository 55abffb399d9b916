// SPDX-License-Identifier: GPL-3.0-or-later
#include "translations/languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Built into the program, so a copy run from its build folder speaks as an installed one.
const char* const kFolder = ":/translations";

// "de_DE.UTF-8@euro" → "de_DE".
QString Code(const QString& locale)
{
    // Chooses and installs the program's translations in the running QCoreApplication.
    // TakeLanguage pulls a --lang choice out of the arguments, and WantedLanguages turns it, or
    // else the locale variables, into an ordered list of codes. Translations installs translators
    // for the first code that is English or has a file in the built-in resource folder, and
    // removes them when destroyed. Unmet words a notice when the asked language is not the one
    // installed. Code keeps what comes before the first '.' and '@'.
    return locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
}

// Empty, "C" and "POSIX" locales, with any charset, ask for no translation.
bool IsPlainC(const QString& locale)
{
    const QString code = Code(locale);
    return code.isEmpty() || code == QLatin1String("C") || code == QLatin1String("POSIX");
}

// The part before the first underscore, lower-cased: "pt_BR" gives "pt".
QString LanguageOf(const QString& code)
{
    return code.section(QLatin1Char('_'), 0, 0).toLower();
}

} // namespace

QString ProcessEnvironment(const char* name)
{
    return qEnvironmentVariable(name);
}

// An asked language replaces the environment. Otherwise the first non-empty of LC_ALL, LC_MESSAGES
// and LANG names the locale, and the LANGUAGE list goes ahead of it without duplicates:
// LANGUAGE=fr:de with LANG=de_DE.UTF-8 gives fr, de, de_DE.
QStringList WantedLanguages(const QString& asked, const Environment& environment)
{
    if (!asked.isEmpty()) {
        return {Code(asked)};
    }
    QString messages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = environment(name);
        if (!messages.isEmpty()) {
            break;
        }
    }
    // The C locale speaks the source language whatever LANGUAGE says.
    if (IsPlainC(messages)) {
        return {};
    }
    QStringList wanted;
    for (const QString& language :
         environment("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!IsPlainC(language) && !wanted.contains(Code(language))) {
            wanted << Code(language);
        }
    }
    if (!wanted.contains(Code(messages))) {
        wanted << Code(messages);
    }
    return wanted;
}

// Leaves index 0 and everything after "--" alone; the last --lang given wins. A bare --lang
// followed by nothing or by an option, and "--lang=" with nothing after it, stay in the arguments.
// i-- rechecks the index whose argument was just removed.
QString TakeLanguage(QStringList& arguments)
{
    QString language;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            break;
        }
        if (argument.startsWith(QLatin1String("--lang=")) && argument.size() > 7) {
            language = arguments.takeAt(i--).mid(7);
        } else if (argument == QLatin1String("--lang") && i + 1 < arguments.size() &&
                   !arguments[i + 1].startsWith(QLatin1Char('-'))) {
            language = arguments.takeAt(i + 1);
            arguments.removeAt(i--);
        }
    }
    return language;
}

// English is installed first, so it is searched last, because Qt searches the newest translator
// first. QTranslator::load falls back by cutting the code at its underscores, so de_DE finds a de
// file. Wanting English before any other language keeps English.
Translations::Translations(const QStringList& wanted)
{
    const auto install = [this](const QString& name, const QString& folder) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(name, folder) ||
            !QCoreApplication::installTranslator(translator.get())) {
            return false;
        }
        m_installed.push_back(std::move(translator));
        return true;
    };
    // English has only its plural forms: the source texts are English already.
    install(QStringLiteral("netfindra_en"), QLatin1String(kFolder));
    const QStringList available = Available();
    for (const QString& code : wanted) {
        const QString language = LanguageOf(code);
        if (language == QLatin1String("en")) {
            return;
        }
        if (available.contains(language)) {
            // Qt's own texts first, so that the program's win where both have one.
            install(QStringLiteral("qtbase_") + code,
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
            install(QStringLiteral("netfindra_") + code, QLatin1String(kFolder));
            m_language = language;
            return;
        }
    }
}

Translations::~Translations()
{
    for (const std::unique_ptr<QTranslator>& translator : m_installed) {
        QCoreApplication::removeTranslator(translator.get());
    }
}

// Each file name loses its ten-character prefix and ".qm"; English is always listed first.
QStringList Translations::Available()
{
    QStringList languages;
    for (const QString& file :
         QDir(QLatin1String(kFolder)).entryList({QStringLiteral("netfindra_*.qm")}, QDir::Files)) {
        languages << file.mid(10).chopped(3);
    }
    languages.removeAll(QStringLiteral("en"));
    languages.prepend(QStringLiteral("en"));
    return languages;
}

std::optional<QString> Translations::Unmet(const QString& asked) const
{
    if (asked.isEmpty() || LanguageOf(Code(asked)) == m_language) {
        return std::nullopt;
    }
    return QCoreApplication::translate("Translations",
                                       "there is no translation for '%1', so the texts stay "
                                       "English (languages: %2)")
        .arg(asked, Available().join(QStringLiteral(", ")));
}
