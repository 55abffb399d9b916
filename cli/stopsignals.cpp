// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stopsignals.h"

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// The handler cannot reach the object, so the write end is kept in this global; that allows one
// StopSignals at a time.
int g_writeEnd = -1;

extern "C" void Notify(int signal)
{
    // The signal number goes through the pipe as one byte; a full non-blocking pipe makes the
    // write fail instead of blocking the handler.
    const auto byte = static_cast<char>(signal);
    // Nothing else is safe in a handler; a full pipe has a stop waiting already.
    [[maybe_unused]] const ssize_t written = write(g_writeEnd, &byte, 1);
}

void Handle(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error(tr("cannot make a pipe for the stop signals").toStdString());
    }
    g_writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        int signal = 0;
        // Reads until the non-blocking read fails, so several signals give one Stopped carrying
        // the last number.
        for (ssize_t got; (got = read(m_pipe[0], bytes, sizeof bytes)) > 0;) {
            signal = static_cast<unsigned char>(bytes[got - 1]);
        }
        if (signal != 0) {
            emit Stopped(signal);
        }
    });
    Handle(SIGINT, Notify);
    Handle(SIGTERM, Notify);
}

StopSignals::~StopSignals()
{
    // Default handling is restored before the pipe closes, so no signal writes to a closed
    // descriptor.
    Handle(SIGINT, SIG_DFL);
    Handle(SIGTERM, SIG_DFL);
    g_writeEnd = -1;
    close(m_pipe[0]);
    close(m_pipe[1]);
}
