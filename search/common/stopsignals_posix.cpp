// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/common/logging.h"
#include "search/common/stopsignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <QSocketNotifier>
#include <unistd.h>

namespace {

// The pipe's write end, which Notify uses; -1 while no bridge is up. It is a global because a
// signal handler receives nothing but the signal number.
int g_writeEnd = -1;

extern "C" void Notify(int signal)
{
    // Only the low byte of the number is sent, and SIGINT and SIGTERM fit in it.
    const auto byte = static_cast<char>(signal);
    // Nothing else is safe in a handler; a full pipe has a stop waiting already.
    [[maybe_unused]] const ssize_t written = write(g_writeEnd, &byte, 1);
}

void Handle(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

} // namespace

// A self-pipe: the handler, on whichever thread the signal lands, writes the signal's number;
// the event loop reads it.
class StopSignals::Bridge final
{
public:
    explicit Bridge(StopSignals& owner)
    {
        // Non-blocking ends keep the handler's write from hanging on a full pipe and let the drain
        // loop end when the pipe is empty. O_CLOEXEC keeps both ends out of child processes.
        if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            qCWarning(lcSearch) << "no stop-signal bridge:" << qt_error_string(errno);
            // With no pipe, no handler is installed and the signals keep their default action.
            return;
        }
        // Set before the handlers go in, so any signal they catch has a pipe to write to.
        g_writeEnd = m_pipe[1];
        m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &owner, [this, &owner] {
            char bytes[16];
            int signal = 0;
            // Drains every byte that is waiting but keeps only the last, so several signals
            // arriving together produce one Stopped.
            for (ssize_t got; (got = read(m_pipe[0], bytes, sizeof bytes)) > 0;) {
                signal = static_cast<unsigned char>(bytes[got - 1]);
            }
            if (signal != 0) {
                emit owner.Stopped(signal);
            }
        });
        Handle(SIGINT, Notify);
        Handle(SIGTERM, Notify);
    }
    ~Bridge()
    {
        // A bridge whose pipe failed installed nothing, so there is nothing to undo.
        if (m_pipe[0] < 0) {
            return;
        }
        // Handlers are reset and g_writeEnd cleared before the pipe closes, so a late signal
        // cannot write to a closed or reused descriptor.
        Handle(SIGINT, SIG_DFL);
        Handle(SIGTERM, SIG_DFL);
        g_writeEnd = -1;
        // The notifier goes before the descriptor it watches is closed.
        m_notifier.reset();
        close(m_pipe[0]);
        close(m_pipe[1]);
    }
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

private:
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

StopSignals::StopSignals(QObject* parent)
    : QObject(parent), m_bridge(std::make_unique<Bridge>(*this))
{}

StopSignals::~StopSignals() = default;
