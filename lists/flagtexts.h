// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/rows/addressflags.h"

#include <QString>

class ReplyRouter;

// Why a row is flagged, for people: one line a flag.
QString WhyFlagged(const ReplyRouter& router, RowId row);
