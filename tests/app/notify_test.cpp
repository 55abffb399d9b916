// SPDX-License-Identifier: GPL-3.0-or-later
// Keep searching tells the desktop of devices that appear or go, on a session bus of the
// test's own with a notification service of its own; off unless asked, and kept.
#include "app/windowsettings.h"
#include "protocol/frame.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakedevices.h"

#include <QAction>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// org.freedesktop.Notifications as a desktop offers it, keeping what it was asked to show.
class FakeNotifications final : public QDBusVirtualObject
{
public:
    // What one Notify call asked the desktop to show: its summary and its body, kept in the order
    // the calls came.
    struct Shown
    {
        QString summary;
        QString body;
    };

    // Only a Notify call with all eight of its arguments is taken; anything else returns false and
    // is left to Qt. Arguments 3 and 4 are the summary and body in the freedesktop Notify
    // signature, and the reply id is the count kept so far, so the first notification gets 1.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QList<QVariant> arguments = message.arguments();
        if (message.member() != QLatin1String("Notify") || arguments.size() != 8) {
            return false;
        }
        shown.push_back({arguments[3].toString(), arguments[4].toString()});
        connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(shown.size()))));
        return true;
    }
    // No introspection data is offered; callers reach Notify by name alone.
    QString introspect(const QString& /*path*/) const override { return {}; }

    std::vector<Shown> shown;
};

class NotifyTest : public FormTest
{
protected:
    // The order matters: the bus address must be in the environment before Open, so that the
    // window's session bus is this daemon and not the desktop's.
    void SetUp() override
    {
        // A bus daemon of the test's own, named to this process before anything uses the bus.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {"--session", "--nofork", "--nosyslog", "--print-address=1"});
        // The daemon prints its address as one line on stdout, so the first readable line is the
        // whole address; ten seconds is the limit for it to start.
        ASSERT_TRUE(m_bus.waitForReadyRead(10000)) << m_bus.errorString().toStdString();
        const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        // A named connection of its own, so TearDown can disconnect exactly this one by that name.
        m_service = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("fake-notifications")));
        ASSERT_TRUE(m_service->registerService(QStringLiteral("org.freedesktop.Notifications")));
        ASSERT_TRUE(m_service->registerVirtualObject(
            QStringLiteral("/org/freedesktop/Notifications"), &m_notifications));
        ASSERT_TRUE(m_settingsDir.isValid());
        m_settings = std::make_unique<WindowSettings>(m_settingsDir.filePath("netfindra.conf"));
        // The window opens with one fake adapter and the settings file in the temporary folder, so
        // the notify choice is written there.
        Open([] { return std::vector<HostAdapter>{FakeAdapter()}; }, m_settings.get());
        // The fake devices answer the frames the window sends, as the fixture's recording sees
        // them.
        m_devices = std::make_unique<FakeDevices>(Recording());
    }

    // Undone in reverse: devices first, then the window, then the service, and the daemon last so
    // nothing is still talking to it.
    void TearDown() override
    {
        m_devices.reset();
        Close();
        m_service->unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
        m_bus.kill();
        m_bus.waitForFinished(10000);
    }

    // The notify entry is an action held by the keep searching checkbox; it is dereferenced
    // without a check, so it must exist.
    QAction& Entry() const
    {
        return *Find<QCheckBox>("KeepSearchingCheck").findChild<QAction*>("NotifyDesktop");
    }

    FakeDevice& Add(const std::string& mac)
    {
        FakeDevice device;
        device.mac = mac;
        return m_devices->Add(device);
    }

    // Sets the watch timing, then turns keep searching on.
    void Watch()
    {
        Form().SetWatchTiming(40, 2);
        Find<QCheckBox>("KeepSearchingCheck").setChecked(true);
    }

    QProcess m_bus;
    std::unique_ptr<QDBusConnection> m_service;
    FakeNotifications m_notifications;
    QTemporaryDir m_settingsDir;
    std::unique_ptr<WindowSettings> m_settings;
    std::unique_ptr<FakeDevices> m_devices;
};

TEST_F(NotifyTest, DevicesThatAppearAndGoAreNotifiedOnlyOnceAskedAndTheChoiceIsKept)
{
    // Notifying is off until the user asks for it.
    ASSERT_FALSE(Entry().isChecked());
    Watch();
    Add("02-00-00-00-00-01");
    // More than three further discovery rounds after the device was added give time for a
    // notification that, while off, must never come.
    const std::size_t sent = Recording().SentOf(cmdDiscover).size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Recording().SentOf(cmdDiscover).size() > sent + 3; }));
    EXPECT_TRUE(m_notifications.shown.empty());

    // Silencing the device makes it go on the next rounds; its address is in the summary.
    Entry().setChecked(true);
    (*m_devices)[0].silent = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_notifications.shown.size() == 1; }));
    EXPECT_EQ(m_notifications.shown[0].summary, "02-00-00-00-00-01 is gone (10.201.1.20)");
    // A burst is one notification, each device a line of it, its texts never markup.
    (*m_devices)[0].silent = false;
    // The second device's name holds markup characters, which the body shows escaped.
    Add("02-00-00-00-00-<b>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_notifications.shown.size() == 2; }));
    EXPECT_EQ(m_notifications.shown[1].summary, "2 devices appeared or went");
    EXPECT_EQ(m_notifications.shown[1].body.split('\n'),
              (QStringList{"02-00-00-00-00-01 is back (10.201.1.20)",
                           "02-00-00-00-00-&lt;b&gt; appeared (10.201.1.20)"}));

    // Kept for the next window.
    m_devices.reset();
    // Reopening with the same settings shows the choice was kept; unchecking is then read back
    // from a fresh settings object on the same file.
    Close();
    Open([] { return std::vector<HostAdapter>{FakeAdapter()}; }, m_settings.get());
    EXPECT_TRUE(Entry().isChecked());
    Entry().setChecked(false);
    EXPECT_FALSE(WindowSettings(m_settingsDir.filePath("netfindra.conf")).Notifying());
}

} // namespace
