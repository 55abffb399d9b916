// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/statusline.h"

#include "app/flaggedrows.h"
#include "lists/devicelistmodel.h"
#include "search/celltext.h"
#include "search/searchcontroller.h"

#include <QLabel>
#include <QTreeView>

namespace {

constexpr int kTickMs = 100;

} // namespace

StatusLine::StatusLine(QLabel& label, int left, SearchController& search, QTreeView& jsonList,
                       QTreeView& textList)
    : QObject(&label), m_label(label), m_left(left), m_search(search), m_jsonList(jsonList),
      m_textList(textList)
{
    m_label.setObjectName(QStringLiteral("StatusLabel"));
    m_label.setAccessibleName(QStringLiteral("Status"));
    m_label.setTextFormat(Qt::PlainText);
    Place();
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &StatusLine::Tick);
}

void StatusLine::Place()
{
    const QWidget* panel = m_label.parentWidget();
    const int height = m_label.fontMetrics().height() + 4;
    m_label.setGeometry(m_left, (panel->height() - height) / 2,
                        std::max(0, panel->width() - 10 - m_left), height);
    m_label.setText(m_label.fontMetrics().elidedText(m_text, Qt::ElideRight, m_label.width()));
}

void StatusLine::Show(const QString& text, const QString& more)
{
    m_text = text;
    m_more = more;
    m_label.setToolTip(more.isEmpty() ? text : text + QLatin1Char('\n') + more);
    m_label.setAccessibleDescription(text);
    Place();
}

void StatusLine::SearchStarted(const HostAdapter& adapter, DeviceFamily family)
{
    m_running = Running{adapter, family, QTime::currentTime(), {}, 0, false};
    m_running->quiet.start();
    // Only the text family's own search after its Configure judges that Configure.
    if (m_sent && (*m_sent->family != family || family == DeviceFamily::Json)) {
        m_sent.reset();
    }
    Tick();
    m_tick.start();
}

void StatusLine::ConfigurationSent(const WantedDevice& sent)
{
    m_sent = sent;
    m_sinceSent.start();
    const QString mac = CellToQString(sent.mac);
    if (*sent.family == DeviceFamily::Json) {
        m_running.reset();
        Show(QStringLiteral("Sent new settings to %1… waiting for its answer").arg(mac));
        m_tick.start();
    } else {
        Show(QStringLiteral("Sent %1 / %2 / %3 to %4; searching again…")
                 .arg(CellToQString(sent.ip), CellToQString(sent.netmask),
                      CellToQString(sent.gateway), mac));
    }
}

void StatusLine::Say(const QString& text)
{
    m_running.reset();
    m_sent.reset();
    m_tick.stop();
    Show(text);
}

SearchFacts StatusLine::Facts() const
{
    SearchFacts facts;
    const HostAdapter& adapter = m_running->adapter;
    facts.adapter = CellToQString(adapter.info.Description);
    if (!adapter.ipv4.empty()) {
        facts.address = QString::fromStdString(adapter.ipv4.front().ip);
        facts.prefixLength = adapter.ipv4.front().prefixLength;
    }
    facts.started = m_running->started;
    facts.family = m_running->family;
    facts.devices = m_search.Rows(m_running->family).Size();
    facts.drops = m_search.Drops();
    facts.conflicts = m_search.Router().Flags().Conflicts(m_running->family);
    facts.outside = m_search.Router().Flags().OutsideRows(m_running->family);
    facts.adapterUp = adapter.up;
    facts.linkLocalOnly = LinkLocalOnly(adapter.ipv4);
    return facts;
}

void StatusLine::Tick()
{
    if (m_sent && *m_sent->family == DeviceFamily::Json && !m_running) {
        if (m_sinceSent.elapsed() >= m_timings.answerMs) {
            m_tick.stop();
            Show(QStringLiteral("No answer from %1 within %2 s: if its new address is outside "
                                "this network, it may still have taken it — press Refresh")
                     .arg(CellToQString(m_sent->mac))
                     .arg(static_cast<double>(m_timings.answerMs) / 1000));
            m_sent.reset();
        }
        return;
    }
    if (!m_running) {
        m_tick.stop();
        return;
    }
    const SearchFacts facts = Facts();
    const std::size_t seen = facts.devices + facts.drops.otherFamily + facts.drops.otherInstance +
                             facts.drops.unreadable;
    if (seen != m_running->seen) {
        m_running->seen = seen;
        m_running->quiet.restart();
    }
    if (m_running->quiet.elapsed() < m_timings.quietMs) {
        if (!m_sent) {
            Show(ListeningText(facts));
        }
        return;
    }
    m_tick.stop();
    m_running->finished = true;
    if (m_sent) {
        Judge(m_search.Rows(*m_sent->family).RowOf(m_sent->mac));
        return;
    }
    Show(FinishedText(facts), facts.devices > 0 ? IgnoredText(facts.drops) : QString());
}

void StatusLine::Heard(const HeardReply& reply)
{
    if (m_sent && *m_sent->family == DeviceFamily::Json && reply.family == DeviceFamily::Json &&
        !m_running) {
        const RowStore& rows = m_search.Rows(reply.family);
        if (SameMac(m_sent->mac, rows.Cell(reply.row, KeyColumn(reply.family)))) {
            m_tick.stop();
            Judge(reply.row);
        }
    }
}

void StatusLine::Judge(std::optional<std::size_t> row)
{
    const WantedDevice sent = *m_sent;
    const DeviceFamily family = *sent.family;
    m_sent.reset();
    const QString mac = CellToQString(sent.mac);
    if (!row) {
        Show(QStringLiteral("%1 is not listed after the new search: if its new address is outside "
                            "this network, it may still have taken it — press Refresh")
                 .arg(mac));
        return;
    }
    const RowStore& rows = m_search.Rows(family);
    const SettingColumns columns = SettingsOf(family);
    const auto cell = [&](std::size_t column) -> std::string_view {
        return rows.Cell(*row, column);
    };
    if (!Carries(family, sent, cell)) {
        Show(QStringLiteral("%1 answered but still has IP %2 / %3 / %4")
                 .arg(mac, CellToQString(cell(columns.ip)), CellToQString(cell(columns.netmask)),
                      CellToQString(cell(columns.gateway))));
        return;
    }
    Show(QStringLiteral("%1 now answers with %2 / %3 / %4 ✓")
             .arg(mac, CellToQString(sent.ip), CellToQString(sent.netmask),
                  CellToQString(sent.gateway)));
    QTreeView& list = ListOf(family);
    RowsOf(list).Flush();
    const QModelIndex index = ViewIndexOf(list, static_cast<int>(*row));
    if (index.isValid()) { // not hidden by the filter
        list.scrollTo(index);
        static_cast<FlaggedRows*>(list.model())->Flash(index);
    }
}

QTreeView& StatusLine::ListOf(DeviceFamily family) const
{
    return family == DeviceFamily::Json ? m_jsonList : m_textList;
}
