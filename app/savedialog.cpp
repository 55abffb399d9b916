// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/savedialog.h"

#include "app/answerable.h"
#include "app/windowlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <utility>

namespace {

// The context of this file's texts in the translations.
struct SaveDialogTexts
{
    Q_DECLARE_TR_FUNCTIONS(SaveDialogTexts)
};

// Runs the dialog modally and takes its first selected path. A rejected dialog, or an accepted one
// with no selection, gives the empty string, which callers take as cancelled.
QString Chosen(QFileDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
}

QString ShowSaveDialog(QWidget* parent, const QString& title, const QString& suggested)
{
    // The temporary unique_ptr owns the dialog and destroys it once Chosen has returned, after
    // exec has ended.
    return Chosen(*SaveDialog(parent, title, suggested));
}

QString ShowOpenDialog(QWidget* parent, const QString& title)
{
    return Chosen(*OpenDialog(parent, title));
}

Answerable<QString(QWidget*, const QString&, const QString&)>& SaveAnswer()
{
    // A function-local static, built on the first call with ShowSaveDialog as the answer it starts
    // with. AskSavePath and SetSavePathQuestion both reach this one instance.
    static Answerable<QString(QWidget*, const QString&, const QString&)> answer(ShowSaveDialog);
    return answer;
}

Answerable<QString(QWidget*, const QString&)>& OpenAnswer()
{
    static Answerable<QString(QWidget*, const QString&)> answer(ShowOpenDialog);
    return answer;
}

} // namespace

std::unique_ptr<QFileDialog> SaveDialog(QWidget* parent, const QString& title,
                                        const QString& suggested)
{
    auto dialog = std::make_unique<QFileDialog>(
        parent, title, suggested,
        SaveDialogTexts::tr("CSV (*.csv);;JSON (*.json);;JSON lines (*.jsonl)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // csv matches the first entry of the filter list, the type the dialog starts on.
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    // A name typed without an extension gets the one of the chosen type.
    QFileDialog* typed = dialog.get();
    // The lambda holds the raw pointer, not the unique_ptr. The dialog is also the connection's
    // context, so the connection goes when the dialog is destroyed.
    QObject::connect(typed, &QFileDialog::filterSelected, typed, [typed](const QString& type) {
        // jsonl is tested before json because "JSON lines (*.jsonl)" also contains "json". Any
        // other type, CSV included, falls back to csv.
        typed->setDefaultSuffix(type.contains(QLatin1String("jsonl"))  ? QStringLiteral("jsonl")
                                : type.contains(QLatin1String("json")) ? QStringLiteral("json")
                                                                       : QStringLiteral("csv"));
    });
    FitScreen(*dialog, dialog->sizeHint());
    return dialog;
}

std::unique_ptr<QFileDialog> OpenDialog(QWidget* parent, const QString& title)
{
    auto dialog = std::make_unique<QFileDialog>(parent, title, QDir::homePath(),
                                                SaveDialogTexts::tr("CSV (*.csv);;All files (*)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Only a single existing file can be accepted, so the answer is an existing path or empty.
    dialog->setFileMode(QFileDialog::ExistingFile);
    FitScreen(*dialog, dialog->sizeHint());
    return dialog;
}

QString AskSavePath(QWidget* parent, const QString& title, const QString& suggested)
{
    return SaveAnswer()(parent, title, suggested);
}

SavePathQuestion SetSavePathQuestion(SavePathQuestion question)
{
    // Returns what Set gives back for the replaced question, so a caller can put it back later.
    return SaveAnswer().Set(std::move(question));
}

QString AskOpenPath(QWidget* parent, const QString& title)
{
    return OpenAnswer()(parent, title);
}

OpenPathQuestion SetOpenPathQuestion(OpenPathQuestion question)
{
    return OpenAnswer().Set(std::move(question));
}
