// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/frame.h"
#include "search/transport/datagramqueue.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <QAbstractSocket>
#include <QHostAddress>
#include <QString>
#include <thread>
#include <vector>

// The receiving thread of the reply listener: it binds one socket per address and port, then
// waits on them, reads every batch of datagrams it takes (the gate and the family readers, under
// the judging it asks for, see DatagramBatch::Judge) and moves it into the queue, waking the
// handling side when it rests. It touches nothing else but what `judging` reads.
class ReplyReceiver final
{
public:
    struct Endpoint
    {
        QHostAddress address;
        quint16 port;
    };

    struct BindFailure
    {
        std::size_t endpoint; // index into the endpoints given
        QAbstractSocket::SocketError error;
        QString text;
    };

    // The first datagram bytes kept: enough for the whole frame record, all the reply reader
    // ever looks at. Longer datagrams are cut to this.
    static constexpr std::size_t kKeptBytes = sizeof(TDeviceFrame);

    // What a batch is to be read under, asked on the receiving thread as each is taken.
    using JudgingSource = std::function<Judging()>;

    // Binds every endpoint on a new receiving thread and starts it. `wake` is called from that
    // thread when the handling side rests and a batch has been queued. Without `judging` the
    // batches are queued unread.
    ReplyReceiver(const std::vector<Endpoint>& endpoints, DatagramQueue& queue,
                  std::function<void()> wake, JudgingSource judging = {});
    ~ReplyReceiver();
    ReplyReceiver(const ReplyReceiver&) = delete;
    ReplyReceiver& operator=(const ReplyReceiver&) = delete;

    // Nothing when every endpoint is bound; then the thread runs.
    const std::optional<BindFailure>& Failure() const { return m_failure; }

    // Asks the thread to end once it has queued what its sockets still hold, and to close them.
    void RequestStop();
    // Whether the thread has ended.
    bool Stopped() const;
    // RequestStop, then waits until the thread has ended.
    void Stop();

private:
    class Loop;

    std::unique_ptr<Loop> m_loop;
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
    std::optional<BindFailure> m_failure;
};
