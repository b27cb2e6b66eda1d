// Reading and writing "zinbrel.ini": one word scanner for both programs'
// reading rules, and a writer that replaces the file in one rename.
//
// Contents
//   scanner        words and numbers over bytes in memory
//   reading        the nine values in order, the two programs' defaults
//   writing        the nine CR LF lines, replacing the file durably
#include "config/settings.h"

#include <algorithm>
#include <cstdio>

#include "platform/files.h"

namespace {

// ---------------------------------------------------------------------------
// Scanner
// ---------------------------------------------------------------------------

struct Scanner {
    const char* data;
    size_t size;
    size_t pos;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_blanks(Scanner& in) {
    while (in.pos < in.size && is_blank(in.data[in.pos])) ++in.pos;
}

// A signed decimal number: optional "+" or "-", then at least one digit.
// Digits beyond the 32-bit range still belong to the number; the value
// saturates.
bool scan_number(Scanner& in, int32_t& value) {
    skip_blanks(in);
    size_t pos = in.pos;
    bool negative = false;
    if (pos < in.size && (in.data[pos] == '+' || in.data[pos] == '-')) negative = in.data[pos++] == '-';
    if (pos >= in.size || !is_digit(in.data[pos])) return false;
    const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : int64_t{INT32_MAX};
    int64_t magnitude = 0;
    for (; pos < in.size && is_digit(in.data[pos]); ++pos) {
        magnitude = magnitude * 10 + (in.data[pos] - '0');
        if (magnitude > limit) magnitude = limit;
    }
    in.pos = pos;
    value = int32_t(negative ? -magnitude : magnitude);
    return true;
}

bool scan_flag(Scanner& in, bool& flag) {
    int32_t value = 0;
    if (!scan_number(in, value) || (value != 0 && value != 1)) return false;
    flag = value == 1;
    return true;
}

// The next run of non-blank bytes; its text ends at the first NUL byte.
bool scan_word(Scanner& in, std::string& word) {
    skip_blanks(in);
    size_t start = in.pos;
    while (in.pos < in.size && !is_blank(in.data[in.pos])) ++in.pos;
    if (in.pos == start) return false;
    size_t end = start;
    while (end < in.pos && in.data[end] != '\0') ++end;
    word.assign(in.data + start, end - start);
    return true;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

// Reads value number `index` (file order) into `settings`; the field is left
// untouched when the value cannot be read.
bool scan_value(Scanner& in, int index, Settings& settings) {
    switch (index) {
    case 0: return scan_flag(in, settings.use_skin_size);
    case 1: return scan_number(in, settings.screen_width);
    case 2: return scan_flag(in, settings.fullscreen);
    case 3: return scan_flag(in, settings.no_true_color);
    case 4: return scan_flag(in, settings.no_sound);
    case 5: return scan_flag(in, settings.no_effects);
    case 6: return scan_word(in, settings.skin_file);
    case 7: return scan_word(in, settings.data_dir);
    case 8: return scan_flag(in, settings.play_all_modules);
    default: return false;
    }
}

// Copies value number `index` of a record read by the scanner into the
// setup program's record.
void copy_value(const Settings& read, int index, SetupSettings& setup) {
    switch (index) {
    case 0: setup.use_skin_size = read.use_skin_size; break;
    case 1: setup.screen_width = std::to_string(read.screen_width); break;
    case 2: setup.fullscreen = read.fullscreen; break;
    case 3: setup.no_true_color = read.no_true_color; break;
    case 4: setup.no_sound = read.no_sound; break;
    case 5: setup.no_effects = read.no_effects; break;
    case 6: setup.skin_file = read.skin_file; break;
    case 7: setup.data_dir = read.data_dir; break;
    case 8: setup.play_all_modules = read.play_all_modules; break;
    default: break;
    }
}

// The setup program's default for value number `index` when the file ended
// or failed before it.
void set_early_default(int index, SetupSettings& setup) {
    if (index == 0) setup.use_skin_size = true;
    if (index == 1) setup.screen_width = SETTINGS_DEFAULT_WIDTH_TEXT;
    if (index == 2) setup.fullscreen = true;
}

// Reads up to SETTINGS_MAX_BYTES of the regular file; false when it is
// missing or no regular file (a FIFO, a device, a directory) or on a read
// error. Nine values need a few dozen bytes, so a longer file, or a link to a
// device that never ends, costs no more than the bound.
bool read_file_bytes(const std::string& file_name, FileAccess access, std::string& bytes) {
    FILE* file = open_regular_file(file_name, access);
    if (!file) return false;
    bytes.resize(SETTINGS_MAX_BYTES);
    size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
    bool ok = !std::ferror(file);
    std::fclose(file);
    bytes.resize(count);
    return ok;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

const char* flag_text(bool flag) { return flag ? "1" : "0"; }

}  // namespace

namespace {

// Reads values in file order until one cannot be read; `at_end` tells
// whether reading stopped because the file had nothing more to offer.
int scan_values(const char* data, size_t size, Settings& settings, bool& at_end) {
    Scanner in{data, data ? size : 0, 0};
    int count = 0;
    while (count < SETTINGS_VALUE_COUNT && scan_value(in, count, settings)) ++count;
    skip_blanks(in);
    at_end = in.pos >= in.size;
    return count;
}

}  // namespace

int parse_settings(const char* data, size_t size, Settings& settings) {
    bool at_end = false;
    return scan_values(data, size, settings, at_end);
}

bool read_settings_from(const std::string& file_name, Settings& settings) {
    settings = Settings{};
    std::string bytes;
    if (!read_file_bytes(file_name, FileAccess::READ, bytes)) return false;
    parse_settings(bytes.data(), bytes.size(), settings);
    return true;
}

bool read_settings(Settings& settings) { return read_settings_from(SETTINGS_FILE_NAME, settings); }

bool read_settings_bytes(const std::string& file_name, std::string& bytes, bool& file_longer) {
    file_longer = false;
    FILE* file = open_regular_file(file_name, FileAccess::READ);
    if (!file) return false;
    bytes.resize(SETTINGS_MAX_BYTES + 1);
    size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
    bool ok = !std::ferror(file);
    std::fclose(file);
    file_longer = count > SETTINGS_MAX_BYTES;
    bytes.resize(std::min(count, SETTINGS_MAX_BYTES));
    return ok;
}

SetupSettings parse_setup_settings(const char* data, size_t size) {
    Settings read;
    bool at_end = false;
    int count = scan_values(data, size, read, at_end);
    SetupSettings setup;
    for (int index = 0; index < SETTINGS_VALUE_COUNT; ++index) {
        if (index < count) copy_value(read, index, setup);
        if (index > count) set_early_default(index, setup);
    }
    // The value that fails keeps its no-file default, except the width when
    // the file simply ends there: the screen box then shows "800" as for a
    // file that ended earlier, so a file holding only "0" offers a width.
    if (count == 1 && at_end) set_early_default(1, setup);
    return setup;
}

bool read_setup_settings_from(const std::string& file_name, SetupSettings& settings) {
    settings = SetupSettings{};
    std::string bytes;
    if (!read_file_bytes(file_name, FileAccess::READ_WRITE, bytes)) return false;
    settings = parse_setup_settings(bytes.data(), bytes.size());
    return true;
}

bool read_setup_settings(SetupSettings& settings) {
    return read_setup_settings_from(SETTINGS_FILE_NAME, settings);
}

bool is_storable_name(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b <= 32 || b == 127) return false;
    }
    return true;
}

bool is_readable_width(const std::string& text) {
    if (text.empty()) return false;
    int64_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) return false;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return false;
    }
    return value > 0;
}

std::string format_settings(const SetupSettings& settings) {
    const std::string width =
        is_readable_width(settings.screen_width) ? settings.screen_width : SETTINGS_DEFAULT_WIDTH_TEXT;
    std::string text;
    for (const std::string& line :
         {std::string(flag_text(settings.use_skin_size)), width, std::string(flag_text(settings.fullscreen)),
          std::string(flag_text(settings.no_true_color)), std::string(flag_text(settings.no_sound)),
          std::string(flag_text(settings.no_effects)), settings.skin_file, settings.data_dir,
          std::string(flag_text(settings.play_all_modules))})
        text += line + "\r\n";
    return text;
}

bool write_settings_to(const std::string& file_name, const SetupSettings& settings) {
    return replace_file_durably(file_name, format_settings(settings));
}

int write_settings(const SetupSettings& settings) {
    std::string target;
    switch (find_write_target(SETTINGS_FILE_NAME, target)) {
    case WRITE_TARGET_OUTSIDE: return SETTINGS_LINK_OUTSIDE;
    case WRITE_TARGET_NO_FILE: return SETTINGS_LINK_TO_NO_FILE;
    default: break;
    }
    return write_settings_to(target, settings) ? SETTINGS_WRITTEN : SETTINGS_WRITE_FAILED;
}
