// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/probes.h"

#include <cstdio>
#include <functional>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>

// Prints "shown" the moment a window is first painted and, once the event loop has run for a
// moment more, "empty MIB" (resident memory); then runs `next`. Shared by the start-up probes,
// so that the program's window and a bare one are timed and weighed alike.
class ShownSignal final : public QObject
{
public:
    ShownSignal(QWidget& window, std::function<void()> next) : m_next(std::move(next))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_shown) {
            m_shown = true;
            std::puts("shown");
            std::fflush(stdout);
            QTimer::singleShot(0, this, [this] { Settled(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Settled()
    {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        std::printf("empty %.2f\n", ResidentMegabytes());
        std::fflush(stdout);
        m_next();
    }

    std::function<void()> m_next;
    bool m_shown = false;
};
