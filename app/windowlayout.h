// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/windowsettings.h"

#include <QRect>
#include <QSize>
#include <vector>

namespace Ui {
class TForm1;
}
class QWidget;

// The window's layout in pixels, as designed: its text fitted to the design, the place it opens
// at, and the controls following the window beyond its design size.
class WindowLayout final
{
public:
    // Fits the text of `window`, just set up from `ui`, takes its size as the design's and places
    // it on its screen.
    WindowLayout(QWidget& window, const Ui::TForm1& ui);

    // The controls as the window's size is now: the lists take the extra width and height, the
    // group boxes the extra width, and what is below the lists moves down.
    void Anchor();
    // Where the window was left, when that is still wholly on a screen; else it stays.
    void PlaceAsKept(const WindowPlace& kept);

private:
    struct Anchored
    {
        QWidget* widget;
        QRect design;
        bool wide; // takes the extra width
        bool tall; // takes the extra height, else moves down by it
        int least; // width it keeps whatever the window's
    };

    QWidget& m_window;
    QSize m_designSize;
    std::vector<Anchored> m_anchored;
};

// Sizes a dialog about to open as `wanted`, at least as its layout needs, but no larger than
// the screen it opens on leaves: at a high scale on a small screen it opens whole, its buttons
// in reach.
void FitScreen(QWidget& dialog, QSize wanted);
