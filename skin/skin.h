// The skin: the frame around the pages, read from a ".skn" file.
//
// Contents, in the order data flows through them
//   1. The Skin record and the pointer set
//   2. read_skin: the skin file parser and the play list
//   3. load_pointer and the pointer drawing operations
//   4. Scaling the skin to the screen and handing it to the Screen
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/pixel.h"
#include "document/document.h"
#include "render/screen.h"

// ---------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------

constexpr int SKIN_PLAY_LIST_SIZE = 256;

struct SkinRect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    std::string help;  // buttons only
};

struct Skin {
    bool music_disk = false;
    std::string background_file;
    std::string activated_file;
    std::string font_file;
    std::string tt_font_file;
    int32_t underline = 0;
    uint32_t text_color = 0xFFFFFF;
    uint32_t link_color = 0x3F3FFF;
    uint32_t scroll_color = 0;
    uint32_t title_color = 0xFFFFFF;
    uint32_t url_color = 0xFFFFFF;
    uint32_t em_color = 0xFFFFFF;
    uint32_t strong_color = 0xFFFFFF;
    int32_t pointer_default = -1;
    int32_t pointer_link = -1;
    std::string failed_pointer_file;  // the picture that made read_skin give SKIN_POINTER_FAILED
    std::string play_list[SKIN_PLAY_LIST_SIZE];  // full paths; empty entries are gaps
    SkinRect text_window;
    SkinRect scroll_window;
    SkinRect title_window;
    int32_t title_align = 0;
    SkinRect url_window;
    int32_t url_align = 0;
    SkinRect time_window;
    SkinRect buttons[SCREEN_BUTTONS];  // by the Screen's button slots
};

// One mouse pointer: its picture, the saved frame pixels under it, and the
// pixel that lies on the pointer position.
struct PointerImage {
    Picture picture;
    Picture backing;
    int32_t hot_x = 0;
    int32_t hot_y = 0;
};

// A frame rectangle with right and bottom exclusive.
struct PointerArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct PointerSet {
    // Loaded pointers; an empty unique_ptr is an empty slot. A new set holds
    // one empty slot, so the first pointer loaded gets slot 0.
    std::vector<std::unique_ptr<PointerImage>> slots;
    int32_t current = -1;
    int32_t x = 0;
    int32_t y = 0;
    PointerArea restored_area;
    PointerArea drawn_area;

    PointerSet() { slots.emplace_back(); }
};

// ---------------------------------------------------------------------------
// 2. read_skin
// ---------------------------------------------------------------------------

// Results of read_skin and parse_skin.
constexpr int SKIN_OK = 0;
constexpr int SKIN_CANNOT_OPEN = -1;
constexpr int SKIN_POINTER_FAILED = -2;  // an "S_MOUSE" picture did not load

// What parse_skin saw, for zinbrel-check: every tag as it stands in the file
// and whether the keyword table knows its keyword and attributes.
struct SkinTagRecord {
    int32_t offset = 0;     // of its "<" in the file
    std::string keyword;    // upper-cased
    bool keyword_known = false;
    std::vector<std::string> names;   // attribute names, upper-cased
    std::vector<std::string> values;  // their values as written
    std::vector<bool> names_known;
};

// An "S_MOUSE" picture that did not load: its tag, file and load_picture's
// result.
struct SkinPointerFailure {
    int32_t offset = 0;
    std::string file;
    int result = 0;
};

struct SkinReport {
    std::vector<SkinTagRecord> tags;  // tags with an empty keyword are left out
    std::vector<SkinPointerFailure> pointer_failures;
};

// True for the keywords of the table, and for the attributes the table lists
// under a keyword (both upper-cased).
bool skin_keyword_known(const std::string& keyword);
bool skin_attribute_known(const std::string& keyword, const std::string& name);

// Empties the play list, reads the file, parses it, builds the directory
// play list when play_all_modules is set and fills in the two fall-backs
// (activated_file, pointer_link). Pointer pictures are loaded relative to the
// working directory, play-list modules from base_dir + "/skins/". Stops at the
// first pointer picture that does not load and returns SKIN_POINTER_FAILED.
// SKIN_CANNOT_OPEN leaves everything but the play list as it was. With a
// report, every tag is recorded and a pointer picture that does not load is
// noted and passed over, so that one reading finds every fault; the result
// is then SKIN_POINTER_FAILED after the whole file.
int read_skin(Skin& skin, PointerSet& pointers, const std::string& file_name, bool play_all_modules,
              const std::string& base_dir, SkinReport* report = nullptr);

// The defaults every skin starts from (the play list is left alone).
void set_skin_defaults(Skin& skin);

// Scans the bytes of `file` from its position and applies every tag; the
// defaults are not set here. Result SKIN_OK, or SKIN_POINTER_FAILED at the
// first pointer picture that does not load (the rest is not read, unless a
// report is given; see read_skin).
int parse_skin(Skin& skin, PointerSet& pointers, FileBuffer& file, bool play_all_modules,
               const std::string& base_dir, SkinReport* report = nullptr);

// Fills the play list from the modules of base_dir + "/skins" ("*.mod",
// "*.s3m", "*.xm", "*.it", "*.mo3" in that order, at most 256) and shuffles it
// with rand().
void build_directory_play_list(Skin& skin, const std::string& base_dir);

// Exchanges entry j with entry j + r * (count - j) / 32768 for every j, with r
// = rand() % 32768, so every entry lands in a slot among j .. count - 1.
void shuffle_play_list(std::string* entries, int32_t count);
// The slot entry j is exchanged with for a draw r in 0..32767, in 64 bits:
// j = 3, count = 10, r = 32767 gives 3 + 32767 * 7 / 32768 = 3 + 6 = 9.
int32_t shuffle_slot(int32_t j, int32_t count, int32_t r);

// ---------------------------------------------------------------------------
// 3. Pointers
// ---------------------------------------------------------------------------

// The largest pointer picture, in either direction: a larger one is refused
// from its header, as a pointer picture that does not load
// (PICTURE_TOO_LARGE), before anything is allocated for it.
constexpr int32_t POINTER_SIDE_MAX = 1024;
// What the fonts and pointers of a skin may hold together, in pixels: each
// pointer its picture and its backing, each font its picture and its ink.
constexpr int64_t SKIN_SMALL_PICTURES_MAX = int64_t(16) << 20;

// Loads a pointer picture into the first empty slot (a new one at the end
// when none is empty) and returns the slot, or -c for load_picture's error c
// (the slot then stays empty). The hot spot is the last pixel in scan order
// whose top byte is 0xFF or 0xFE, (0, 0) without one; 0xFE pixels become
// 0x40000000 (transparent). The backing picture gets the same size.
int load_pointer(PointerSet& pointers, const std::string& file_name);
// The pixels the loaded pointers hold, pictures and backings.
int64_t pointer_pixels(const PointerSet& pointers);

void set_pointer_position(PointerSet& pointers, int32_t x, int32_t y);
void pointer_position(const PointerSet& pointers, int32_t& x, int32_t& y);

// The operations below clip to the frame (ScreenWidth x ScreenHeight, pitch
// ScreenWidth). Picture pixel (c, r) of the current pointer lies on frame
// pixel (x - hot_x + c, y - hot_y + r).

// Makes `slot` current and copies the frame pixels under its picture into its
// backing. -1 when the slot does not exist or is empty (nothing changes).
int save_under_pointer(PointerSet& pointers, int32_t slot, Pixel* frame);
// Draws the current picture, skipping pixels whose top byte is 0x40, and sets
// drawn_area to the clipped rectangle (right and bottom exclusive; an empty
// rectangle on the frame edge when nothing lies inside). Nothing happens
// without a current picture.
void draw_pointer(PointerSet& pointers, Pixel* frame);
// Writes the current backing back into the frame and sets restored_area.
// Nothing happens without a current picture.
void restore_under_pointer(PointerSet& pointers, Pixel* frame);
// The smallest rectangle holding restored_area and drawn_area.
PointerArea pointer_area(const PointerSet& pointers);

// ---------------------------------------------------------------------------
// 4. Scaling and the hand-over to the Screen
// ---------------------------------------------------------------------------

// screen_width / background_width held as a single-precision float (1.28f
// for 1024 / 800); 1.0f for a background width of 0 or less.
float skin_scale_factor(int32_t screen_width, int32_t background_width);
// Replaces every corner of the five windows and eleven buttons by the
// integer part of (corner x f), the product taken in double precision from the
// float factor: 100 x 1.28f = 127.99999714 gives 127.
void scale_skin_rects(Skin& skin, float f);

// underline_offset, then colour slots 0..6: text, link, scroll, title, url,
// em, strong.
void apply_skin_looks(Screen& screen, const Skin& skin);
// Windows 0 text, 1 scroll, 4 time, 2 title (title_align), 3 url (url_align),
// in that order.
void apply_skin_windows(Screen& screen, const Skin& skin);
// For k = 0..10: a TARGET_BUTTON target with the button's keyword as address
// and its help as text, then set_button k with the rectangle and that id.
void register_skin_buttons(Screen& screen, const Skin& skin);
