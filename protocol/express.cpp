// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/express.h"

#include <utility>

namespace {

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

bool IsBlank(std::string_view text)
{
    for (const char c : text) {
        if (Byte(c) > 32) {
            return false;
        }
    }
    return true;
}

} // namespace

TExpress::TExpress()
{
    separators.set(Byte(','));
}

void TExpress::Parse(std::string_view text)
{
    count = 0;
    if (IsBlank(text)) {
        return;
    }
    // Room for a reply's fields at once, rather than growing through 1, 2, 4 and 8.
    fields.reserve(8);
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Ordinary bytes go over in one piece, up to the next one that needs a look.
        std::size_t plain = i;
        while (plain < text.size() && Byte(text[plain]) < 128 && text[plain] != '%' &&
               !separators.test(Byte(text[plain]))) {
            ++plain;
        }
        if (plain > i) {
            current.append(text.substr(i, plain - i));
            i = plain - 1;
            continue;
        }
        const char c = text[i];
        const bool hasNext = i + 1 < text.size();
        if (Byte(c) >= 128) {
            // A lead byte with no partner at the very end is kept alone.
            current.push_back(c);
            if (hasNext) {
                current.push_back(text[++i]);
            }
        } else if (c == '%' && hasNext && separators.test(Byte(text[i + 1]))) {
            current.push_back(text[++i]);
        } else if (c == '%') { // NOLINT(bugprone-branch-clone): kept even where '%' separates
            current.push_back(c);
        } else if (separators.test(Byte(c))) {
            StoreField(current);
        } else {
            current.push_back(c);
        }
    }
    StoreField(current);
}

const std::string& TExpress::FieldAt(std::int32_t index) const
{
    static const std::string empty;
    return index >= 0 && index < count ? fields[static_cast<std::size_t>(index)] : empty;
}

void TExpress::StoreField(std::string& current)
{
    fields.resize(static_cast<std::size_t>(count) + 1);
    fields[static_cast<std::size_t>(count)] = std::move(current);
    current.clear();
    ++count;
}
