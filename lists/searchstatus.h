// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"
#include "search/rows/replyrouter.h"
#include "search/silence.h"

#include <cstddef>
#include <QString>
#include <QTime>
#include <vector>

// What the status line says of a search, from the facts the search core counts. The same facts
// always give the same text.
struct SearchFacts
{
    QString adapter;
    QString address;
    int prefixLength = -1;
    QTime started;
    DeviceFamily family = DeviceFamily::Json;
    std::size_t devices = 0;                // when the search was over
    std::size_t late = 0;                   // heard first after that
    std::vector<std::size_t> foundPerRound; // devices first heard in each request's round
    QTime lastLate;
    DropCounts drops;
    std::size_t conflicts = 0;
    std::size_t outside = 0;
    bool adapterUp = true;
    bool linkLocalOnly = false;
};

// While listening: "Searching on NAME (ADDRESS)… N devices".
QString ListeningText(const SearchFacts& facts);

// Once no reply has come for a while: how many answered and how many more since, or why none
// did.
QString FinishedText(const SearchFacts& facts);

// What was ignored, for the tool tip; empty when nothing was.
QString IgnoredText(const DropCounts& drops);
