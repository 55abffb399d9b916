// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A notification of the desktop's own, beside whatever window is in front: on Linux through
// the freedesktop notification service on the session bus; where the system offers none, not
// at all. One file for each kind of system.

// Whether this build can notify at all.
bool CanNotifyDesktop();
// Shown, when it can be, without waiting for the desktop; a desktop without the service is
// logged, not said.
void NotifyDesktop(const QString& summary, const QString& body);
