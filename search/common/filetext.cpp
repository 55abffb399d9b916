// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/common/filetext.h"

#include "search/common/clause.h"

#include <algorithm>
#include <QCoreApplication>

namespace {

// The context of this file's texts in the translations.
struct FileTextTexts
{
    Q_DECLARE_TR_FUNCTIONS(FileTextTexts)
};

} // namespace

std::optional<QString> TextProblem(std::string_view& text, const QString& source)
{
    // With its byte order mark or without (a NUL in the first two bytes).
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
        (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'))) {
        return FileTextTexts::tr("%1 is UTF-16: save it as UTF-8").arg(source);
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    if (const std::size_t good = Utf8Prefix(text); good < text.size()) {
        return FileTextTexts::tr("%1, line %2: not UTF-8: save it as UTF-8")
            .arg(source)
            .arg(LineAt(text, good));
    }
    return std::nullopt;
}

int LineAt(std::string_view text, std::size_t offset)
{
    const auto end = text.begin() + static_cast<std::ptrdiff_t>(std::min(offset, text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

QString RefusalList::Joined() const
{
    QString joined = m_shown.join(QStringLiteral("; "));
    if (m_more > 0) {
        joined += FileTextTexts::tr("; … and %L1 more").arg(m_more);
    }
    return joined;
}
