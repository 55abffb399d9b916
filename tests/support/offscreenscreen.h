// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Makes Qt's offscreen platform, when the application starts, show one screen of this size
// (its default is 800x800, less than the window's design) without window frames. The setting
// lives in a file in `place`, which must outlive the application. False when it cannot be written.
// Call it before the application is made.
inline bool UseOffscreenScreen(const QTemporaryDir& place, int width, int height)
{
    QFile file(place.filePath(QStringLiteral("screens.json")));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "test",)"
                                  R"( "width": %1, "height": %2}]})")
                       .arg(width)
                       .arg(height)
                       .toUtf8()) < 0) {
        return false;
    }
    // Qt ends the platform's argument at a colon, a drive's too: the file is named from the
    // current folder, which is `place` until the application has read it.
    static QString previous;
    previous = QDir::currentPath();
    if (!QDir::setCurrent(place.path())) {
        return false;
    }
    qAddPreRoutine([] { QDir::setCurrent(previous); });
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
#ifdef Q_OS_WIN
    // There the offscreen platform looks for fonts beside Qt, not among the system's; and Qt's
    // messages go to a debugger rather than to the test's output.
    if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR")) {
        qputenv("QT_QPA_FONTDIR",
                QFile::encodeName(qEnvironmentVariable("WINDIR") + QStringLiteral("/Fonts")));
    }
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
#endif
    return true;
}
