// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/devicelistmodel.h"

#include <span>
#include <string>

// Rows handed to a list's router as the reply road hands them, without a datagram.
inline void TakeRow(DeviceListModel& rows, std::span<const std::string> cells)
{
    rows.Router().TakeCellStrings(rows.Family(), cells);
}

// Empties a list as a new search of its family does.
inline void EmptyRows(DeviceListModel& rows)
{
    rows.Router().Start({}, {},
                        rows.Family() == DeviceFamily::Json ? Listening::Json : Listening::Text);
}
