// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/records/devicerecord.h"
#include "search/records/inventory.h"
#include "search/records/labels.h"

#include <cctype>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

namespace {

// What users name devices with: every text a spreadsheet or a person may hand over.
struct HostileLabel
{
    // Used as the test's name once it has been made safe for gtest.
    const char* name;
    // The exact text that must come back unchanged.
    std::string label;
};

// Labels a spreadsheet or a person might hand over: characters that need quoting or guarding, line
// breaks, markup, multibyte UTF-8, a long value ending in a quote and commas, and one of exactly
// kMostLabelBytes, the longest allowed.
const HostileLabel kHostileLabels[] = {
    {"quotes", R"(Pump "North" 'A')"},
    {"commas", "Hall 3, bay 2,,"},
    {"a line break", "first line\nsecond line"},
    {"CRLF and a lone CR", "one\r\ntwo\rthree"},
    {"a formula", "=HYPERLINK(\"http://x\",\"y\")"},
    {"plus", "+49 30 1234"},
    {"minus", "-1"},
    {"at", "@SUM(A1)"},
    {"a guard of its own", "'=already guarded"},
    {"a tab first", "\tindented"},
    {"spaces around", "  spaced  "},
    {"markup", "<b>bold</b> &amp; <img src=x onerror=alert(1)>"},
    {"non-ASCII", "Förderband Süd – 北 🏭"},
    {"10 KB", std::string(10 * 1024, 'x') + "\"" + std::string(16, ',')},
    {"the longest", std::string(kMostLabelBytes, '=')},
};

class HostileLabelTest : public testing::TestWithParam<HostileLabel>
{
};

// Whatever the user typed comes back from the labels file, an inventory in each format and a
// diff exactly as it was.
TEST_P(HostileLabelTest, RoundTripsThroughTheFileAndEveryRecordFormat)
{
    const std::string& label = GetParam().label;
    QTemporaryDir folder;
    // The subfolder does not exist yet, so ChangeLabels has to create it.
    const QString path = folder.filePath(QStringLiteral("netfindra/labels.csv"));
    // A second label checks that a hostile label does not run into the row after it.
    ChangeLabels(path, {{"02-00-00-00-00-01", label}, {"02-00-00-00-00-02", "next"}});
    const Labels read = Labels::Read(path);
    // Stored with dashes and looked up with colons, so lookups do not depend on how a MAC is
    // spelt.
    EXPECT_EQ(read.Of("02:00:00:00:00:01"), label);
    EXPECT_EQ(read.Of("02-00-00-00-00-02"), "next");
    EXPECT_EQ(read.Size(), 2u);

    for (const Format format : {Format::Csv, Format::Json, Format::Jsonl}) {
        SCOPED_TRACE(static_cast<int>(format));
        Record record{{"family", std::string{"json"}}, {"mac", std::string{"02-00-00-00-00-01"}}};
        // AddLabel gives the record a label field taken from the labels read back.
        AddLabel(record, read);
        std::string text;
        // Only family, mac and label are written; that is all an inventory requires.
        WriteRecords(StringSink(text), format, {"family", "mac", "label"}, {record});
        const Inventory inventory = ReadInventory(text, QStringLiteral("inventory"));
        ASSERT_EQ(inventory.devices.size(), 1u);
        // The inventory reader keeps the label column as the device's label.
        EXPECT_EQ(inventory.devices.front().label, label);
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, HostileLabelTest, testing::ValuesIn(kHostileLabels),
                         [](const testing::TestParamInfo<HostileLabel>& param) {
                             // gtest allows only letters, digits and underscores in parameter
                             // names, so "10 KB" becomes "10_KB".
                             std::string name = param.param.name;
                             for (char& c : name) {
                                 // The cast to unsigned char is needed because passing a negative
                                 // char, such as a UTF-8 byte, to isalnum is undefined.
                                 if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

TEST(Labels, AFormulaIsGuardedInTheFileAndAnEmptyLabelTakesTheNameAway)
{
    Labels labels;
    // Set returns true when it accepts a label.
    EXPECT_TRUE(labels.Set("02-00-00-00-00-02", "=cmd|' /C calc'!A0"));
    EXPECT_TRUE(labels.Set("02-00-00-00-00-01", "Pump, north"));
    // Rows come out in MAC order, not in the order they were set; the comma label is quoted and
    // the formula is given a leading apostrophe.
    EXPECT_EQ(labels.Text(), "mac,label\n"
                             "02-00-00-00-00-01,\"Pump, north\"\n"
                             "02-00-00-00-00-02,'=cmd|' /C calc'!A0\n");
    // An empty label removes the entry, so the count drops to one.
    EXPECT_TRUE(labels.Set("02:00:00:00:00:01", ""));
    EXPECT_EQ(labels.Of("02-00-00-00-00-01"), "");
    EXPECT_EQ(labels.Size(), 1u);
    // One byte over kMostLabelBytes is refused with false, and the labels are left as they were.
    EXPECT_FALSE(labels.Set("02-00-00-00-00-03", std::string(kMostLabelBytes + 1, 'x')));
    EXPECT_EQ(labels.Size(), 1u);
}

TEST(Labels, NoFileIsNoLabelsAndTheFirstLabelMakesItsFolder)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("new/netfindra/labels.csv"));
    // A missing file reads as no labels rather than an error.
    EXPECT_EQ(Labels::Read(path).Size(), 0u);
    // The first change creates both missing folders, new and netfindra.
    ChangeLabels(path, {{"02-00-00-00-00-01", "first"}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Exact bytes: the header, then LF line ends with no byte order mark.
    EXPECT_EQ(file.readAll(), QByteArray("mac,label\n02-00-00-00-00-01,first\n"));
}

// A file the user broke is said, and never written over: a change would lose their labels.
TEST(Labels, ABadFileIsRefusedWithItsLineAndLeftAsItWas)
{
    using Kind = LabelsError::Kind;
    struct Case
    {
        const char* name;
        std::string text;
        Kind kind;
        // A part the message must contain; only the first case gives it in full.
        const char* says;
    };
    // Bad headers, rows of the wrong width, missing or repeated MACs, an oversized label, an open
    // quote and non-UTF-8 encodings.
    const Case cases[] = {
        {"another header", "mac,name\n02-00-00-00-00-01,x\n", Kind::NotLabels,
         "labels.csv, line 1: the header is not \"mac,label\""},
        {"a third column", "mac,label,site\n02-00-00-00-00-01,x,a\n", Kind::NotLabels,
         "line 1: the header is not"},
        {"a row of three", "mac,label\n02-00-00-00-00-01,x,y\n", Kind::BadRecord,
         "line 2: 3 fields where the header has 2"},
        {"no MAC", "mac,label\n,x\n", Kind::BadRecord, "line 2: no MAC"},
        {"one device twice", "mac,label\n02-00-00-00-00-01,a\n02:00:00:00:00:01,b\n",
         Kind::MacTwice, "line 3: MAC 02:00:00:00:00:01 has a label already"},
        {"a label too long",
         "mac,label\n02-00-00-00-00-01," + std::string(kMostLabelBytes + 1, 'x') + "\n",
         Kind::BadRecord, "line 2: a label of more than"},
        {"an open quote", "mac,label\n02-00-00-00-00-01,\"open\n", Kind::Unreadable,
         "a quoted field is not closed"},
        {"UTF-16", std::string("\xFF\xFEm\0a\0c\0", 8), Kind::Unreadable, "is UTF-16"},
        {"Latin-1", "mac,label\n02-00-00-00-00-01,F\xF6rderband\n", Kind::Unreadable,
         "line 2: not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps one case's file from reaching the next.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("labels.csv"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The raw bytes go into the file unchanged, including the NUL bytes of the UTF-16
            // case.
            file.write(c.text.data(), static_cast<qint64>(c.text.size()));
        }
        // Reading and changing must both refuse the file with the same kind and message.
        for (const bool changing : {false, true}) {
            try {
                if (changing) {
                    // A new MAC that a successful change would have added to the file.
                    ChangeLabels(path, {{"02-00-00-00-00-09", "new"}});
                } else {
                    Labels::Read(path);
                }
                ADD_FAILURE() << "read";
            } catch (const LabelsError& error) {
                EXPECT_EQ(error.What(), c.kind);
                EXPECT_NE(std::string{error.what()}.find(c.says), std::string::npos)
                    << error.what();
            }
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Even after ChangeLabels was tried, the file still holds exactly the bytes written, so no
        // user label is lost.
        EXPECT_EQ(file.readAll().toStdString(), c.text);
    }
}

TEST(Labels, AFolderIsNoLabelsFile)
{
    QTemporaryDir folder;
    try {
        // A folder path is refused as unreadable rather than read as an empty labels file.
        Labels::Read(folder.path());
        ADD_FAILURE() << "a folder read";
    } catch (const LabelsError& error) {
        EXPECT_EQ(error.What(), LabelsError::Kind::Unreadable);
    }
}

TEST(Labels, AHeaderInAnyCaseInEitherOrderAndAByteOrderMarkAreRead)
{
    // The header is read despite a byte order mark, spaces around names, mixed case and reversed
    // columns, with CRLF line ends.
    const Labels labels = Labels::Parse(
        "\xEF\xBB\xBF Label ,MAC\r\n\"Hall 3\",02-00-00-00-00-01\r\n,02-00-00-00-00-02\r\n",
        QStringLiteral("labels.csv"));
    EXPECT_EQ(labels.Of("02-00-00-00-00-01"), "Hall 3");
    // The row with an empty label is left out of the count.
    EXPECT_EQ(labels.Size(), 1u); // an empty label is none
}

TEST(Labels, NamesAreTakenFromAnyColumnOfAPlanOrAnInventory)
{
    // A plan of any columns: the MAC column, matched in any case, is taken out, and every other
    // column becomes a name column.
    const NameColumns columns =
        ReadNameColumns("ip,MAC,location,note\n10.0.0.1,02-00-00-00-00-01,\"Hall 3, north\",'=x\n"
                        "10.0.0.2,02:00:00:00:00:02,,\n",
                        QStringLiteral("plan.csv"));
    // Name columns keep their header spelling and their order.
    EXPECT_EQ(columns.names, (std::vector<std::string>{"ip", "location", "note"}));
    // MACs are kept as each row spells them.
    EXPECT_EQ(columns.macs, (std::vector<std::string>{"02-00-00-00-00-01", "02:00:00:00:00:02"}));
    // The quoted comma reads as one value, and the apostrophe before "=x" is removed.
    EXPECT_EQ(columns.values[0], (std::vector<std::string>{"10.0.0.1", "Hall 3, north", "=x"}));
    // Empty cells read as empty strings, so every row has one value per name column.
    EXPECT_EQ(columns.values[1], (std::vector<std::string>{"10.0.0.2", "", ""}));
    // Refused in turn: no MAC column, a MAC column with no other column, and a row shorter than
    // its header.
    for (const char* bad : {"ip,location\n10.0.0.1,x\n", "mac\n02-00-00-00-00-01\n",
                            "mac,location\n02-00-00-00-00-01\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ReadNameColumns(bad, QStringLiteral("plan.csv")), LabelsError);
    }
}

} // namespace
