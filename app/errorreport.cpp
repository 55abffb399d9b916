// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/errorreport.h"

#include "search/common/clause.h"

#include <QApplication>
#include <QMessageBox>

Q_LOGGING_CATEGORY(lcWindow, "netfindra.window", QtInfoMsg)

namespace {

void ShowErrorBox(const QString& text)
{
    ErrorBox(text)->exec();
}

ErrorSink& CurrentSink()
{
    // One sink shared by ReportError and SetErrorSink, starting as the error box on first use.
    static ErrorSink sink = ShowErrorBox;
    return sink;
}

} // namespace

void ReportError(const QString& text)
{
    CurrentSink()(text);
}

QString Sentence(const std::exception& error)
{
    QString sentence = QString::fromUtf8(error.what());
    const auto* clause = dynamic_cast<const ClauseError*>(&error);
    // Only the first character is raised, and only when the text is not empty; a ClauseError that
    // opens with a name keeps its case.
    if (!sentence.isEmpty() && !(clause && clause->OpensWithName())) {
        sentence[0] = sentence[0].toUpper();
    }
    return sentence;
}

std::unique_ptr<QMessageBox> ErrorBox(const QString& text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Netfindra"),
                                             text, QMessageBox::Ok, QApplication::activeWindow());
    // The text may hold a device's or a file's words, which are never markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

ErrorSink SetErrorSink(ErrorSink sink)
{
    // An empty sink is replaced by the error box, so the current sink is never empty.
    return std::exchange(CurrentSink(), sink ? std::move(sink) : ShowErrorBox);
}
