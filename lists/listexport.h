// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/records/records.h"
#include "search/records/savetext.h"

#include <optional>
#include <QString>
#include <string>

class QAbstractItemModel;
class ShownRows;

// A list as its view shows it, leaving the program: on the clipboard or in a file.

// A cell for the clipboard: a spreadsheet parses pasted text, so a cell it would take as a
// formula gets the CSV's guard, a leading "'" that the spreadsheet shows as text.
QString GuardedCell(const QString& cell);

// The row's shown texts joined by tabs, one line: tabs and line breaks in a cell become spaces,
// and every cell is guarded as GuardedCell does.
QString RowAsText(const QAbstractItemModel& shown, int row);

// Every shown row in the shown order, as device records: the same records, fields and format as
// the command line's search writes.
std::string ExportedList(const ShownRows& shown, Format format);

// Writes the list whole or not at all, in the format its name says (FileFormatOf), an old file
// staying as it was on failure. Nothing on success, else why it failed.
std::optional<QString> SaveList(const QString& path, const ShownRows& shown);
