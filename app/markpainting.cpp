// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/markpainting.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

// A 3:1 mix toward the palette base: on a white base, amber (1, 0.69, 0) becomes about (1, 0.92,
// 0.75), and on a dark base it stays dark.
QColor TintOf(const QColor& colour)
{
    const QColor base = QApplication::palette().color(QPalette::Base);
    return QColor::fromRgbF((base.redF() * 3 + colour.redF()) / 4,
                            (base.greenF() * 3 + colour.greenF()) / 4,
                            (base.blueF() * 3 + colour.blueF()) / 4);
}

QIcon FlagIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}

QIcon NoteIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
}

QColor FlagTint()
{
    return TintOf(QColor(255, 176, 0));
}

QVariant MarkPainting::Paint(const CellMark& mark, int role, const QVariant& plain) const
{
    // Any change other than Same counts; New among them picks the green tint and yes icon, the
    // others blue and reload.
    const bool changed = mark.change != InventoryChange::Kind::Same;
    const bool added = mark.change == InventoryChange::Kind::New;
    switch (role) {
    case Qt::ForegroundRole:
        return mark.gone || mark.missing
                   ? QApplication::palette().color(QPalette::Disabled, QPalette::Text)
                   : plain;
    case Qt::DecorationRole:
        // The flag icon in the flagged cell wins over a change icon in the first cell.
        if (mark.flagged && mark.flaggedCell) {
            return FlagIcon();
        }
        if (changed && mark.firstCell) {
            return QApplication::style()->standardIcon(added ? QStyle::SP_DialogYesButton
                                                             : QStyle::SP_BrowserReload);
        }
        return {};
    case Qt::BackgroundRole:
        // Flash beats flag, and flag beats change; an empty QVariant leaves the default
        // background.
        if (mark.flashed) {
            return QApplication::palette().color(QPalette::Highlight).lighter(160);
        }
        if (mark.flagged) {
            return FlagTint();
        }
        if (changed) {
            return TintOf(added ? QColor(56, 176, 0) : QColor(0, 120, 215));
        }
        return {};
    // Other roles pass the unmarked value through.
    default:
        return plain;
    }
}
