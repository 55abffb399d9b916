// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QString>
#include <QStringList>
#include <vector>

class QTranslator;

// Reads one environment variable; empty when it is unset.
using Environment = std::function<QString(const char* name)>;
QString ProcessEnvironment(const char* name);

// The languages a run is asked to speak, most wanted first, as gettext reads them: `asked`
// (--lang) alone when given; else nothing when the messages locale is C or POSIX, else the
// list in LANGUAGE followed by that locale (LC_ALL, LC_MESSAGES or LANG). Codes keep their
// territory ("de_AT"), without encoding or modifier.
QStringList WantedLanguages(const QString& asked, const Environment& environment);

// Takes --lang CODE (or --lang=CODE), given anywhere before "--", out of `arguments`, the
// program's name first: the code, empty when there is none. A --lang without a code (none
// follows, or an option does) stays, for the front end to refuse.
QString TakeLanguage(QStringList& arguments);

// The program's texts, and Qt's own for its standard dialogs, in the first wanted language
// there is a translation for; English, the source, otherwise. Installed on the application
// object for as long as this lives.
class Translations final
{
public:
    explicit Translations(const QStringList& wanted);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // "de", or "en" when none of the wanted languages has a translation.
    QString Language() const { return m_language; }

    // Why the language asked for with --lang is not spoken; nothing when it is, or none was.
    std::optional<QString> Unmet(const QString& asked) const;

    // The languages there are translations for, English first.
    static QStringList Available();

private:
    std::vector<std::unique_ptr<QTranslator>> m_installed;
    QString m_language = QStringLiteral("en");
};
