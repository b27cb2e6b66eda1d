// The upper-casing rule and the one number rule.
#include "base/text.h"

void to_upper(std::string& text) {
    for (char& c : text) c = upper_char(c);
}

std::string upper_copy(std::string text) {
    to_upper(text);
    return text;
}

// Digits and letters add their value after each shift by the base; any other
// byte only shifts: "12x" is 1, then 12, then 12 * 10 + 33 = 153. The
// arithmetic wraps in 32 bits, so "#FFFFFFFF" is -1.
int32_t parse_number(const std::string& text) {
    if (text.empty()) return 0;
    uint32_t base = 10;
    uint32_t sign = 1;
    size_t start = 0;
    if (text[0] == '#') {
        base = 16;
        start = 1;
    } else if (text[0] == '-') {
        sign = uint32_t(-1);
        start = 1;
    }
    uint32_t value = 0;
    for (size_t k = start; k < text.size(); ++k) {
        uint8_t c = upper_byte(uint8_t(text[k]));
        value *= base;
        if (c >= '0' && c <= '9') value += uint32_t(c - '0');
        else if (c >= 'A' && c <= 'Z') value += uint32_t(c - 55);
    }
    return int32_t(sign * value);
}
