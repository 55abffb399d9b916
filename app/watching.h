// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "protocol/columns.h"
#include "protocol/replyreader.h"

#include <array>
#include <memory>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <string>

class DeviceListModel;
class DeviceListView;
class DeviceWatch;
class QAction;
class FlaggedRows;
class QCheckBox;
struct RowId;
class SearchController;
class StatusLine;

// Keep searching: a discovery every few seconds, the lists kept, devices not heard greyed, and,
// when asked, the desktop told of devices that appear or go; and which devices must therefore
// not be sent anything.
class Watching final
{
public:
    // Each array holds one entry per family; `keepSearching` is the box that starts the watch.
    Watching(SearchController& search, std::array<DeviceListView*, 2> lists,
             std::array<DeviceListModel*, 2> rows, std::array<FlaggedRows*, 2> flagged,
             StatusLine& status, QCheckBox& keepSearching);
    ~Watching();
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

    // How often a discovery goes out, and after how many without an answer a device is greyed;
    // for the next watch.
    void SetTiming(int everyMs, int goneAfter);
    // Watches where the search listens now.
    void Start();
    // Ends the watch, if any, and unticks its box.
    void Stop();

    // The check entry (NotifyDesktop) in the box's context menu that has the desktop told of
    // devices that appear, go or come back; off at first, hidden where the desktop cannot be.
    QAction& NotifyEntry() const { return *m_notify; }

    // Why the device `mac`, or a selected row, must not be sent anything: a device not heard
    // for a while, or one that is only in a saved inventory. Empty when there is no reason.
    QString StaleTarget(DeviceFamily family, const std::string& mac) const;
    // "02-… has not answered since 14:03:07" for a row the watch has greyed; else empty.
    QString GoneReason(RowId row) const;
    QString StaleRows(DeviceFamily family) const;

private:
    void Show(DeviceFamily family);
    // Gathers what a burst of events says into one notification.
    void Note(const QString& what);
    void NotifyNoted();

    SearchController& m_search;
    std::array<DeviceListView*, 2> m_lists;
    std::array<DeviceListModel*, 2> m_rows;
    std::array<FlaggedRows*, 2> m_flagged;
    StatusLine& m_status;
    QCheckBox& m_keepSearching;
    int m_everyMs = 5000;
    int m_goneAfter = 3;
    std::unique_ptr<DeviceWatch> m_watch; // while Keep searching is on
    Listening m_before = Listening::None; // the search's, given back when the watch ends
    QAction* m_notify;
    QStringList m_noted; // not yet notified
    QTimer m_notifyLater;
};
