// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/labels.h"

#include "search/common/macidentity.h"
#include "search/common/wholefile.h"
#include "search/records/csv.h"
#include "search/records/savetext.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The context of this file's texts in the translations.
struct LabelsTexts
{
    Q_DECLARE_TR_FUNCTIONS(LabelsTexts)
};

// Every failure in this file leaves through here as a LabelsError. Being [[noreturn]] lets callers
// such as Read's catch go on as if the throw ended the path, with nothing assigned after it.
[[noreturn]] void Refuse(LabelsError::Kind kind, const QString& clause)
{
    throw LabelsError(kind, clause);
}

QString Line(const QString& source, int line)
{
    return LabelsTexts::tr("%1, line %2").arg(source).arg(line);
}

// The header's column of `name`, any case, spaces around it allowed.
std::optional<std::size_t> ColumnOf(const std::vector<std::string>& header, std::string_view name)
{
    // Each cell is trimmed and lower-cased before the comparison, so `name` must be given in lower
    // case; " MAC " matches "mac". The first matching column wins.
    for (std::size_t column = 0; column < header.size(); ++column) {
        if (QString::fromStdString(header[column]).trimmed().toLower().toStdString() == name) {
            return column;
        }
    }
    return std::nullopt;
}

// The CSV records of a text file's `text`, or the refusal of what is no such file.
std::vector<CsvRecord> RecordsOf(std::string_view text, const QString& source)
{
    // A text problem's message is the whole clause, while a CSV parse failure gets the source put
    // before it.
    if (const std::optional<QString> problem = TextProblem(text, source)) {
        Refuse(LabelsError::Kind::Unreadable, *problem);
    }
    std::string problem;
    std::optional<std::vector<CsvRecord>> records = ParseCsv(text, problem);
    if (!records) {
        Refuse(LabelsError::Kind::Unreadable,
               QStringLiteral("%1, %2").arg(source, QString::fromStdString(problem)));
    }
    return std::move(*records);
}

} // namespace

QString Labels::UserFile()
{
    // The netfindra folder may not exist yet; ChangeLabels makes it before the first write.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("netfindra/labels.csv"));
}

Labels Labels::Read(const QString& path)
{
    const QFileInfo info(path);
    // Not there yet: nobody has named a device. A dangling link is no file either, and is
    // refused, for writing through it would put the labels somewhere unexpected.
    if (!info.exists() && !info.isSymLink()) {
        // An empty set of labels: Of gives empty text for every MAC, and a later ChangeLabels
        // writes a new file.
        return {};
    }
    std::string text;
    try {
        text = ReadWholeFile(path, FileKind::Regular);
    } catch (const FileError& error) {
        // The read failure's own message becomes the clause, as an Unreadable refusal.
        Refuse(LabelsError::Kind::Unreadable, QString::fromStdString(error.what()));
    }
    return Parse(text, path);
}

Labels Labels::Parse(std::string_view text, const QString& source)
{
    using Kind = LabelsError::Kind;
    const std::vector<CsvRecord> records = RecordsOf(text, source);
    Labels labels;
    // An empty file has no header and is taken as no labels rather than refused.
    if (records.empty()) {
        return labels;
    }
    const std::vector<std::string>& header = records.front().fields;
    // The columns are found by name, so "label,mac" is accepted as well as "mac,label". A header
    // such as "mac,MAC" finds no label column and is refused.
    const std::optional<std::size_t> mac = ColumnOf(header, "mac");
    const std::optional<std::size_t> label = ColumnOf(header, "label");
    // Any other column would be lost when the window writes the file again.
    if (!mac || !label || header.size() != 2) {
        Refuse(Kind::NotLabels,
               LabelsTexts::tr("%1: the header is not \"mac,label\", so these are no labels")
                   .arg(Line(source, records.front().line)));
    }
    for (std::size_t i = 1; i < records.size(); ++i) {
        const CsvRecord& record = records[i];
        const QString where = Line(source, record.line);
        // The header has exactly two columns, so this check keeps both indices below within the
        // record.
        if (record.fields.size() != 2) {
            Refuse(Kind::BadRecord, LabelsTexts::tr("%1: %2 fields where the header has %3")
                                        .arg(where)
                                        .arg(record.fields.size())
                                        .arg(header.size()));
        }
        const std::string_view macText = Unguarded(record.fields[*mac]);
        std::string named{Unguarded(record.fields[*label])};
        if (macText.empty()) {
            Refuse(Kind::BadRecord, LabelsTexts::tr("%1: no MAC").arg(where));
        }
        // The bound counts bytes of the UTF-8 text, not characters.
        if (named.size() > kMostLabelBytes) {
            Refuse(Kind::BadRecord, LabelsTexts::tr("%1: a label of more than %2 bytes")
                                        .arg(where)
                                        .arg(kMostLabelBytes));
        }
        const std::string key = MacKey(macText);
        // A row with an empty label is accepted but not kept, so a later row for the same device
        // is not counted as MacTwice.
        if (labels.m_labels.contains(key)) {
            Refuse(
                Kind::MacTwice,
                LabelsTexts::tr("%1: MAC %2 has a label already").arg(where, EchoedText(macText)));
        }
        if (!named.empty()) {
            // The MAC is kept as the file spells it, and Text writes it back that way.
            labels.m_labels.emplace(key, Entry{std::string{macText}, std::move(named)});
        }
    }
    return labels;
}

std::string Labels::Text() const
{
    std::string text = "mac,label\n";
    // The map is ordered by MacKey, so the lines come out in key order; reading and then writing a
    // file may reorder its rows.
    for (const auto& [key, entry] : m_labels) {
        text += CsvField(entry.mac);
        text += ',';
        text += CsvField(entry.label);
        text += '\n';
    }
    return text;
}

const std::string& Labels::Of(std::string_view mac) const
{
    // A static empty string, so the returned reference outlives the call. Any returned reference
    // lasts only until its entry is changed or erased.
    static const std::string kNone;
    const auto found = m_labels.find(MacKey(mac));
    return found == m_labels.end() ? kNone : found->second.label;
}

bool Labels::Set(std::string_view mac, std::string label)
{
    // This is checked before anything is touched, so a refused label leaves the map as it was.
    if (label.size() > kMostLabelBytes) {
        return false;
    }
    const std::string key = MacKey(mac);
    if (label.empty()) {
        m_labels.erase(key);
    } else {
        // Both the spelling and the label are replaced, so the latest spelling of the MAC is the
        // one written.
        m_labels.insert_or_assign(key, Entry{std::string{mac}, std::move(label)});
    }
    return true;
}

void ApplyLabelChanges(Labels& labels, const std::vector<LabelChange>& changes,
                       const QString& source)
{
    // The changes are made on a copy. With three changes and the second too long, none reach
    // `labels`.
    Labels changed = labels;
    for (const LabelChange& change : changes) {
        if (!changed.Set(change.mac, change.label)) {
            Refuse(LabelsError::Kind::BadRecord,
                   LabelsTexts::tr("%1: the label of %2 is longer than %3 bytes")
                       .arg(source, EchoedText(change.mac))
                       .arg(kMostLabelBytes));
        }
    }
    labels = std::move(changed);
}

Labels ChangeLabels(const QString& path, const std::vector<LabelChange>& changes)
{
    // A file that cannot be read throws here, before anything is written, so it is never written
    // over.
    Labels labels = Labels::Read(path);
    ApplyLabelChanges(labels, changes, path);
    // The folder of the default file is made by the first label.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (const std::optional<QString> problem = SaveText(path, labels.Text())) {
        Refuse(LabelsError::Kind::NotWritten,
               LabelsTexts::tr("%1 could not be written: %2").arg(path, *problem));
    }
    return labels;
}

NameColumns ReadNameColumns(std::string_view text, const QString& source)
{
    using Kind = LabelsError::Kind;
    const std::vector<CsvRecord> records = RecordsOf(text, source);
    const std::optional<std::size_t> mac =
        records.empty() ? std::nullopt : ColumnOf(records.front().fields, "mac");
    // An empty text gives no mac column. A header must also have at least one other column to take
    // names from.
    if (!mac || records.front().fields.size() < 2) {
        Refuse(Kind::NotLabels,
               LabelsTexts::tr("%1: no \"mac\" column and another to take names from").arg(source));
    }
    const std::vector<std::string>& header = records.front().fields;
    NameColumns columns;
    for (std::size_t column = 0; column < header.size(); ++column) {
        if (column != *mac) {
            // Names keep the header's text as written, untrimmed. A second "mac" column becomes a
            // name.
            columns.names.push_back(header[column]);
        }
    }
    for (std::size_t i = 1; i < records.size(); ++i) {
        const CsvRecord& record = records[i];
        // Every record must be as wide as the header, whatever that width.
        if (record.fields.size() != header.size()) {
            Refuse(Kind::BadRecord, LabelsTexts::tr("%1: %2 fields where the header has %3")
                                        .arg(Line(source, record.line))
                                        .arg(record.fields.size())
                                        .arg(header.size()));
        }
        // MACs are kept as written, not keyed, and empty or repeated ones are not refused here.
        columns.macs.emplace_back(Unguarded(record.fields[*mac]));
        std::vector<std::string>& values = columns.values.emplace_back();
        for (std::size_t column = 0; column < header.size(); ++column) {
            if (column != *mac) {
                values.emplace_back(Unguarded(record.fields[column]));
            }
        }
    }
    return columns;
}

void AddLabel(Record& record, const Labels& labels)
{
    // The field name must be exactly "mac", case included, unlike ColumnOf's match.
    const auto mac = std::find_if(record.begin(), record.end(), [](const Field& field) {
        return std::string_view{field.name} == "mac";
    });
    // A label field is added even when there is no mac field (empty then), so every record gets
    // one.
    record.push_back(
        {"label", mac == record.end() ? std::string{} : labels.Of(ValueText(mac->value))});
}
