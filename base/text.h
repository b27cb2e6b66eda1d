// The byte rules every part shares: upper-casing for every case-insensitive
// comparison, and the one number rule of pages, skins and settings.
#pragma once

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
