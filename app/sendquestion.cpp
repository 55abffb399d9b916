// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sendquestion.h"

#include "app/answerable.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <utility>

namespace {

// The context of this file's texts in the translations.
struct SendQuestionTexts
{
    Q_DECLARE_TR_FUNCTIONS(SendQuestionTexts)
};

bool ShowQuestionBox(QWidget* parent, const QString& text)
{
    // A warning box offering only Yes and No.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Netfindra"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // The text may hold a device's or a file's words, which are never markup.
    box.setTextFormat(Qt::PlainText);
    // No is both the default and the escape button, so Enter, Esc and closing the box all decline.
    // Only a click on Yes returns true.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString Listed(const QStringList& reasons)
{
    // Each reason goes on its own line after a bullet: {"a", "b"} gives "• a\n• b". An empty list
    // gives a lone "• ".
    return QStringLiteral("• ") + reasons.join(QStringLiteral("\n• "));
}

Answerable<bool(QWidget*, const QStringList&)>& SendAnswer()
{
    // The answer this starts with fills %1 of the warning text with the bulleted list of reasons.
    static Answerable<bool(QWidget*, const QStringList&)> answer([](QWidget* parent,
                                                                    const QStringList& reasons) {
        return ShowQuestionBox(parent, SendQuestionTexts::tr("These settings may leave the device "
                                                             "where it cannot be reached:\n\n%1\n\n"
                                                             "Send them all the same?")
                                           .arg(Listed(reasons)));
    });
    return answer;
}

Answerable<bool(QWidget*, const QString&)>& ConfirmAnswer()
{
    // Starts with the bare box, which shows the caller's text as given.
    static Answerable<bool(QWidget*, const QString&)> answer(ShowQuestionBox);
    return answer;
}

} // namespace

bool AskToSend(QWidget* parent, const QStringList& reasons)
{
    return SendAnswer()(parent, reasons);
}

SendQuestion SetSendQuestion(SendQuestion question)
{
    return SendAnswer().Set(std::move(question));
}

bool AskToConfirm(QWidget* parent, const QString& text)
{
    return ConfirmAnswer()(parent, text);
}

ConfirmQuestion SetConfirmQuestion(ConfirmQuestion question)
{
    return ConfirmAnswer().Set(std::move(question));
}
