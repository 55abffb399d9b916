// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The configuration request payloads of the two device families. The texts are 8-bit text in the
// program's code page (UTF-8), as the edit boxes hold them.

// {"IWan":{"Dhcp":1,"IPAddr":"...","NetMask":"...","Gateway":"...","MAC":"..."}} with no white
// space and each text a JSON string (escaped, and in UTF-8 whatever bytes it was handed).
std::string JsonConfigurePayload(bool dhcp, std::string_view ip, std::string_view netmask,
                                 std::string_view gateway, std::string_view mac);

// The four texts joined by ",", exactly as they stand: a MAC holding "," must be refused before.
std::string TextConfigurePayload(std::string_view mac, std::string_view ip,
                                 std::string_view netmask, std::string_view gateway);
