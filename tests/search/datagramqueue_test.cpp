// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/datagramqueue.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

DatagramBatch BatchOf(const std::vector<std::string>& datagrams)
{
    DatagramBatch batch;
    for (const std::string& datagram : datagrams) {
        batch.Append(datagram);
    }
    return batch;
}

std::vector<std::string> Contents(const DatagramBatch& batch)
{
    std::vector<std::string> datagrams;
    for (std::size_t i = 0; i < batch.Count(); ++i) {
        datagrams.emplace_back(batch.At(i));
    }
    return datagrams;
}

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

TEST(DatagramQueue, HandsBatchesOverInOrderAndWakesOnlyARestingHandler)
{
    DatagramQueue queue(1 << 20);
    EXPECT_TRUE(queue.Push(BatchOf({"a", "b"}))); // resting since made: wake it
    EXPECT_FALSE(queue.Push(BatchOf({"c"})));     // awake: no second wake
    EXPECT_FALSE(queue.Rest());                   // two batches wait

    std::vector<std::string> handled;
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
    EXPECT_EQ(queue.Spare().Count(), 0u);
}

TEST(DatagramQueue, RoomReturnsOnceTheHandlerTakesWhatFilledIt)
{
    DatagramQueue queue(8);
    EXPECT_TRUE(queue.HasRoom());
    queue.Push(BatchOf({"1234", "5678"}));
    EXPECT_FALSE(queue.HasRoom());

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
