// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/savedialog.h"

#include <QFileDialog>
#include <utility>

namespace {

QString ShowSaveDialog(QWidget* parent, const QString& suggested)
{
    QFileDialog dialog(parent, QStringLiteral("Export list"), suggested,
                       QStringLiteral("CSV (*.csv);;JSON (*.json)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // A name typed without an extension gets the one of the chosen type.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& type) {
            dialog.setDefaultSuffix(type.contains(QLatin1String("json")) ? QStringLiteral("json")
                                                                         : QStringLiteral("csv"));
        });
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
}

SavePathQuestion& CurrentQuestion()
{
    static SavePathQuestion question = ShowSaveDialog;
    return question;
}

} // namespace

QString AskSavePath(QWidget* parent, const QString& suggested)
{
    return CurrentQuestion()(parent, suggested);
}

SavePathQuestion SetSavePathQuestion(SavePathQuestion question)
{
    return std::exchange(CurrentQuestion(), question ? std::move(question) : ShowSaveDialog);
}
