// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/errorreport.h"

#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv)
{
    // Widget tests never need a display, whatever platform the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // A modal box would hang the run: an error nobody captured fails the test instead.
    SetErrorSink([](const QString& text) {
        ADD_FAILURE() << "error reported outside a capture: " << text.toStdString();
    });
    return RUN_ALL_TESTS();
}
