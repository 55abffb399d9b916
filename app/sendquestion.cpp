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

bool ShowQuestionBox(QWidget* parent, const QString& text, const QString& details)
{
    return QuestionBox(parent, text, details)->exec() == QMessageBox::Yes;
}

QString Listed(const QStringList& reasons)
{
    return QStringLiteral("• ") + reasons.join(QStringLiteral("\n• "));
}

Answerable<bool(QWidget*, const QStringList&)>& SendAnswer()
{
    static Answerable<bool(QWidget*, const QStringList&)> answer(
        [](QWidget* parent, const QStringList& reasons) {
            return ShowQuestionBox(parent,
                                   SendQuestionTexts::tr("These settings may leave the device "
                                                         "where it cannot be reached:\n\n%1\n\n"
                                                         "Send them all the same?")
                                       .arg(Listed(reasons)),
                                   {});
        });
    return answer;
}

Answerable<bool(QWidget*, const QString&, const QString&)>& ConfirmAnswer()
{
    static Answerable<bool(QWidget*, const QString&, const QString&)> answer(ShowQuestionBox);
    return answer;
}

} // namespace

std::unique_ptr<QMessageBox> QuestionBox(QWidget* parent, const QString& text,
                                         const QString& details)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Netfindra"),
                                             text, QMessageBox::Yes | QMessageBox::No, parent);
    box->setTextFormat(Qt::PlainText);
    // However many devices there are, the box stays the size of its summary: the full list
    // scrolls behind Show Details.
    box->setDetailedText(details);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

bool AskToSend(QWidget* parent, const QStringList& reasons)
{
    return SendAnswer()(parent, reasons);
}

SendQuestion SetSendQuestion(SendQuestion question)
{
    return SendAnswer().Set(std::move(question));
}

bool AskToConfirm(QWidget* parent, const QString& text, const QString& details)
{
    return ConfirmAnswer()(parent, text, details);
}

ConfirmQuestion SetConfirmQuestion(ConfirmQuestion question)
{
    return ConfirmAnswer().Set(std::move(question));
}
