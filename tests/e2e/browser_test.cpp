// SPDX-License-Identifier: GPL-3.0-or-later
// A device's web page opened for real: the window on an X server of its own (Xvfb), where Qt
// hands URLs to the desktop's browser, here a stand-in script that writes down what it was given.
#include "app/devicelistview.h"
#include "app/errorreport.h"
#include "app/startup.h"
#include "app/viewrows.h"
#include "lists/devicelistmodel.h"
#include "tests/app/formfixture.h"
#include "tests/lists/takenrows.h"
#include "tests/support/xserver.h"

#include <cstdlib>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

namespace {

// What the stand-in browser was started with, one argument a line.
QString g_browserLog;

QStringList BrowserArguments()
{
    QFile log(g_browserLog);
    if (!log.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Polls for up to 5 s, running events in 20 ms slices so that Qt can start the browser meanwhile.
// It returns whether at least `count` arguments arrived.
bool WaitForArguments(qsizetype count)
{
    QElapsedTimer timer;
    timer.start();
    while (BrowserArguments().size() < count && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return BrowserArguments().size() >= count;
}

class BrowserTest : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(Activate());
        // Each test starts with no log, so counts in WaitForArguments cover only that test's own
        // launches.
        QFile::remove(g_browserLog);
    }

    DeviceListView& List() { return Find<DeviceListView>("Production_List"); }

    // Replaces the list's contents with the single given row and flushes so the view shows it. It
    // then clicks that row to select it and focuses the list so that key clicks reach it.
    void ShowOnly(const std::vector<std::string>& device)
    {
        DeviceListModel& rows = RowsOf(List());
        EmptyRows(rows);
        TakeRow(rows, device);
        rows.Flush();
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                          List().visualRect(List().model()->index(0, 0)).center());
        List().setFocus();
    }
};

TEST_F(BrowserTest, EnterAndTheMenuOpenTheDevicesOwnPageInTheBrowser)
{
    ShowOnly({"QM7093E", "2.1.4", "False", "10.201.1.7", "255.255.255.0", "10.201.1.1",
              "02-00-00-00-00-07", "True", "80", "True", "8443"});
    // The row enables the secure page on port 8443, and Return gives the https address, as the
    // first logged argument shows.
    QTest::keyClick(&List(), Qt::Key_Return);
    ASSERT_TRUE(WaitForArguments(1));
    List().findChild<QAction*>("OpenWebPage")->trigger();
    ASSERT_TRUE(WaitForArguments(2));
    // The script appends, so the log order is the launch order: Return first, then the menu's
    // plain http page.
    EXPECT_EQ(BrowserArguments(), QStringList({"https://10.201.1.7:8443/", "http://10.201.1.7/"}));
}

TEST_F(BrowserTest, AHostileReplyOpensNothing)
{
    ShowOnly({"QM7093E", "2.1.4", "False", "javascript:alert(1)", "255.255.255.0", "10.201.1.1",
              "02-00-00-00-00-08", "True", "80", "True", "443 --new-window file:///etc/passwd"});
    QTest::keyClick(&List(), Qt::Key_Return);
    // Both menu entries are triggered; the refusal of either must leave the log empty.
    for (const char* entry : {"OpenWebPage", "OpenSecureWebPage"}) {
        List().findChild<QAction*>(entry)->trigger();
    }
    // The status label's tooltip carries the full refusal text, beginning with the rejected
    // address.
    EXPECT_TRUE(Find<QLabel>("StatusLabel")
                    .toolTip()
                    .startsWith("The web page was not opened: The IP address "
                                "\"javascript:alert(1)\" is not a dotted quad"))
        << Find<QLabel>("StatusLabel").toolTip().toStdString();
    // A good page after them reaches the stand-in, and alone: nothing was started before it.
    ShowOnly({"QM7093E", "2.1.4", "False", "10.201.1.9", "255.255.255.0", "10.201.1.1",
              "02-00-00-00-00-09", "True", "80", "False", "443"});
    List().findChild<QAction*>("OpenWebPage")->trigger();
    ASSERT_TRUE(WaitForArguments(1));
    EXPECT_EQ(BrowserArguments(), QStringList{"http://10.201.1.9/"});
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing tests needs no display, so test discovery works where Xvfb is absent.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const XServer server;
    if (server.Display().isEmpty()) {
        std::fputs("Xvfb is needed (scripts/test installs it)\n", stderr);
        return 1;
    }
    // Qt asks xdg-open first, then $BROWSER: with nothing on PATH, the stand-in is taken.
    QTemporaryDir place;
    // The log path is the script path plus ".log", which the script itself writes to through
    // "$0.log", so the two must stay in step.
    const QString browser = place.filePath(QStringLiteral("browser"));
    g_browserLog = browser + QStringLiteral(".log");
    QFile script(browser);
    // The script writes one line per argument, matching the split in BrowserArguments.
    if (!script.open(QIODevice::WriteOnly) ||
        script.write(
            "#!/bin/sh\nfor argument; do printf '%s\\n' \"$argument\"; done >> \"$0.log\"\n") < 0) {
        return 1;
    }
    // Only the owner may run it, which is enough for BROWSER to start it.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    script.close();
    QDir(place.path()).mkdir(QStringLiteral("empty"));
    qputenv("PATH", place.filePath(QStringLiteral("empty")).toLocal8Bit());
    qputenv("BROWSER", browser.toLocal8Bit());
    qunsetenv("DEFAULT_BROWSER");
    qputenv("DISPLAY", server.Display().toLocal8Bit());
    // Forces the X11 platform so the window opens on the Xvfb display set above.
    qputenv("QT_QPA_PLATFORM", "xcb");
    KeepSessionBusFromStarting();
    QApplication application(argc, argv);
    // Any error reported outside a capture fails the test that is running.
    SetErrorSink([](const QString& text) {
        ADD_FAILURE() << "error reported outside a capture: " << text.toStdString();
    });
    return RUN_ALL_TESTS();
}
