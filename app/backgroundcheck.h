// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <QObject>
#include <QThread>

// Work that keeps the window waiting too long to do in its own thread, asking the link who holds
// addresses say: done in a thread of its own, one job after the other. A job started again before
// it ends is superseded: it is not begun if it has not been yet, and what it found is never
// handed back.
class BackgroundCheck final : public QObject
{
    Q_OBJECT

public:
    // What a job hands back: run in this object's thread once the job is done.
    using Result = std::function<void()>;
    using Job = std::function<Result()>;

    explicit BackgroundCheck(QObject* parent = nullptr);
    // Waits for the job under way, if any; none of its result is used.
    ~BackgroundCheck() override;

    // `job` runs in the thread; it must touch only what it owns (copies) and what is safe to use
    // from another thread.
    void Start(Job job);
    void Cancel();
    bool IsRunning() const { return m_running; }

private:
    QThread m_thread;
    QObject* m_worker;
    // The job whose result is still wanted; every Start and Cancel makes a new one.
    std::atomic<std::uint64_t> m_current{0};
    bool m_running = false;
};
