// SPDX-License-Identifier: GPL-3.0-or-later
// The window starts as it was left: a table of restarts.
#include "app/windowsettings.h"
#include "tests/app/formfixture.h"

#include <functional>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Each Run builds a new WindowSettings over the same file in a temporary folder, standing in for a
// fresh process reading what the previous one left.
class SettingsTest : public FormTest
{
protected:
    // The folder and the file in it are removed when the fixture is destroyed, so no run touches
    // the user's own settings.
    QString File() const { return m_folder.filePath(QStringLiteral("netfindra.conf")); }

    // A run: the window over `host`, with the settings file read anew, as a new process would.
    TForm1& Run(const std::vector<TAdapterInfo>& host, bool reset = false)
    {
        // Any window of the previous run is closed before the settings object it was given is
        // replaced.
        Close();
        m_settings = std::make_unique<WindowSettings>(File());
        // Clearing right after reading is how the --reset-settings case is modelled: the file's
        // values are dropped before the window is built.
        if (reset) {
            m_settings->Clear();
        }
        TForm1& form = Open(FakeHost(host), m_settings.get());
        // Waiting for the window to be exposed lets its geometry settle before the cases read or
        // change it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        return form;
    }

    // Ends the run as the user does, by closing the window.
    void End()
    {
        // Closed as the user would close it, then the fixture's Close, and the settings last, the
        // reverse of Run's order.
        Form().close();
        Close();
        m_settings.reset();
    }

    QString Status() const { return Find<QLabel>("StatusLabel").text(); }
    // True between Run and End; some cases' leave calls End itself, so the loop must not end the
    // run a second time.
    bool Running() const { return m_settings != nullptr; }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<WindowSettings> m_settings;
};

TEST_F(SettingsTest, TheWindowStartsAsItWasLeft)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Inside the available area: 40 right and 30 down from its corner, 1000x500.
    const QRect kept(screen.topLeft() + QPoint(40, 30), QSize(1000, 500));
    // Leaves out ThreeAdapters()[1]; "adapter gone" expects the second run to fall back to enp3s0
    // and say so in the status.
    const std::vector<TAdapterInfo> withoutWireless = {ThreeAdapters()[0], ThreeAdapters()[2]};
    const struct Case
    {
        const char* name;
        // Runs while the first run's window is open; the cases that edit the file call End first,
        // so the window is gone before the file is changed.
        std::function<void()> leave;    // what the first run changes, or writes
        std::vector<TAdapterInfo> host; // the second run's
        bool reset;                     // --reset-settings
        QString adapter;                // chosen in the second run
        int tab;
        // -1 expects no sort indicator at all; then the order is not compared.
        int sortColumn;
        Qt::SortOrder order;
        // 70 is what every case expects when no width was kept.
        int firstWidth; // of the JSON list's first column
        bool placeKept;
        QString status; // of the first tab, empty when not looked at
    } cases[] = {
        {"adapter kept",
         [this] { Find<QComboBox>("AdapterList").setCurrentIndex(1); },
         ThreeAdapters(),
         false,
         "wlp2s0",
         0,
         -1,
         Qt::AscendingOrder,
         70,
         false,
         {}},
        {"adapter gone", [this] { Find<QComboBox>("AdapterList").setCurrentIndex(1); },
         withoutWireless, false, "enp3s0", 0, -1, Qt::AscendingOrder, 70, false,
         "wlp2s0, chosen last time, is not on this computer: searching on enp3s0"},
        {"tab, sorting and widths kept",
         [this] {
             Find<QTabWidget>("PageControl1").setCurrentIndex(1);
             Find<DeviceListView>("Production_List")
                 .sortByColumn(static_cast<int>(JsonColumn::IpAddress), Qt::DescendingOrder);
             // The width of 50 is expected back in the second run, along with the tab and the
             // descending sort.
             Find<DeviceListView>("Production_List").header()->resizeSection(0, 50);
         },
         ThreeAdapters(),
         false,
         "enp3s0",
         1,
         static_cast<int>(JsonColumn::IpAddress),
         Qt::DescendingOrder,
         50,
         false,
         {}},
        {"place kept",
         [this, &kept] { Form().setGeometry(kept); },
         ThreeAdapters(),
         false,
         "enp3s0",
         0,
         -1,
         Qt::AscendingOrder,
         70,
         true,
         {}},
        {"place off every screen after a screen change",
         [this, &screen] {
             // Placed and then ended first, so the geometry is then overwritten with an x 100
             // pixels past the screen's right edge; the window must fall back to its default
             // placement.
             Form().setGeometry(QRect(screen.topLeft() + QPoint(40, 30), QSize(1000, 500)));
             End();
             // QSettings writes its changes by the time it is destroyed at the end of the lambda,
             // before the second Run reads the file.
             QSettings file(File(), QSettings::IniFormat);
             file.setValue("window/geometry",
                           QStringList{QString::number(screen.right() + 100), "20", "1000", "500"});
         },
         ThreeAdapters(),
         false,
         "enp3s0",
         0,
         -1,
         Qt::AscendingOrder,
         70,
         false,
         {}},
        {"a place smaller than the window can be",
         [this, &screen] {
             End();
             QSettings file(File(), QSettings::IniFormat);
             // A 1x1 geometry, which the window must refuse in favour of its default placement.
             file.setValue("window/geometry",
                           QStringList{QString::number(screen.left() + 40),
                                       QString::number(screen.top() + 30), "1", "1"});
         },
         ThreeAdapters(),
         false,
         "enp3s0",
         0,
         -1,
         Qt::AscendingOrder,
         70,
         false,
         {}},
        {"a file of nonsense",
         [this] {
             End();
             QFile file(File());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // An unclosed section header, control and 0xff bytes, words where numbers are
             // expected and a malformed rectangle; every value must fall back to its default.
             file.write("[General\nadapter=\"\x01\xff\ntab=nine\n[list-json]\nsort-column=99\n"
                        "sort-order=sideways\nwidths=1, two, -3\nwindow/geometry=@Rect(x)\n\0\0");
         },
         ThreeAdapters(),
         false,
         "enp3s0",
         0,
         -1,
         Qt::AscendingOrder,
         70,
         false,
         {}},
        {"every value out of range",
         [this] {
             End();
             QSettings file(File(), QSettings::IniFormat);
             // Each value is readable but out of range (an empty adapter, tab 7, sort column 11,
             // eleven widths of zero, a negative width), and each must give way to its default.
             file.setValue("adapter", "");
             file.setValue("tab", 7);
             file.setValue("list-json/sort-column", 11);
             file.setValue("list-json/sort-order", "descending");
             file.setValue("list-json/widths", QStringList(11, "0"));
             file.setValue("window/geometry", QStringList{"10", "10", "-5", "400"});
         },
         ThreeAdapters(),
         false,
         "enp3s0",
         0,
         -1,
         Qt::AscendingOrder,
         70,
         false,
         {}},
        {"--reset-settings",
         [this] {
             // Changes the second run must not show, because it clears what was saved.
             Find<QComboBox>("AdapterList").setCurrentIndex(1);
             Find<QTabWidget>("PageControl1").setCurrentIndex(1);
             Find<DeviceListView>("Production_List").sortByColumn(2, Qt::AscendingOrder);
         },
         ThreeAdapters(),
         true,
         "enp3s0",
         0,
         -1,
         Qt::AscendingOrder,
         70,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no file, so the first run shows the default placement and adapter.
        QFile::remove(File());
        Run(ThreeAdapters());
        // Kept so that cases whose place must not be kept can expect exactly this default.
        const QRect placed = Form().geometry(); // as a window with no settings is placed
        c.leave();
        if (Running()) {
            End();
        }
        TForm1& form = Run(c.host, c.reset);
        EXPECT_EQ(Find<QComboBox>("AdapterList").currentText(), c.adapter);
        EXPECT_EQ(Find<QTabWidget>("PageControl1").currentIndex(), c.tab);
        const QHeaderView& header = *Find<DeviceListView>("Production_List").header();
        EXPECT_EQ(header.sortIndicatorSection(), c.sortColumn);
        if (c.sortColumn >= 0) {
            EXPECT_EQ(header.sortIndicatorOrder(), c.order);
        }
        EXPECT_EQ(header.sectionSize(0), c.firstWidth);
        EXPECT_EQ(form.geometry(), c.placeKept ? kept : placed);
        if (!c.status.isEmpty()) {
            Find<QTabWidget>("PageControl1").setCurrentIndex(0);
            // The status may wrap across lines, so line breaks are replaced by spaces before
            // comparing.
            EXPECT_EQ(Status().replace(QLatin1Char('\n'), QLatin1Char(' ')), c.status);
        }
        End();
    }
}

} // namespace

namespace {

#ifdef Q_OS_UNIX
// Settings are written by replacing the file, so anything but a regular file is left alone. The
// links and the device are POSIX's.
TEST(WindowSettingsFile, OnlyARegularFileIsWrittenALinkToOneFollowed)
{
    QTemporaryDir folder;
    const QString regular = folder.filePath(QStringLiteral("real.conf"));
    QFile(regular).open(QIODevice::WriteOnly);
    const QString toRegular = folder.filePath(QStringLiteral("link.conf"));
    QFile::link(regular, toRegular);
    const QString toDevice = folder.filePath(QStringLiteral("null.conf"));
    QFile::link(QStringLiteral("/dev/null"), toDevice);
    const QString dangling = folder.filePath(QStringLiteral("dangling.conf"));
    QFile::link(folder.filePath(QStringLiteral("new.conf")), dangling);
    const QString fresh = folder.filePath(QStringLiteral("fresh.conf"));

    // A regular file or a path not yet there is written as given, a link to a regular file
    // resolves to the file's canonical path, and a dangling link to its target's path; a link to a
    // device and a directory give nullopt.
    EXPECT_EQ(WindowSettings::WritableFile(regular), regular);
    EXPECT_EQ(WindowSettings::WritableFile(toRegular), QFileInfo(regular).canonicalFilePath());
    EXPECT_EQ(WindowSettings::WritableFile(dangling), folder.filePath(QStringLiteral("new.conf")));
    EXPECT_EQ(WindowSettings::WritableFile(fresh), fresh);
    EXPECT_EQ(WindowSettings::WritableFile(toDevice), std::nullopt);
    EXPECT_EQ(WindowSettings::WritableFile(folder.path()), std::nullopt);

    {
        // Written through the link; afterwards the link is still a link and the value is read back
        // from the regular file.
        WindowSettings settings(toRegular);
        settings.KeepAdapter(QStringLiteral("nfeth0"));
    }
    EXPECT_TRUE(QFileInfo(toRegular).isSymLink());
    EXPECT_EQ(WindowSettings(regular).Adapter(), QStringLiteral("nfeth0"));
    {
        // The device gets no write, yet the value is still held by this object for the rest of its
        // life.
        WindowSettings settings(toDevice);
        settings.KeepAdapter(QStringLiteral("nfeth0"));
        EXPECT_EQ(settings.Adapter(), QStringLiteral("nfeth0")); // kept for this run
    }
    EXPECT_TRUE(QFileInfo(toDevice).isSymLink());
    // /dev/null is still not a regular file, so nothing replaced it.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile());
}
#endif

} // namespace
