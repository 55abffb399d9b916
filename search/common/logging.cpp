// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/common/logging.h"

// Info and above show by default; debug messages need a logging rule.
Q_LOGGING_CATEGORY(lcSearch, "netfindra.search", QtInfoMsg)
