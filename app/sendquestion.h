// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QString>
#include <QStringList>

class QWidget;

// Whether settings that are likely a mistake are to be sent all the same: a question box
// naming every reason, No unless the user says Yes, unless tests have set an answer.
using SendQuestion = std::function<bool(QWidget* parent, const QStringList& reasons)>;

bool AskToSend(QWidget* parent, const QStringList& reasons);

// Makes `question` the current one, an empty one restoring the box; returns the previous one.
SendQuestion SetSendQuestion(SendQuestion question);

// Whether to go on, asked in words the caller gives (a summary, then what to know): No unless
// the user says Yes.
using ConfirmQuestion = std::function<bool(QWidget* parent, const QString& text)>;

bool AskToConfirm(QWidget* parent, const QString& text);
ConfirmQuestion SetConfirmQuestion(ConfirmQuestion question);
