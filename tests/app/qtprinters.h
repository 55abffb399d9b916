// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <QString>

// Lets test failures show Qt texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
