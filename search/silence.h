// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/rows/replyrouter.h"

#include <cstddef>
#include <QString>

// Why a search heard no device, said alike by every front end.

// "1 device", "N devices".
QString DevicesText(std::size_t count);

// The causes, likeliest first.
enum class Silence
{
    OtherFamily,   // devices of the family not listened for answered
    OtherInstance, // replies came for another copy of Netfindra
    Unreadable,    // replies of this run could not be read
    AdapterDown,
    NoIpv4,
    LinkLocalOnly, // no DHCP server answered the adapter
    Unexplained,   // the network or a firewall
};

struct SilenceFacts
{
    DropCounts drops;
    QString adapter;
    bool adapterUp = true;
    bool hasIpv4 = true;
    bool linkLocalOnly = false;
};

Silence WhyNoneAnswered(const SilenceFacts& facts);

// The likeliest cause in words, beginning in lower case; `family` names the family that did
// answer, as the front end names it ("the QM7093 family", "the text family"). The front end adds
// its own remedy for the other family.
QString SilenceText(const SilenceFacts& facts, const QString& family);
