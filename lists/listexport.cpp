// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/listexport.h"

#include "lists/shownrows.h"
#include "search/records/csv.h"
#include "search/records/devicerecord.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QStringList>

QString GuardedCell(const QString& cell)
{
    // The cell goes through the same guard as CSV output, by way of a standard string and back.
    return QString::fromStdString(FormulaGuarded(cell.toStdString()));
}

QString RowAsText(const QAbstractItemModel& shown, int row)
{
    QStringList cells;
    for (int column = 0; column < shown.columnCount(); ++column) {
        // Each cell's display text is taken as the view shows it, column by column.
        QString cell = shown.index(row, column).data().toString();
        for (QChar& c : cell) {
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                c = QLatin1Char(' ');
            }
        }
        cells << GuardedCell(cell);
    }
    return cells.join(QLatin1Char('\t'));
}

// Each shown row is mapped to its list row, so the view's filter and order apply. Each record
// carries the current labels.
std::string ExportedList(const ShownRows& shown, Format format)
{
    std::string text;
    RecordWriter writer(StringSink(text), format, DeviceFields());
    const DeviceListModel& rows = shown.Rows();
    for (int row = 0; row < shown.rowCount(); ++row) {
        writer.Write(DeviceRecord(rows.Router(),
                                  {rows.Family(), static_cast<std::size_t>(shown.SourceRow(row))},
                                  rows.KnownLabels()));
    }
    writer.Finish();
    return text;
}

std::optional<QString> SaveList(const QString& path, const ShownRows& shown)
{
    // A name without a known format returns the reason and writes nothing.
    const std::optional<Format> format = FileFormatOf(path);
    if (!format) {
        return NoFileFormat(QFileInfo(path).fileName());
    }
    return SaveText(path, ExportedList(shown, *format));
}
