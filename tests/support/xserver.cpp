// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/xserver.h"

#include <filesystem>
#include <QThread>
#include <string>
#include <unistd.h>

XServer::XServer()
{
    const int display = 100 + static_cast<int>(getpid() % 800);
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral(":%1").arg(display), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24")});
    if (!m_server.waitForStarted(5000)) {
        return;
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    for (int tries = 0; tries < 100 && !std::filesystem::exists(socket); ++tries) {
        QThread::msleep(50);
    }
    if (std::filesystem::exists(socket)) {
        m_display = QStringLiteral(":%1").arg(display);
    }
}

XServer::~XServer()
{
    m_server.terminate();
    m_server.waitForFinished(5000);
}
