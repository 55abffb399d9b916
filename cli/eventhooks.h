// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

// The program `watch --exec` runs for each event: started as named, never through a shell.
struct HookCommand
{
    QString program;
    QStringList arguments;
    int timeoutMs = 60000; // a hook still running then is killed
};

// One event as its hook gets it: the record on standard input, the rest in the environment.
struct HookEvent
{
    QString kind;
    QString mac;
    QString ip;
    QByteArray record;
};

// Runs a hook for each event, one at a time in the order the events came, while the watch goes
// on: a slow hook makes the next events wait in a queue, never the watch. Each ending that is
// not a success is said on standard error; every ending is logged.
class EventHooks final : public QObject
{
    Q_OBJECT

public:
    // Events past this many waiting are not queued, and each is said: a hook this far behind
    // would tell of a network long changed.
    static constexpr std::size_t kMostWaiting = 1000;

    explicit EventHooks(HookCommand command, QObject* parent = nullptr);
    // A hook still running is killed.
    ~EventHooks() override;
    EventHooks(const EventHooks&) = delete;
    EventHooks& operator=(const EventHooks&) = delete;

    void Take(HookEvent event);
    // The events whose hooks have not ended: the one running and those waiting.
    std::size_t Pending() const;
    // Kills the hook running and forgets those waiting, saying how many were not run.
    void Abandon();

signals:
    // The last hook ended, and none waits.
    void Idle();

private:
    void StartNext();
    void Ended(int code, QProcess::ExitStatus status);
    void Failed(QProcess::ProcessError error);
    void Done();
    // "appeared of 02-00-…", for messages.
    QString Naming() const;

    HookCommand m_command;
    std::deque<HookEvent> m_waiting; // the first is running while m_process is
    QProcess* m_process = nullptr;
    QTimer m_timeout;
    bool m_timedOut = false;
};
