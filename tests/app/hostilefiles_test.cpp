// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile files through the window's Compare with inventory and Import plan: the window reads
// or refuses each, says why, and stays.
#include "app/commissiondialog.h"
#include "app/savedialog.h"
#include "tests/app/formfixture.h"

#include <QAction>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <string>
#include <vector>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// A window test that writes each hostile file into a temporary folder of its own and opens it
// through an entry of the Production_List menu, with the open-path question answered by the test.
// Open reads the reports from this class's own ErrorCapture, declared below, not from FormTest's.
class HostileFilesTest : public FormTest
{
protected:
    // Leaves the open-path question empty again, so no later test is answered with a path in this
    // test's folder.
    void TearDown() override { SetOpenPathQuestion({}); }

    // Writes `text` byte for byte, embedded NUL bytes included, since its size and not its first
    // NUL sets the length. A failed open or a short write throws, so a test never goes on to open
    // a truncated file.
    QString File(const char* name, const std::string& text)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), static_cast<qint64>(text.size())) !=
                static_cast<qint64>(text.size())) {
            throw std::runtime_error("cannot write " + path.toStdString());
        }
        return path;
    }

#ifdef Q_OS_UNIX
    // A named pipe that nobody writes to; opening it to read would block until a writer came. Each
    // test has a folder of its own, so one call per test works; mkfifo fails on a path that
    // already exists, and this then throws.
    QString Fifo()
    {
        const QString path = m_folder.filePath("fifo");
        if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
            throw std::runtime_error("cannot make a FIFO");
        }
        return path;
    }
#endif

    // What the window reported after opening `path` through `action`.
    QStringList Open(const QString& path, const char* action)
    {
        // Emptied first, so the returned list holds only what this one open reported.
        m_errors.Clear();
        SetOpenPathQuestion([path](QWidget*, const QString&) { return path; });
        // The entry is a QAction found by object name under the list; triggering it runs the entry
        // without opening the row menu.
        auto* entry = Find<QWidget>("Production_List").findChild<QAction*>(action);
        if (entry == nullptr) {
            throw std::logic_error(std::string("no entry ") + action);
        }
        // The reports are read right after this call, so the test relies on the entry having asked
        // for the path, read the file and reported before trigger returns.
        entry->trigger();
        return m_errors.Texts();
    }

    QTemporaryDir m_folder;
    ErrorCapture m_errors;
};

TEST_F(HostileFilesTest, CompareWithInventoryReadsOrRefusesEveryFileAndSaysWhy)
{
    // Each case appends its own value after "ip": and closes the object and the array with "}]".
    const std::string record = "[{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\",\"ip\":";
    struct Case
    {
        const char* name;
        QString path;
        QStringList reported;
    };
    // Each case pairs a file with the exact error texts the window must report; an empty list
    // means the file is read without complaint. The nested-arrays case fails at record 1 because
    // the outer array's first element is another array.
    std::vector<Case> cases = {
        {"a number whose conversion crashes",
         File("number.json", record + "1.0000000001e-2147483639}]"),
         {}},
        {"a known field nested 50,000 deep",
         File("field.json", record + std::string(50000, '[') + std::string(50000, ']') + "}]"),
         {}},
        {"200,000 nested arrays",
         File("deep.json", std::string(200000, '[') + std::string(200000, ']')),
         {"The lists were not compared: deep.json, record 1: not an object, so this is no "
          "inventory"}},
        {"UTF-16",
         File("utf16.csv", std::string("\xFF\xFEm\0a\0c\0", 8)),
         {"The lists were not compared: utf16.csv is UTF-16: save it as UTF-8"}},
    };
#ifdef Q_OS_UNIX
    // The special files a POSIX system names in its file tree.
    cases.push_back({"a FIFO without a writer, which would freeze the window",
                     Fifo(),
                     {"The lists were not compared: cannot read " + m_folder.filePath("fifo") +
                      ": not a file but a pipe or a device"}});
    // /dev/zero never ends, so reading it whole would never finish; like the FIFO, it is refused
    // by the kind of file it is, before any read.
    cases.push_back({"a device without an end",
                     "/dev/zero",
                     {"The lists were not compared: cannot read /dev/zero: not a file but a "
                      "pipe or a device"}});
#endif
    // All cases share one window, which must still be shown after each file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.path, "CompareInventory"), c.reported);
        EXPECT_TRUE(Form().isVisible());
    }
}

// Each file here must give exactly one error text, and no CommissionDialog may be created for a
// refused plan.
TEST_F(HostileFilesTest, ImportPlanRefusesWhatIsNoPlanAndSaysWhy)
{
    struct Case
    {
        const char* name;
        QString path;
        QString reported;
    };
    std::vector<Case> cases = {
        {"a 10 MB field",
         File("wide.csv", "mac,ip,netmask,gateway\n" + std::string(10 << 20, 'm') +
                              ",10.0.0.2,255.0.0.0,10.0.0.1\n"),
         "The plan was not imported: wide.csv, line 2: a field of more than 16384 bytes"},
        {"bytes that are not UTF-8",
         File("latin1.csv", "mac,ip,netmask,gateway\n02-00-00-00-00-01,10.0.0.2,255.0.0.0,"
                            "10.0.0.1\n\xE9t\xE9,1,2,3\n"),
         "The plan was not imported: latin1.csv, line 3: not UTF-8: save it as UTF-8"},
    };
#ifdef Q_OS_UNIX
    cases.push_back({"a FIFO", Fifo(),
                     "The plan was not imported: cannot read " + m_folder.filePath("fifo") +
                         ": not a file but a pipe or a device"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.path, "ImportPlan"), QStringList{c.reported});
        EXPECT_EQ(Form().findChild<CommissionDialog*>(), nullptr);
    }
}

// The boundary case: the rule refuses only a field of more than 16384 bytes, so exactly 16384 is
// accepted, and the dialog showing that long MAC must still fit the width of the screen set up in
// main.
TEST_F(HostileFilesTest, TheLongestFieldAPlanMayHoldKeepsTheDialogOnTheScreen)
{
    const std::string mac(16384, 'm');
    const QStringList reported =
        Open(File("long.csv", "mac,ip,netmask,gateway\n" + mac + ",10.0.0.2,255.0.0.0,10.0.0.1\n"),
             "ImportPlan");
    EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
    auto* dialog = Form().findChild<CommissionDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The frame is measured only after the dialog is exposed, once it has been laid out and
    // placed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_LE(dialog->frameGeometry().width(), dialog->screen()->availableGeometry().width());
    dialog->close();
}

} // namespace
