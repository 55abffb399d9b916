// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <optional>
#include <QRect>
#include <QSize>

// What happens before the window: the command line, the display, the session bus.

// The exit code when the command line ends the run before any window (--help, --version, or an
// argument the program does not take); nothing when the window is to open.
std::optional<int> TakeCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err);

// Whether a window can be opened: a display to open it on, or a Qt platform named outright.
bool HasDisplay();

// With no session bus running, makes sure none is started for this process: Qt's accessibility
// bridge would otherwise have D-Bus auto-launch one that outlives the window.
void KeepSessionBusFromStarting();

// Where the window opens on a screen's available area: centred, wholly on it, or maximised
// when its design size does not fit (a high scale factor on a small screen).
struct WindowPlace
{
    QRect geometry;
    bool maximised = false;
};
WindowPlace PlaceWindow(QSize design, QRect available);

// SIGTERM and SIGINT close the windows and end the event loop, as closing the window would.
// Made before the application object, so that every thread Qt starts leaves the signals to it.
class TerminationSignals final
{
public:
    TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // From now on, once the application object exists.
    void QuitOnThem();

private:
    int m_fd = -1;
};
