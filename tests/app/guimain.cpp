// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/errorreport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    // Widget tests never need a display, whatever platform the environment names. The screen
    // is one the window fits on, as on most desktops (Qt's offscreen default is 800x800).
    QTemporaryDir platform;
    const QString screens = platform.filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "test", "width": 1920, "height": 1080}]})") < 0) {
        return 1;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toLocal8Bit());
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // A modal box would hang the run: an error nobody captured fails the test instead.
    SetErrorSink([](const QString& text) {
        ADD_FAILURE() << "error reported outside a capture: " << text.toStdString();
    });
    return RUN_ALL_TESTS();
}
