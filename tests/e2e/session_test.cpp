// SPDX-License-Identifier: GPL-3.0-or-later
// The real window on a real X server (Xvfb) with no session bus, closed as a desktop closes it:
// nothing it started may outlive it.
#include "tests/support/isolation.h"
#include "tests/support/xserver.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// The process ids of every running program of this name.
std::set<int> ProcessesNamed(const std::string& name)
{
    std::set<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        if (std::getline(comm, command) && command == name) {
            found.insert(std::stoi(entry.path().filename().string()));
        }
    }
    return found;
}

TEST(Session, NothingTheWindowStartedOutlivesItWithoutASessionBus)
{
    REQUIRE_ISOLATED_NETWORK();
    const XServer server;
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb is needed (scripts/test installs it)";

    const std::set<int> busesBefore = ProcessesNamed("dbus-daemon");
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("DISPLAY"), server.Display());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess window;
    window.setProcessEnvironment(environment);
    window.setChildProcessModifier([] { setsid(); }); // a process group of its own
    window.start(QStringLiteral(NETFINDRA_WINDOW_PATH), {});
    ASSERT_TRUE(window.waitForStarted(5000));
    const auto group = static_cast<pid_t>(window.processId());
    // Long enough for the window to be up and its accessibility bridge to look for a bus.
    QThread::msleep(2500);
    ASSERT_EQ(window.state(), QProcess::Running) << window.readAllStandardError().toStdString();

    kill(group, SIGTERM);
    ASSERT_TRUE(window.waitForFinished(10000));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);
    QThread::msleep(200);
    errno = 0;
    EXPECT_EQ(kill(-group, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "a process of the window's group is still running";
    EXPECT_EQ(ProcessesNamed("dbus-daemon"), busesBefore);
}

} // namespace
