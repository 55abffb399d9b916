// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "translations/languages.h"

#include <algorithm>
#include <filesystem>
#include <QCoreApplication>
#include <QStyle>
#include <string>

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
bool IsSet(const char* name)
{
    // A variable that is set but holds the empty string counts as unset.
    return !qEnvironmentVariableIsEmpty(name);
}
#endif

// The context of this file's texts in the translations.
struct StartupTexts
{
    Q_DECLARE_TR_FUNCTIONS(StartupTexts)
};

QString HelpText()
{
    return StartupTexts::tr(
        "Usage: netfindra [--help | --version] [--lang CODE] [--reset-settings]\n"
        "Finds QM7093E (JSON) and QM7093 (text) devices on the local network and changes their\n"
        "IPv4 settings, in a window: pick an adapter, press Refresh on a family's tab, pick a "
        "row,\n"
        "edit its settings and press Configure.\n"
        "\n"
        "Options:\n"
        "  --help            show this text and exit\n"
        "  --version         show the version and exit\n"
        "  --lang CODE       speak this language (de, en) rather than the locale's\n"
        "  --reset-settings  start from the default adapter, tab, sorting and window place,\n"
        "                    forgetting those kept from earlier runs\n"
        "\n"
        "For scripts and hosts without a desktop, the same searches and configurations are in\n"
        "netfindra-cli (see netfindra-cli --help).\n");
}

// Qt's own arguments, which QApplication takes as every Qt program does: those followed by a
// value (or joined to it by '='), and those that stand alone.
const QStringList& QtArgumentsWithValue()
{
    // Each of these takes the next entry as its value: "-style fusion" is two entries. The joined
    // form "-style=fusion" is one entry, and IsQtArgumentAlone matches it.
    static const QStringList names = {
        QStringLiteral("-style"),           QStringLiteral("-stylesheet"),
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowtitle"),
        QStringLiteral("-qwindowicon"),     QStringLiteral("-session"),
        QStringLiteral("-display"),         QStringLiteral("-geometry"),
    };
    return names;
}

bool IsQtArgumentAlone(const QString& argument)
{
    static const QStringList names = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                      QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                      QStringLiteral("-sync")};
    const QStringList& valued = QtArgumentsWithValue();
    // True for the flag-only names and for any valued name joined to its value by '=', e.g.
    // "-platform=offscreen" starts with "-platform=".
    return names.contains(argument) ||
           std::any_of(valued.begin(), valued.end(), [&argument](const QString& name) {
               return argument.startsWith(name + QLatin1Char('='));
           });
}

void Print(std::FILE* stream, const QString& text)
{
    // Always written as UTF-8, whatever the locale.
    std::fputs(text.toUtf8().constData(), stream);
}

} // namespace

StartOptions ReadCommandLine(int argc, char** argv)
{
    StartOptions options;
    // Sets action, problem and argument together and returns a copy of options, so each refusal
    // carries both why and what.
    const auto refuse = [&options](StartOptions::Problem problem, std::string argument) {
        options.action = StartOptions::Action::Refuse;
        options.problem = problem;
        options.refused = std::move(argument);
        return options;
    };
    QStringList arguments;
    // argv[0] is kept so the indexes match argv, and the loop below starts at 1.
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    options.language = TakeLanguage(arguments);
    bool help = false;
    bool version = false;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& given = arguments[index];
        // toStdString gives UTF-8; the comparisons and the refused text use that form.
        const std::string argument = given.toStdString();
        // A valued Qt name followed by another entry skips that entry as its value. At the very
        // end it has no value: it falls through and is refused as unknown, e.g. a trailing
        // "-style".
        if (QtArgumentsWithValue().contains(given) && index + 1 < arguments.size()) {
            ++index;
        } else if (IsQtArgumentAlone(given)) {
            continue;
        } else if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--reset-settings") {
            options.resetSettings = true;
        } else if (argument == "--lang" || argument.starts_with("--lang=")) {
            return refuse(StartOptions::Problem::NoLanguage, "--lang");
        } else {
            return refuse(StartOptions::Problem::UnknownArgument, argument);
        }
    }
    // Asking for both is refused, naming --version, whichever came first. An unknown argument has
    // already returned, so it is the one reported when both occur.
    if (help && version) {
        return refuse(StartOptions::Problem::UnknownArgument, "--version");
    }
    // With neither flag the window opens; --reset-settings on its own still gives Open.
    options.action = help      ? StartOptions::Action::Help
                     : version ? StartOptions::Action::Version
                               : StartOptions::Action::Open;
    return options;
}

int AnswerWithoutWindow(const StartOptions& options, std::FILE* out, std::FILE* err)
{
    switch (options.action) {
    case StartOptions::Action::Help:
        Print(out, HelpText());
        return 0;
    case StartOptions::Action::Version:
        std::fputs("netfindra " NETFINDRA_VERSION "\n", out);
        return 0;
    case StartOptions::Action::Refuse:
        Print(err, options.problem == StartOptions::Problem::NoLanguage
                       ? StartupTexts::tr("netfindra: --lang wants a language code, such as de "
                                          "(netfindra --help tells what it takes)\n")
                       : StartupTexts::tr("netfindra: unknown argument '%1' (netfindra --help "
                                          "tells what it takes)\n")
                             .arg(QString::fromStdString(options.refused)));
        // 2 for a refused command line, as against 0 for help or version and 1 for no display.
        return 2;
    // Open ends up past the switch: a run that wanted the window but is answered here has only the
    // missing display left to report.
    case StartOptions::Action::Open:
        break;
    }
    // Qt would abort on a missing display with a message about its platform plugin.
    Print(err, StartupTexts::tr("netfindra: no display to open a window on (DISPLAY and "
                                "WAYLAND_DISPLAY are unset). Run it on a desktop, try scripts/demo "
                                "under Xvfb, or use netfindra-cli.\n"));
    return 1;
}

bool HasDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A named Qt platform counts too, because a platform such as offscreen needs no display
    // server.
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
#else
    // On other systems a display is always assumed.
    return true;
#endif
}

void KeepSessionBusFromStarting()
{
#ifdef Q_OS_LINUX
    // An address that is already set is left as it is, whatever it names.
    if (IsSet("DBUS_SESSION_BUS_ADDRESS")) {
        return;
    }
    // Where a session bus listens when none is named.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    // A socket at $XDG_RUNTIME_DIR/bus means a bus already listens there, so nothing changes. The
    // error_code form stops is_socket from throwing on a missing or unreadable path; it returns
    // false there.
    if (!runtime.isEmpty() &&
        std::filesystem::is_socket(std::filesystem::path(runtime.toStdString()) / "bus", ignored)) {
        return;
    }
    // An address of no transport: D-Bus reports it unreachable instead of auto-launching a bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
#endif
}

WindowPlace PlaceWindow(QSize design, QRect available)
{
    // One dimension too large is enough: a design of 1200x800 in a 1366x700 area gets the whole
    // area, maximised.
    if (design.width() > available.width() || design.height() > available.height()) {
        return {available, true};
    }
    // Centred: 800x600 in (0,0,1920,1040) gives (560,220,800,600).
    return {QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, design, available), false};
}

bool WhollyOnAScreen(QRect window, const QList<QRect>& screens)
{
    // The whole rect must lie inside a single screen. A window straddling two screens fails even
    // when their union covers it. An empty list gives false.
    return std::any_of(screens.begin(), screens.end(),
                       [&window](const QRect& screen) { return screen.contains(window); });
}
