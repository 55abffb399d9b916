// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/xserver.h"

#include <QElapsedTimer>

XServer::XServer()
{
    // Xvfb picks a free display itself and writes its number to standard output once it takes
    // clients: no guessing a number, no polling for its socket.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24")});
    if (!m_server.waitForStarted(5000)) {
        return;
    }
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains('\n') && waited.elapsed() < 10000 &&
           m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(static_cast<int>(10000 - waited.elapsed()));
        said += m_server.readAllStandardOutput();
    }
    bool number = false;
    const int display = said.trimmed().toInt(&number);
    if (said.contains('\n') && number) {
        m_display = QStringLiteral(":%1").arg(display);
    }
}

XServer::~XServer()
{
    m_server.terminate();
    m_server.waitForFinished(5000);
}
