// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/devicelistview.h"
#include "app/statusline.h"
#include "app/viewrows.h"
#include "lists/devicelistmodel.h"
#include "protocol/frame.h"
#include "search/transport/udplink.h"
#include "tests/app/formfixture.h"
#include "tests/support/devicesim.h"
#include "tests/support/isolation.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUdpSocket>
#include <set>
#include <string>
#include <vector>

// One tab of the window and what its family's simulated devices look like.
struct Tab
{
    const char* name;
    int index;
    const char* refresh;
    const char* list;
    const char* configure;

    DeviceFamily family;
    const char* simulated; // --family of the simulator
};

inline const Tab kJsonTab{"json", 0, "Refresh", "Production_List", "Configure", DeviceFamily::Json,
                          "json"};
inline const Tab kTextTab{"text", 1, "SPRefresh", "SPListView", "SPConfigure", DeviceFamily::Text,
                          "text"};

inline void PrintTo(const Tab& tab, std::ostream* out)
{
    *out << tab.name << " tab";
}

// The window over the host's real adapters and sockets inside the pc namespace of
// scripts/testnet, with simulated devices behind its veth pairs.
class WindowOnTestNetwork : public FormTest
{
protected:
    void SetUp() override
    {
        // The window owns UDP sockets: it may only exist inside the test network.
        REQUIRE_ISOLATED_NETWORK();
        FormTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Open(TakeHostAdapters);
        Form().activateWindow();
        QApplication::setActiveWindow(&Form());
        // The simulators answer at once: a search is over once they have been quiet a moment.
        Form().findChild<StatusLine*>()->SetTimings({kQuietMs});
        // Loss-free links: one request a search, so the frames a device hears can be counted.
        // The rounds' own cases set them again.
        Search().SetRounds({1, 0});
    }

    std::unique_ptr<::Link> MakeLink() override { return std::make_unique<UdpLink>(); }

    static constexpr qint64 kQuietMs = 300;

    static std::string Env(const char* name) { return TestNetVariable(name); }

    static std::unique_ptr<DeviceSim> Devices(int network, std::vector<std::string> options)
    {
        return SimulatedDevices(network, std::move(options));
    }

    void ChooseAdapter(const QString& name)
    {
        auto& box = Find<QComboBox>("AdapterList");
        const int index = box.findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        box.setCurrentIndex(index);
    }

    // Searches from the tab of `list` through nfeth0 and waits for `rows` rows.
    void SearchFor(int tab, const std::string& refresh, const std::string& list, std::size_t rows)
    {
        Find<QTabWidget>("PageControl1").setCurrentIndex(tab);
        ChooseAdapter("nfeth0");
        Click(refresh);
        ASSERT_TRUE(WaitFor([&] { return Rows(list).rowCount() == static_cast<int>(rows); }));
    }

    QLineEdit& Edit(const std::string& name) { return Find<QLineEdit>(name); }

    QLabel& Status() { return Find<QLabel>("StatusLabel"); }
    QString StatusText() { return Status().accessibleDescription(); }

    void Click(const std::string& button)
    {
        QTest::mouseClick(&Find<QPushButton>(button), Qt::LeftButton);
    }

    void ClickRow(const std::string& list, int row)
    {
        auto& view = Find<DeviceListView>(list);
        const QRect place = view.visualRect(view.model()->index(row, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, place.center());
    }

    DeviceListModel& Rows(const std::string& list) { return RowsOf(Find<DeviceListView>(list)); }

    // Runs the event loop until `done` holds or the time is up; says whether it holds.
    static bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }

    // Waits until the search under way is over: no reply has come for a while, so whatever the
    // devices answered has been taken in.
    bool WaitForSearchOver()
    {
        return WaitFor([this] { return !StatusText().startsWith("Searching on"); });
    }

    // Sends the window's listener at `address` a frame of another run and waits until it has been
    // dropped: whatever was sent there before it has been handled.
    bool WaitUntilHandled(const QString& address)
    {
        const ReplyRouter& router = Rows("Production_List").Router();
        const std::size_t before = router.Drops().otherInstance;
        const auto other = static_cast<std::uint32_t>(Form().InstanceID()) ^ 0x40000000u;
        SendToListener(BuildFrame(cmdDiscover, other, "marker"), address);
        return WaitFor([&] { return router.Drops().otherInstance > before; });
    }

    // What the simulator has received, up to a marker the test sends it now: anything the window
    // sent before has arrived by the time the marker has.
    static std::vector<std::string> ReceivedBy(const DeviceSim& devices, const std::string& address)
    {
        static int markers = 0;
        const std::string marker = kMarker + std::to_string(++markers);
        QUdpSocket sender;
        EXPECT_EQ(sender.writeDatagram(marker.data(), static_cast<qint64>(marker.size()),
                                       QHostAddress(QString::fromStdString(address)), kDevicePort),
                  static_cast<qint64>(marker.size()));
        std::vector<std::string> lines;
        EXPECT_TRUE(WaitFor([&] {
            lines = devices.LogLines();
            return !lines.empty() && lines.back() == Hex(marker);
        }));
        // Markers sent before are no datagrams of the window's either.
        std::erase_if(lines,
                      [](const std::string& line) { return line.starts_with(Hex(kMarker)); });
        return lines;
    }

    // The configuration frames the only simulator of dev1 has received, as the hex lines of its
    // log.
    std::set<std::string> ConfigurationsReceived(const DeviceSim& devices)
    {
        std::set<std::string> frames;
        const std::string discovery = DiscoveryHex();
        for (const std::string& line : ReceivedBy(devices, Env("NETFINDRA_DEV1_ADDR"))) {
            if (line != discovery) {
                frames.insert(line);
            }
        }
        return frames;
    }

    static constexpr const char* kMarker = "netfindra test marker ";

    // Sends a datagram to the window's listener from inside the pc namespace.
    static void SendToListener(const std::string& bytes, const QString& address)
    {
        QUdpSocket sender;
        ASSERT_EQ(sender.writeDatagram(bytes.data(), static_cast<qint64>(bytes.size()),
                                       QHostAddress(address), kReplyPort),
                  static_cast<qint64>(bytes.size()));
    }

    static std::string Hex(const std::string& bytes) { return DeviceSim::LogLineOf(bytes); }

    std::string DiscoveryHex() const
    {
        return Hex(BuildFrame(cmdDiscover, static_cast<std::uint32_t>(Form().InstanceID()), ""));
    }
};
