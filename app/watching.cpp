// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/watching.h"

#include "app/desktopnotifier.h"
#include "app/devicelistview.h"
#include "app/statusline.h"
#include "app/utility.h"
#include "app/viewrows.h"
#include "lists/devicelistmodel.h"
#include "lists/flaggedrows.h"
#include "lists/inventorymarks.h"
#include "search/common/celltext.h"
#include "search/common/searchplace.h"
#include "search/searchcontroller.h"
#include "search/watch.h"

#include <QAction>
#include <QCheckBox>
#include <QSignalBlocker>

// The action is created with the box as its parent, so the box owns it; ActionsContextMenu below
// makes it the only entry of the box's right-click menu.
Watching::Watching(SearchController& search, std::array<DeviceListView*, 2> lists,
                   std::array<DeviceListModel*, 2> rows, std::array<FlaggedRows*, 2> flagged,
                   StatusLine& status, QCheckBox& keepSearching)
    : m_search(search), m_lists(lists), m_rows(rows), m_flagged(flagged), m_status(status),
      m_keepSearching(keepSearching),
      m_notify(new QAction(TForm1::tr("Notify through the desktop when devices appear or go"),
                           &keepSearching))
{
    m_notify->setObjectName(QStringLiteral("NotifyDesktop"));
    m_notify->setCheckable(true);
    m_notify->setVisible(CanNotifyDesktop());
    keepSearching.addAction(m_notify);
    keepSearching.setContextMenuPolicy(Qt::ActionsContextMenu);
    // A burst of devices (a switch back on) is one notification, not a hundred.
    m_notifyLater.setSingleShot(true);
    m_notifyLater.setInterval(500);
    QObject::connect(&m_notifyLater, &QTimer::timeout, &m_keepSearching, [this] { NotifyNoted(); });
}

// The FlaggedRows hold a raw pointer to m_watch, so they are cleared here, before the member's own
// destruction frees the watch.
Watching::~Watching()
{
    // The lists outlive the watch they draw.
    for (FlaggedRows* flagged : m_flagged) {
        flagged->SetWatch(nullptr);
    }
}

// Only stored: the running watch keeps the timing it was made with, and the next Start reads these
// values.
void Watching::SetTiming(int everyMs, int goneAfter)
{
    m_everyMs = everyMs;
    m_goneAfter = goneAfter;
}

// Every connection below has the watch as its context object, so Qt drops them all when Stop
// resets m_watch; nothing has to be disconnected by hand.
void Watching::Start()
{
    // Every round hears both families, whichever tab is shown: a device is greyed only when
    // searches of its own family go unanswered.
    m_before = m_search.Mode();
    // The mode in effect before is saved first so that Stop can restore it.
    m_search.Router().SetMode(Listening::Both);
    m_watch = std::make_unique<DeviceWatch>(m_search, DeviceWatch::Timing{m_everyMs, m_goneAfter});
    for (const DeviceFamily each : {DeviceFamily::Json, DeviceFamily::Text}) {
        m_flagged[static_cast<std::size_t>(each)]->SetWatch(m_watch.get());
        Show(each);
    }
    DeviceWatch* const watch = m_watch.get();
    // A greyed or ungreyed row needs its own repaint and a new count in the status line; a new row
    // only changes the count.
    const auto repaint = [this](RowId row) {
        m_flagged[static_cast<std::size_t>(row.family)]->RepaintRow(row.row);
        Show(row.family);
    };
    QObject::connect(watch, &DeviceWatch::Gone, watch, repaint);
    QObject::connect(watch, &DeviceWatch::Back, watch, repaint);
    QObject::connect(watch, &DeviceWatch::Appeared, watch, [this](RowId row) { Show(row.family); });
    // The text is kept untranslated with QT_TRANSLATE_NOOP and translated only when an event
    // fires; %1 is the row's key cell, %2 its IP cell.
    const auto note = [this](const char* what) {
        return [this, what](RowId row) {
            const RowStore& rows = m_search.Rows(row.family);
            Note(
                TForm1::tr(what).arg(CellToQString(rows.Cell(row.row, KeyColumn(row.family))),
                                     CellToQString(rows.Cell(row.row, SettingsOf(row.family).ip))));
        };
    };
    QObject::connect(watch, &DeviceWatch::Appeared, watch,
                     note(QT_TRANSLATE_NOOP("TForm1", "%1 appeared (%2)")));
    QObject::connect(watch, &DeviceWatch::Gone, watch,
                     note(QT_TRANSLATE_NOOP("TForm1", "%1 is gone (%2)")));
    QObject::connect(watch, &DeviceWatch::Back, watch,
                     note(QT_TRANSLATE_NOOP("TForm1", "%1 is back (%2)")));
    QObject::connect(watch, &DeviceWatch::DiscoveryFailed, watch, [this](const QString& clause) {
        for (const DeviceFamily each : {DeviceFamily::Json, DeviceFamily::Text}) {
            m_status.SetWatching(each, TForm1::tr("Watching: a search was not sent, the next "
                                                  "is tried in 5 s: %1")
                                           .arg(clause));
        }
    });
}

// Order matters: the lists and status line let go of the watch before it is freed, and notes still
// waiting on the timer are sent at once rather than dropped.
void Watching::Stop()
{
    if (m_watch == nullptr) {
        return;
    }
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        m_flagged[SlotOf(family)]->SetWatch(nullptr);
        m_status.SetWatching(family, {});
    }
    m_watch.reset();
    NotifyNoted();
    // The earlier mode is restored only while the search is still in Both, so a mode chosen
    // elsewhere during the watch is left as it is.
    if (m_search.Mode() == Listening::Both) {
        m_search.Router().SetMode(m_before);
    }
    // Unticked with its signals blocked, so whatever is connected to the box does not run for this
    // change.
    const QSignalBlocker quiet(m_keepSearching);
    m_keepSearching.setChecked(false);
}

// Builds e.g. "Watching eth0, wlan0 · 12 devices · 2 gone" from the search places and the family's
// row count; the gone part appears only when the count is above zero.
void Watching::Show(DeviceFamily family)
{
    if (m_watch == nullptr) {
        return;
    }
    QStringList names;
    for (const SearchPlace& place : m_search.Places()) {
        names << place.name;
    }
    QString text = TForm1::tr("Watching %1 · %n device(s)", nullptr,
                              static_cast<int>(m_rows[SlotOf(family)]->Size()))
                       .arg(names.join(QStringLiteral(", ")));
    if (const std::size_t gone = m_watch->GoneCount(family); gone > 0) {
        text += TForm1::tr(" · %1 gone").arg(gone);
    }
    m_status.SetWatching(family, text);
}

void Watching::Note(const QString& what)
{
    // With the menu entry off, events are dropped and not queued for later.
    if (!m_notify->isChecked()) {
        return;
    }
    m_noted << what;
    if (!m_notifyLater.isActive()) {
        m_notifyLater.start();
    }
}

// Sent as one line when one event was noted; otherwise titled with the count, and the body holds
// at most eight lines: 11 events give 8 lines plus "and 3 more".
void Watching::NotifyNoted()
{
    m_notifyLater.stop();
    if (m_noted.isEmpty()) {
        return;
    }
    // A handful of lines is what a notification can show.
    constexpr qsizetype kMostLines = 8;
    QStringList lines = m_noted.mid(0, kMostLines);
    if (m_noted.size() > kMostLines) {
        lines << TForm1::tr("and %n more", nullptr, static_cast<int>(m_noted.size() - kMostLines));
    }
    NotifyDesktop(m_noted.size() == 1 ? m_noted.front()
                                      : TForm1::tr("%n device(s) appeared or went", nullptr,
                                                   static_cast<int>(m_noted.size())),
                  m_noted.size() == 1 ? QString() : lines.join(QLatin1Char('\n')));
    m_noted.clear();
}

// Empty unless a watch runs and has greyed the row; the time is when the watch last heard from it.
QString Watching::GoneReason(RowId row) const
{
    if (m_watch == nullptr || !m_watch->IsGone(row)) {
        return {};
    }
    return TForm1::tr("%1 has not answered since %2")
        .arg(CellToQString(m_search.Rows(row.family).Cell(row.row, KeyColumn(row.family))),
             m_watch->LastHeard(row).toString(QStringLiteral("HH:mm:ss")));
}

// A MAC that is in no row of the family gives no reason and is treated as sendable.
QString Watching::StaleTarget(DeviceFamily family, const std::string& mac) const
{
    // A missing device is never a target: picking one leaves the tab without one.
    const std::optional<std::size_t> row = m_rows[SlotOf(family)]->RowOf(mac);
    return row ? GoneReason({family, *row}) : QString();
}

// Walks the selection in the view's order and returns the first reason found: an inventory-only
// row is checked on the view's row, a heard row through its source row, and a row mapped to no
// source row (-1) is skipped.
QString Watching::StaleRows(DeviceFamily family) const
{
    const FlaggedRows& flagged = *m_flagged[SlotOf(family)];
    for (const QModelIndex& index : m_lists[SlotOf(family)]->selectionModel()->selectedRows()) {
        if (const InventoryDevice* missing = flagged.MissingAt(index.row())) {
            return TForm1::tr("%1 was not heard: it is only in the inventory of %2")
                .arg(CellToQString(missing->mac), flagged.Marks()->Date());
        }
        if (const int row = SourceRowOf(index); row >= 0) {
            if (QString gone = GoneReason({family, static_cast<std::size_t>(row)});
                !gone.isEmpty()) {
                return gone;
            }
        }
    }
    return {};
}
