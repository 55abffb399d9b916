// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Texts on the wire inside JSON are UTF-8; the window keeps every device text as 8-bit text in
// the program's code page, UTF-8 on every system (search/common/celltext.h). These two are the
// only crossings between the two.

// The code-page text of a JSON string's bytes; the empty text when they are not valid UTF-8.
std::string CodePageFromUtf8(std::string_view utf8);
// Appends that text to `out`; appends nothing, and says so, when the bytes are not valid UTF-8.
bool AppendCodePageFromUtf8(std::string_view utf8, std::string& out);

// The UTF-8 form of a code-page text. Bytes that do not form a character become U+FFFD, so the
// result is always valid UTF-8 and a device never receives a malformed JSON text.
std::string Utf8FromCodePage(std::string_view text);
