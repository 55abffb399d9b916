// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostnet/adapterinventory.h"
#include "lists/searchstatus.h"
#include "search/configuration.h"

#include <optional>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <string>

class FlaggedRows;
class QLabel;
class QTreeView;
class SearchController;

// The line in the window's top panel that says what the last search or Configure did: devices
// counted as they come, why none came, and whether a device took its new settings.
class StatusLine final : public QObject
{
    Q_OBJECT

public:
    // `label` is placed from `left` to the right edge of its parent, less 10 pixels.
    StatusLine(QLabel& label, int left, SearchController& search, QTreeView& jsonList,
               QTreeView& textList);

    struct Timings
    {
        qint64 quietMs = 1500;  // a search is over once no reply has come for this long
        qint64 answerMs = 3000; // the first family's device has this long to answer Configure
    };
    void SetTimings(const Timings& timings) { m_timings = timings; }

    // Follows the panel's width.
    void Place();

    void SearchStarted(const HostAdapter& adapter, DeviceFamily family);
    void ConfigurationSent(const WantedDevice& sent);
    // A reply that made or updated a row.
    void Heard(const HeardReply& reply);
    // Something refused or failed: said until the next search or Configure.
    void Say(const QString& text);

    const QString& Text() const { return m_text; }

private:
    void Show(const QString& text, const QString& more = {});
    void Tick();
    SearchFacts Facts() const;
    void Judge(std::optional<std::size_t> row);
    QTreeView& ListOf(DeviceFamily family) const;

    QLabel& m_label;
    int m_left;
    SearchController& m_search;
    QTreeView& m_jsonList;
    QTreeView& m_textList;
    QString m_text;
    QString m_more; // the tool tip's further lines
    QTimer m_tick;
    Timings m_timings;

    struct Running
    {
        HostAdapter adapter;
        DeviceFamily family;
        QTime started;
        QElapsedTimer quiet; // since the request or the last reply
        std::size_t seen = 0;
        bool finished = false;
    };
    std::optional<Running> m_running;
    std::optional<WantedDevice> m_sent; // its family known
    QElapsedTimer m_sinceSent;
};
