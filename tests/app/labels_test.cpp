// SPDX-License-Identifier: GPL-3.0-or-later
// The user's names for devices in the window: given from a row's menu or from a column of a
// plan, shown, searched and kept, and the same file the command line reads.
#include "app/labelling.h"
#include "app/savedialog.h"
#include "app/sendquestion.h"
#include "app/viewrows.h"
#include "app/windowsettings.h"
#include "lists/listexport.h"
#include "search/records/labels.h"
#include "tests/app/formfixture.h"
#include "tests/support/fakedevices.h"
#include "tests/support/programrun.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <rapidjson/document.h>
#include <string>
#include <vector>

namespace {

// What a user would type to see whether a name breaks something: a formula, markup, quotes,
// commas and a line break.
const std::string kHostile = "=Pump \"North\", <b>Hall</b> 3\nsecond line";

// The window with settings (and so labels) in a folder of the test's own, over the adapter the
// fake devices are behind, its name and column questions answered by the test.
class LabelsTest : public FormTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        Reopen();
        m_name = SetNameQuestion([this](QWidget*, const QString& mac, const QString& label) {
            m_askedFor << mac;
            m_shownLabel = label;
            return m_typed;
        });
    }
    void TearDown() override
    {
        SetNameQuestion(std::move(m_name));
        m_devices.reset();
        Close();
    }

    // A new window and core over the same settings folder, as after a restart.
    void Reopen()
    {
        m_devices.reset();
        Close();
        m_settings = std::make_unique<WindowSettings>(
            m_home.filePath(QStringLiteral("netfindra/netfindra.conf")));
        Open([] { return std::vector<HostAdapter>{FakeAdapter()}; }, m_settings.get());
        m_devices = std::make_unique<FakeDevices>(Recording());
    }

    QString LabelsPath() const { return m_home.filePath(QStringLiteral("netfindra/labels.csv")); }

    void AddJson(const std::string& mac, const std::string& ip)
    {
        FakeDevice device;
        device.mac = mac;
        device.ip = ip;
        m_devices->Add(device);
    }

    DeviceListView& List() const { return Find<DeviceListView>("Production_List"); }

    void Refresh(int rows)
    {
        Find<QPushButton>("Refresh").click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return RowsOf(List()).rowCount() == rows; }));
    }

    // The shown row of the device with that MAC.
    int RowOf(const std::string& mac) const
    {
        const QAbstractItemModel& shown = *List().model();
        for (int row = 0; row < shown.rowCount(); ++row) {
            if (shown.index(row, static_cast<int>(JsonColumn::Mac)).data().toString() ==
                QString::fromStdString(mac)) {
                return row;
            }
        }
        return -1;
    }

    void Select(const std::vector<std::string>& macs)
    {
        List().clearSelection();
        for (const std::string& mac : macs) {
            const QModelIndex index = List().model()->index(RowOf(mac), 0);
            List().selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select |
                                                                QItemSelectionModel::Rows);
        }
    }

    int LabelColumn() const { return *RowsOf(List()).LabelColumn(); }

    QString Shown(const std::string& mac, int role = Qt::DisplayRole) const
    {
        return List().model()->index(RowOf(mac), LabelColumn()).data(role).toString();
    }

    // The entry of the QM7093E list's menu; the other list has its own of that name.
    void Trigger(const char* entry) const
    {
        auto* action = List().findChild<QAction*>(QLatin1String(entry));
        ASSERT_NE(action, nullptr) << entry;
        ASSERT_TRUE(action->isEnabled()) << entry;
        action->trigger();
    }

    QTemporaryDir m_home;
    std::unique_ptr<WindowSettings> m_settings;
    std::unique_ptr<FakeDevices> m_devices;
    std::optional<QString> m_typed;
    QStringList m_askedFor;
    QString m_shownLabel;

private:
    NameQuestion m_name;
};

TEST_F(LabelsTest, ANameGivenFromTheRowMenuIsShownSearchedKeptAcrossRestartsAndReadByTheCli)
{
    AddJson("02-00-00-00-00-01", "10.201.1.20");
    AddJson("02-00-00-00-00-02", "10.201.1.21");
    Refresh(2);
    EXPECT_EQ(List().model()->headerData(LabelColumn(), Qt::Horizontal).toString(), "Label");

    Select({"02-00-00-00-00-02"});
    m_typed = QString::fromStdString(kHostile);
    Trigger("NameDevice");
    EXPECT_EQ(m_askedFor, QStringList{"02-00-00-00-00-02"});
    EXPECT_EQ(Shown("02-00-00-00-00-02"), QString::fromStdString(kHostile));
    EXPECT_TRUE(Shown("02-00-00-00-00-01").isEmpty());
    // Every cell's tip names the device, as it was typed.
    EXPECT_TRUE(List()
                    .model()
                    ->index(RowOf("02-00-00-00-00-02"), 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(QString::fromStdString(kHostile)));
    EXPECT_EQ(Labels::Read(LabelsPath()).Of("02-00-00-00-00-02"), kHostile);

    // The filter finds a device by its name alone.
    Find<QLineEdit>("FilterEdit").setText(QStringLiteral("hall</B"));
    EXPECT_EQ(List().model()->rowCount(), 1);
    EXPECT_EQ(RowOf("02-00-00-00-00-02"), 0);
    Find<QLineEdit>("FilterEdit").clear();

    // The export carries it, and the command line reads the window's file as its own.
    const QString exported = m_home.filePath(QStringLiteral("exported.csv"));
    ASSERT_FALSE(SaveList(exported, ShownRowsOf(List())).has_value());
    const QString none = m_home.filePath(QStringLiteral("none.csv"));
    {
        QFile file(none);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mac,family\n");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
    const ProgramRun diff = RunProgram(QStringLiteral(NETFINDRA_CLI_PATH),
                                       {QStringLiteral("diff"), none, exported,
                                        QStringLiteral("--format"), QStringLiteral("json")},
                                       environment, 30000);
    EXPECT_EQ(diff.exitCode, 3) << diff.err;
    rapidjson::Document changes;
    changes.Parse(diff.out.c_str());
    ASSERT_TRUE(changes.IsArray()) << diff.out;
    ASSERT_EQ(changes.Size(), 2u) << diff.out;
    for (const auto& change : changes.GetArray()) {
        const std::string mac = change["mac"].GetString();
        EXPECT_EQ(change["label"].GetString(), mac == "02-00-00-00-00-02" ? kHostile : "") << mac;
    }

    Reopen();
    AddJson("02-00-00-00-00-01", "10.201.1.20");
    AddJson("02-00-00-00-00-02", "10.201.1.21");
    Refresh(2);
    EXPECT_EQ(Shown("02-00-00-00-00-02"), QString::fromStdString(kHostile));

    // An empty name takes it away; a cancelled question changes nothing.
    Select({"02-00-00-00-00-02"});
    m_typed = std::nullopt;
    Trigger("NameDevice");
    EXPECT_EQ(m_shownLabel, QString::fromStdString(kHostile));
    EXPECT_EQ(Shown("02-00-00-00-00-02"), QString::fromStdString(kHostile));
    m_typed = QString();
    Trigger("NameDevice");
    EXPECT_TRUE(Shown("02-00-00-00-00-02").isEmpty());
    EXPECT_EQ(Labels::Read(LabelsPath()).Size(), 0u);
    EXPECT_TRUE(m_errors.Texts().isEmpty())
        << m_errors.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(LabelsTest, TheSelectedDevicesAreNamedFromAColumnOfAPlanAfterAPreview)
{
    for (const char* mac : {"02-00-00-00-00-01", "02-00-00-00-00-02", "02-00-00-00-00-03"}) {
        AddJson(mac, std::string{"10.201.1."} + mac[16] + "0");
    }
    Refresh(3);
    const QString plan = m_home.filePath(QStringLiteral("plan.csv"));
    {
        QFile file(plan);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("MAC,ip,location\n"
                   "02:00:00:00:00:01,10.201.1.50,\"Hall 3, north\"\n"
                   "02-00-00-00-00-02,10.201.1.51,=Hall 4\n"
                   "02-00-00-00-00-03,10.201.1.52,Hall 5\n");
    }
    const OpenPathQuestion open =
        SetOpenPathQuestion([&plan](QWidget*, const QString&) { return plan; });
    QStringList offered;
    const ColumnQuestion column = SetColumnQuestion([&](QWidget*, const QStringList& columns) {
        offered = columns;
        return std::optional<int>(static_cast<int>(columns.indexOf(QStringLiteral("location"))));
    });
    QString preview;
    bool answer = false;
    const ConfirmQuestion confirm =
        SetConfirmQuestion([&](QWidget*, const QString&, const QString& details) {
            preview = details;
            return answer;
        });

    Select({"02-00-00-00-00-01", "02-00-00-00-00-02"});
    Trigger("NamesFromFile");
    EXPECT_EQ(offered, (QStringList{"ip", "location"}));
    EXPECT_EQ(preview, QStringLiteral("02-00-00-00-00-01: (none) → Hall 3, north\n"
                                      "02-00-00-00-00-02: (none) → =Hall 4"));
    EXPECT_FALSE(QFile::exists(LabelsPath())); // said no to

    answer = true;
    Trigger("NamesFromFile");
    EXPECT_EQ(Shown("02-00-00-00-00-01"), "Hall 3, north");
    EXPECT_EQ(Shown("02-00-00-00-00-02"), "=Hall 4");
    EXPECT_TRUE(Shown("02-00-00-00-00-03").isEmpty()); // not selected
    EXPECT_EQ(Labels::Read(LabelsPath()).Size(), 2u);

    SetOpenPathQuestion(open);
    SetColumnQuestion(column);
    SetConfirmQuestion(confirm);
    EXPECT_TRUE(m_errors.Texts().isEmpty())
        << m_errors.Texts().join(QLatin1Char('\n')).toStdString();
}

// A labels file the user broke is said at the start, and a name given then is refused rather
// than written over it.
TEST_F(LabelsTest, ABadLabelsFileIsSaidAndNeverWrittenOver)
{
    const QByteArray broken = "mac,label\n02-00-00-00-00-01,\"open\n";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(LabelsPath()).absolutePath()));
    {
        QFile file(LabelsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    Reopen();
    EXPECT_TRUE(Find<QLabel>("StatusLabel").text().contains("The labels were not read"))
        << Find<QLabel>("StatusLabel").text().toStdString();
    AddJson("02-00-00-00-00-01", "10.201.1.20");
    Refresh(1);
    Select({"02-00-00-00-00-01"});
    m_typed = QStringLiteral("new name");
    Trigger("NameDevice");
    ASSERT_EQ(m_errors.Texts().size(), 1);
    EXPECT_TRUE(m_errors.Texts().front().contains("a quoted field is not closed"))
        << m_errors.Texts().front().toStdString();
    EXPECT_TRUE(Shown("02-00-00-00-00-01").isEmpty());
    QFile file(LabelsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), broken);
}

} // namespace
