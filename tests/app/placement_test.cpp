// SPDX-License-Identifier: GPL-3.0-or-later
// Built to run on a small screen at a high scale factor (1600x1000 at 2, 1366x768 at 1.5): the
// window's design does not fit what they leave.
#include "app/commissiondialog.h"
#include "app/devicelistview.h"
#include "app/errorreport.h"
#include "app/savedialog.h"
#include "app/sendquestion.h"
#include "app/viewrows.h"
#include "lists/devicelistmodel.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakedevices.h"

#include <functional>
#include <memory>
#include <ostream>
#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

// The screen size the test runs with must reach the window: it opens maximised, and once its size
// matches the available area every part of it must be usable.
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
        // Device 0 gets 02-00-00-00-10-10 and device 123 gets 02-00-00-00-11-53.
        one.mac = "02-00-00-00-" + std::to_string(10 + device / 100) + "-" +
                  std::to_string(10 + device % 90);
        one.ip = "10.201.1." + std::to_string(20 + device % 200);
        one.netmask = "255.255.255.0";
        one.gateway = "192.168.1.1";
        one.family = DeviceFamily::Json;
    }
    // However many devices there are, the summary is one line starting with the count, and the
    // details hold one line per device.
    const Asked asked = Summarised(wanted, {});
    ASSERT_EQ(asked.lines.size(), 1);
    EXPECT_TRUE(asked.lines.front().startsWith(QString::number(GetParam()) + " devices: "))
        << asked.lines.front().toStdString();
    EXPECT_EQ(asked.details.count('\n') + 1, GetParam());
    // The box is measured on the screen: each button's global rectangle must lie inside the
    // available area.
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

// Fifty and five hundred devices, the second well past what one screen of lines can show.
INSTANTIATE_TEST_SUITE_P(Devices, SummarisedQuestionTest, testing::Values(50, 500));

// Each dialog the window opens, opened as the user opens it, over this many factory devices.
struct DialogCase
{
    // Printed as the case's name and used as the test's name.
    const char* name;
    // How many fake devices SetUp adds and waits to see as rows.
    int devices;
    // Opens the dialog in the window; `measure` is called with every box it shows on the way.
    std::function<void(class DialogPlacementTest&, const std::function<void(QWidget&)>& measure)>
        open;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const DialogCase& dialog, std::ostream* out)
{
    *out << dialog.name;
}

// Find and Form are made public so the case lambdas, which are not members, can call them.
class DialogPlacementTest : public FormTest, public testing::WithParamInterface<DialogCase>
{
public:
    using FormTest::Find;
    using FormTest::Form;

    // Every case starts with the window open, all its devices listed and every row selected.
    void SetUp() override
    {
        Open([] { return std::vector<HostAdapter>{FakeAdapter()}; });
        m_devices = std::make_unique<FakeDevices>(Recording());
        for (int device = 0; device < GetParam().devices; ++device) {
            FakeDevice one;
            // Each block of ninety devices gets its own fifth byte: device 0 gives
            // 02-00-00-00-10-10, device 90 gives 02-00-00-00-11-10, device 499 gives
            // 02-00-00-00-15-59.
            one.mac = "02-00-00-00-" + std::to_string(10 + device / 90) + "-" +
                      std::to_string(10 + device % 90);
            one.ip = "192.168.1.10";
            one.gateway = "192.168.1.1";
            m_devices->Add(one);
        }
        Find<QPushButton>("Refresh").click();
        auto& list = Find<DeviceListView>("Production_List");
        // The rows must all be in the list before selectAll, or the selection would miss devices
        // that arrive later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return RowsOf(list).rowCount() == GetParam().devices; }));
        list.selectAll();
    }

    void Trigger(const char* entry) const
    {
        // Entries are actions held by the list, found by object name; a missing name would
        // dereference null.
        Find<DeviceListView>("Production_List").findChild<QAction*>(entry)->trigger();
    }

    // The commissioning dialog open now; throwing makes a case that did not open one fail loudly
    // instead of crashing.
    CommissionDialog& Dialog() const
    {
        auto* dialog = Form().findChild<CommissionDialog*>();
        if (dialog == nullptr) {
            throw std::logic_error("no commissioning dialog is open");
        }
        return *dialog;
    }

    // The commissioning dialog open now, then the question its Send… asks, both measured.
    void SendFromDialog(const std::function<void(QWidget&)>& measure, bool range)
    {
        // The dialog itself is measured first, before any fields are filled in.
        CommissionDialog& dialog = Dialog();
        measure(dialog);
        if (range) {
            dialog.findChild<QLineEdit*>("FirstAddressEdit")->setText("10.201.1.20");
            // The factory gateway, outside the new network: the question has a line to ask.
            dialog.findChild<QLineEdit*>("RangeGatewayEdit")->setText("192.168.1.1");
        }
        // While Send… runs, the question is built as the window builds it and measured, then
        // declined by returning false; the earlier question is put back straight after.
        const ConfirmQuestion before = SetConfirmQuestion(
            [&measure](QWidget* parent, const QString& text, const QString& details) {
                const std::unique_ptr<QMessageBox> box = QuestionBox(parent, text, details);
                measure(*box);
                return false;
            });
        dialog.findChild<QPushButton*>("SendButton")->click();
        SetConfirmQuestion(before);
        dialog.close();
    }

    std::unique_ptr<FakeDevices> m_devices;
    QTemporaryDir m_folder;
};

// A dialog opens wholly on the screen, and so does every button in it.
void ExpectOnScreen(QWidget& dialog, std::vector<std::string>& measured)
{
    // The dialog is shown and measured once it is exposed, then hidden again so the next box is
    // measured on its own.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect available = dialog.screen()->availableGeometry();
    // Class name and window title, to tell the boxes apart in a failure message.
    const std::string name =
        dialog.metaObject()->className() + (" " + dialog.windowTitle().toStdString());
    // Recorded before the checks, so the test knows this box was measured even if a check fails.
    measured.push_back(name);
    EXPECT_TRUE(available.contains(dialog.frameGeometry()))
        << name << ": " << testing::PrintToString(dialog.frameGeometry()) << " on "
        << testing::PrintToString(available);
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        // Buttons the dialog keeps hidden are not measured.
        if (!button->isVisibleTo(&dialog)) {
            continue;
        }
        const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
        // A button must be on the screen and also inside the dialog's own rectangle, not drawn
        // past its edge.
        EXPECT_TRUE(
            available.contains(place) &&
            dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())))
            << name << ": " << button->text().toStdString() << " at "
            << testing::PrintToString(place);
    }
    dialog.hide();
}

TEST_P(DialogPlacementTest, OpensOnTheScreenWithEveryButton)
{
    std::vector<std::string> measured;
    GetParam().open(*this, [&measured](QWidget& dialog) { ExpectOnScreen(dialog, measured); });
    // A case that opened no box would pass without measuring anything, so at least one is
    // required.
    EXPECT_FALSE(measured.empty());
}

// A range for every device, sent: the dialog, then its question.
const auto kAssignThenSend = [](DialogPlacementTest& test, const auto& measure) {
    // Every selected device gets an address from the range, then the question that sending asks is
    // measured.
    test.Trigger("AssignAddresses");
    test.SendFromDialog(measure, true);
};

// Three devices for each dialog, and 50 and 500 where the question lists every device.
const DialogCase kDialogs[] = {
    {"AssignAddresses", 3, kAssignThenSend},
    {"AssignAddressesAndItsQuestionAt50", 50, kAssignThenSend},
    {"AssignAddressesAndItsQuestionAt500", 500, kAssignThenSend},
    {"ConfigureSelectedDevices", 3,
     [](DialogPlacementTest& test, const auto& measure) {
         auto& list = test.Find<DeviceListView>("Production_List");
         // The first row is made current and the list's click handler runs before all rows are
         // selected again and Configure is pressed.
         list.setCurrentIndex(list.model()->index(0, 0));
         test.Form().Production_ListClick();
         list.selectAll();
         test.Find<QPushButton>("Configure").click();
         test.SendFromDialog(measure, false);
     }},
    {"ImportPlan", 3,
     [](DialogPlacementTest& test, const auto& measure) {
         // Three plan rows: the first two are devices 0 and 1, the third matches none of the three
         // devices listed.
         const QString path = test.m_folder.filePath("plan.csv");
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("mac,ip,netmask,gateway\n"
                    "02-00-00-00-10-10,10.201.1.21,255.255.255.0,10.201.1.1\n"
                    "02-00-00-00-10-11,10.201.1.22,255.255.255.0,10.201.1.1\n"
                    "02-00-00-00-99-99,10.201.1.23,255.255.255.0,10.201.1.1\n");
         file.close();
         // The file dialog is built and measured, then the plan's path is returned as if the user
         // had picked it; the earlier question is restored before the commissioning dialog is
         // measured.
         const OpenPathQuestion before =
             SetOpenPathQuestion([&measure, &path](QWidget* parent, const QString& title) {
                 const std::unique_ptr<QFileDialog> dialog = OpenDialog(parent, title);
                 measure(*dialog);
                 return path;
             });
         test.Trigger("ImportPlan");
         SetOpenPathQuestion(before);
         test.SendFromDialog(measure, false);
     }},
    {"ExportList", 3,
     [](DialogPlacementTest& test, const auto& measure) {
         // The save dialog is measured and an empty path is returned.
         const SavePathQuestion before = SetSavePathQuestion(
             [&measure](QWidget* parent, const QString& title, const QString& suggested) {
                 const std::unique_ptr<QFileDialog> dialog = SaveDialog(parent, title, suggested);
                 measure(*dialog);
                 return QString();
             });
         test.Trigger("ExportList");
         SetSavePathQuestion(before);
     }},
    {"CompareWithInventoryAndItsResult", 3,
     [](DialogPlacementTest& test, const auto& measure) {
         // A file that is no inventory, so the comparison ends in an error box instead of a
         // result.
         const QString path = test.m_folder.filePath("inventory.csv");
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("no inventory\n");
         file.close();
         const OpenPathQuestion before =
             SetOpenPathQuestion([&measure, &path](QWidget* parent, const QString& title) {
                 const std::unique_ptr<QFileDialog> dialog = OpenDialog(parent, title);
                 measure(*dialog);
                 return path;
             });
         // What the file held is said in an error box.
         const ErrorSink errors = SetErrorSink([&measure](const QString& text) {
             const std::unique_ptr<QMessageBox> box = ErrorBox(text);
             measure(*box);
         });
         test.Trigger("CompareInventory");
         SetErrorSink(errors);
         SetOpenPathQuestion(before);
     }},
};

// Each instantiated test is named after its case.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogPlacementTest, testing::ValuesIn(kDialogs),
                         [](const testing::TestParamInfo<DialogCase>& dialog) {
                             return std::string{dialog.param.name};
                         });

} // namespace
