// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>

// Device texts are 8-bit text in the system's code page; Qt shows and edits them as QString.
inline QString CellToQString(std::string_view cell)
{
    return QString::fromLocal8Bit(cell.data(), static_cast<qsizetype>(cell.size()));
}

inline std::string QStringToCell(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}
