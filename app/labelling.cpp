// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/labelling.h"

#include "app/answerable.h"
#include "app/savedialog.h"
#include "app/sendquestion.h"
#include "app/statusline.h"
#include "app/viewrows.h"
#include "lists/keptlabels.h"
#include "search/common/celltext.h"
#include "search/common/macidentity.h"
#include "search/common/wholefile.h"

#include <QInputDialog>
#include <unordered_map>
#include <utility>

namespace {

// Returns nothing only when the dialog is cancelled; accepting an emptied box gives an empty
// string, which NameDevice passes on as the new label, so the label is taken away.
std::optional<QString> ShowNameDialog(QWidget* parent, const QString& mac, const QString& label)
{
    bool ok = false;
    QString text = QInputDialog::getMultiLineText(
        parent, Labelling::tr("Name this device"),
        Labelling::tr("The label of %1 (empty: none):").arg(mac), label, &ok);
    return ok ? std::optional<QString>(std::move(text)) : std::nullopt;
}

std::optional<int> ShowColumnDialog(QWidget* parent, const QStringList& columns)
{
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, Labelling::tr("Names from a file"),
                                                 Labelling::tr("The column the labels are in:"),
                                                 columns, 0, false, &ok);
    // A chosen text not in `columns` would give indexOf's -1; NamesFromFile rejects any index
    // outside 0 to size-1, so that case acts as a cancel.
    return ok ? std::optional<int>(static_cast<int>(columns.indexOf(chosen))) : std::nullopt;
}

// A function-local static, built on first use with the real dialog, so NameDevice and
// SetNameQuestion reach the same object.
Answerable<std::optional<QString>(QWidget*, const QString&, const QString&)>& NameAnswer()
{
    static Answerable<std::optional<QString>(QWidget*, const QString&, const QString&)> answer(
        ShowNameDialog);
    return answer;
}

Answerable<std::optional<int>(QWidget*, const QStringList&)>& ColumnAnswer()
{
    static Answerable<std::optional<int>(QWidget*, const QStringList&)> answer(ShowColumnDialog);
    return answer;
}

// A label as a line of the preview: its line breaks shown, so one line stays one device.
QString OneLine(const std::string& label)
{
    QString text = CellToQString(label);
    // Each line break becomes ⏎, so a label "Hall\nNorth" previews as "Hall⏎North" and its device
    // stays one line of the confirm dialog.
    text.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
    return text;
}

} // namespace

// Hands `question` to the same static that NameDevice asks, and returns what its Set returns.
NameQuestion SetNameQuestion(NameQuestion question)
{
    return NameAnswer().Set(std::move(question));
}

ColumnQuestion SetColumnQuestion(ColumnQuestion question)
{
    return ColumnAnswer().Set(std::move(question));
}

Labelling::Labelling(KeptLabels& labels, StatusLine& status, QWidget& window)
    : QObject(&window), m_labels(labels), m_status(status), m_window(window)
{}

void Labelling::NameDevice(const QAbstractItemView& view, DeviceFamily family)
{
    const DeviceListModel& rows = RowsOf(view);
    const int row = PickedRowOf(view);
    // PickedRowOf gives a negative row when nothing is picked, and rows at or past Size() are no
    // device of the list; both leave the labels as they are.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.Size()) {
        return;
    }
    const std::string mac{rows.CellAt(static_cast<std::size_t>(row), KeyColumn(family))};
    const std::optional<QString> label = NameAnswer()(
        &m_window, CellToQString(mac), CellToQString(rows.LabelAt(static_cast<std::size_t>(row))));
    if (!label) {
        return;
    }
    // A one-entry change keyed by the raw MAC cell; an empty text here is what removes the label.
    m_labels.Change({{mac, QStringToCell(*label)}});
    m_status.Say(family, label->isEmpty() ? tr("%1 has no label now").arg(CellToQString(mac))
                                          : tr("%1 is named now").arg(CellToQString(mac)));
}

void Labelling::NamesFromFile(const QAbstractItemView& view, DeviceFamily family)
{
    const DeviceListModel& rows = RowsOf(view);
    std::vector<std::size_t> picked;
    // Rows outside 0 to Size()-1 are dropped, so a selection of only such rows ends before any
    // file dialog opens.
    for (const int row : SelectedRowsOf(view)) {
        if (row >= 0 && static_cast<std::size_t>(row) < rows.Size()) {
            picked.push_back(static_cast<std::size_t>(row));
        }
    }
    if (picked.empty()) {
        return;
    }
    // An empty path means the user cancelled the file dialog.
    const QString path = AskOpenPath(&m_window, tr("Names from a file"));
    if (path.isEmpty()) {
        return;
    }
    const NameColumns file = ReadNameColumns(ReadWholeFile(path, FileKind::Regular), path);
    QStringList names;
    for (const std::string& name : file.names) {
        names << CellToQString(name);
    }
    const std::optional<int> column = ColumnAnswer()(&m_window, names);
    if (!column || *column < 0 || *column >= names.size()) {
        return;
    }
    // The pointers point into `file`, which outlives the map within this call; keys go through
    // MacKey, so the file's MAC and the row's MAC match in the form MacKey gives them. emplace
    // keeps the first record of a repeated MAC.
    std::unordered_map<std::string, const std::string*> byMac;
    for (std::size_t record = 0; record < file.macs.size(); ++record) {
        byMac.emplace(MacKey(file.macs[record]),
                      &file.values[record][static_cast<std::size_t>(*column)]);
    }
    std::vector<LabelChange> changes;
    QStringList preview;
    for (const std::size_t row : picked) {
        const std::string mac{rows.CellAt(row, KeyColumn(family))};
        const auto found = byMac.find(MacKey(mac));
        const std::string was{rows.LabelAt(row)};
        // A row is skipped when the file lacks its MAC, its cell is empty, or the cell equals the
        // current label: with "Pump" kept and "Pump" in the file, nothing changes; with no label
        // and "Valve", one change "(none) → Valve" is made.
        if (found == byMac.end() || found->second->empty() || *found->second == was) {
            continue;
        }
        preview << tr("%1: %2 → %3")
                       .arg(CellToQString(mac), was.empty() ? tr("(none)") : OneLine(was),
                            OneLine(*found->second));
        changes.push_back({mac, *found->second});
    }
    // No change at all ends with a status line and no confirm dialog.
    if (changes.empty()) {
        m_status.Say(family, tr("%1 gives the selected devices no new label").arg(path));
        return;
    }
    // The count feeds the %n plural forms of both the question and the status line.
    const int count = static_cast<int>(changes.size());
    // The preview lines are the dialog's detail; declining leaves every label as it was.
    if (!AskToConfirm(
            &m_window,
            tr("Change the label of %n device(s) to the column \"%1\" of %2?", nullptr, count)
                .arg(names.at(*column), path),
            preview.join(QLatin1Char('\n')))) {
        return;
    }
    // All accepted changes go to the labels in one call, only after confirmation.
    m_labels.Change(changes);
    m_status.Say(family, tr("%n device(s) named from %1", nullptr, count).arg(path));
}
