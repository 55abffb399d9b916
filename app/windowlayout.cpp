// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowlayout.h"

#include "app/startup.h"
#include "ui_utility.h"

#include <algorithm>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Keeps the tabs from laying themselves out again, and so repainting all of both pages, when a
// tab's caption changes but the tab bar keeps its size: a caption carries the counts it shows,
// which change at every key typed into the filter and every batch of rows under it. The tab bar
// repaints its captions itself; one that changes size is laid out as before.
class SteadyTabs final : public QObject
{
public:
    explicit SteadyTabs(QTabWidget& tabs) : QObject(&tabs), m_tabs(tabs)
    {
        tabs.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_tabs && event->type() == QEvent::LayoutRequest) {
            const QSize hint = m_tabs.tabBar()->sizeHint();
            if (hint == m_tabBarHint) {
                return true;
            }
            m_tabBarHint = hint;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTabWidget& m_tabs;
    QSize m_tabBarHint;
};

// Room a label has up to the next control to its right on its line.
int RoomOf(const QLabel& label)
{
    const QRect place = label.geometry();
    int end = label.parentWidget()->width();
    for (const QWidget* other :
         label.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect line = other->geometry();
        if (line.left() > place.left() && line.top() <= place.bottom() &&
            line.bottom() >= place.top()) {
            end = std::min(end, line.left());
        }
    }
    return end - place.left();
}

// The layout is in pixels, drawn for text 11 pixels high. Text of that pixel size keeps in
// proportion whatever the system's dpi; a family too wide for a caption's room gets a pixel
// less. Labels then grow from their place to fit their caption.
void FitTextToLayout(QWidget& form)
{
    const QList<QLabel*> labels = form.findChildren<QLabel*>();
    QFont font = form.font();
    for (int pixels = 11; pixels >= 9; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (std::all_of(labels.begin(), labels.end(), [&metrics](const QLabel* label) {
                return metrics.horizontalAdvance(label->text()) < RoomOf(*label);
            })) {
            break;
        }
    }
    form.setFont(font);
    for (QLabel* label : labels) {
        label->resize(label->size().expandedTo(label->sizeHint()));
    }
}

} // namespace

WindowLayout::WindowLayout(QWidget& window, const Ui::TForm1& ui) : m_window(window)
{
    FitTextToLayout(window);
    m_designSize = window.size();
    const auto anchor = [this](QWidget* widget, bool wide, bool tall, int least) {
        m_anchored.push_back({widget, widget->geometry(), wide, tall, least});
    };
    for (DeviceListView* list : {ui.Production_List, ui.SPListView}) {
        anchor(list, true, true, 200);
    }
    // A group box keeps room for its boxes.
    for (QGroupBox* box : {ui.GroupBox1, ui.GroupBox2}) {
        anchor(box, true, false, box->childrenRect().right() + 10);
    }
    for (QPushButton* button : {ui.Refresh, ui.Configure, ui.SPRefresh, ui.SPConfigure}) {
        anchor(button, false, false, button->width());
    }
    const WindowPlace place = PlaceWindow(window.size(), window.screen()->availableGeometry());
    window.setGeometry(place.geometry);
    if (place.maximised) {
        window.setWindowState(Qt::WindowMaximized);
    }
    new SteadyTabs(*ui.PageControl1);
}

void WindowLayout::Anchor()
{
    // The tab pages grow and shrink with the window, pixel for pixel.
    // Narrower than the design, the lists and boxes narrow too (a large scale factor on a
    // small screen); lower, the lists give up to this much of their height, so that the boxes
    // and Configure stay on a 1366x768 screen at scale 2.
    constexpr int kListsGiveUp = 100;
    const int wider = m_window.width() - m_designSize.width();
    const int taller = std::max(m_window.height() - m_designSize.height(), -kListsGiveUp);
    for (const Anchored& anchored : m_anchored) {
        QRect place = anchored.design;
        if (anchored.wide) {
            place.setWidth(std::max(anchored.design.width() + wider, anchored.least));
        }
        if (anchored.tall) {
            place.setHeight(anchored.design.height() + taller);
        } else {
            place.moveTop(anchored.design.top() + taller);
        }
        if (anchored.widget->geometry() != place) {
            anchored.widget->setGeometry(place);
        }
    }
}

void WindowLayout::PlaceAsKept(const WindowPlace& kept)
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens << screen->availableGeometry();
    }
    // Where it is not wholly on a screen (one has gone, or shrunk), or is smaller than the window
    // can be (a file edited by hand), it opens as it always did.
    const QSize least = m_window.minimumSizeHint().expandedTo(m_window.minimumSize());
    if (!WhollyOnAScreen(kept.geometry, screens) || kept.geometry.width() < least.width() ||
        kept.geometry.height() < least.height()) {
        return;
    }
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMaximized);
    m_window.setGeometry(kept.geometry);
    if (kept.maximised) {
        m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
    }
}

void FitScreen(QWidget& dialog, QSize wanted)
{
    const QWidget* parent = dialog.parentWidget();
    const QScreen* screen = parent != nullptr ? parent->screen() : dialog.screen();
    const QSize room = screen->availableGeometry().size();
    dialog.resize(wanted.expandedTo(dialog.minimumSizeHint()).boundedTo(room));
}
