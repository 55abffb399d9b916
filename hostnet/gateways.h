// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <unordered_map>

// The IPv4 default gateway of each adapter that has one, dotted quad by the system's interface
// index. Of several default routes out of one adapter, the one the system prefers. Empty when
// the system will not say: a gateway is only ever proposed, so none known is no failure.
std::unordered_map<int, std::string> DefaultGateways();
