// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <QString>

class QFileDialog;
class QWidget;

// Where the window asks for a file to save to: a save dialog titled `title` unless tests have
// set an answer. The path chosen, or the empty text when the user cancelled.
using SavePathQuestion =
    std::function<QString(QWidget* parent, const QString& title, const QString& suggested)>;

QString AskSavePath(QWidget* parent, const QString& title, const QString& suggested);

// Makes `question` the current one, an empty one restoring the dialog; returns the previous one.
SavePathQuestion SetSavePathQuestion(SavePathQuestion question);

// Which CSV file to read: an open dialog titled `title` unless tests have set an answer. The
// path chosen, or the empty text when the user cancelled.
using OpenPathQuestion = std::function<QString(QWidget* parent, const QString& title)>;

QString AskOpenPath(QWidget* parent, const QString& title);
OpenPathQuestion SetOpenPathQuestion(OpenPathQuestion question);

// The dialogs AskSavePath and AskOpenPath show, for tests that measure them.
std::unique_ptr<QFileDialog> SaveDialog(QWidget* parent, const QString& title,
                                        const QString& suggested);
std::unique_ptr<QFileDialog> OpenDialog(QWidget* parent, const QString& title);
