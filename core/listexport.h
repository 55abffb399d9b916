// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QString>
#include <string>

class QAbstractItemModel;

// A list as its view shows it, leaving the program: on the clipboard or in a file.

// The row's shown texts joined by tabs, one line: tabs and line breaks in a cell become spaces.
QString RowAsText(const QAbstractItemModel& shown, int row);

enum class ExportFormat
{
    Csv,  // RFC 4180, a header of the captions, formula-like cells guarded
    Json, // an array of objects keyed by the captions
};

// JSON for a path ending in ".json" (any case), CSV for any other.
ExportFormat ExportFormatOf(const QString& path);

// Every shown row in the shown order, as UTF-8.
std::string ExportedList(const QAbstractItemModel& shown, ExportFormat format);

// Writes the list whole or not at all, an old file staying as it was on failure. Nothing on
// success, else why it failed.
std::optional<QString> SaveList(const QString& path, const QAbstractItemModel& shown);
