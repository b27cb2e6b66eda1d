// The configuration file "zinbrel.ini" shared by the reader and the setup
// program: nine values, one per line, read as white-space separated words.
//
// Contents
//   Settings          the reader's record and its defaults
//   SetupSettings     the setup program's record (the width kept as text)
//   reading           read_settings (reader), read_setup_settings (setup)
//   writing           write_settings (setup program, on "OK" only)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr const char* SETTINGS_FILE_NAME = "zinbrel.ini";

// The nine values in file order; the member initialisers are the reader's
// defaults, used for every value the reader could not read.
struct Settings {
    bool use_skin_size = true;
    int32_t screen_width = 800;
    bool fullscreen = true;
    bool no_true_color = false;
    bool no_sound = false;
    bool no_effects = false;
    std::string skin_file = "psychedelic.skn";
    std::string data_dir = "data";
    bool play_all_modules = false;
};

// How many values the file holds, in the order of the fields above.
constexpr int SETTINGS_VALUE_COUNT = 9;

// Both programs read at most this many bytes of the file; the rest is
// ignored as if the file ended there.
constexpr size_t SETTINGS_MAX_BYTES = 64 * 1024;

// ---------------------------------------------------------------------------
// Reading
//
// Both programs read the same way: the file is a sequence of words separated
// by white space (space, tab, CR, LF, VT, FF; lines mean nothing). Flags are
// decimal numbers that must be 0 or 1; the width is a signed decimal number
// (saturated at the 32-bit limits when it has too many digits); a number
// ends at the first byte that cannot belong to it, and the rest of its word
// starts the next value. A name is the next run of non-blank bytes; a NUL
// byte ends the name's text but not the word. Reading stops at the first
// value that cannot be read.
//
//   "0 1024x 1"  ->  use_skin_size 0, screen_width 1024, then "x" fails as
//                    the fullscreen flag: it and every later value unread.
// ---------------------------------------------------------------------------

// The reader's rules over bytes in memory (any bytes, NUL included): values
// read are stored in `settings`, the others are left untouched. Returns how
// many values were read (0 to SETTINGS_VALUE_COUNT).
int parse_settings(const char* data, size_t size, Settings& settings);

// The reader's rules: reads "zinbrel.ini" from the working directory (its
// first SETTINGS_MAX_BYTES); every value not read keeps its reader default.
// Returns false when the file cannot be opened or read, or is no regular file
// (a directory, a FIFO, a device: the caller shows "Cannot open config file,
// using default values..."), true otherwise.
bool read_settings(Settings& settings);
bool read_settings_from(const std::string& file_name, Settings& settings);

// The bytes both programs read of the file: its first SETTINGS_MAX_BYTES.
// False as for read_settings_from; `file_longer` tells whether the file
// holds more than that.
bool read_settings_bytes(const std::string& file_name, std::string& bytes, bool& file_longer);

// The setup program's copy of the record. The member initialisers are its
// defaults for a missing file: every flag 0 and every text empty. The width
// is the text of the screen-size box.
struct SetupSettings {
    bool use_skin_size = false;
    std::string screen_width;
    bool fullscreen = false;
    bool no_true_color = false;
    bool no_sound = false;
    bool no_effects = false;
    std::string skin_file;
    std::string data_dir;
    bool play_all_modules = false;
};

// True when `name` can be stored as a name value and read back whole: not
// empty, and no byte of it white space or a control byte (below 32, or
// 127). Setup offers only such names.
bool is_storable_name(const std::string& name);

// The width the setup program shows when the file ends or fails before the
// width, and writes in place of a width the reader could not read.
constexpr const char* SETTINGS_DEFAULT_WIDTH_TEXT = "800";

// The setup program's rules over bytes in memory. Values read come from the
// file (the width as its decimal text, e.g. "0800" gives "800"); the value
// that fails keeps its missing-file default; every value after it takes the
// file-ends-early default: use_skin_size and fullscreen 1, other flags 0,
// names empty, the width SETTINGS_DEFAULT_WIDTH_TEXT.
SetupSettings parse_setup_settings(const char* data, size_t size);

// The setup program opens the file for reading and writing, so a missing or
// read-only file counts as missing: false, and `settings` is set to the
// missing-file defaults. True when the file was read.
bool read_setup_settings(SetupSettings& settings);
bool read_setup_settings_from(const std::string& file_name, SetupSettings& settings);

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

// True when `text` is a width the reader reads back whole: decimal digits
// only, at least one, value from 1 to 2147483647.
bool is_readable_width(const std::string& text);

// The nine lines as the setup program writes them, each ended by CR LF:
// flags "0"/"1", the width text unchanged when is_readable_width holds and
// SETTINGS_DEFAULT_WIDTH_TEXT otherwise, the names unchanged.
std::string format_settings(const SetupSettings& settings);

// Writes format_settings to a temporary file beside the target, syncs it
// and renames it over the target, then syncs the directory, so the target is
// either the old file or the whole new one, also after a crash. The old
// file's permissions are kept, and a name that is a symlink is replaced at
// the file the link points to, wherever that is, so the link stays (see
// write_settings for the folder's bound). Returns false
// on any failure; the old file is then left in place, the temporary file
// removed, and errno holds the reason of the step that failed (EACCES for a
// folder the user cannot write, EROFS for a read-only one).
bool write_settings_to(const std::string& file_name, const SetupSettings& settings);

// Results of write_settings.
constexpr int SETTINGS_WRITTEN = 0;
constexpr int SETTINGS_WRITE_FAILED = 1;     // errno holds the reason; the old file is kept
constexpr int SETTINGS_LINK_OUTSIDE = 2;     // a link to a file outside the folder: nothing written
constexpr int SETTINGS_LINK_TO_NO_FILE = 3;  // a link that ends at no regular file: nothing written

// write_settings_to for "zinbrel.ini" of the working directory (the
// magazine folder), which is written only inside that folder: a link there
// is followed when its last target is a regular file inside the folder
// (find_write_target), and otherwise nothing is written.
int write_settings(const SetupSettings& settings);
