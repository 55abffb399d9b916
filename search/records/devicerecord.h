// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/records/labels.h"
#include "search/records/records.h"
#include "search/rows/addressflags.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ReplyRouter;

// A device as it leaves the program, whichever front end writes it: the command line's search
// and the window's export are the same file for the same devices.

// The fields of a device record, in order; the CSV header. The user's label comes last, after
// what the device and the search say, so readers that count columns keep their places.
const std::vector<const char*>& DeviceFields();

// The record of a row the router holds: its cells typed (truth values as booleans, ports as
// numbers where they are ones), the adapter it was heard on, its last source, its flags and its
// label in `labels`.
Record DeviceRecord(const ReplyRouter& router, RowId row, const Labels& labels);

// The flags' names, in this order: duplicate_ip, other_subnet, duplicate_mac, own_address.
TextList FlagNames(std::uint8_t flags);

// Device texts as UTF-8; most are ASCII already.
std::string Utf8(std::string_view cell);
// "True" and "False" as booleans, anything else as null.
Value TruthValue(std::string_view cell);
