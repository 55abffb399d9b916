// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktopnotifier.h"
#include "app/errorreport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

bool CanNotifyDesktop()
{
    return true;
}

void NotifyDesktop(const QString& summary, const QString& body)
{
    // A notification goes to the user's session bus, never to the system bus.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCDebug(lcWindow) << "no session bus for a notification:" << bus.lastError().message();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The body is markup to some servers: the device's texts must not be.
    QString plain = body.toHtmlEscaped();
    // The Notify arguments in order: app name, replaces-id 0 for a new notification, icon name,
    // summary, escaped body, no actions, no hints, and expire timeout -1 for the server's default.
    call << QStringLiteral("Netfindra") << 0u << QStringLiteral("org.netfindra.Netfindra")
         << summary << plain << QStringList() << QVariantMap() << -1;
    // asyncCall returns at once; the watcher lives until the reply comes and then deletes itself.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* done) {
            // A successful reply is the notification's id, which nothing here keeps.
            if (const QDBusPendingReply<uint> reply = *done; reply.isError()) {
                qCDebug(lcWindow) << "the desktop took no notification:" << reply.error().message();
            }
            done->deleteLater();
        });
}
