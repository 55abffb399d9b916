// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/configuration/configuration.h"
#include "search/rows/rowstore.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What may follow a run of many devices, for every front end: which devices may be sent their
// settings again, which may be given back those they had, with what, and which listed device
// each line of a plan names.

// Whether a device of that verdict may be sent its settings again: it was not heard with them,
// or not sent them at all because the run stopped.
bool MaySendAgain(Verdict verdict);

// Whether a listed device of that verdict may be sent the settings it had before: it may have
// taken the new ones. Not one that already had them, was not found or was never sent any.
bool MayRestore(Verdict verdict);

// The settings a restore sends a device that was sent `sent`: those of `before`, its cells as it
// answered before it was first sent any (a result's previous_*), to the same MAC and family.
WantedDevice RestoreOf(const WantedDevice& sent, const std::vector<std::string>& before);

// The row of `rows` (a list of `family`) each device of `plan` names, in the plan's order: the
// first row whose MAC is one spelling of the device's. None where no row is, or the plan gives
// the device the other family.
std::vector<std::optional<std::size_t>> MatchPlan(const std::vector<WantedDevice>& plan,
                                                  DeviceFamily family, const RowStore& rows);
