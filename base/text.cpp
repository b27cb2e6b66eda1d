// The upper-casing rule, the one number rule, and number formatting for the
// tools' text output.
#include "base/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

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

void append_decimal(std::string& out, long long value) {
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// A float times 100 is exact in a double (24 + 7 bits), so rounding that
// product to a whole number, ties to even, is printf's exact rounding of the
// value to two decimals. Values printf writes otherwise (NaN, infinities,
// 1e15 and more) go through snprintf itself.
char* put_fixed_2(char* out, float value) {
    double v = double(value);
    if (!std::isfinite(v) || std::fabs(v) >= 1e15) {
        int n = std::snprintf(out, FIXED_2_MAX_CHARS, "%.2f", v);
        return out + (n > 0 ? std::min(size_t(n), FIXED_2_MAX_CHARS - 1) : 0);
    }
    long long hundredths = (long long)std::nearbyint(std::fabs(v) * 100.0);
    if (std::signbit(v)) *out++ = '-';
    out = std::to_chars(out, out + 24, hundredths / 100).ptr;
    *out++ = '.';
    *out++ = char('0' + hundredths % 100 / 10);
    *out++ = char('0' + hundredths % 10);
    return out;
}

void append_fixed_2(std::string& out, float value) {
    char text[FIXED_2_MAX_CHARS];
    out.append(text, put_fixed_2(text, value));
}
