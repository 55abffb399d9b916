// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/listexport.h"

#include "lists/shownrows.h"
#include "search/records/csv.h"
#include "search/records/devicerecord.h"

#include <cerrno>
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

// The context of this file's texts in the translations.
struct ListExportTexts
{
    Q_DECLARE_TR_FUNCTIONS(ListExportTexts)
};

} // namespace

QString GuardedCell(const QString& cell)
{
    return QString::fromStdString(FormulaGuarded(cell.toStdString()));
}

QString RowAsText(const QAbstractItemModel& shown, int row)
{
    QStringList cells;
    for (int column = 0; column < shown.columnCount(); ++column) {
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

std::string ExportedList(const ShownRows& shown, Format format)
{
    std::string text;
    RecordWriter writer(StringSink(text), format, DeviceFields());
    const DeviceListModel& rows = shown.Rows();
    for (int row = 0; row < shown.rowCount(); ++row) {
        writer.Write(DeviceRecord(rows.Router(),
                                  {rows.Family(), static_cast<std::size_t>(shown.SourceRow(row))}));
    }
    writer.Finish();
    return text;
}

std::optional<QString> SaveList(const QString& path, const ShownRows& shown)
{
    const std::optional<Format> format = FileFormatOf(path);
    if (!format) {
        return NoFileFormat(QFileInfo(path).fileName());
    }
    return SaveText(path, ExportedList(shown, *format));
}

std::optional<QString> SaveText(const QString& path, const std::string& bytes)
{
    QSaveFile file(path);
    const auto reason = [&file] {
        return file.errorString().isEmpty() ? ListExportTexts::tr("it could not be written")
                                            : file.errorString();
    };
    // Unbuffered: a write that fails while a buffer is flushed at commit is not seen by
    // QSaveFile, which would then put a cut-off file in the old one's place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return reason();
    }
    errno = 0;
    const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    const int error = errno;
    if (written != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        // A write cut short by a full disk leaves Qt with no words but "Unknown error".
        return error != 0 ? qt_error_string(error) : reason();
    }
    if (!file.commit()) {
        return reason();
    }
    return std::nullopt;
}
