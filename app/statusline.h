// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hostnet/adapterinventory.h"
#include "lists/searchstatus.h"
#include "search/configuration/configuration.h"

#include <array>
#include <optional>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <vector>

class ConfigurationRun;
class QLabel;
class DeviceListView;
class SearchController;

// The line in the window's top panel that says what the shown tab's last search or Configure
// did: devices counted as they come and after, why none came, whether a device took its new
// settings. Each tab has a line of its own; the panel shows the shown tab's, on two lines where
// one is too short.
class StatusLine final : public QObject
{
    Q_OBJECT

public:
    // `label` is placed from `left` to the right edge of its parent, less 10 pixels.
    StatusLine(QLabel& label, int left, SearchController& search, DeviceListView& jsonList,
               DeviceListView& textList);

    struct Timings
    {
        qint64 quietMs = 1500; // a search is over once no reply has come for this long
    };
    // The search's rounds are spaced to be out within the quiet.
    void SetTimings(const Timings& timings);

    // Follows the panel's width.
    void Place();
    // The tab whose line the panel shows.
    void ShowTab(DeviceFamily family);

    void SearchStarted(const HostAdapter& adapter, DeviceFamily family);
    void ConfigurationSent(const WantedDevice& sent);
    // The verdict of the one device a Configure's run took, as it is known. The text family's
    // is said once the search after its Configure is over.
    void ConfigurationDecided(const ConfigurationRun& run);
    // The window no longer waits for the answer to the tab's Configure: a search or another
    // Configure ended the wait.
    void WaitEnded(DeviceFamily family);
    // A reply that made or updated a row.
    void Heard(const HeardReply& reply);
    // Something refused or failed on a tab: said there until its next search or Configure.
    void Say(DeviceFamily family, const QString& text);

    // How many of a tab's rows are selected: said after its line when more than one is.
    void SetSelected(DeviceFamily family, qsizetype selected);
    // How the tab's list differs from a saved inventory ("3 new, 1 changed, 2 missing"), said
    // after its line; empty: no comparison or no difference.
    void SetComparison(DeviceFamily family, const QString& changes);
    // While the lists are watched, what the line says instead of the last search's count, until
    // something is said; empty: not watched.
    void SetWatching(DeviceFamily family, const QString& text);

    // The whole line of a tab, as its tool tip and screen readers have it.
    QString Text(DeviceFamily family) const;
    // The last verdicts and messages of this run, oldest first, each with its time: the tool
    // tip shows them below the line.
    const QStringList& History() const { return m_history; }

private:
    struct Running
    {
        HostAdapter adapter;
        QTime started;
        QElapsedTimer quiet; // since the request or the last reply
        std::size_t seen = 0;
        bool finished = false;
        std::size_t late = 0; // devices first heard after the search was over
        // When the last came, in milliseconds since the epoch: read at every late reply, so the
        // clock rather than the local time.
        qint64 lastLate = 0;
        bool changed = false; // heard from since the line was last said
        DropCounts drops;     // as last seen while the search listened for this family
        std::vector<std::size_t> foundPerRound; // the same
    };
    // A verdict is told by colour and icon as well as by its ✓ or ✗.
    enum class Mood
    {
        Plain,
        Good,
        Bad,
    };
    struct Line
    {
        QString text;
        QString more; // the tool tip's further lines
        qsizetype selected = 0;
        QString comparison;
        QString watching;
        bool saidOverWatching = false; // a refusal or failure said since, shown instead
        std::optional<Running> running;
        std::optional<WantedDevice> sent; // its verdict is still to be said
        struct Verdict
        {
            QString text;
            bool verified = false;
        };
        std::optional<Verdict> verdict; // known, held until the search after it is over
        Mood mood = Mood::Plain;        // of `text`
    };

    Line& LineOf(DeviceFamily family) { return m_lines[SlotOf(family)]; }
    const Line& LineOf(DeviceFamily family) const { return m_lines[SlotOf(family)]; }
    void Show(DeviceFamily family, const QString& text, const QString& more = {},
              Mood mood = Mood::Plain);
    void Remember(const QString& text);
    void Tick();
    // Whether the tab's line still has to be looked at on the next tick.
    bool Tick(DeviceFamily family);
    SearchFacts Facts(DeviceFamily family);
    // Says what a search found once it is over, also when another search ended it.
    void SayFinished(DeviceFamily family);
    void SayVerdict(DeviceFamily family);
    DeviceListView& ListOf(DeviceFamily family) const;

    QLabel& m_label;
    QLabel* m_icon; // left of the line, while it tells a verdict
    QStringList m_history;
    int m_left;
    SearchController& m_search;
    DeviceListView& m_jsonList;
    DeviceListView& m_textList;
    std::array<Line, 2> m_lines;
    DeviceFamily m_shown = DeviceFamily::Json;
    QTimer m_tick;
    Timings m_timings;
};
