// SPDX-License-Identifier: GPL-3.0-or-later
// Built to run on a small screen at a high scale factor (1600x1000 at 2, 1366x768 at 1.5): the
// window's design does not fit what they leave.
#include "app/commissiondialog.h"
#include "app/devicelistview.h"
#include "app/sendquestion.h"
#include "tests/app/formfixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <string>
#include <vector>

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

// A range of factory devices given a gateway outside their new network: one line asked, the
// buttons on the screen however many devices there are.
class SummarisedQuestionTest : public FormTest, public testing::WithParamInterface<int>
{
};

TEST_P(SummarisedQuestionTest, FitsTheScreenWithItsButtons)
{
    std::vector<WantedDevice> wanted;
    for (int device = 0; device < GetParam(); ++device) {
        WantedDevice& one = wanted.emplace_back();
        one.mac = "02-00-00-00-" + std::to_string(10 + device / 100) + "-" +
                  std::to_string(10 + device % 90);
        one.ip = "10.201.1." + std::to_string(20 + device % 200);
        one.netmask = "255.255.255.0";
        one.gateway = "192.168.1.1";
        one.family = DeviceFamily::Json;
    }
    const Asked asked = Summarised(wanted, {});
    ASSERT_EQ(asked.lines.size(), 1);
    EXPECT_TRUE(asked.lines.front().startsWith(QString::number(GetParam()) + " devices: "))
        << asked.lines.front().toStdString();
    EXPECT_EQ(asked.details.count('\n') + 1, GetParam());
    const std::unique_ptr<QMessageBox> box =
        QuestionBox(&Form(), "Send new settings?\n\n• " + asked.lines.front(), asked.details);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const QRect available = box->screen()->availableGeometry();
    for (QAbstractButton* button : box->buttons()) {
        const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(available.contains(place)) << button->text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, SummarisedQuestionTest, testing::Values(50, 500));

} // namespace
