// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QObject>

// SIGINT and SIGTERM as a signal of the event loop, so that a program stops between two steps
// of its work, never inside one: the window closes, a command ends after its last record. Made
// once the application object exists; one at a time. Where the system offers no bridge, the
// signals keep their default action.
class StopSignals final : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

signals:
    // SIGINT or SIGTERM; several that arrive together are told once, as the last of them.
    void Stopped(int signal);

private:
    // The system's side, in a file of its own for each kind of system.
    class Bridge;
    std::unique_ptr<Bridge> m_bridge;
};
