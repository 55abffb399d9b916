// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/backgroundcheck.h"

#include <utility>

// The worker lives in m_thread, so each lambda queued to it runs there, one at a time. The
// finished connection releases the worker once the thread has stopped.
BackgroundCheck::BackgroundCheck(QObject* parent) : QObject(parent), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("netfindra-check"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

BackgroundCheck::~BackgroundCheck()
{
    // Cancel comes first, so a queued job that has not begun, and any result already posted back,
    // are dropped. Quit and wait then end the thread.
    Cancel();
    m_thread.quit();
    m_thread.wait();
}

void BackgroundCheck::Start(Job job)
{
    // Each Start takes a new number, and the job and its result go on only while m_current still
    // equals it. Example: Start gives 1 and a second Start gives 2. Job 1 returns at once if it
    // has not begun; if it has, its result is skipped.
    const std::uint64_t mine = ++m_current;
    m_running = true;
    QMetaObject::invokeMethod(
        m_worker,
        [this, mine, job = std::move(job)] {
            if (m_current != mine) {
                return; // superseded before it began
            }
            Result result = job();
            // Posted before this thread takes the next job, so results come back in order.
            QMetaObject::invokeMethod(
                this,
                [this, mine, result = std::move(result)] {
                    if (m_current != mine) {
                        return;
                    }
                    m_running = false;
                    result();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BackgroundCheck::Cancel()
{
    ++m_current;
    m_running = false;
}
