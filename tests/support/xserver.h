// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

// A private X server (Xvfb) for tests that need a real one, on a display number of this process's
// own; stopped with the object.
class XServer final
{
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when the server did not start.
    const QString& Display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};
