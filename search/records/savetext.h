// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QString>
#include <string>

// Writes `bytes` whole or not at all, an old file staying as it was on failure. Nothing on
// success, else why it failed.
std::optional<QString> SaveText(const QString& path, const std::string& bytes);
