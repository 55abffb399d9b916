// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/probes.h"
#include "protocol/columns.h"

#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <stdexcept>
#include <string>

class DeviceListModel;
class DeviceListView;
class SearchController;
class UdpLink;

// "json" or "text", for printf.
const char* FamilyText(DeviceFamily family);
class TForm1;
class WindowSettings;

// The program's own window over the host's adapters, driven as a user would: one tab, one
// adapter, its Refresh button.
// The control `name` of `form`; throws when it has none of that kind.
template <typename Control> Control& Find(QWidget& form, const char* name)
{
    auto* control = form.findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr) {
        throw std::logic_error(std::string{"the window has no control "} + name);
    }
    return *control;
}

class WindowDriver final
{
public:
    // With `settings`, the window reads and keeps them as the program's does.
    explicit WindowDriver(DeviceFamily family, WindowSettings* settings = nullptr);
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    TForm1& Form() { return *m_form; }
    SearchController& Search() { return *m_search; }
    DeviceListModel& Rows() { return *m_rows; }
    DeviceListView& View() { return *m_view; }
    void Filter(const QString& text);
    void ChooseAdapter(const QString& description);
    void Refresh();

private:
    DeviceFamily m_family;
    // The core the window is handed, as main() makes it.
    std::unique_ptr<UdpLink> m_link;
    std::unique_ptr<SearchController> m_search;
    std::unique_ptr<TForm1> m_form;
    DeviceListModel* m_rows;
    DeviceListView* m_view;
};

// Keeps the offscreen platform's note about window size hints, which every window earns, out
// of the output.
void SilenceOffscreenNotes();

// Runs the event loop until `done` holds, checked every millisecond, or `limit` has passed;
// says whether it holds.
bool RunUntil(const std::function<bool()>& done, Clock::duration limit);

// Runs the event loop for `span`.
void RunFor(Clock::duration span);

// The longest time the event loop of this thread went without a turn, seen by a timer due
// every millisecond.
class StallProbe final
{
public:
    StallProbe();
    void Start();
    // The longest gap since Start, in milliseconds.
    double Stop();

private:
    void Tick();

    QTimer m_timer;
    Clock::time_point m_last;
    Clock::duration m_longest{};
};
