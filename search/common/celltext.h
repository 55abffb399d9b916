// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>

// Device texts are 8-bit text in the program's code page, which is UTF-8 on every system, so a
// device's bytes mean the same whatever code page Windows runs with; Qt shows and edits them
// as QString. Bytes that are no UTF-8 show as U+FFFD.
inline QString CellToQString(std::string_view cell)
{
    return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

inline std::string QStringToCell(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}
