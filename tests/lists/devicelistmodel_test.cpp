// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/devicelistmodel.h"

#include <array>
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <string>

namespace {

using Row = std::array<std::string, kTextColumnCount>;

// Builds a row in the text family's column order, with the product first and the MAC last. Only
// product, MAC and address vary across these tests, and the MAC is what decides whether a row is
// new or an update of one already held.
Row Device(const std::string& product, const std::string& mac, const std::string& ip)
{
    return {product, "1.0", ip, "255.255.255.0", "10.0.0.254", mac};
}

// A text-family list over a router of its own, rows handed to it as the reply road reads them.
class DeviceListModelTest : public testing::Test
{
protected:
    // Rows go in through the router, not the model. As ChangesReachTheViewInOneBatch shows, the
    // model shows none of them until Flush is called.
    void Add(const Row& row) { m_router.TakeCellStrings(DeviceFamily::Text, row); }

    // A new search of the family empties its rows.
    void Clear() { m_router.Start({}, {}, Listening::Text); }

    // Joins three cells with "|" so that one comparison checks the product, the MAC and the
    // address together.
    std::string CellsOf(int row) const
    {
        return std::string{m_model.Cell(row, TextColumn::Production)} + "|" +
               std::string{m_model.Cell(row, TextColumn::Mac)} + "|" +
               std::string{m_model.Cell(row, TextColumn::IpAddress)};
    }

    ReplyRouter m_router;
    // Declared after m_router, so by the language's member order the router is built before the
    // model that refers to it. Swapping the two declarations would hand the model a router not yet
    // constructed.
    DeviceListModel m_model{m_router, DeviceFamily::Text};
};

// Keys are compared exactly. A repeated MAC keeps the first row's place, row 0, and takes the new
// cells. The "5e" and "5E" rows differ only in case, yet they stay two rows.
TEST_F(DeviceListModelTest, OneRowPerKeyComparedByteForByte)
{
    Add(Device("X", "00-11-22-33-44-55", "10.0.0.1"));
    Add(Device("Y", "00-11-22-33-44-66", "10.0.0.2"));
    Add(Device("X2", "00-11-22-33-44-55", "10.0.0.9")); // same device: updated in place
    Add(Device("Z", "00-11-22-33-44-5e", "10.0.0.3"));
    Add(Device("Z", "00-11-22-33-44-5E", "10.0.0.4")); // letter case makes another key
    // Nothing counts as a row until the batch is flushed.
    m_model.Flush();
    ASSERT_EQ(m_model.rowCount(), 4);
    EXPECT_EQ(CellsOf(0), "X2|00-11-22-33-44-55|10.0.0.9");
    EXPECT_EQ(CellsOf(1), "Y|00-11-22-33-44-66|10.0.0.2");
    EXPECT_EQ(CellsOf(2), "Z|00-11-22-33-44-5e|10.0.0.3");
    EXPECT_EQ(CellsOf(3), "Z|00-11-22-33-44-5E|10.0.0.4");
}

// rowsInserted carries (parent, first, last), so at(1) and at(2) are the first and last new rows.
// The 1000 adds must arrive as one insertion of rows 0 to 999.
TEST_F(DeviceListModelTest, ChangesReachTheViewInOneBatch)
{
    QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    for (int i = 0; i < 1000; ++i) {
        Add(Device("P", std::to_string(i), "first " + std::to_string(i)));
    }
    EXPECT_EQ(m_model.rowCount(), 0); // nothing shown before the batch goes out
    m_model.Flush();
    EXPECT_EQ(m_model.rowCount(), 1000);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 999);

    // Updates to rows 500, 20 and 700 go out as one dataChanged from the lowest touched row, 20,
    // to the highest, 700. Row 21 lies inside that span and still reads "first 21", so the span
    // can cover rows whose cells did not change.
    for (const int i : {500, 20, 700}) {
        Add(Device("P", std::to_string(i), "second " + std::to_string(i)));
    }
    m_model.Flush();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 20);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 700);
    EXPECT_EQ(m_model.Cell(20, TextColumn::IpAddress), "second 20");
    EXPECT_EQ(m_model.Cell(21, TextColumn::IpAddress), "first 21");
}

// A new search sends one modelReset rather than rowsRemoved. It also drops rows taken but not yet
// flushed. Afterwards key "k" comes back as a fresh row 0 rather than as an update.
TEST_F(DeviceListModelTest, ClearIsOneResetAndForgetsTheKeys)
{
    Add(Device("X", "k", "1"));
    m_model.Flush();
    QSignalSpy reset(&m_model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&m_model, &QAbstractItemModel::rowsRemoved);
    Add(Device("pending", "k2", "2")); // not yet shown: cleared too
    Clear();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    m_model.Flush();
    EXPECT_EQ(m_model.rowCount(), 0);
    Add(Device("X again", "k", "3"));
    m_model.Flush();
    ASSERT_EQ(m_model.rowCount(), 1);
    EXPECT_EQ(CellsOf(0), "X again|k|3");
}

// The UTF-8 bytes of "Café" must decode to the QString "Café". The embedded NUL must not cut the
// address cell short, so its text keeps all 3 characters. Cells are read-only.
TEST_F(DeviceListModelTest, ShowsCaptionsAndDecodedTexts)
{
    Add(Device("Caf\xC3\xA9", "k", std::string("a\0b", 3)));
    m_model.Flush();
    EXPECT_EQ(m_model.columnCount(), 6);
    EXPECT_EQ(m_model.headerData(0, Qt::Horizontal).toString(), "Production");
    EXPECT_EQ(m_model.headerData(2, Qt::Horizontal).toString(), "IP Address");
    EXPECT_EQ(m_model.data(m_model.index(0, 0)).toString(), QString::fromUtf8("Café"));
    EXPECT_EQ(m_model.data(m_model.index(0, 2)).toString().size(), 3);
    EXPECT_FALSE(m_model.flags(m_model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

// A JSON-family row with the same IP as a text row sets a flag on that text row. The tooltip names
// the JSON row's "02" cell and "QM7093E".
TEST_F(DeviceListModelTest, AFlagFromTheOtherFamilysRowsRedrawsTheRowItTouches)
{
    Add(Device("X", "00-11-22-33-44-55", "10.0.0.7"));
    m_model.Flush();
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    std::array<std::string, kJsonColumnCount> device{
        "P", "1", "False", "10.0.0.7", "255.0.0.0", "", "02", "False", "80", "False", "443"};
    m_router.TakeCellStrings(DeviceFamily::Json, device);
    m_model.Flush();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_NE(m_model.data(m_model.index(0, 0), DeviceListModel::kFlagsRole).toInt(), 0);
    EXPECT_EQ(m_model.data(m_model.index(0, 0), Qt::ToolTipRole).toString(),
              "Same IP address as 02 (QM7093E)");
    // Starting a JSON search empties the JSON rows, which sends the text row a second dataChanged
    // with its flag cleared to zero.
    m_router.Start({}, {}, Listening::Json); // the JSON row goes: the text row is told
    m_model.Flush();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(m_model.data(m_model.index(0, 0), DeviceListModel::kFlagsRole).toInt(), 0);
}

// With Fatal reporting, the tester aborts the test on any break of Qt's model rules. Each round
// makes 20 adds over 15 MACs, so 5 of them are updates. The second round checks the same rules
// after a clear.
TEST(DeviceListModelContract, KeepsQtsModelRulesThroughInsertsUpdatesAndClears)
{
    ReplyRouter router;
    DeviceListModel model(router, DeviceFamily::Text);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20; ++i) {
            // 10 + i % 15 runs from 10 to 24, so i from 15 to 19 repeats the MACs of i from 0 to
            // 4.
            const std::string mac = "02-00-00-00-00-" + std::to_string(10 + i % 15);
            router.TakeCellStrings(DeviceFamily::Text, Row{"P", "1", "10.0.0." + std::to_string(i),
                                                           "255.0.0.0", "10.0.0.1", mac});
        }
        model.Flush();
        EXPECT_EQ(model.rowCount(), 15);
        EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "IP Address");
        router.Start({}, {}, Listening::Text);
    }
}

} // namespace
