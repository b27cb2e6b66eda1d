// The byte rules every part shares: upper-casing for every case-insensitive
// comparison, the one number rule of pages, skins and settings, and the
// number formatting of the tools' text output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// a to z become A to Z; every other byte, including those above 127, stays.
inline uint8_t upper_byte(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; }
// upper_byte for the characters of a std::string.
inline char upper_char(char c) { return char(upper_byte(uint8_t(c))); }
// Upper-cases a to z in place; every other byte stays.
void to_upper(std::string& text);
// A copy of the text with a to z upper-cased.
std::string upper_copy(std::string text);
// The one number rule: decimal, "-" negative, "#" hexadecimal, letters as
// digit values, never failing, wrapping in 32 bits.
int32_t parse_number(const std::string& text);

// Appends the number in decimal, as printf's "%lld" writes it.
void append_decimal(std::string& out, long long value);
// Appends exactly what printf's "%.2f" writes for the value: 0.125 gives
// "0.12", 0.375 "0.38", -0.001 "-0.00".
void append_fixed_2(std::string& out, float value);
// The most characters put_fixed_2 writes: "-" and the 39 digits of the
// largest float, ".00", or "-nan".
constexpr size_t FIXED_2_MAX_CHARS = 48;
// append_fixed_2 into `out`, which has room for FIXED_2_MAX_CHARS; returns
// the end of what it wrote. For output written in bulk, without a string's
// checks per character.
char* put_fixed_2(char* out, float value);
