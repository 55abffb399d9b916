// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/listexport.h"

#include "core/csv.h"

#include <QAbstractItemModel>
#include <QSaveFile>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <vector>

namespace {

std::vector<std::string> Captions(const QAbstractItemModel& shown)
{
    std::vector<std::string> captions;
    for (int column = 0; column < shown.columnCount(); ++column) {
        captions.push_back(shown.headerData(column, Qt::Horizontal).toString().toStdString());
    }
    return captions;
}

// Cells come from the display role, so the export holds what the view shows. Captions uses the
// same columnCount, so the JSON writer's captions[column] stays in range while the columns do not
// change between the two calls.
std::vector<std::string> Cells(const QAbstractItemModel& shown, int row)
{
    std::vector<std::string> cells;
    for (int column = 0; column < shown.columnCount(); ++column) {
        cells.push_back(shown.index(row, column).data().toString().toStdString());
    }
    return cells;
}

std::string AsCsv(const QAbstractItemModel& shown)
{
    // The caption line comes first, then one line per row, in the model's row order.
    std::string text = CsvLine(Captions(shown));
    for (int row = 0; row < shown.rowCount(); ++row) {
        text += CsvLine(Cells(shown, row));
    }
    return text;
}

std::string AsJson(const QAbstractItemModel& shown)
{
    const std::vector<std::string> captions = Captions(shown);
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    for (int row = 0; row < shown.rowCount(); ++row) {
        // Each row becomes one object whose keys are the captions, in column order.
        writer.StartObject();
        const std::vector<std::string> cells = Cells(shown, row);
        for (std::size_t column = 0; column < cells.size(); ++column) {
            // Lengths are passed, so rapidjson takes each string whole rather than reading to a
            // terminator.
            writer.Key(captions[column].data(),
                       static_cast<rapidjson::SizeType>(captions[column].size()));
            writer.String(cells[column].data(),
                          static_cast<rapidjson::SizeType>(cells[column].size()));
        }
        writer.EndObject();
    }
    writer.EndArray();
    // The text ends with a newline after the closing bracket.
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

} // namespace

QString RowAsText(const QAbstractItemModel& shown, int row)
{
    QStringList cells;
    for (int column = 0; column < shown.columnCount(); ++column) {
        QString cell = shown.index(row, column).data().toString();
        // Each cell must stay one tab-separated field on one line, so "a\tb" becomes "a b".
        for (QChar& c : cell) {
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                c = QLatin1Char(' ');
            }
        }
        cells << cell;
    }
    return cells.join(QLatin1Char('\t'));
}

ExportFormat ExportFormatOf(const QString& path)
{
    // The test ignores case but only looks at the end: "list.JSON" gives Json and "list.json.bak"
    // gives Csv.
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? ExportFormat::Json
                                                                      : ExportFormat::Csv;
}

std::string ExportedList(const QAbstractItemModel& shown, ExportFormat format)
{
    return format == ExportFormat::Json ? AsJson(shown) : AsCsv(shown);
}

std::optional<QString> SaveList(const QString& path, const QAbstractItemModel& shown)
{
    // The whole text is built before the file is opened, so building it never touches the file on
    // disk.
    const std::string bytes = ExportedList(shown, ExportFormatOf(path));
    QSaveFile file(path);
    // Unbuffered: a write that fails while a buffer is flushed at commit is not seen by
    // QSaveFile, which would then put a cut-off file in the old one's place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        // When QSaveFile gives no reason, a generic one is returned, so a failure always carries
        // text.
        return file.errorString().isEmpty() ? QStringLiteral("it could not be written")
                                            : file.errorString();
    }
    return std::nullopt;
}
