// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/common/stopsignals.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <QMetaObject>
#include <windows.h>

namespace {

// The console's events as the signals a POSIX program would get: Ctrl+C is SIGINT; Ctrl+Break,
// a closed console, a logoff or a shutdown ask the program to end, as SIGTERM does.
int SignalOf(DWORD event)
{
    return event == CTRL_C_EVENT ? SIGINT : SIGTERM;
}

std::mutex g_lock;
StopSignals* g_owner = nullptr;
std::atomic<int> g_pending{0};

// The system calls this on a thread of its own, so it may take a lock and post an event.
BOOL WINAPI Notify(DWORD event)
{
    const std::scoped_lock lock(g_lock);
    if (g_owner == nullptr) {
        return FALSE;
    }
    // Only the first of several that arrive together posts; the event loop takes the last.
    if (g_pending.exchange(SignalOf(event)) == 0) {
        StopSignals* owner = g_owner;
        QMetaObject::invokeMethod(
            owner,
            [owner] {
                if (const int signal = g_pending.exchange(0); signal != 0) {
                    emit owner->Stopped(signal);
                }
            },
            Qt::QueuedConnection);
    }
    return TRUE;
}

} // namespace

class StopSignals::Bridge final
{
public:
    explicit Bridge(StopSignals& owner)
    {
        {
            const std::scoped_lock lock(g_lock);
            g_owner = &owner;
            g_pending = 0;
        }
        SetConsoleCtrlHandler(Notify, TRUE);
    }
    ~Bridge()
    {
        SetConsoleCtrlHandler(Notify, FALSE);
        const std::scoped_lock lock(g_lock);
        g_owner = nullptr;
    }
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;
};

StopSignals::StopSignals(QObject* parent)
    : QObject(parent), m_bridge(std::make_unique<Bridge>(*this))
{}

StopSignals::~StopSignals() = default;
