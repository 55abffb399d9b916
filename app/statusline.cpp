// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/statusline.h"

#include "app/devicelistview.h"
#include "app/plaintips.h"
#include "app/viewrows.h"
#include "lists/devicelistmodel.h"
#include "lists/flaggedrows.h"
#include "search/common/celltext.h"
#include "search/configuration/configurationrun.h"
#include "search/searchcontroller.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QStyle>

namespace {

// m_tick's interval. While a search runs, each tick refreshes the listening text and checks
// whether the search has gone quiet.
constexpr int kTickMs = 100;
// The most entries m_history keeps; the oldest is dropped first.
constexpr qsizetype kRemembered = 10;

// `text` in at most two lines of `width`, broken between words, the second cut short with an
// ellipsis when even two are too short.
QString InTwoLines(const QString& text, const QFontMetrics& metrics, int width)
{
    // Text that fits on one line comes back unchanged.
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    qsizetype cut = -1;
    // cut ends as the last space whose preceding text still fits the width, so the first line
    // holds as many whole words as it can.
    for (qsizetype space = text.indexOf(QLatin1Char(' ')); space >= 0;
         space = text.indexOf(QLatin1Char(' '), space + 1)) {
        // Prefixes only grow, so once one is too wide no later space can fit either.
        if (metrics.horizontalAdvance(text.left(space)) > width) {
            break;
        }
        cut = space;
    }
    // No space fits, e.g. one long first word: a single elided line.
    if (cut < 0) {
        return metrics.elidedText(text, Qt::ElideRight, width);
    }
    // The space at cut becomes the line break, and mid(cut + 1) leaves it out of the second line.
    // The second line is elided if it is still too wide.
    return text.left(cut) + QLatin1Char('\n') +
           metrics.elidedText(text.mid(cut + 1), Qt::ElideRight, width);
}

} // namespace

// The icon is a sibling of the label in the same panel, placed to its left. The label is this
// object's parent, so this object goes with the label.
StatusLine::StatusLine(QLabel& label, int left, SearchController& search, DeviceListView& jsonList,
                       DeviceListView& textList)
    : QObject(&label), m_label(label), m_icon(new QLabel(label.parentWidget())), m_left(left),
      m_search(search), m_jsonList(jsonList), m_textList(textList)
{
    m_icon->setObjectName(QStringLiteral("StatusIcon"));
    m_icon->hide();
    m_label.setObjectName(QStringLiteral("StatusLabel"));
    m_label.setAccessibleName(tr("Status"));
    m_label.setTextFormat(Qt::PlainText);
    ShowTipsAsText(m_label);
    Place();
    // Applies the starting timings at once, so the search's rounds agree with them from the
    // outset.
    SetTimings(m_timings);
    m_tick.setInterval(kTickMs);
    // qOverload picks the Tick without parameters, the one that handles both families.
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&StatusLine::Tick));
}

void StatusLine::SetTimings(const Timings& timings)
{
    m_timings = timings;
    // A round that finds a device holds the quiet off, so the rounds end before the search does.
    SearchController::Rounds rounds;
    // The quiet time is shared out evenly over the rounds, in integer division: if most were 5, a
    // quietMs of 2000 would give 400 ms between rounds.
    rounds.spacingMs = static_cast<int>(timings.quietMs) / rounds.most;
    m_search.SetRounds(rounds);
}

void StatusLine::Place()
{
    const QWidget* panel = m_label.parentWidget();
    // Only the shown family's line is laid out. The other line keeps its state until ShowTab
    // switches to it.
    const Mood mood = LineOf(m_shown).mood;
    // The icon takes a square the height of a line; colours are picked against the panel's, so
    // they read in dark palettes too.
    const int iconSide = m_label.fontMetrics().height();
    const QString whole = Text(m_shown);
    const auto fitted = [&](int left) {
        // 10 px stay free at the panel's right edge, and the width never goes below 0.
        return InTwoLines(whole, m_label.fontMetrics(), std::max(0, panel->width() - 10 - left));
    };
    // The words come first: where the icon would cut them short, the colour alone marks them.
    bool withIcon = mood != Mood::Plain;
    QString shown = fitted(withIcon ? m_left + iconSide + 4 : m_left);
    // Turning the breaks back into spaces gives back the whole text only when nothing was elided.
    // If anything was cut, the icon goes and the text is laid out again over its space.
    if (withIcon && QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')) != whole) {
        withIcon = false;
        shown = fitted(m_left);
    }
    const int left = withIcon ? m_left + iconSide + 4 : m_left;
    const int width = std::max(0, panel->width() - 10 - left);
    const int lines = shown.contains(QLatin1Char('\n')) ? 2 : 1;
    // One line is the font height plus 4 px; a second line adds one line spacing.
    const int height =
        m_label.fontMetrics().lineSpacing() * (lines - 1) + m_label.fontMetrics().height() + 4;
    // Centred vertically in the panel.
    m_label.setGeometry(left, (panel->height() - height) / 2, width, height);
    m_label.setText(shown);
    QPalette palette = panel->palette();
    if (mood != Mood::Plain) {
        // A window colour with lightness below 128 counts as a dark palette.
        const bool dark = palette.color(QPalette::Window).lightness() < 128;
        const QColor good = dark ? QColor(0x9c, 0xcc, 0x65) : QColor(0x2e, 0x7d, 0x32);
        const QColor bad = dark ? QColor(0xff, 0x8a, 0x80) : QColor(0xc6, 0x28, 0x28);
        palette.setColor(QPalette::WindowText, mood == Mood::Good ? good : bad);
        const QIcon icon = QApplication::style()->standardIcon(
            mood == Mood::Good ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxCritical);
        m_icon->setPixmap(icon.pixmap(iconSide, iconSide));
        m_icon->setGeometry(m_left, (panel->height() - iconSide) / 2, iconSide, iconSide);
    }
    // The palette is set for Plain too, so a colour left by an earlier mood goes back to the
    // panel's.
    m_label.setPalette(palette);
    m_icon->setVisible(withIcon);
    // The tip holds the full, unelided text, the line's extra text and the recent history, so
    // nothing cut from the label is lost.
    QString tip = whole;
    if (const QString& more = LineOf(m_shown).more; !more.isEmpty()) {
        tip += QLatin1Char('\n') + more;
    }
    if (!m_history.isEmpty()) {
        tip += QStringLiteral("\n\n") + tr("Last messages:") + QLatin1Char('\n') +
               m_history.join(QLatin1Char('\n'));
    }
    m_label.setToolTip(tip);
    m_label.setAccessibleDescription(whole);
}

QString StatusLine::Text(DeviceFamily family) const
{
    const Line& line = LineOf(family);
    QStringList parts;
    // The watching text wins unless something was said after it: Say sets saidOverWatching and
    // SetWatching clears it.
    const QString& main =
        line.watching.isEmpty() || line.saidOverWatching ? line.text : line.watching;
    if (!main.isEmpty()) {
        parts << main;
    }
    if (!line.comparison.isEmpty()) {
        parts << line.comparison;
    }
    // A single selection is not mentioned. The parts are joined by middle dots, e.g. "text ·
    // changes · 3 selected".
    if (line.selected > 1) {
        parts << tr("%1 selected").arg(line.selected);
    }
    return parts.join(QStringLiteral(" · "));
}

void StatusLine::SetComparison(DeviceFamily family, const QString& changes)
{
    // Lays the line out again only when the text changes and its family is the one shown.
    if (LineOf(family).comparison != changes) {
        LineOf(family).comparison = changes;
        if (family == m_shown) {
            Place();
        }
    }
}

void StatusLine::SetWatching(DeviceFamily family, const QString& text)
{
    LineOf(family).watching = text;
    LineOf(family).saidOverWatching = false;
    if (family == m_shown) {
        Place();
    }
}

void StatusLine::SetSelected(DeviceFamily family, qsizetype selected)
{
    LineOf(family).selected = selected;
    if (family == m_shown) {
        Place();
    }
}

void StatusLine::ShowTab(DeviceFamily family)
{
    m_shown = family;
    Place();
}

void StatusLine::Show(DeviceFamily family, const QString& text, const QString& more, Mood mood)
{
    Line& line = LineOf(family);
    line.text = text;
    line.more = more;
    line.mood = mood;
    if (family == m_shown) {
        Place();
    }
}

void StatusLine::SearchStarted(const HostAdapter& adapter, DeviceFamily family)
{
    const DeviceFamily other =
        family == DeviceFamily::Json ? DeviceFamily::Text : DeviceFamily::Json;
    // The other family's search is closed with its finishing text only when it is unfinished and
    // not waiting for a Configure answer.
    if (LineOf(other).running && !LineOf(other).running->finished && !LineOf(other).sent) {
        SayFinished(other); // nothing listens for it any more
    }
    Line& line = LineOf(family);
    // A fresh Running replaces any earlier one, and its quiet timer starts now. Tick runs at once,
    // so the line changes without waiting for the first interval.
    line.running = Running{adapter, QTime::currentTime(), {}, 0, false, 0, {}, false, {}, {}};
    line.running->quiet.start();
    Tick();
    m_tick.start();
}

void StatusLine::ConfigurationSent(const WantedDevice& sent)
{
    // sent must name a family; it is dereferenced unchecked.
    const DeviceFamily family = *sent.family;
    Line& line = LineOf(family);
    line.sent = sent;
    line.verdict.reset();
    const QString mac = CellToQString(sent.mac);
    if (family == DeviceFamily::Json) {
        // For the JSON family the search is dropped, so no finishing text can cover the wait. The
        // text family keeps its search, whose rows give the answer.
        line.running.reset();
        Show(family, tr("Sent new settings to %1… waiting for its answer").arg(mac));
    } else {
        Show(family, tr("Sent %1 / %2 / %3 to %4; searching again…")
                         .arg(CellToQString(sent.ip), CellToQString(sent.netmask),
                              CellToQString(sent.gateway), mac));
    }
}

void StatusLine::Say(DeviceFamily family, const QString& text)
{
    Line& line = LineOf(family);
    line.running.reset();
    line.sent.reset();
    line.verdict.reset();
    // Clears the search, the pending send and the verdict, so no later tick or decision can
    // overwrite what is said here.
    line.saidOverWatching = true;
    Remember(text);
    Show(family, text);
}

void StatusLine::Remember(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    m_history << QStringLiteral("%1 %2").arg(
        QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), text);
    // Keeps at most kRemembered lines, dropping the oldest.
    if (m_history.size() > kRemembered) {
        m_history.removeFirst();
    }
}

void StatusLine::WaitEnded(DeviceFamily family)
{
    Line& line = LineOf(family);
    // exchange clears sent in every case; only a wait that was pending goes on.
    const std::optional<WantedDevice> sent = std::exchange(line.sent, std::nullopt);
    if (!sent) {
        return;
    }
    line.verdict.reset();
    if (line.running) {
        SayFinished(family); // what the search after the Configure found, as far as it came
        return;
    }
    Show(family, tr("Sent new settings to %1; a search since ended the wait for its answer")
                     .arg(CellToQString(sent->mac)));
}

SearchFacts StatusLine::Facts(DeviceFamily family)
{
    // Needs a running search for the family; it is dereferenced unchecked.
    Running& running = *LineOf(family).running;
    // The drops are counted per search: another family's search starts them again.
    if (m_search.Mode() == (family == DeviceFamily::Json ? Listening::Json : Listening::Text)) {
        running.drops = m_search.RoundDrops();
        running.foundPerRound = m_search.FoundPerRound();
    }
    SearchFacts facts;
    const HostAdapter& adapter = running.adapter;
    facts.adapter = CellToQString(adapter.info.Description);
    if (!adapter.ipv4.empty()) {
        facts.address = QString::fromStdString(adapter.ipv4.front().ip);
        facts.prefixLength = adapter.ipv4.front().prefixLength;
    }
    facts.started = running.started;
    facts.family = family;
    facts.late = running.late;
    facts.lastLate = QDateTime::fromMSecsSinceEpoch(running.lastLate).time();
    // Late replies that came after the finish are left out, so this counts what the search itself
    // found.
    facts.devices = m_search.Rows(family).Size() - running.late;
    facts.drops = running.drops;
    facts.foundPerRound = running.foundPerRound;
    facts.conflicts = m_search.Router().Flags().Conflicts(family);
    facts.outside = m_search.Router().Flags().OutsideRows(family);
    facts.adapterUp = adapter.up;
    facts.linkLocalOnly = LinkLocalOnly(adapter.ipv4);
    return facts;
}

void StatusLine::Tick()
{
    bool again = false;
    for (const DeviceFamily family : {DeviceFamily::Json, DeviceFamily::Text}) {
        // Tick(family) comes first, so both families tick even once again is true.
        again = Tick(family) || again;
    }
    if (!again) {
        m_tick.stop();
    }
}

bool StatusLine::Tick(DeviceFamily family)
{
    Line& line = LineOf(family);
    if (!line.running) {
        return false;
    }
    Running& running = *line.running;
    if (running.finished) {
        // Late replies: the counts follow them.
        if (running.changed) {
            SayFinished(family);
        }
        return false;
    }
    const SearchFacts facts = Facts(family);
    // Only this run's devices keep it open: frames of another copy, of the other family or
    // that cannot be read answer nothing it asked, and a flood of them would hold it for ever.
    if (facts.devices != running.seen) {
        running.seen = facts.devices;
        running.quiet.restart();
    }
    // Still inside the quiet time: keep ticking, and show the listening progress unless a
    // Configure wait message is up.
    if (running.quiet.elapsed() < m_timings.quietMs) {
        if (!line.sent) {
            Show(family, ListeningText(facts));
        }
        return true;
    }
    // Gone quiet after a Configure: the search is marked finished with no finishing text. A
    // verdict already decided is said now; otherwise ConfigurationDecided says it when it comes,
    // because the search is finished by then.
    if (line.sent) {
        running.finished = true;
        if (line.verdict) {
            SayVerdict(family);
        }
        return false;
    }
    SayFinished(family);
    return false;
}

void StatusLine::SayFinished(DeviceFamily family)
{
    Running& running = *LineOf(family).running;
    running.finished = true;
    // Late replies heard from here on set changed again, and the next tick says the new counts.
    running.changed = false;
    // Cut short is not "none answered": the cause is known.
    if (const std::optional<SearchController::AdapterTrouble> trouble =
            m_search.TroubleWithAdapters()) {
        Show(family, QStringLiteral("✗ ") + DuringTheSearch(*trouble), {}, Mood::Bad);
        return;
    }
    const SearchFacts facts = Facts(family);
    // The note on ignored frames is added only when something was found, late replies included.
    Show(family, FinishedText(facts),
         facts.devices + facts.late > 0 ? IgnoredText(facts.drops) : QString());
}

void StatusLine::Heard(const HeardReply& reply)
{
    Line& line = LineOf(reply.family);
    // The answers to a Configure are its run's to judge; the verdict is said over the search.
    if (line.sent) {
        return;
    }
    // Only replies after the finish are counted here; during the search, Facts reads the counts
    // from the controller.
    if (line.running && line.running->finished) {
        // Said on the next tick: a burst of late replies is one change of the line.
        if (reply.added) {
            // Only new rows count as late. A repeated reply still sets changed but leaves the
            // count alone.
            ++line.running->late;
            line.running->lastLate = QDateTime::currentMSecsSinceEpoch();
        }
        line.running->changed = true;
        // Started once: restarted by every reply of a flood, it would never come round.
        if (!m_tick.isActive()) {
            m_tick.start();
        }
    }
}

void StatusLine::ConfigurationDecided(const ConfigurationRun& run)
{
    // Only the run's first device is judged, and its family picks the line.
    const ConfigurationRun::Device& device = run.Devices().front();
    const DeviceFamily family = *device.wanted.family;
    Line& line = LineOf(family);
    if (!line.sent) {
        return; // something else was said since
    }
    const WantedDevice& sent = device.wanted;
    const QString mac = CellToQString(sent.mac);
    const SettingColumns columns = SettingsOf(family);
    Line::Verdict verdict;
    switch (const Verdict decided = run.VerdictOf(device)) {
    case Verdict::Verified:
        // The only case with verified true, which gives the Good mood and scrolls to and flashes
        // the row.
        verdict = {tr("✓ %1 now answers with %2 / %3 / %4")
                       .arg(mac, CellToQString(sent.ip), CellToQString(sent.netmask),
                            CellToQString(sent.gateway)),
                   true};
        break;
    case Verdict::AnsweredUnchanged:
        verdict.text = tr("✗ %1 answered but still has IP %2 / %3 / %4")
                           .arg(mac, CellToQString(device.cells[columns.ip]),
                                CellToQString(device.cells[columns.netmask]),
                                CellToQString(device.cells[columns.gateway]));
        break;
    case Verdict::NoAnswer:
        // The text family's answer is its row in the search after the Configure.
        verdict.text = family == DeviceFamily::Json
                           ? tr("✗ No answer from %1 within %2 s: it may have taken an "
                                "address outside this network — press Refresh")
                                 .arg(mac)
                                 .arg(static_cast<double>(run.VerifyMs()) / 1000)
                           : tr("✗ %1 is not listed after the new search: it may have taken "
                                "an address outside this network — press Refresh")
                                 .arg(mac);
        break;
    case Verdict::AdapterLost:
        // The answer could not come: the hint that the device moved away would mislead.
        verdict.text = tr("✗ No answer from %1: %2 while waiting for it")
                           .arg(mac, WhatBecameOf(*run.LostAdapter()));
        break;
    case Verdict::Conflict:
        verdict.text = tr("✗ %1 is not verified: %2").arg(mac, ConflictText(device));
        break;
    default:
        verdict.text = tr("✗ %1: %2").arg(mac, VerdictText(decided));
        break;
    }
    line.verdict = verdict;
    // Said now when no search runs or it has finished. Otherwise Tick says it once the search
    // after the Configure has gone quiet.
    if (!line.running || line.running->finished) {
        SayVerdict(family);
    }
}

void StatusLine::SayVerdict(DeviceFamily family)
{
    Line& line = LineOf(family);
    // The verdict and the MAC are copied before the resets below destroy what they hold.
    const Line::Verdict verdict = *line.verdict;
    const std::string mac = line.sent->mac;
    line.verdict.reset();
    line.sent.reset();
    Remember(verdict.text);
    Show(family, verdict.text, {}, verdict.verified ? Mood::Good : Mood::Bad);
    if (!verdict.verified) {
        return;
    }
    // The row is looked up by MAC in the controller's rows; a device no longer listed gets no
    // flash.
    const std::optional<std::size_t> row = m_search.Rows(family).RowOf(mac);
    if (!row) {
        return;
    }
    DeviceListView& list = ListOf(family);
    // Rows still pending are flushed into the view before the model row is mapped to a view index.
    RowsOf(list).Flush();
    const QModelIndex index = ViewIndexOf(list, static_cast<int>(*row));
    if (index.isValid()) { // not hidden by the filter
        list.scrollTo(index);
        // The list's model must be a FlaggedRows; the static_cast does not check it.
        static_cast<FlaggedRows*>(list.model())->Flash(index);
    }
}

DeviceListView& StatusLine::ListOf(DeviceFamily family) const
{
    // Any family other than Json gets the text list.
    return family == DeviceFamily::Json ? m_jsonList : m_textList;
}
