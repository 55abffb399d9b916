// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/eventhooks.h"

#include "cli/commands.h"

#include <cstdio>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <utility>

namespace {

// The context of this file's texts in the translations.
struct HookTexts
{
    Q_DECLARE_TR_FUNCTIONS(HookTexts)
};

} // namespace

EventHooks::EventHooks(HookCommand command, QObject* parent)
    : QObject(parent), m_command(std::move(command))
{
    // One timer serves every hook. StartNext starts it and Done stops it, so it fires only while a
    // hook runs past timeoutMs.
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(m_command.timeoutMs);
    // This only marks the kill. The process then ends, and finished reaches Ended, which reads
    // m_timedOut to say the timeout rather than a signal.
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (m_process != nullptr) {
            m_timedOut = true;
            m_process->kill();
        }
    });
}

EventHooks::~EventHooks()
{
    if (m_process != nullptr) {
        // Disconnected first so that the finished a kill brings does not reach Ended during
        // destruction. The wait lasts at most five seconds.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

void EventHooks::Take(HookEvent event)
{
    // The count includes the hook that is running, so at most kMostWaiting events are held; later
    // ones are dropped, each with its own message.
    if (m_waiting.size() >= kMostWaiting) {
        qCDebug(lcCli) << "a hook's event was not queued:" << event.kind << event.mac;
        Say(HookTexts::tr("the hook is %1 events behind, so it is not run for %2 of %3")
                .arg(m_waiting.size())
                .arg(event.kind, event.mac));
        return;
    }
    m_waiting.push_back(std::move(event));
    // While a hook runs, Done starts the next one when that hook ends; only an idle queue needs a
    // start here.
    if (m_process == nullptr) {
        StartNext();
    }
}

std::size_t EventHooks::Pending() const
{
    return m_waiting.size();
}

void EventHooks::Abandon()
{
    if (m_waiting.empty()) {
        return;
    }
    Say(HookTexts::tr("the hook was not run, or not to its end, for %n event(s)", nullptr,
                      static_cast<int>(m_waiting.size())));
    m_waiting.clear();
    if (m_process != nullptr) {
        // Disconnected before the kill so that finished cannot reach Ended and Done, which pop the
        // front of the queue that was just cleared.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process->deleteLater();
        m_process = nullptr;
    }
    m_timeout.stop();
    emit Idle();
}

QString EventHooks::Naming() const
{
    // Called only while a hook holds the front of the queue; an empty queue has no front.
    const HookEvent& event = m_waiting.front();
    return HookTexts::tr("%1 of %2").arg(event.kind, event.mac);
}

void EventHooks::StartNext()
{
    if (m_waiting.empty()) {
        emit Idle();
        return;
    }
    const HookEvent& event = m_waiting.front();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NETFINDRA_EVENT"), event.kind);
    environment.insert(QStringLiteral("NETFINDRA_MAC"), event.mac);
    environment.insert(QStringLiteral("NETFINDRA_IP"), event.ip);
    m_process = new QProcess(this);
    m_process->setProcessEnvironment(environment);
    // Whatever the hook prints is for people: the records on standard output stay records.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // With the channels merged, this also carries the hook's standard error, and all of it goes to
    // this program's standard error.
    connect(m_process, &QProcess::readyReadStandardOutput, this, [this] {
        const QByteArray text = m_process->readAllStandardOutput();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    });
    connect(m_process, &QProcess::finished, this, &EventHooks::Ended);
    // Queued: a start that fails may say so inside start() itself.
    QProcess* const process = m_process;
    connect(
        m_process, &QProcess::errorOccurred, this,
        [this, process](QProcess::ProcessError error) {
            // A queued error can arrive after Done has moved on to another process; only an error
            // about the current process is acted on.
            if (process == m_process) {
                Failed(error);
            }
        },
        Qt::QueuedConnection);
    m_timedOut = false;
    m_process->start(m_command.program, m_command.arguments);
    // A failed start leaves the process NotRunning and nothing is written; the queued
    // FailedToStart then reaches Failed and Done.
    if (m_process->state() != QProcess::NotRunning) {
        // Kept until the hook has started; a hook that reads none of it loses nothing of ours.
        m_process->write(event.record);
        m_process->closeWriteChannel();
    }
    m_timeout.start();
}

void EventHooks::Ended(int code, QProcess::ExitStatus status)
{
    qCDebug(lcCli) << "hook for" << Naming() << "ended:" << status << code;
    // A killed hook can also end as CrashExit, so the timeout is checked first. With timeoutMs at
    // 60000 the message says 60 s.
    if (m_timedOut) {
        Say(HookTexts::tr("the hook for %1 ran longer than %2 s and was killed")
                .arg(Naming())
                .arg(m_command.timeoutMs / 1000.0));
    } else if (status == QProcess::CrashExit) {
        Say(HookTexts::tr("the hook for %1 ended by a signal").arg(Naming()));
    } else if (code != 0) {
        Say(HookTexts::tr("the hook for %1 exited with status %2").arg(Naming()).arg(code));
    }
    Done();
}

void EventHooks::Failed(QProcess::ProcessError error)
{
    // Every other error is followed by finished.
    if (error != QProcess::FailedToStart) {
        return;
    }
    qCDebug(lcCli) << "hook for" << Naming() << "not started:" << m_process->errorString();
    Say(HookTexts::tr("the hook %1 could not be started for %2: %3")
            .arg(m_command.program, Naming(), m_process->errorString()));
    Done();
}

// Ended and Failed both end a hook through here. It frees the process and moves the queue on, so
// the front of m_waiting and m_process stay paired.
void EventHooks::Done()
{
    m_timeout.stop();
    m_process->disconnect(this);
    // deleteLater rather than delete, because Done may run inside the process's own finished
    // signal.
    m_process->deleteLater();
    m_process = nullptr;
    m_waiting.pop_front();
    StartNext();
}
