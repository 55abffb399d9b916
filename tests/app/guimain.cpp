// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/errorreport.h"
#include "app/sendquestion.h"
#include "tests/support/offscreenscreen.h"
#include "translations/languages.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFont>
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
    if (!UseOffscreenScreen(platform, NETFINDRA_TEST_SCREEN_WIDTH, NETFINDRA_TEST_SCREEN_HEIGHT)) {
        return 1;
    }
#ifdef NETFINDRA_TEST_SCALE_FACTOR
    qputenv("QT_SCALE_FACTOR", NETFINDRA_TEST_SCALE_FACTOR);
#endif
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
#ifdef Q_OS_WIN
    // Qt's offscreen platform knows no desktop font or style on Windows: the tests measure with
    // those it takes on Linux, DejaVu Sans at 9 pt (wider than Segoe UI) and Fusion.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QApplication::setStyle(QStringLiteral("Fusion"));
#endif
    // English, with its plural forms, as the program speaks under the C locale.
    const Translations english({});
    // A modal box would hang the run: an error nobody captured fails the test instead.
    SetErrorSink([](const QString& text) {
        ADD_FAILURE() << "error reported outside a capture: " << text.toStdString();
    });
    // Nor may a question box wait for an answer: unless a test answers itself, settings the
    // window would ask about are sent, as most tests mean them to be.
    SetSendQuestion([](QWidget*, const QStringList&) { return true; });
    return RUN_ALL_TESTS();
}
