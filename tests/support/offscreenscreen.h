// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Makes Qt's offscreen platform, when the application starts, show one screen of this size
// (its default is 800x800, less than the window's design) without window frames. The setting
// lives in a file in `place`, which must outlive the application. False when it cannot be written.
inline bool UseOffscreenScreen(const QTemporaryDir& place, int width, int height)
{
    const QString path = place.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "test",)"
                                  R"( "width": %1, "height": %2}]})")
                       .arg(width)
                       .arg(height)
                       .toUtf8()) < 0) {
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    return true;
}
