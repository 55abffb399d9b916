#include "protocol/dottedquad.h"

bool IsDottedQuad(std::string_view text)
{
    int digits = 0;
    int dots = 0;
    int value = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (++digits > 3) {
                return false;
            }
            value = value * 10 + (c - '0');
        } else if (c == '.') {
            if (++dots > 3 || digits == 0 || value > 255) {
                return false;
            }
            digits = 0;
            value = 0;
        } else {
            return false;
        }
    }
    return dots == 3 && digits > 0 && value < 256;
}
