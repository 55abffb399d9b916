// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktopnotifier.h"

// Qt's Windows build here has no D-Bus, and the system's own toasts want an installed app.
bool CanNotifyDesktop()
{
    return false;
}

void NotifyDesktop(const QString& /*summary*/, const QString& /*body*/) {}
