// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/devicelistview.h"

#include "app/plaintips.h"

#include <algorithm>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <utility>

namespace {

// Room above and below a cell's text: rows of a report list's height.
constexpr int kRowPadding = 2;
// How strongly the row under the pointer takes the selection's colour.
constexpr int kHoverAlpha = 32;

// Cell texts laid out once are kept for the next paint, up to this many.
constexpr qsizetype kKeptTexts = 8192;

// Draws a row as a list does: the row under the pointer lit in a pale tint of the selection
// colour in every cell, and the keyboard's place as one frame around the current row rather
// than around one cell. The style draws the cell but its text; the text is drawn as the style
// would, from a layout kept per text: laying out and shaping every cell's text anew is most of
// what a paint of a full list costs, and the cells change far less often than they are painted.
class ListRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* widget = cell.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        Renew(cell.font, *style);
        const QString text = std::exchange(cell.text, QString());
        const QRect textRect = TextRect(cell, *style);
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        if (text.isEmpty()) {
            return;
        }
        QPalette::ColorGroup group =
            (cell.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && (cell.state & QStyle::State_Active) == 0) {
            group = QPalette::Inactive;
        }
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect room = textRect.adjusted(margin, 0, -margin, 0);
        const QStaticText& laid = LaidOut(text, room.width(), cell.textElideMode);
        const QSize size = laid.size().toSize();
        const QRect placed = QStyle::alignedRect(
            cell.direction, QStyle::visualAlignment(cell.direction, cell.displayAlignment),
            QSize(std::min(size.width(), room.width()), size.height()), room);
        painter->save();
        painter->setClipRect(cell.rect);
        painter->setFont(cell.font);
        painter->setPen(cell.palette.color(group, (cell.state & QStyle::State_Selected) != 0
                                                      ? QPalette::HighlightedText
                                                      : QPalette::Text));
        painter->drawStaticText(placed.topLeft(), laid);
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        const auto* view = qobject_cast<const DeviceListView*>(option->widget);
        if (view != nullptr && index.row() == view->HoveredRow()) {
            option->state |= QStyle::State_MouseOver;
            if ((option->state & QStyle::State_Selected) == 0) {
                QColor tint = option->palette.color(QPalette::Highlight);
                tint.setAlpha(kHoverAlpha);
                option->backgroundBrush = tint;
            }
        } else {
            option->state &= ~QStyle::State_MouseOver;
        }
    }

private:
    // What the style's place for a cell's text leaves of the cell.
    struct TextPlace
    {
        QSize cell;
        bool decorated;
        QSize decoration;
        Qt::LayoutDirection direction;

        bool operator==(const TextPlace&) const = default;
        friend size_t qHash(const TextPlace& place, size_t seed = 0)
        {
            return qHashMulti(seed, place.cell.width(), place.cell.height(), place.decorated,
                              place.decoration.width(), place.decoration.height(), place.direction);
        }
    };

    // Where the style puts the text of `cell`, which holds none. That hangs on the cell's size
    // and icon, not on its text: it is asked of the style once, with a stand-in text, rather
    // than for every cell, where the style would lay the text out to tell.
    QRect TextRect(const QStyleOptionViewItem& cell, const QStyle& style) const
    {
        const bool decorated = (cell.features & QStyleOptionViewItem::HasDecoration) != 0;
        const TextPlace place{cell.rect.size(), decorated,
                              decorated ? cell.decorationSize : QSize(), cell.direction};
        auto kept = m_textPlaces.find(place);
        if (kept == m_textPlaces.end()) {
            QStyleOptionViewItem standIn = cell;
            standIn.rect.moveTopLeft({0, 0});
            standIn.text = QStringLiteral("0");
            standIn.features |= QStyleOptionViewItem::HasDisplay;
            const QRect text =
                style.subElementRect(QStyle::SE_ItemViewItemText, &standIn, standIn.widget);
            kept = m_textPlaces.insert(place, QMargins(text.left(), text.top(),
                                                       standIn.rect.right() - text.right(),
                                                       standIn.rect.bottom() - text.bottom()));
        }
        return cell.rect.marginsRemoved(*kept);
    }

    // What is kept holds for one font and one style; the cell texts kept are let go once
    // there are many.
    void Renew(const QFont& font, const QStyle& style) const
    {
        if (font != m_font || &style != m_style || m_laidOut.size() >= kKeptTexts) {
            m_font = font;
            m_style = &style;
            m_laidOut.clear();
            m_textPlaces.clear();
        }
    }

    // `text` laid out in the font, elided to `width` where it is wider.
    const QStaticText& LaidOut(const QString& text, int width, Qt::TextElideMode elide) const
    {
        const QStaticText& whole = Kept({text, -1}, [&] { return text; });
        if (whole.size().width() <= width || elide == Qt::ElideNone) {
            return whole;
        }
        return Kept({text, width},
                    [&] { return QFontMetrics(m_font).elidedText(text, elide, width); });
    }

    // The layout kept under `key`, made of the text `shown` gives when there is none yet.
    template <typename Shown>
    const QStaticText& Kept(const std::pair<QString, int>& key, Shown shown) const
    {
        auto kept = m_laidOut.find(key);
        if (kept == m_laidOut.end()) {
            kept = m_laidOut.insert(key, Laid(shown(), m_font));
        }
        return *kept;
    }

    static QStaticText Laid(const QString& text, const QFont& font)
    {
        // Plain text whatever it holds: a device's cell is never markup.
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font);
        return laid;
    }

    mutable QFont m_font;
    mutable const QStyle* m_style = nullptr;
    mutable QHash<TextPlace, QMargins> m_textPlaces;
    // By text, and the width it is elided to (-1: whole).
    mutable QHash<std::pair<QString, int>, QStaticText> m_laidOut;
};

} // namespace

DeviceListView::DeviceListView(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new ListRowDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the list for the next control, as from any list.
    setTabKeyNavigation(false);
    setSelectionBehavior(SelectRows);
    setHorizontalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    QHeaderView& columns = *horizontalHeader();
    columns.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns.setHighlightSections(false);
    columns.setSectionsClickable(true);
    ShowTipsAsText(*this);
}

QModelIndex DeviceListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and last device, not to the first and last column.
    if (action == MoveHome || action == MoveEnd) {
        modifiers |= Qt::ControlModifier;
    }
    return QTableView::moveCursor(action, modifiers);
}

void DeviceListView::rowsInserted(const QModelIndex& parent, int first, int last)
{
    TakeRowHeight();
    QTableView::rowsInserted(parent, first, last);
}

void DeviceListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        m_rowHeightTaken = false;
    }
    QTableView::changeEvent(event);
}

bool DeviceListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    // The pointer moving over the rows: mouse tracking reports it, and hover events where the
    // viewport asks for them.
    case QEvent::MouseMove:
        Hover(rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y()));
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        Hover(rowAt(static_cast<QHoverEvent*>(event)->position().toPoint().y()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        Hover(-1);
        break;
    case QEvent::Paint:
        TakeRowHeight();
        break;
    default:
        break;
    }
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Paint && hasFocus() && currentIndex().isValid()) {
        const int row = currentIndex().row();
        QPainter painter(viewport());
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.state |= QStyle::State_KeyboardFocusChange;
        frame.backgroundColor = palette().color(
            isEnabled() ? QPalette::Normal : QPalette::Disabled,
            selectionModel()->isRowSelected(row, {}) ? QPalette::Highlight : QPalette::Window);
        frame.rect = QRect(-horizontalOffset(), rowViewportPosition(row),
                           horizontalHeader()->length(), rowHeight(row));
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
    return handled;
}

void DeviceListView::Hover(int row)
{
    if (row == m_hovered) {
        return;
    }
    RepaintRow(m_hovered);
    m_hovered = row;
    RepaintRow(m_hovered);
}

void DeviceListView::RepaintRow(int row)
{
    if (row >= 0) {
        viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
    }
}

void DeviceListView::TakeRowHeight()
{
    if (m_rowHeightTaken) {
        return;
    }
    m_rowHeightTaken = true;
    // A cell of one line of text as the style draws it, and the rows' padding.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    verticalHeader()->setDefaultSectionSize(
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height() +
        2 * kRowPadding);
}
