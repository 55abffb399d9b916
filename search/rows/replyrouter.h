// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"
#include "protocol/replyreader.h"
#include "search/common/searchplace.h"
#include "search/rows/addressflags.h"
#include "search/rows/rowstore.h"
#include "search/transport/datagramqueue.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Datagrams that no row was made of, by reason; noise that is no frame at all is not counted.
// Counted anew by every search.
struct DropCounts
{
    std::size_t otherInstance = 0; // frames carrying another copy's instance number
    std::size_t otherFamily = 0;   // a good reply of the family not listened for
    std::size_t unreadable = 0;    // carries this run's number but reads as neither family

    bool operator==(const DropCounts&) const = default;
};

// A reply that made or updated a row.
struct HeardReply
{
    DeviceFamily family;
    std::size_t row; // in Rows(family)
    bool added;
    std::uint32_t source; // the replying IPv4 address, host byte order
    std::size_t place;    // index into Places()
    // Every row whose address flags may have changed, this one included; valid during the call.
    std::span<const RowId> touched;
};

class ReplyRouter;

// Told of what the reply road does to the rows, on the thread that runs it. An observer that
// goes first leaves the router; a router that goes first leaves its observers.
class ReplyObserver
{
public:
    ReplyObserver() = default;
    virtual ~ReplyObserver();
    ReplyObserver(const ReplyObserver&) = delete;
    ReplyObserver& operator=(const ReplyObserver&) = delete;

    virtual void Heard(const HeardReply& reply) = 0;
    // Around the emptying of one family's rows.
    virtual void AboutToClear(DeviceFamily /*family*/) {}
    virtual void Cleared(DeviceFamily /*family*/) {}
    // Rows whose address flags may have changed without a reply of theirs: another family's
    // rows were emptied, or their adapter renumbered.
    virtual void Retouched(std::span<const RowId> /*touched*/) {}

private:
    friend class ReplyRouter;
    ReplyRouter* m_router = nullptr;
};

// The road of every datagram the listener receives, without a socket: the instance-number gate,
// routing to the family listened for and its reader (a ReplyReader, here or on the receiving
// thread), the drop counts, the rows of both families and their address flags. Everything runs
// on one thread but Published.
class ReplyRouter final
{
public:
    ReplyRouter();
    ~ReplyRouter();
    ReplyRouter(const ReplyRouter&) = delete;
    ReplyRouter& operator=(const ReplyRouter&) = delete;

    void SetInstance(std::uint32_t instance);
    std::uint32_t Instance() const { return m_judging.instance; }
    void SetMode(Listening mode);
    Listening Mode() const { return m_judging.mode; }
    // From any thread: the instance number and the family listened for, as last set.
    Judging Published() const;

    // A search starts on `places`: the rows of the family or families of `mode` are emptied and
    // the drops counted anew. `placeOfBinding[b]`: the place whose address the listener's binding
    // b is. The mode itself changes only with SetMode.
    void Start(const std::vector<SearchPlace>& places, std::vector<std::size_t> placeOfBinding,
               Listening mode);

    // One datagram, of any length.
    void TakeDatagram(std::string_view datagram, DatagramOrigin origin);
    // Datagram `index` of `batch`: as the receiving thread read it when it was read under the
    // instance number and family of now, else read here. A reply read under another search's
    // judging is judged again, so it never reaches the wrong list.
    void TakeBatched(const DatagramBatch& batch, std::size_t index);
    // One reply's cells, read: the row it makes or updates, its flags, the observers told.
    void TakeCells(DeviceFamily family, std::span<const std::string_view> cells,
                   DatagramOrigin origin);
    // The same from cells that own their text, as tests and benchmarks make them.
    void TakeCellStrings(DeviceFamily family, std::span<const std::string> cells,
                         DatagramOrigin origin = {});

    const RowStore& Rows(DeviceFamily family) const { return m_rows[SlotOf(family)]; }
    const AddressFlags& Flags() const { return m_flags; }
    const DropCounts& Drops() const { return m_drops; }
    // The places of the last search that started; empty before.
    const std::vector<SearchPlace>& Places() const { return m_places; }
    // The place `place` is now reached by the interface `index`: its adapter was made again under
    // its name. Rows, flags and bindings stay.
    void MovePlace(std::size_t place, int index);

    void AddObserver(ReplyObserver& observer);
    void RemoveObserver(ReplyObserver& observer);

private:
    void Clear(DeviceFamily family);
    void Retouch(std::span<const RowId> touched);
    std::size_t PlaceOf(DatagramOrigin origin) const;
    void TakeReply(ReplyKind kind, std::span<const std::string_view> cells, DatagramOrigin origin);
    void Publish();

    Judging m_judging;
    std::atomic<std::uint64_t> m_published{0}; // m_judging, for the receiving thread
    DropCounts m_drops;
    std::vector<SearchPlace> m_places;
    std::vector<std::uint32_t> m_placeNumbers; // per place, its number among the flags' places
    std::vector<std::size_t> m_placeOfBinding;
    std::array<RowStore, 2> m_rows{RowStore(DeviceFamily::Json), RowStore(DeviceFamily::Text)};
    AddressFlags m_flags;
    std::vector<RowId> m_touched; // by the reply being taken
    std::vector<ReplyObserver*> m_observers;
    // Datagrams not read on the receiving thread are read here, into cells kept for the next.
    ReplyReader m_reader;
};
