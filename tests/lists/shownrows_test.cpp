// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/cellorder.h"
#include "lists/shownrows.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <ostream>
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <string>
#include <vector>

namespace {

// One pair for an ordering, where first must compare below second.
struct OrderCase
{
    const char* name;
    Ordering ordering;
    std::string first;
    std::string second; // sorts after `first`
};

// gtest looks this overload up by argument-dependent lookup, so a failing case prints its name
// rather than its bytes.
void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.name;
}

class CellOrderTest : public testing::TestWithParam<OrderCase>
{
};

// Checks that the comparison is antisymmetric and that a cell compares equal to itself.
TEST_P(CellOrderTest, SortsBefore)
{
    const OrderCase& c = GetParam();
    EXPECT_LT(CompareCells(c.ordering, c.first, c.second), 0);
    EXPECT_GT(CompareCells(c.ordering, c.second, c.first), 0);
    EXPECT_EQ(CompareCells(c.ordering, c.first, c.first), 0);
}

// The name lambda makes each case's name its test name. gtest takes only letters, digits and
// underscores there, and each name must be unique. The cases pin down the rules: addresses sort
// before other text and before empty. Numbers wider than 64 bits still compare as numbers, and a
// signed number sorts after every unsigned one. "0080" and "80" have equal values yet compare
// unequal, with the zero-padded one first. Text compares ignoring case first, then by bytes, so
// "Apple" sorts before "apple".
INSTANTIATE_TEST_SUITE_P(
    Kinds, CellOrderTest,
    testing::Values(
        OrderCase{"AddressByValue", Ordering::Address, "10.0.0.9", "10.0.0.10"},
        OrderCase{"AddressFirstByte", Ordering::Address, "9.255.255.255", "10.0.0.0"},
        OrderCase{"AddressBeforeText", Ordering::Address, "255.255.255.255", "1.2.3.4/evil"},
        OrderCase{"AddressBeforeEmpty", Ordering::Address, "0.0.0.0", ""},
        OrderCase{"NonAddressesAsText", Ordering::Address, "abc", "ABD"},
        OrderCase{"SameAddressWrittenTwoWays", Ordering::Address, "010.0.0.1", "10.0.0.1"},
        OrderCase{"PortByValue", Ordering::Number, "80", "443"},
        OrderCase{"PortLongerIsLarger", Ordering::Number, "443", "8080"},
        OrderCase{"PortBeyondAnyInteger", Ordering::Number, "65535", "18446744073709551616"},
        OrderCase{"LeadingZeros", Ordering::Number, "0080", "80"},
        OrderCase{"PortBeforeSigned", Ordering::Number, "99999", "-1"},
        OrderCase{"PortBeforeText", Ordering::Number, "1", "http"},
        OrderCase{"PortBeforeEmpty", Ordering::Number, "1", ""},
        OrderCase{"TextIgnoresCase", Ordering::Text, "apple", "Banana"},
        OrderCase{"TextThenBytes", Ordering::Text, "Apple", "apple"},
        OrderCase{"TextPrefixFirst", Ordering::Text, "QM", "qm7093"},
        OrderCase{"TextNonAsciiAfterAscii", Ordering::Text, "zz", "\xc3\xa9t\xc3\xa9"}),
    [](const testing::TestParamInfo<OrderCase>& param) { return std::string(param.param.name); });

// Matching is a case-insensitive search for a substring. "aXAb" checks that a failed start at the
// first "a" goes on to a later place. "xxxa" checks that the search stops once too few bytes
// remain. The "ä" cases check that case folding reaches non-ASCII letters but never matches part
// of one.
TEST(CellFilterTest, LooksForTheTextInAnyCaseAnywhereInTheCell)
{
    const struct
    {
        QString text;
        std::string cell;
        bool matches;
    } cases[] = {
        {"", "anything", true},
        {"", "", true},
        {"ab", "xABy", true},
        {"AB", "xaby", true},
        {"10.0.0.", "10.0.0.5", true},
        {"00-1a", "00-1A-2B", true},
        {"z", "abc", false},
        {"abcd", "abc", false},
        {"ab", "AB", true},
        {"ab", "aXAb",
         true}, // the first letter's first place fails, a later one in the other case holds
        {"ab", "AxaB", true},
        {"ab", "xxxa", false}, // the first letter only where the rest no longer fits
        {"-h", "QM7093E-H", true},
        {"-h", "QM7093E-", false},
        {QString::fromUtf8("\xc3\xa4"), "Gr\xc3\x84T", true}, // ä finds Ä
        {QString::fromUtf8("\xc3\xa4"), "Grat", false},
        {"a", "\xc3\xa4", false}, // a byte of a UTF-8 letter is no ASCII letter
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CellFilter(c.text).Matches(c.cell), c.matches)
            << c.text.toStdString() << " in " << c.cell;
    }
}

// A row is looked through whole: the text must stand within one cell, never across two.
TEST(CellFilterTest, ARowMatchesOnlyWhereOneCellHoldsTheText)
{
    // The row variants check that matching never runs across a cell boundary. "3.1" would only
    // match the joined "QM7093" and "1.0", and "1255" would only match the joined address and
    // netmask. A UTF-8 letter split across two cells does not match.
    const struct
    {
        QString text;
        std::array<std::string, kTextColumnCount> row;
        bool matches;
    } cases[] = {
        {"", {"", "", "", "", "", ""}, true},
        {"qm", {"QM7093", "1.0", "10.0.0.1", "255.0.0.0", "10.0.0.254", "00-01"}, true},
        {"00-01", {"QM7093", "1.0", "10.0.0.1", "255.0.0.0", "10.0.0.254", "00-01"}, true},
        {"0.254", {"QM7093", "1.0", "10.0.0.1", "255.0.0.0", "10.0.0.254", "00-01"}, true},
        {"3.1", {"QM7093", "1.0", "", "", "", ""}, false}, // "QM7093" then "1.0"
        {"0.0.0.1", {"", "", "10.0.0.1", "", "", ""}, true},
        {"1255", {"", "", "10.0.0.1", "255.0.0.0", "", ""}, false},
        {"a", {"", "", "", "", "", ""}, false},
        {"x", {"", "", "", "", "", "X"}, true},
        {QString::fromUtf8("\xc3\xa4"), {"", "Gr\xc3\x84T", "", "", "", ""}, true},
        {QString::fromUtf8("\xc3\xa4"), {"\xc3", "\xa4", "", "", "", ""}, false},
    };
    for (const auto& c : cases) {
        // A fresh store for each case makes row 0 that case's row.
        RowStore rows(DeviceFamily::Text);
        rows.Upsert(c.row);
        EXPECT_EQ(CellFilter(c.text).MatchesACellOf(rows.Bytes(0)), c.matches)
            << c.text.toStdString() << " in row with " << c.row[0] << "," << c.row[1];
    }
}

using TextRow = std::array<std::string, kTextColumnCount>;

// Product is last so that most calls can leave it at its default.
TextRow Device(const std::string& mac, const std::string& ip, const std::string& product = "QM")
{
    return {product, "1.0", ip, "255.255.255.0", "10.0.0.1", mac};
}

class ShownRowsTest : public testing::Test
{
protected:
    // The column number that sort() and headerData() take.
    static constexpr int kIp = static_cast<int>(TextColumn::IpAddress);

    // Flushes once after all the devices, so each call reaches the proxy as one batch.
    void Add(std::initializer_list<TextRow> devices)
    {
        for (const TextRow& device : devices) {
            m_router.TakeCellStrings(DeviceFamily::Text, device);
        }
        m_rows.Flush();
    }

    // The MACs of the shown rows, top to bottom.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> macs;
        for (int row = 0; row < m_shown.rowCount(); ++row) {
            // Maps each shown row back to its source row to read the MAC.
            macs.emplace_back(m_rows.Cell(m_shown.SourceRow(row), TextColumn::Mac));
        }
        return macs;
    }

    // An index that has lost its row reads "(none)", so a dropped pick shows as a mismatch instead
    // of a failed lookup.
    std::string MacAt(const QPersistentModelIndex& index) const
    {
        return index.isValid()
                   ? std::string{m_rows.Cell(m_shown.SourceRow(index.row()), TextColumn::Mac)}
                   : std::string("(none)");
    }

    QPersistentModelIndex IndexOf(const std::string& mac) const
    {
        // Dereferences RowOf's result, so the MAC must already be held.
        return m_shown.mapFromSource(m_rows.index(static_cast<int>(*m_rows.RowOf(mac)), 0));
    }

    ReplyRouter m_router;
    DeviceListModel m_rows{m_router, DeviceFamily::Text};
    ShownRows m_shown{m_rows, kTextColumns};
    // Built last, from the members declared above, so it watches every change to m_shown in each
    // test and fails at once on any break of the model rules.
    QAbstractItemModelTester m_tester{&m_shown,
                                      QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// "not set" is no address, so it sorts after the addresses when ascending. Descending reverses the
// whole order. A column of -1 turns sorting off and brings back arrival order.
TEST_F(ShownRowsTest, SortsAddressesByValueBothWaysAndBackToArrival)
{
    Add({Device("a", "10.0.0.10"), Device("b", "not set"), Device("c", "10.0.0.9"),
         Device("d", "9.1.1.1")});
    m_shown.sort(kIp, Qt::AscendingOrder);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"d", "c", "a", "b"}));
    m_shown.sort(kIp, Qt::DescendingOrder);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b", "a", "c", "d"}));
    m_shown.sort(-1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// A single row and a batch alike go straight to their sorted places. The persistent index taken on
// "b" must follow it as rows go in around it.
TEST_F(ShownRowsTest, NewRowsGoWhereTheSortPutsThemAndThePickedRowStaysItsDevice)
{
    Add({Device("a", "10.0.0.20"), Device("b", "10.0.0.40")});
    m_shown.sort(kIp, Qt::AscendingOrder);
    const QPersistentModelIndex picked = IndexOf("b");
    Add({Device("c", "10.0.0.30")}); // one row
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "c", "b"}));
    Add({Device("d", "10.0.0.5"), Device("e", "10.0.0.35"), Device("f", "10.0.0.99")}); // a batch
    EXPECT_EQ(Shown(), (std::vector<std::string>{"d", "a", "c", "e", "b", "f"}));
    EXPECT_EQ(MacAt(picked), "b");
}

// "GATE" matches "Gate", "gateway" and "agate" but not "Hub". Rows the filter hides stay in the
// source, which holds all 5. Clearing the filter shows them all by address: .0, .1, .2, .3, .9.
TEST_F(ShownRowsTest, FilterNarrowsWhileRowsArriveAndClearingBringsThemBackSorted)
{
    Add({Device("00-aa", "10.0.0.3", "Gate"), Device("00-bb", "10.0.0.1", "gateway"),
         Device("00-cc", "10.0.0.2", "Hub")});
    m_shown.sort(kIp, Qt::AscendingOrder);
    QSignalSpy counts(&m_shown, &ShownRows::CountsChanged);
    m_shown.SetFilter("GATE");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"00-bb", "00-aa"}));
    EXPECT_GE(counts.count(), 1);
    Add({Device("00-dd", "10.0.0.0", "hub"), Device("00-ee", "10.0.0.9", "agate")});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"00-bb", "00-aa", "00-ee"}));
    EXPECT_EQ(m_rows.rowCount(), 5);
    m_shown.SetFilter("00-D"); // any cell, the MAC too
    EXPECT_EQ(Shown(), (std::vector<std::string>{"00-dd"}));
    m_shown.SetFilter("");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"00-dd", "00-bb", "00-cc", "00-aa", "00-ee"}));
}

TEST_F(ShownRowsTest, ChangedCellsMoveOrHideTheRowOnlyWhenTheSortOrFilterSaysSo)
{
    Add({Device("a", "10.0.0.1"), Device("b", "10.0.0.2"), Device("c", "10.0.0.3")});
    m_shown.sort(kIp, Qt::AscendingOrder);
    const QPersistentModelIndex picked = IndexOf("a");
    Add({Device("a", "10.0.0.1", "renamed")}); // same place
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b", "c"}));
    Add({Device("a", "10.0.0.9")}); // moves to the end
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(MacAt(picked), "a");

    m_shown.SetFilter("10.0.0.9");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a"}));
    Add({Device("b", "10.0.0.90")}); // now matches
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b"}));
    Add({Device("a", "10.0.0.4")}); // no longer matches
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(picked.isValid());
}

// The clear comes from the router, yet the proxy keeps its descending sort and its "qm" filter.
// That filter leaves out "Hub", leaving "d" (.3) above "c" (.1).
TEST_F(ShownRowsTest, AClearedListStartsAgainUnderTheSameSortAndFilter)
{
    Add({Device("a", "10.0.0.2"), Device("b", "10.0.0.1")});
    m_shown.sort(kIp, Qt::DescendingOrder);
    m_shown.SetFilter("qm");
    m_router.Start({}, {}, Listening::Text);
    EXPECT_EQ(m_shown.rowCount(), 0);
    Add({Device("c", "10.0.0.1"), Device("d", "10.0.0.3"), Device("e", "10.0.0.2", "Hub")});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"d", "c"}));
    EXPECT_EQ(m_shown.headerData(kIp, Qt::Horizontal).toString(), "IP Address");
}

TEST(ShownRowsSortTest, EveryColumnSortsAsItsCellsCompare)
{
    // Ports and addresses are sorted by numbers read once a row: the order must be the cells'.
    const std::vector<std::string> cells = {"443",
                                            "80",
                                            "0080",
                                            "http",
                                            "",
                                            "18446744073709551616",
                                            "99999999999999999999",
                                            "8080",
                                            "10.0.0.9",
                                            "10.0.0.10",
                                            "-1",
                                            "010.0.0.9",
                                            "1.2.3.4/evil",
                                            "000000000000000000000007"};
    ReplyRouter router;
    DeviceListModel rows(router, DeviceFamily::Json);
    // Each row holds one of the cells in every column, so each sorted column has the same 14 cells
    // to order.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::array<std::string, kJsonColumnCount> row;
        row.fill(cells[i]);
        // Writing the index into the key column gives all 14 rows distinct keys, so none replaces
        // another.
        row[kJsonKeyColumn] = std::to_string(i);
        router.TakeCellStrings(DeviceFamily::Json, row);
    }
    rows.Flush();
    ShownRows shown(rows, kJsonColumns);
    for (const JsonColumn column :
         {JsonColumn::HttpsPort, JsonColumn::IpAddress, JsonColumn::Production}) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(testing::Message() << Index(column) << " " << order);
            shown.sort(static_cast<int>(column), order);
            std::vector<std::string> expected = cells;
            // The expected order uses the column's own rule. Because stable_sort keeps arrival
            // order for cells that compare equal, the view must keep arrival order among them too.
            const Ordering ordering = kJsonColumns[Index(column)].ordering;
            std::stable_sort(expected.begin(), expected.end(),
                             [ordering, order](const std::string& a, const std::string& b) {
                                 const int compared = CompareCells(ordering, a, b);
                                 return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
                             });
            std::vector<std::string> sorted;
            for (int row = 0; row < shown.rowCount(); ++row) {
                sorted.emplace_back(rows.Cell(shown.SourceRow(row), column));
            }
            EXPECT_EQ(sorted, expected);
        }
    }
}

} // namespace
