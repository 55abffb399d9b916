// SPDX-License-Identifier: GPL-3.0-or-later
// Built to run on a 1600x1000 screen at scale factor 2: the window's design does not fit the
// 800x500 it leaves.
#include "tests/app/formfixture.h"

#include <QScreen>

namespace {

TEST_F(FormTest, AtScaleTwoOnASmallScreenTheWindowOpensMaximisedAndWhollyOnIt)
{
    const QRect available = Form().screen()->availableGeometry();
    EXPECT_EQ(available.size(), QSize(800, 500));
    EXPECT_TRUE(Form().windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(available.contains(Form().frameGeometry()))
        << testing::PrintToString(Form().frameGeometry());
}

} // namespace
