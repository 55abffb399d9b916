// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/devicelistmodel.h"
#include "protocol/textreply.h"

#include <array>
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <string>

namespace {

using Row = std::array<std::string, 3>;

// Every test here shares one three-column model; the tests below show the second cell, the MAC,
// acting as the key that decides whether an Upsert adds a row or updates one.
class DeviceListModelTest : public testing::Test
{
protected:
    // Joins a row's three cells with "|", so one comparison checks the whole row and a failure
    // prints all of it.
    std::string CellsOf(int row) const
    {
        return std::string{m_model.Cell(row, 0)} + "|" + std::string{m_model.Cell(row, 1)} + "|" +
               std::string{m_model.Cell(row, 2)};
    }

    DeviceListModel m_model{{"Production", "MAC", "IP"}, 1};
};

// Rows keep the order in which their keys first arrived. An update keeps its row's place, which is
// why X2 stays at row 0. Keys are compared as bytes, so "5e" and "5E" give two rows.
TEST_F(DeviceListModelTest, OneRowPerKeyComparedByteForByte)
{
    m_model.Upsert(Row{"X", "00-11-22-33-44-55", "10.0.0.1"});
    m_model.Upsert(Row{"Y", "00-11-22-33-44-66", "10.0.0.2"});
    m_model.Upsert(Row{"X2", "00-11-22-33-44-55", "10.0.0.9"}); // same device: updated in place
    m_model.Upsert(Row{"Z", "00-11-22-33-44-5e", "10.0.0.3"});
    m_model.Upsert(Row{"Z", "00-11-22-33-44-5E", "10.0.0.4"}); // letter case makes another key
    m_model.Flush();
    ASSERT_EQ(m_model.rowCount(), 4);
    EXPECT_EQ(CellsOf(0), "X2|00-11-22-33-44-55|10.0.0.9");
    EXPECT_EQ(CellsOf(1), "Y|00-11-22-33-44-66|10.0.0.2");
    EXPECT_EQ(CellsOf(2), "Z|00-11-22-33-44-5e|10.0.0.3");
    EXPECT_EQ(CellsOf(3), "Z|00-11-22-33-44-5E|10.0.0.4");
}

// Each key std::to_string(i) is new, so key i lands on row i. Upserts are only queued until Flush,
// and one Flush sends one signal for the whole run.
TEST_F(DeviceListModelTest, ChangesReachTheViewInOneBatch)
{
    QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    for (int i = 0; i < 1000; ++i) {
        m_model.Upsert(Row{"P", std::to_string(i), "first"});
    }
    EXPECT_EQ(m_model.rowCount(), 0); // nothing shown before the batch goes out
    m_model.Flush();
    EXPECT_EQ(m_model.rowCount(), 1000);
    ASSERT_EQ(inserted.count(), 1);
    // rowsInserted carries (parent, first, last), so arguments 1 and 2 are the first and last new
    // rows.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 999);

    for (const int i : {500, 20, 700}) {
        m_model.Upsert(Row{"P", std::to_string(i), "second"});
    }
    m_model.Flush();
    ASSERT_EQ(changed.count(), 1);
    // The updates come in the order 500, 20, 700, but one dataChanged spans from the lowest row to
    // the highest. Rows inside the span that were not upserted, such as 21, keep their data.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 20);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 700);
    EXPECT_EQ(m_model.Cell(20, 2), "second");
    EXPECT_EQ(m_model.Cell(21, 2), "first");
}

// Clear sends a single modelReset and no rowsRemoved. It also drops the upsert still waiting for
// Flush and forgets key "k", so "k" then makes a fresh row 0 with only the new cells.
TEST_F(DeviceListModelTest, ClearIsOneResetAndForgetsTheKeys)
{
    m_model.Upsert(Row{"X", "k", "1"});
    m_model.Flush();
    QSignalSpy reset(&m_model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&m_model, &QAbstractItemModel::rowsRemoved);
    m_model.Upsert(Row{"pending", "k2", "2"}); // not yet shown: cleared too
    m_model.Clear();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    m_model.Flush();
    EXPECT_EQ(m_model.rowCount(), 0);
    m_model.Upsert(Row{"X again", "k", "3"});
    m_model.Flush();
    ASSERT_EQ(m_model.rowCount(), 1);
    EXPECT_EQ(CellsOf(0), "X again|k|3");
}

TEST_F(DeviceListModelTest, ShowsCaptionsAndDecodedTexts)
{
    // The third cell is built with an explicit length of 3, so its NUL byte is kept. The size
    // check below shows that the displayed text is not cut at that byte.
    m_model.Upsert(Row{"Caf\xC3\xA9", "k", std::string("a\0b", 3)});
    m_model.Flush();
    EXPECT_EQ(m_model.columnCount(), 3);
    EXPECT_EQ(m_model.headerData(0, Qt::Horizontal).toString(), "Production");
    EXPECT_EQ(m_model.headerData(2, Qt::Horizontal).toString(), "IP");
    EXPECT_EQ(m_model.data(m_model.index(0, 0)).toString(), QString::fromUtf8("Café"));
    EXPECT_EQ(m_model.data(m_model.index(0, 2)).toString().size(), 3);
    EXPECT_FALSE(m_model.flags(m_model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

} // namespace

namespace {

// The fatal model tester stops the test at the first Qt model rule that any insert, update or
// reset breaks. Twenty rows with i % 15 give 15 distinct MACs, so 5 of the upserts are updates.
// The second round runs on the model after Clear.
TEST(DeviceListModelContract, KeepsQtsModelRulesThroughInsertsUpdatesAndClears)
{
    DeviceListModel model(DeviceFamily::Text);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20; ++i) {
            const std::string mac = "02-00-00-00-00-" + std::to_string(10 + i % 15);
            model.Upsert(
                TextRow{"P", "1", "10.0.0." + std::to_string(i), "255.0.0.0", "10.0.0.1", mac});
        }
        model.Flush();
        EXPECT_EQ(model.rowCount(), 15);
        EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "IP Address");
        model.Clear();
    }
}

} // namespace
