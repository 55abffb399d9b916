// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/flaggedrows.h"

#include <QColor>
#include <QIcon>

// A mix of the palette's base colour and another, for a tint that reads in light and dark
// palettes alike.
QColor TintOf(const QColor& colour);

// What marks a flagged row: a warning icon in the flagged cell and an amber tint over the row.
QIcon FlagIcon();
QColor FlagTint();
// What marks a row worth a note that is no fault: an information icon.
QIcon NoteIcon();

// The window's marks: the flag's icon and tint, an icon in the first cell and a green (new) or
// blue (changed) tint for a change since the inventory, grey text for a device gone or only in
// the inventory, and the highlight, lightened, for a moment after a device took its settings.
class MarkPainting final : public MarkPainter
{
public:
    QVariant Paint(const CellMark& mark, int role, const QVariant& plain) const override;
};
