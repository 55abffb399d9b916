// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <string>

// What happens before the window: the command line, the display, the session bus.

// What the command line asks of a run.
struct StartOptions
{
    enum class Action
    {
        Open,    // the window
        Help,    // --help
        Version, // --version
        Refuse,  // an argument the program does not take
    };
    enum class Problem
    {
        UnknownArgument,
        NoLanguage, // --lang without a code
    };
    Action action = Action::Open;
    QString language; // --lang CODE; empty for the locale's
    bool resetSettings = false;
    Problem problem = Problem::UnknownArgument; // with Refuse
    std::string refused;                        // the argument refused
};
StartOptions ReadCommandLine(int argc, char** argv);

// What a run that opens no window prints, and its exit code: help, the version, why an argument
// is refused, or that there is no display to open the window on. In the run's language, so the
// application object and the translations must exist.
int AnswerWithoutWindow(const StartOptions& options, std::FILE* out, std::FILE* err);

// Whether a window can be opened: a display to open it on, or a Qt platform named outright.
bool HasDisplay();

// With no session bus running, makes sure none is started for this process: Qt's accessibility
// bridge would otherwise have D-Bus auto-launch one that outlives the window.
void KeepSessionBusFromStarting();

// A window's place on the desktop, as it opens or as a run left it.
struct WindowPlace
{
    QRect geometry; // without the frame
    bool maximised = false;
};
// Where the window opens on a screen's available area: centred, wholly on it, or maximised
// when its design size does not fit (a high scale factor on a small screen).
WindowPlace PlaceWindow(QSize design, QRect available);

// Whether a window kept from an earlier run fits wholly on one of the screens' available areas.
bool WhollyOnAScreen(QRect window, const QList<QRect>& screens);
