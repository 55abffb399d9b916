// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/windowdriver.h"

#include "app/devicelistview.h"
#include "app/utility.h"
#include "app/viewrows.h"
#include "lists/devicelistmodel.h"
#include "search/searchcontroller.h"
#include "search/transport/udplink.h"

#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <stdexcept>

namespace {

// The handler that was installed before SilenceOffscreenNotes ran; SkipOffscreenNotes hands every
// message it keeps to it, so it must be set before the first message arrives.
QtMessageHandler g_nextHandler = nullptr;

// Drops any message whose text mentions propagateSizeHints, whatever its type, and forwards all
// others unchanged to the earlier handler.
void SkipOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.contains(QLatin1String("propagateSizeHints"))) {
        g_nextHandler(type, context, text);
    }
}

} // namespace

void SilenceOffscreenNotes()
{
    // Keeping the returned handler chains the filter in front of it rather than replacing it, so
    // warnings and errors still reach the usual output.
    g_nextHandler = qInstallMessageHandler(SkipOffscreenNotes);
}

const char* FamilyText(DeviceFamily family)
{
    return FamilyName(family).data(); // a literal: ends in a zero byte
}

// The members are built in their declaration order: m_link, then m_search (given *m_link), then
// m_form (given *m_search). Reordering the fields would hand a constructor a reference to a member
// not yet built. They are destroyed in reverse, so the form goes first.
WindowDriver::WindowDriver(DeviceFamily family, WindowSettings* settings)
    : m_family(family), m_link(std::make_unique<UdpLink>()),
      m_search(std::make_unique<SearchController>(*m_link, TakeHostAdapters)),
      m_form(std::make_unique<TForm1>(*m_search, settings))
{
    // The JSON family's list and the other family's list are separate controls; Find throws
    // std::logic_error if the form lacks the named one, so construction fails.
    auto& view = Find<DeviceListView>(*m_form, family == DeviceFamily::Json ? "Production_List"
                                                                            : "SPListView");
    // Both pointers point into the form owned by m_form, so they stay valid only while this driver
    // lives.
    m_rows = &RowsOf(view);
    m_view = &view;
    // Selects the second tab so that the text family's list is the one shown.
    if (family == DeviceFamily::Text) {
        Find<QTabWidget>(*m_form, "PageControl1").setCurrentIndex(1);
    }
    m_form->show();
}

WindowDriver::~WindowDriver() = default;

void WindowDriver::ChooseAdapter(const QString& description)
{
    auto& box = Find<QComboBox>(*m_form, "AdapterList");
    // findText with its default flags needs the whole description, matched case-sensitively; it
    // gives -1 when no entry matches.
    const int index = box.findText(description);
    if (index < 0) {
        throw std::runtime_error("no adapter " + description.toStdString());
    }
    box.setCurrentIndex(index);
}

void WindowDriver::Filter(const QString& text)
{
    Find<QLineEdit>(*m_form, "FilterEdit").setText(text);
}

void WindowDriver::Refresh()
{
    // Clicks the Refresh button of the tab that belongs to this driver's family.
    Find<QPushButton>(*m_form, m_family == DeviceFamily::Json ? "Refresh" : "SPRefresh").click();
}

bool RunUntil(const std::function<bool()>& done, Clock::duration limit)
{
    const Clock::time_point end = Clock::now() + limit;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    // Fires about every millisecond and quits the local loop once the condition holds or the
    // deadline, fixed once beforehand, has passed.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || Clock::now() >= end) {
            loop.quit();
        }
    });
    check.start(1);
    // If the condition already holds, the loop is never entered.
    if (!done()) {
        loop.exec();
    }
    // Checked once more, so a deadline that ends the loop gives false unless the condition became
    // true at the last moment.
    return done();
}

void RunFor(Clock::duration span)
{
    // The condition never holds, so only the time limit ends the loop.
    RunUntil([] { return false; }, span);
}

StallProbe::StallProbe()
{
    // A precise timer keeps the 1 ms ticks from being coalesced, which would hide short stalls.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
}

void StallProbe::Start()
{
    // Clearing the longest gap keeps earlier runs from counting, and starting m_last now measures
    // the first gap from Start.
    m_longest = {};
    m_last = Clock::now();
    m_timer.start();
}

double StallProbe::Stop()
{
    // A last Tick counts the gap between the final timer tick and Stop, which a blocked loop just
    // before Stop would otherwise hide.
    Tick();
    m_timer.stop();
    return Milliseconds(m_longest);
}

void StallProbe::Tick()
{
    const Clock::time_point now = Clock::now();
    // For example, ticks at 0 ms and 1 ms, then a 40 ms block with the next tick at 41 ms, raise
    // the longest gap to 40 ms.
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
}
