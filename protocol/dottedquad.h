#pragma once

#include <string_view>

// True for four decimal groups of one to three digits, each below 256, joined by dots.
bool IsDottedQuad(std::string_view text);
