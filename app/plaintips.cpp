// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plaintips.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QTextDocument>
#include <QToolTip>

namespace {

// Rich text that shows `text` as it is written, its lines kept. A tool tip judges by itself
// whether its text is markup, and a device's or a file's text must never be taken for it.
QString PlainTip(const QString& text)
{
    return Qt::convertFromPlainText(text);
}

// Shows the tip Qt would show over the widget it watches, as plain text.
class PlainTipFilter final : public QObject
{
public:
    explicit PlainTipFilter(QObject* parent) : QObject(parent) { setObjectName(kName); }

    static constexpr QLatin1StringView kName{"PlainTipFilter"};

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::ToolTip || widget == nullptr) {
            return false;
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        QString tip;
        QRect area;
        int duration = -1;
        if (const auto* menu = qobject_cast<QMenu*>(widget)) {
            // As the menu would: an entry's tip only where it says more than the entry.
            QAction* entry = menu->actionAt(help->pos());
            if (entry != nullptr && menu->toolTipsVisible() &&
                entry->toolTip() != entry->iconText()) {
                tip = entry->toolTip();
                area = menu->actionGeometry(entry);
            }
        } else if (const auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
                   view != nullptr && view->viewport() == widget) {
            const QModelIndex item = view->indexAt(help->pos());
            tip = item.data(Qt::ToolTipRole).toString();
            area = view->visualRect(item);
        } else {
            tip = widget->toolTip();
            duration = widget->toolTipDuration();
        }
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), PlainTip(tip), widget, area, duration);
        }
        return true;
    }
};

} // namespace

void ShowTipsAsText(QWidget& widget)
{
    auto* view = qobject_cast<QAbstractItemView*>(&widget);
    QWidget& watched = view != nullptr ? *view->viewport() : widget;
    if (watched.findChild<QObject*>(PlainTipFilter::kName, Qt::FindDirectChildrenOnly) == nullptr) {
        watched.installEventFilter(new PlainTipFilter(&watched));
    }
}
