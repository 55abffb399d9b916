// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/frame.h"
#include "search/transport/datagramqueue.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

// Appends each datagram in the given order, so an empty list gives an empty batch.
DatagramBatch BatchOf(const std::vector<std::string>& datagrams)
{
    DatagramBatch batch;
    for (const std::string& datagram : datagrams) {
        batch.Append(datagram);
    }
    return batch;
}

// Copies the datagrams back out by index, from 0 to Count() - 1, so a test can compare the batch
// as a vector.
std::vector<std::string> Contents(const DatagramBatch& batch)
{
    std::vector<std::string> datagrams;
    for (std::size_t i = 0; i < batch.Count(); ++i) {
        datagrams.emplace_back(batch.At(i));
    }
    return datagrams;
}

// The cases cover an empty batch, empty datagrams, embedded NUL bytes (the s literal keeps them in
// the string) and one long datagram. After Clear, a single Append must show only the new datagram
// and none of the old storage.
TEST(DatagramBatch, KeepsEveryDatagramExactlyAndInOrder)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"", "", "a"},
        {"one", "\0two\0"s, std::string(526, 'x'), "", "3"},
    };
    for (const auto& datagrams : cases) {
        SCOPED_TRACE(datagrams.size());
        DatagramBatch batch = BatchOf(datagrams);
        EXPECT_EQ(Contents(batch), datagrams);
        // Storage that goes round again holds only what it is given next.
        batch.Clear();
        batch.Append("again");
        EXPECT_EQ(Contents(batch), std::vector<std::string>{"again"});
    }
}

// Read on the receiving thread: each datagram keeps its own kind and cells, however the
// replies and the rest are mixed, until the batch goes round again.
TEST(DatagramBatch, AReadBatchKeepsEachDatagramsKindAndCells)
{
    // The text reply carries six comma-separated cells and the JSON reply carries named values.
    // The empty frame carries instance + 1, so it must be judged as coming from another instance.
    constexpr std::uint32_t instance = 77;
    const std::string text =
        BuildFrame(cmdDiscover, instance, "A,1,10.0.0.2,255.0.0.0,10.0.0.1,M2");
    const std::string json = BuildFrame(
        cmdDiscover, instance,
        R"({"Product":"B","Version":"2","Dhcp":true,"IPAddr":"10.0.0.3","NetMask":"255.0.0.0",)"
        R"("Gateway":"10.0.0.1","MAC":"M3","HttpOpen":true,"HttpPort":80,"HttpsOpen":false,)"
        R"("HttpsPort":443})");
    DatagramBatch batch =
        BatchOf({text, "noise", BuildFrame(cmdDiscover, instance + 1, ""), text, json});
    ReplyReader reader;
    // Judge classifies every datagram against this instance and Listening::Both, and the batch
    // reports that judging until it is cleared.
    batch.Judge(reader, {instance, Listening::Both});
    ASSERT_EQ(batch.Judged(), (Judging{instance, Listening::Both}));
    const std::vector<ReplyKind> kinds{ReplyKind::Text, ReplyKind::Noise, ReplyKind::OtherInstance,
                                       ReplyKind::Text, ReplyKind::Json};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(batch.KindAt(i), kinds[i]);
    }
    // Copies the views that CellsAt returns into strings, so the comparisons below do not depend
    // on the batch's storage.
    const auto cells = [&batch](std::size_t i) {
        const std::span<const std::string_view> read = batch.CellsAt(i);
        return std::vector<std::string>(read.begin(), read.end());
    };
    const std::vector<std::string> textCells{"A", "1", "10.0.0.2", "255.0.0.0", "10.0.0.1", "M2"};
    EXPECT_EQ(cells(0), textCells);
    EXPECT_TRUE(cells(1).empty());
    EXPECT_TRUE(cells(2).empty());
    EXPECT_EQ(cells(3), textCells);
    // A JSON reply yields exactly kJsonColumnCount cells, indexed by JsonColumn. Noise and another
    // instance's reply yield no cells.
    EXPECT_EQ(cells(4).size(), kJsonColumnCount);
    EXPECT_EQ(cells(4)[static_cast<std::size_t>(JsonColumn::Mac)], "M3");
    // Bytes is checked only from below here: it must exceed the sizes of the two text datagrams
    // and the JSON datagram added together.
    EXPECT_GT(batch.Bytes(), text.size() * 2 + json.size());

    // Clearing drops both the judging and the byte count.
    batch.Clear();
    EXPECT_FALSE(batch.Judged());
    EXPECT_EQ(batch.Bytes(), 0U);
}

// Push returns true only when the handler was resting and must be woken. Rest returns false while
// batches still wait and true once the queue is empty.
TEST(DatagramQueue, HandsBatchesOverInOrderAndWakesOnlyARestingHandler)
{
    DatagramQueue queue(1 << 20);
    EXPECT_TRUE(queue.Push(BatchOf({"a", "b"}))); // resting since made: wake it
    EXPECT_FALSE(queue.Push(BatchOf({"c"})));     // awake: no second wake
    EXPECT_FALSE(queue.Rest());                   // two batches wait

    std::vector<std::string> handled;
    // Pop yields batches oldest first until none are left, and each batch is handed back through
    // Recycle.
    while (std::optional<DatagramBatch> batch = queue.Pop()) {
        for (const std::string& datagram : Contents(*batch)) {
            handled.push_back(datagram);
        }
        queue.Recycle(std::move(*batch));
    }
    EXPECT_EQ(handled, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(queue.Rest());
    EXPECT_TRUE(queue.Push(BatchOf({"d"}))); // rested: woken again

    // A spare batch comes back empty, whatever it held.
    ASSERT_TRUE(queue.Pop());
    // After "d" is popped, Spare must hand out a batch with no datagrams, whatever that storage
    // held before.
    EXPECT_EQ(queue.Spare().Count(), 0u);
}

TEST(DatagramQueue, RoomReturnsOnceTheHandlerTakesWhatFilledIt)
{
    // With a limit of 8, two four-character datagrams reach the limit, so HasRoom turns false
    // after the push.
    DatagramQueue queue(8);
    EXPECT_TRUE(queue.HasRoom());
    queue.Push(BatchOf({"1234", "5678"}));
    EXPECT_FALSE(queue.HasRoom());

    // The handler takes and recycles the batch after 50 ms. That must end WaitForRoom long before
    // its 5-second limit.
    std::thread handler([&queue] {
        std::this_thread::sleep_for(std::chrono::milliseconds{50});
        queue.Recycle(*queue.Pop());
    });
    const auto start = std::chrono::steady_clock::now();
    queue.WaitForRoom(std::chrono::seconds{5});
    EXPECT_TRUE(queue.HasRoom());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds{4}); // woken early
    handler.join();
}

} // namespace
