// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// From now on the tool tips shown over `widget` show their text as it is written: the widget's
// own, in a menu the entry's under the pointer, in an item view the item's. Calling it again
// changes nothing.
void ShowTipsAsText(QWidget& widget);
