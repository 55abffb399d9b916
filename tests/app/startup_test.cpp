// SPDX-License-Identifier: GPL-3.0-or-later
// The program started as a user starts it, before and without a window.
#include "app/startup.h"
#include "tests/app/qtprinters.h"
#include "tests/support/programrun.h"

#include <gtest/gtest.h>
#include <QProcessEnvironment>
#include <string>

namespace {

using Outcome = ProgramRun;

// Runs the built window program as a separate process with the given arguments and environment,
// and checks what it prints and the code it exits with before any window could open. Headless
// strips the display variables, so a run that gets past argument handling has nowhere to draw and
// must end with exit code 1 and the no-display text. One table covers help, version, unknown
// arguments, Qt's own options and --lang. Another varies LANGUAGE, LC_ALL and LANG and reads the
// first help line to see which translation was chosen. A last test calls PlaceWindow directly to
// check where the window lands on screens of given sizes.
Outcome Start(const QStringList& arguments, const QProcessEnvironment& environment)
{
    return RunProgram(QStringLiteral(NETFINDRA_WINDOW_PATH), arguments, environment, 10000);
}

// No display of any kind: whatever the program does, it cannot open a window.
QProcessEnvironment Headless()
{
    // Starts from the test run's own environment and removes only the variables below, so
    // everything else the child sees is what the test run has.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, so no platform plugin can be forced on the child from outside and
    // the run really has no display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    return environment;
}

TEST(Startup, TheCommandLineIsAnsweredWithoutAWindow)
{
    // One run: its arguments, the exit code it must end with, and what it must print on standard
    // output and on standard error.
    struct Case
    {
        QStringList arguments;
        int exitCode;
        std::string out; // its start
        std::string err;
    };
    // The first line of the help text; cases compare standard output only by its start, so the
    // rest of the help may follow.
    const std::string usage =
        "Usage: netfindra [--help | --version] [--lang CODE] [--reset-settings]\n";
    const std::string noDisplay =
        "netfindra: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset). Run "
        "it on a desktop, try scripts/demo under Xvfb, or use netfindra-cli.\n";
    // The exit codes used below: 0 when the command line is answered, 2 for an argument that is
    // not taken, 1 when the run gets past the command line and finds no display.
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"--version"}, 0, "netfindra " NETFINDRA_VERSION "\n", ""},
        {{"--verbose"},
         2,
         "",
         "netfindra: unknown argument '--verbose' (netfindra --help tells what it takes)\n"},
        {{"--help", "now"},
         2,
         "",
         "netfindra: unknown argument 'now' (netfindra --help tells what it takes)\n"},
        {{}, 1, "", noDisplay},
        // Qt's own arguments are taken as any Qt program takes them.
        {{"-style", "fusion", "-reverse", "--version"}, 0, "netfindra " NETFINDRA_VERSION "\n", ""},
        {{"-platform=xcb", "--help"}, 0, usage, ""},
        {{"-style"},
         2,
         "",
         "netfindra: unknown argument '-style' (netfindra --help tells what it takes)\n"},
        {{"--reset-settings"}, 1, "", noDisplay},
        // The texts in the language asked for, the version as it is.
        {{"--lang", "de", "--help"},
         0,
         "Aufruf: netfindra [--help | --version] [--lang CODE] [--reset-settings]\n",
         ""},
        {{"--lang=de"},
         1,
         "",
         "netfindra: keine Anzeige, auf der ein Fenster geöffnet werden "
         "kann (DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt). Auf einem "
         "Desktop starten, scripts/demo unter Xvfb versuchen oder "
         "netfindra-cli verwenden.\n"},
        {{"--version", "--lang", "de"}, 0, "netfindra " NETFINDRA_VERSION "\n", ""},
        {{"--lang", "en", "--help"}, 0, usage, ""},
        {{"--lang"},
         2,
         "",
         "netfindra: --lang wants a language code, such as de (netfindra --help tells what it "
         "takes)\n"},
        {{"--lang", "--help"},
         2,
         "",
         "netfindra: --lang wants a language code, such as de (netfindra --help tells what it "
         "takes)\n"},
    };
    for (const Case& c : cases) {
        // Names the failing case by its joined arguments, since every case shares the same
        // assertions.
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
#ifdef Q_OS_WIN
        // Windows always has a desktop: where Linux has no display, the window opens.
        if (c.exitCode == 1) {
            // Exit code 1 marks the runs that reach the window; on Windows they would open one
            // instead of failing, so they are skipped there.
            continue;
        }
#endif
        // Each case gets a fresh process and a freshly stripped environment, so no case depends on
        // another.
        const Outcome run = Start(c.arguments, Headless());
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Only a prefix is required, because the help text goes on past the usage line.
        EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
        // starts_with with an empty expected text accepts anything, so this check makes an empty
        // expectation demand an empty output.
        EXPECT_EQ(run.out.empty(), c.out.empty()) << run.out;
        // Standard error, unlike standard output, must match to the last character, newline
        // included.
        EXPECT_EQ(run.err, c.err);
    }
    // Help says where the command line is.
    EXPECT_NE(Start({"--help"}, Headless()).out.find("netfindra-cli"), std::string::npos);
}

// The locale picks the language as for any other program; the C locale and a language without a
// translation speak English, exactly as the program always has.
TEST(Startup, TheLocaleChoosesTheLanguage)
{
    // Without the trailing newline, because the loop below cuts the output at its first '\n'.
    const std::string english =
        "Usage: netfindra [--help | --version] [--lang CODE] [--reset-settings]";
    const std::string german =
        "Aufruf: netfindra [--help | --version] [--lang CODE] [--reset-settings]";
    // An empty string in a case means the variable is set but empty, not left as the test run had
    // it.
    const struct
    {
        const char* language; // LANGUAGE
        const char* all;      // LC_ALL
        const char* lang;     // LANG
        const std::string& first;
    } cases[] = {
        {"", "", "de_DE.UTF-8", german},
        {"", "", "de_AT", german},
        {"", "de_CH.UTF-8", "C", german},
        {"de", "", "en_GB.UTF-8", german},
        {"fr:de", "", "fr_FR.UTF-8", german},
        {"", "", "C", english},
        {"", "", "C.UTF-8", english},
        {"de", "", "C", english}, // LANGUAGE is not read under the C locale
        {"", "", "fr_FR.UTF-8", english},
        {"", "", "en_US.UTF-8", english},
        {"", "", "", english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string{"LANGUAGE="} + c.language + " LC_ALL=" + c.all +
                     " LANG=" + c.lang);
        QProcessEnvironment environment = Headless();
        // All three variables are set in every case, even to empty, so none is inherited from the
        // test run's own locale.
        environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.language));
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.all));
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        // LC_MESSAGES can also choose the message language, so it is removed rather than let in
        // from outside.
        environment.remove(QStringLiteral("LC_MESSAGES"));
        const Outcome run = Start({"--help"}, environment);
        EXPECT_EQ(run.exitCode, 0);
        // If the output had no newline, find returns npos and substr takes the whole output.
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.first);
    }
}

} // namespace

namespace {

TEST(Startup, TheWindowOpensWhollyOnItsScreen)
{
    // The window's size as designed; every expected geometry below either keeps it or gives way to
    // the whole available area.
    const QSize design(977, 430);
    const struct
    {
        const char* name;
        QRect available;
        QRect geometry;
        bool maximised;
    } cases[] = {
        {"full HD", {0, 0, 1920, 1040}, {472, 305, 977, 430}, false},
        {"second screen", {1920, 0, 1280, 1024}, {2072, 297, 977, 430}, false},
        {"panel on top", {0, 32, 1024, 736}, {24, 185, 977, 430}, false},
        {"just fits", {0, 0, 977, 430}, {0, 0, 977, 430}, false},
        {"scale 2 on 1600x1000", {0, 0, 800, 480}, {0, 0, 800, 480}, true},
        {"too low", {0, 0, 1280, 400}, {0, 0, 1280, 400}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlace place = PlaceWindow(design, c.available);
        EXPECT_EQ(place.geometry, c.geometry);
        EXPECT_EQ(place.maximised, c.maximised);
        // Whatever the case, the placed window never reaches past the area it was given.
        EXPECT_TRUE(c.available.contains(place.geometry));
    }
}

} // namespace
