// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sendquestion.h"

#include <QMessageBox>
#include <utility>

namespace {

bool ShowQuestionBox(QWidget* parent, const QStringList& reasons)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Netfindra"),
                    QStringLiteral("These settings may leave the device where it cannot be "
                                   "reached:\n\n• %1\n\nSend them all the same?")
                        .arg(reasons.join(QStringLiteral("\n• "))),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

SendQuestion& CurrentQuestion()
{
    static SendQuestion question = ShowQuestionBox;
    return question;
}

} // namespace

bool AskToSend(QWidget* parent, const QStringList& reasons)
{
    return CurrentQuestion()(parent, reasons);
}

SendQuestion SetSendQuestion(SendQuestion question)
{
    return std::exchange(CurrentQuestion(), question ? std::move(question) : ShowQuestionBox);
}
