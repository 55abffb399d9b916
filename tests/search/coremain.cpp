// SPDX-License-Identifier: GPL-3.0-or-later
#include "translations/languages.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

// The core needs an event loop and nothing of a display.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    // English, with its plural forms, as the programs speak under the C locale.
    const Translations english({});
    return RUN_ALL_TESTS();
}
