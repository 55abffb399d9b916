// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// What the search library catches and goes on from. Off by default; on with
// QT_LOGGING_RULES="netfindra.search.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcSearch)
