// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QString>

class QWidget;

// Where the window asks for a file to save to: a save dialog unless tests have set an answer.
// The path chosen, or the empty text when the user cancelled.
using SavePathQuestion = std::function<QString(QWidget* parent, const QString& suggested)>;

QString AskSavePath(QWidget* parent, const QString& suggested);

// Makes `question` the current one, an empty one restoring the dialog; returns the previous one.
SavePathQuestion SetSavePathQuestion(SavePathQuestion question);
