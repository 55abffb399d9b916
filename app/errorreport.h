// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <QLoggingCategory>
#include <QString>
#include <utility>

class QMessageBox;

// Where an error meant for the user goes: a modal error box unless a sink has been set.
using ErrorSink = std::function<void(const QString&)>;

// What the window catches: off by default; on with QT_LOGGING_RULES="netfindra.window.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcWindow)

// Shows `text` to the user through the current sink.
void ReportError(const QString& text);

// An error's words as the window says them: the libraries' clauses begin a sentence here unless
// they open with a name.
QString Sentence(const std::exception& error);

// Makes `sink` the current sink, an empty one restoring the error box; returns the previous one.
ErrorSink SetErrorSink(ErrorSink sink);

// The error box, for tests that measure it.
std::unique_ptr<QMessageBox> ErrorBox(const QString& text);

// Runs `action`; an error it raises is reported instead of leaving it, so that the event loop
// and the window survive a failed user action.
template <typename Action> void ReportingErrors(Action&& action)
{
    try {
        std::forward<Action>(action)();
    } catch (const std::exception& error) {
        qCDebug(lcWindow) << "reported:" << error.what();
        ReportError(Sentence(error));
    }
}
