// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QNetworkProxy>
#include <QUdpSocket>

// A UDP socket for the local link. Devices are reached by broadcast on the link itself, which
// no proxy can carry; consulting the system's proxy settings would only cost milliseconds at
// every bind and send.
inline std::unique_ptr<QUdpSocket> MakeLinkSocket()
{
    auto socket = std::make_unique<QUdpSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    return socket;
}
