// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/errorreport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#ifndef NETFINDRA_TEST_SCREEN_WIDTH
#define NETFINDRA_TEST_SCREEN_WIDTH 1920
#define NETFINDRA_TEST_SCREEN_HEIGHT 1080
#endif

int main(int argc, char** argv)
{
    // Widget tests never need a display, whatever platform the environment names. The screen
    // is one the window fits on, as on most desktops (Qt's offscreen default is 800x800), unless
    // the test is built for another.
    QTemporaryDir platform;
    const QString screens = platform.filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(
            QStringLiteral(
                R"({"windowFrameMargins": false, "screens": [{"name": "test", "width": %1, "height": %2}]})")
                .arg(NETFINDRA_TEST_SCREEN_WIDTH)
                .arg(NETFINDRA_TEST_SCREEN_HEIGHT)
                .toUtf8()) < 0) {
        return 1;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toLocal8Bit());
#ifdef NETFINDRA_TEST_SCALE_FACTOR
    qputenv("QT_SCALE_FACTOR", NETFINDRA_TEST_SCALE_FACTOR);
#endif
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // A modal box would hang the run: an error nobody captured fails the test instead.
    SetErrorSink([](const QString& text) {
        ADD_FAILURE() << "error reported outside a capture: " << text.toStdString();
    });
    return RUN_ALL_TESTS();
}
