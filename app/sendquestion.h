// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

// Whether settings that are likely a mistake are to be sent all the same: a question box
// naming every reason, No unless the user says Yes, unless tests have set an answer.
using SendQuestion = std::function<bool(QWidget* parent, const QStringList& reasons)>;

bool AskToSend(QWidget* parent, const QStringList& reasons);

// Makes `question` the current one, an empty one restoring the box; returns the previous one.
SendQuestion SetSendQuestion(SendQuestion question);

// Whether to go on, asked in words the caller gives (a summary, then what to know), with
// `details` behind the box's Show Details button when there are any: No unless the user says
// Yes.
using ConfirmQuestion =
    std::function<bool(QWidget* parent, const QString& text, const QString& details)>;

bool AskToConfirm(QWidget* parent, const QString& text, const QString& details = {});
ConfirmQuestion SetConfirmQuestion(ConfirmQuestion question);

// The box AskToConfirm shows, for tests that measure it.
std::unique_ptr<QMessageBox> QuestionBox(QWidget* parent, const QString& text,
                                         const QString& details);
