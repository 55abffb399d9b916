// SPDX-License-Identifier: GPL-3.0-or-later
// Built to run on a small screen at a high scale factor (1600x1000 at 2, 1366x768 at 1.5): the
// window's design does not fit what they leave.
#include "app/devicelistview.h"
#include "tests/app/formfixture.h"

#include <QScreen>

namespace {

TEST_F(FormTest, AtAHighScaleOnASmallScreenTheWindowOpensMaximisedWhollyUsable)
{
    const QRect available = Form().screen()->availableGeometry();
    EXPECT_EQ(available.size(), QSize(NETFINDRA_TEST_LOGICAL_WIDTH, NETFINDRA_TEST_LOGICAL_HEIGHT));
    EXPECT_TRUE(Form().windowState() & Qt::WindowMaximized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form().size() == available.size(); }))
        << testing::PrintToString(Form().frameGeometry());
    ExpectWhollyUsable();
    // The height the screen has is the list's.
    EXPECT_EQ(Find("Production_List").height(), 219 + available.height() - 430);
}

} // namespace
