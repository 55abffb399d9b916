// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <QApplication>
#include <QSocketNotifier>
#include <QStyle>
#include <string>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>
#endif

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

constexpr const char* kHelp =
    "Usage: netfindra [--help | --version]\n"
    "Finds QM7093E (JSON) and QM7093 (text) devices on the local network and changes their\n"
    "IPv4 settings, in a window: pick an adapter, press Refresh on a family's tab, pick a row,\n"
    "edit its settings and press Configure.\n"
    "\n"
    "The window takes no options but these two:\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "For scripts and hosts without a desktop, the same searches and configurations are in\n"
    "netfindra-cli (see netfindra-cli --help).\n";

} // namespace

std::optional<int> TakeCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    if (argc <= 1) {
        return std::nullopt;
    }
    const std::string argument = argv[1];
    if (argc == 2 && (argument == "--help" || argument == "-h")) {
        std::fputs(kHelp, out);
        return 0;
    }
    if (argc == 2 && argument == "--version") {
        std::fputs("netfindra " NETFINDRA_VERSION "\n", out);
        return 0;
    }
    const std::string refused = argument == "--help" || argument == "-h" || argument == "--version"
                                    ? std::string{argv[2]}
                                    : argument;
    std::fprintf(err, "netfindra: unknown argument '%s' (netfindra --help tells what it takes)\n",
                 refused.c_str());
    return 2;
}

bool HasDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

void KeepSessionBusFromStarting()
{
#ifdef Q_OS_LINUX
    if (IsSet("DBUS_SESSION_BUS_ADDRESS")) {
        return;
    }
    // Where a session bus listens when none is named.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    if (runtime != nullptr && *runtime != '\0' &&
        std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ignored)) {
        return;
    }
    // An address of no transport: D-Bus reports it unreachable instead of auto-launching a bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
#endif
}

TerminationSignals::TerminationSignals()
{
#ifdef Q_OS_LINUX
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    // Threads started from now on inherit the mask: the signals wait for the descriptor.
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    m_fd = signalfd(-1, &blocked, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_fd < 0) {
        pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    }
#endif
}

void TerminationSignals::QuitOnThem()
{
#ifdef Q_OS_LINUX
    if (m_fd < 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [fd = m_fd] {
        signalfd_siginfo info{};
        while (read(fd, &info, sizeof info) == sizeof info) {
        }
        QApplication::closeAllWindows();
        QApplication::quit();
    });
#endif
}

WindowPlace PlaceWindow(QSize design, QRect available)
{
    if (design.width() > available.width() || design.height() > available.height()) {
        return {available, true};
    }
    return {QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, design, available), false};
}
