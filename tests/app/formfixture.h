// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/devicelistview.h"
#include "app/utility.h"
#include "search/searchcontroller.h"
#include "tests/app/errorcapture.h"
#include "tests/app/fakehost.h"
#include "tests/support/recordinglink.h"

#include <gtest/gtest.h>
#include <memory>
#include <QApplication>
#include <QHeaderView>
#include <QString>
#include <QTest>
#include <stdexcept>
#include <string>
#include <utility>

// A test of the window: shown over the three-adapter host unless the test opens another, its
// controls found by object name, the errors it reports captured. Its core talks through a
// recording link, so the window needs no socket: what it sends is in Link(), and the test
// answers through it.
class FormTest : public testing::Test
{
protected:
    void SetUp() override { Open(FakeHost(ThreeAdapters())); }

    // Replaces the window and its core by ones over `inventory`; the old ones go first, freeing
    // their sockets.
    TForm1& Open(AdapterInventory inventory, WindowSettings* settings = nullptr)
    {
        Close();
        m_link = MakeLink();
        m_search = std::make_unique<SearchController>(*m_link, std::move(inventory));
        m_form = std::make_unique<TForm1>(*m_search, settings);
        m_form->show();
        return *m_form;
    }

    // The link of the next window's core.
    virtual std::unique_ptr<::Link> MakeLink() { return std::make_unique<RecordingLink>(); }

    TForm1& Form() const { return *m_form; }
    SearchController& Search() const { return *m_search; }
    // The window's link, when it is a recording one.
    RecordingLink& Recording() const { return dynamic_cast<RecordingLink&>(*m_link); }

    // Closes the window and its core, freeing the reply port for another program.
    void Close()
    {
        m_form.reset();
        m_search.reset();
        m_link.reset();
    }

    // Makes the window the active one, where keys reach their shortcuts; Qt is told so outright,
    // as no window manager does it on Xvfb.
    bool Activate() const
    {
        if (!QTest::qWaitForWindowExposed(m_form.get())) {
            return false;
        }
        m_form->activateWindow();
        QApplication::setActiveWindow(m_form.get());
        return QTest::qWaitForWindowActive(m_form.get());
    }

    // The window's control of this name and kind; a missing one fails the test.
    template <typename Control = QWidget> Control& Find(const std::string& name) const
    {
        auto* control = m_form->findChild<Control*>(QString::fromStdString(name));
        if (control == nullptr) {
            throw std::logic_error("the window has no control " + name + " of that kind");
        }
        return *control;
    }

    // Every control of the shown tab lies inside the window, and every column inside its list:
    // nothing is cut off.
    void ExpectWhollyUsable() const
    {
        const QRect window = m_form->rect();
        for (const char* name : {"AdapterList", "FilterEdit", "StatusLabel", "Production_List",
                                 "Refresh", "Configure", "GroupBox1", "GWEdit", "MACEdit"}) {
            const QWidget& control = Find(name);
            const QRect place(control.mapTo(m_form.get(), QPoint(0, 0)), control.size());
            EXPECT_TRUE(window.contains(place))
                << name << " at " << place.x() << "," << place.y() << " " << place.width() << "x"
                << place.height() << " in " << window.width() << "x" << window.height();
        }
        for (const char* list : {"Production_List", "SPListView"}) {
            const auto& view = Find<DeviceListView>(list);
            const QHeaderView& header = *view.header();
            const int columns =
                header.sectionPosition(header.count() - 1) + header.sectionSize(header.count() - 1);
            EXPECT_LE(columns, view.viewport()->width()) << list;
        }
    }

    ErrorCapture m_errors;

private:
    std::unique_ptr<::Link> m_link;
    std::unique_ptr<SearchController> m_search;
    std::unique_ptr<TForm1> m_form;
};
