// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile files through every reader of files that come in: plans, results and inventories
// are read or refused with where and why, within bounded time and memory, never a crash.
#include "search/common/filetext.h"
#include "search/common/wholefile.h"
#include "search/configuration/plan.h"
#include "search/records/inventory.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <string>
#include <thread>
#include <vector>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Selects which reader Outcome drives. Results uses ReadPlan with its third argument set to true.
enum class Reader
{
    Inventory,
    Plan,
    Results,
};

// What a reader made of `text`: how many devices, or its refusal.
std::string Outcome(Reader reader, std::string_view text)
{
    // Each branch returns "read N", where N is the count of devices or plan entries. A ClauseError
    // becomes its own message. The final empty return is reached only if reader holds none of the
    // listed values.
    try {
        switch (reader) {
        case Reader::Inventory:
            return "read " + std::to_string(ReadInventory(text, "f").devices.size());
        case Reader::Plan:
            return "read " + std::to_string(ReadPlan(text, "f").size());
        case Reader::Results:
            return "read " + std::to_string(ReadPlan(text, "f", true).size());
        }
    } catch (const ClauseError& error) {
        return error.what();
    }
    return {};
}

// Concatenates line the given number of times, reserving the space once. A count of zero gives an
// empty string.
std::string Repeated(std::string_view line, std::size_t times)
{
    std::string text;
    text.reserve(line.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

// `count` records of devices apart.
std::string DistinctJsonLines(std::size_t count)
{
    // Each line is one JSON object whose mac is its own index and whose family is json.
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += "{\"mac\":\"" + std::to_string(i) + "\",\"family\":\"json\"}\n";
    }
    return text;
}

// Formats the number with the default QLocale, so counts such as kMostRecords match whatever digit
// grouping the readers' messages use.
std::string Localized(std::size_t number)
{
    return QLocale().toString(static_cast<qulonglong>(number)).toStdString();
}

// These are the minimal header and single record for each reader, and every reader is expected to
// read its pair as one entry.
const std::string kPlanHeader = "mac,ip,netmask,gateway\n";
const std::string kPlanLine = "02-00-00-00-00-01,10.0.0.2,255.255.255.0,10.0.0.1\n";
const std::string kResultsHeader =
    "mac,family,result,previous_ip,previous_netmask,previous_gateway\n";
const std::string kResultsLine = "02-00-00-00-00-01,json,verified,10.0.0.2,255.255.255.0,"
                                 "10.0.0.1\n";
const std::string kInventoryHeader = "mac,family,ip\n";
const std::string kInventoryLine = "02-00-00-00-00-01,json,10.0.0.2\n";

// One parameterised case: the name gtest shows, the reader to use, the file text, and the exact
// Outcome expected.
struct HostileCase
{
    const char* name;
    Reader reader;
    std::string text;
    std::string outcome;
};

class HostileFileTest : public testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileFileTest, IsReadOrRefusedWithWhereAndWhy)
{
    EXPECT_EQ(Outcome(GetParam().reader, GetParam().text), GetParam().outcome);
}

std::vector<HostileCase> HostileCases()
{
    // These are the shared hostile inputs: a 10 MiB field, 200000 opening brackets, kMostFields +
    // 1 fields on one line, and UTF-16 bytes for the text mac.
    const std::string crashingNumber = "1.0000000001e-2147483639";
    const std::string hugeField(10 * 1024 * 1024, 'x');
    const std::string deep(200000, '[');
    const std::string manyFields = Repeated("a,", kMostFields) + "a\n";
    const std::string utf16("m\0a\0c\0", 6);
    // Records are counted from the line after the header, so kMostRecords + 1 records put the
    // refusal on line kMostRecords + 2.
    const std::string tooMany = "f, line " + std::to_string(kMostRecords + 2) + ": more than " +
                                Localized(kMostRecords) + " records";
    std::vector<HostileCase> cases;
    // For each reader this holds its name prefix, its header, one valid line, and the message for
    // a file that holds nothing after the byte order mark.
    const struct
    {
        const char* name;
        Reader reader;
        const std::string& header;
        const std::string& line;
        const char* empty;
    } readers[] = {
        {"Inventory", Reader::Inventory, kInventoryHeader, kInventoryLine,
         "f is empty, so this is no inventory"},
        {"Plan", Reader::Plan, kPlanHeader, kPlanLine, "f holds no header and no device"},
        {"Results", Reader::Results, kResultsHeader, kResultsLine,
         "f holds no header and no device"},
    };
    for (const auto& r : readers) {
        // add puts the reader's name in front of the case name; for example, "Plan" and "Utf16"
        // give PlanUtf16.
        const auto add = [&](std::string name, std::string text, std::string outcome) {
            // Names outlive the table: gtest keeps the pointer.
            static std::vector<std::unique_ptr<std::string>> names;
            names.push_back(std::make_unique<std::string>(r.name + name));
            cases.push_back({names.back()->c_str(), r.reader, std::move(text), std::move(outcome)});
        };
        add("Plain", r.header + r.line, "read 1");
        add("Utf16", utf16, "f is UTF-16: save it as UTF-8");
        add("Utf16WithItsMark", "\xFF\xFE" + utf16, "f is UTF-16: save it as UTF-8");
        // A mark followed only by CR LF counts as empty, and each reader words that in its own
        // way.
        add("MarkOnly", "\xEF\xBB\xBF\r\n", r.empty);
        add("MarkBeforeTheHeader", "\xEF\xBB\xBF" + r.header + r.line, "read 1");
        // The third line holds bytes that the test expects to be refused as not UTF-8, with that
        // line named.
        add("NotUtf8", r.header + r.line + "\xC3(\n", "f, line 3: not UTF-8: save it as UTF-8");
        add("TenMegabyteField", r.header + "02-00-00-00-00-01," + hugeField + '\n',
            "f, line 2: a field of more than 16384 bytes");
        // The 200000 brackets on one line are refused by the same 16384-byte field limit as the
        // huge field.
        add("DeepBrackets", r.header + deep + '\n', "f, line 2: a field of more than 16384 bytes");
        add("TooManyFields", r.header + manyFields, "f, line 2: more than 64 fields");
        add("TooManyRecords", r.header + Repeated(r.line, kMostRecords + 1), tooMany);
    }
    // This number in the ip column must be read without a crash, and the case expects one entry.
    cases.push_back({"PlanNumberWhoseConversionCrashes", Reader::Plan,
                     kPlanHeader + "02-00-00-00-00-01," + crashingNumber + ",255.0.0.0,1\n",
                     "read 1"});
    cases.push_back(
        {"InventoryJsonNumberWhoseConversionCrashes", Reader::Inventory,
         "[{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\",\"ip\":" + crashingNumber + "}]",
         "read 1"});
    // As JSON, the 200000 nested arrays must be refused because record 1 is not an object.
    cases.push_back({"InventoryJsonDeepArrays", Reader::Inventory, deep + std::string(200000, ']'),
                     "f, record 1: not an object, so this is no inventory"});
    // A value one byte past kMostFieldBytes is refused, and the message names its key.
    cases.push_back({"InventoryJsonLongValue", Reader::Inventory,
                     "[{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\",\"product\":\"" +
                         std::string(kMostFieldBytes + 1, 'x') + "\"}]",
                     "f, record 1: \"product\" holds more than 16384 bytes"});
    // There are 600 items of 31 characters each, plus quotes and a comma, about 34 bytes each,
    // which gives 20400 bytes. That is more than 16384, so the list is refused as a whole even
    // though each item is short.
    cases.push_back({"InventoryJsonLongList", Reader::Inventory,
                     "[{\"mac\":\"02-00-00-00-00-01\",\"family\":\"json\",\"flags\":[" +
                         Repeated("\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\",", 600) + "\"x\"]}]",
                     "f, record 1: \"flags\" holds more than 16384 bytes"});
    // The mac holds a low surrogate escape with no high surrogate before it, which must be refused
    // rather than converted.
    cases.push_back({"InventoryJsonLoneSurrogate", Reader::Inventory,
                     "{\"family\":\"json\",\"mac\":\"02-00\\udd07\"}\n",
                     "f, line 1: \"mac\" holds an escape that is no character"});
    // A JSON array of kMostRecords + 1 empty objects is refused at record kMostRecords + 1,
    // counted by position in the array and not by line.
    cases.push_back({"InventoryJsonTooManyRecords", Reader::Inventory,
                     '[' + Repeated("{},", kMostRecords) + "{}]",
                     "f, record " + std::to_string(kMostRecords + 1) + ": more than " +
                         Localized(kMostRecords) + " records"});
    // In JSON lines each record is one line and there is no header, so the refusal names line
    // kMostRecords + 1.
    cases.push_back({"InventoryJsonLinesTooManyRecords", Reader::Inventory,
                     DistinctJsonLines(kMostRecords + 1),
                     "f, line " + std::to_string(kMostRecords + 1) + ": more than " +
                         Localized(kMostRecords) + " records"});
    return cases;
}

// The name function gives each instantiated test the name stored in its case.
INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& run) {
                             return std::string{run.param.name};
                         });

TEST(FileReaders, ALongListOfRefusalsShowsItsFirstAndCountsTheRest)
{
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "results" : "plan");
        const std::string header = restore ? kResultsHeader : kPlanHeader;
        std::string expected = "f refused, nothing sent: ";
        // A plan header has 4 columns and a results header has 6, so each refused line reports 1
        // field against that count.
        for (int line = 2; line < 12; ++line) {
            expected += "line " + std::to_string(line) + ": 1 fields, the header has " +
                        std::to_string(restore ? 6 : 4) + " separated by ','; ";
        }
        expected += "… and " + Localized(990) + " more";
        EXPECT_EQ(Outcome(restore ? Reader::Results : Reader::Plan,
                          header + Repeated("02-00-00-00-00-01\n", 1000)),
                  expected);
    }
}

TEST(FileReaders, AValueInARefusalShowsItsControlBytesAndIsCut)
{
    // Adding a column to the header gives the plan a family column. The bad value's NUL and escape
    // bytes must be shown as \x00 and \x1b.
    EXPECT_EQ(Outcome(Reader::Plan, kPlanHeader.substr(0, kPlanHeader.size() - 1) +
                                        ",family\n02-00-00-00-00-01,1,2,3,js" +
                                        std::string(1, '\0') + "n\x1b\n"),
              "f refused, nothing sent: line 2: family wants json or text, not 'js\\x00n\\x1b'");
    // A 200-byte column name is shown by its first 80 bytes, then an ellipsis and its full length.
    EXPECT_EQ(Outcome(Reader::Plan, "mac,ip,netmask," + std::string(200, 'c') + "\n"),
              "f, line 1: no column 'gateway' (or 'Default Gateway'); the header has 'mac', 'ip', "
              "'netmask', '" +
                  std::string(80, 'c') + "… (200 bytes)'");
    // A wide header is named by its first columns.
    std::string wide = "mac";
    // This builds 61 columns, and the message is expected to list only the first eight before an
    // ellipsis.
    for (int column = 0; column < 60; ++column) {
        wide += ",c" + std::to_string(column);
    }
    EXPECT_EQ(Outcome(Reader::Plan, wide + "\n"),
              "f, line 1: no column 'ip' (or 'IP Address'); the header has 'mac', 'c0', 'c1', "
              "'c2', 'c3', 'c4', 'c5', 'c6', …");
}

// A file of `size` bytes, made without writing them.
QString SparseFile(const QTemporaryDir& folder, const char* name, qint64 size)
{
    // Resizing sets the length without writing any bytes, so a file of kMostFileBytes costs little
    // disk. Failing to open or resize the file throws.
    const QString path = folder.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) {
        throw std::runtime_error("cannot make " + path.toStdString());
    }
    return path;
}

TEST(WholeFile, EveryKindOfFileIsReadOrRefusedWithoutWaitingOrRunningOn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    using Kind = FileError::Kind;
    struct Case
    {
        const char* name;
        QString path;
        FileKind kind;
        std::optional<Kind> refusal; // none: read whole
    };
    // A file of exactly kMostFileBytes is read, and one byte more is TooLarge. A missing path and
    // a folder both fail to open.
    std::vector<Case> cases = {
        {"a file at the limit", SparseFile(folder, "limit", kMostFileBytes), FileKind::Regular, {}},
        {"a byte past it", SparseFile(folder, "past", kMostFileBytes + 1), FileKind::Regular,
         Kind::TooLarge},
        {"nothing there", folder.filePath("missing"), FileKind::Any, Kind::NotOpened},
        {"a folder", folder.path(), FileKind::Regular, Kind::NotOpened},
    };
#ifdef Q_OS_UNIX
    // The links and special files a POSIX system names in its file tree.
    const QString fifo = folder.filePath("fifo");
    // The FIFO is made with mode 0600. The two links point to a 3-byte file and to /dev/zero.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = folder.filePath("link");
    ASSERT_TRUE(QFile::link(SparseFile(folder, "small", 3), link));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.filePath("zerolink")));
    cases.insert(cases.end(),
                 {
                     {"a link to a file", link, FileKind::Regular, {}},
                     // Opening a FIFO would wait for a writer that never comes.
                     {"a FIFO where a file will do", fifo, FileKind::Regular, Kind::NotRegular},
                     {"a device where a file will do", QStringLiteral("/dev/zero"),
                      FileKind::Regular, Kind::NotRegular},
                     {"a link to a device", folder.filePath("zerolink"), FileKind::Regular,
                      Kind::NotRegular},
                     {"a device that never ends", QStringLiteral("/dev/zero"), FileKind::Any,
                      Kind::TooLarge},
                 });
#endif
    // A read that succeeds must not have been expected to fail, and its length must equal the size
    // QFileInfo reports. A refusal must have been expected and must be of the expected kind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const std::string bytes = ReadWholeFile(c.path, c.kind);
            EXPECT_FALSE(c.refusal);
            EXPECT_EQ(bytes.size(), QFileInfo(c.path).size());
        } catch (const FileError& error) {
            ASSERT_TRUE(c.refusal) << error.what();
            EXPECT_EQ(error.What(), *c.refusal) << error.what();
        }
    }
}

#ifdef Q_OS_LINUX
// A shell's <(…) hands over a pipe by its /proc name.
TEST(WholeFile, APipeIsReadToItsEndInWhateverPiecesItGives)
{
    // ends[0] is the read end and ends[1] is the write end. The writer sends pieces of at most
    // 1000 bytes, stops if a write fails, and closes its end, which gives the reader an end of
    // file.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string sent = Repeated(kPlanLine, 100000); // more than a pipe holds at once
    std::thread writer([&] {
        for (std::size_t at = 0; at < sent.size();) {
            const ssize_t wrote =
                write(ends[1], sent.data() + at, std::min<std::size_t>(1000, sent.size() - at));
            if (wrote <= 0) {
                break;
            }
            at += static_cast<std::size_t>(wrote);
        }
        close(ends[1]);
    });
    std::string read;
    try {
        // The read end is opened through its /proc name, the way a path from process substitution
        // would reach the reader.
        read = ReadWholeFile(QStringLiteral("/proc/self/fd/%1").arg(ends[0]), FileKind::Any);
    } catch (const FileError& error) {
        ADD_FAILURE() << error.what();
    }
    // The writer is joined before the read end is closed, so it never writes to a pipe whose read
    // end is gone.
    writer.join();
    close(ends[0]);
    EXPECT_EQ(read.size(), sent.size());
    // Equality is checked with EXPECT_TRUE, so a failure does not print both multi-megabyte
    // strings.
    EXPECT_TRUE(read == sent);
}
#endif

} // namespace
