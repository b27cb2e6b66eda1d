// The document engine: from a page file to laid-out lines, and the pages'
// history.
//
// Contents, in the order data flows through them
//   1. Text helpers: entities (upper-casing and numbers are in base/text.h)
//   2. Emptying a page
//   3. Reading a page file: byte-order mark, UTF-8 and line feeds
//   4. parse_page: markup or plain text to cells and source lines, with the
//      pictures of one load within the bounds of held pixels and work
//   5. layout_page: cells to lines that fit the text window
//   6. Page loading, history and anchors
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/file_buffer.h"
#include "base/page_model.h"
#include "base/pixel.h"
#include "base/text.h"
#include "image/image.h"

class Screen;

// ---------------------------------------------------------------------------
// 1. Text helpers
// ---------------------------------------------------------------------------

// Turns an entity starting at the "&" just read into one byte; any other c is
// returned unchanged.
uint8_t decode_entity(uint8_t c, FileBuffer& file);

// ---------------------------------------------------------------------------
// 2. Targets
// ---------------------------------------------------------------------------

// The target table is the Screen's (Screen::add_target, Screen::get_target).
// Empties the cells, frees every picture slot and every non-button target.
void clear_page(Screen& screen);

// ---------------------------------------------------------------------------
// 3. Reading a page file
// ---------------------------------------------------------------------------

// A character of a UTF-8 page that ISO 8859-1 lacks, at `offset` of the
// prepared text, where its ASCII fallback or "?" stands.
struct PageReplacement {
    int32_t offset = 0;
    uint32_t code_point = 0;
};

// What preparing a page's text found.
struct PageText {
    bool byte_order_mark = false;  // a UTF-8 byte-order mark was dropped
    bool utf8 = false;             // read as UTF-8 and turned into ISO 8859-1
    bool line_feeds = false;       // some line feed stood without a carriage return
    std::vector<PageReplacement> replaced;
};

// Turns the bytes of a page file into the text the parser reads, the
// position left at 0:
//   - a UTF-8 byte-order mark at the start is dropped;
//   - a file that is well-formed UTF-8 holding at least one multi-byte
//     sequence becomes the same text in ISO 8859-1; characters it lacks
//     become "'" (U+2018, U+2019, U+201A, U+2032), '"' (U+201C, U+201D,
//     U+201E, U+2033), "-" (U+2010 to U+2015, U+2212), "..." (U+2026) or
//     "?". Any other file keeps its bytes;
//   - every line feed that does not follow a carriage return becomes a
//     carriage return and a line feed, so line feeds alone end lines as
//     carriage return and line feed do. Files with both are unchanged.
// `info` (when given) tells what was found.
void prepare_page_text(FileBuffer& file, PageText* info = nullptr);
// Opens the file at exactly this path and prepares its text; false when it
// cannot be opened.
bool read_page_file(FileBuffer& file, const std::string& path, PageText* info = nullptr);

// ---------------------------------------------------------------------------
// 4. Parsing
// ---------------------------------------------------------------------------

// Where the markup of a page begins, or -1 for a page of plain text. A page
// is markup when, after an optional UTF-8 byte-order mark, white space (blank,
// tab, carriage return, line feed), an optional "<!DOCTYPE" declaration up to
// its first ">" and white space again, it goes on with "<HTML>" or "<HTML"
// and a blank, in any letter case: "<!DOCTYPE html>\r\n<html lang=en>" is
// markup from its "<html". The position is left unchanged.
int32_t markup_start(const FileBuffer& file);

// What parse_page saw that an author may want to know; zinbrel-check reads
// it. Offsets are those of the prepared text.
constexpr int32_t PAGE_NOTE_UNKNOWN_TAG = 1;     // text: the tag name, upper-cased; value: 1 closing
constexpr int32_t PAGE_NOTE_BROKEN_TAG = 2;      // text: the tag name; the tag holds a line end
constexpr int32_t PAGE_NOTE_UNKNOWN_ENTITY = 3;  // text: "&", the name and ";" as written
constexpr int32_t PAGE_NOTE_DROPPED_TEXT = 4;    // a visible byte outside BODY and TITLE
constexpr int32_t PAGE_NOTE_PICTURE = 5;         // text: SRC; value: load_picture's result
constexpr int32_t PAGE_NOTE_WIDE_PICTURE = 6;    // text: SRC; value: its width before fitting
constexpr int32_t PAGE_NOTE_LINK = 7;            // text: address; value: the target kind
constexpr int32_t PAGE_NOTE_LINK_REFUSED = 8;    // text: address; the target table was full
constexpr int32_t PAGE_NOTE_ANCHOR = 9;          // text: a NAME, upper-cased
constexpr int32_t PAGE_NOTE_MERGED_BREAK = 10;   // text: both tags' names, "BR BR", "/P P"; one break for two

struct PageNote {
    int32_t kind = 0;
    int32_t offset = 0;  // of the tag's "<", the entity's "&" or the byte
    int32_t value = 0;
    std::string text;
};

struct PageReport {
    // Filled by load_page: the prepared text the offsets count in, and what
    // reading the file found.
    std::vector<uint8_t> text;
    PageText reading;
    int32_t markup_start = -1;  // markup_start of the text, -1 for plain text
    std::vector<PageNote> notes;
    // The offset each stored cell was read at, one entry per cell.
    std::vector<int32_t> cell_offsets;
};

// The pictures of one page load and their bounds, all in pixels of 4 bytes:
//   - held: the arrays the page's slots own, at their final size (after
//     WIDTH, HEIGHT and the fit to the text window), at most
//     PAGE_PICTURE_HELD. Each array is charged once, to the slot that owns
//     it; slots that point at it cost nothing. An unscaled slot takes the
//     decode's array over and is charged the decode.
//   - transient: one decode (with the coefficients a progressive JPEG keeps
//     while it decodes) and the outputs of the passes made from it for one
//     tag, at most PAGE_PICTURE_TRANSIENT.
//   - decoding work: at most PAGE_PICTURE_DECODED pixels decoded per load,
//     a file of one scan counted at its size before it is decoded, a file of
//     several scans each scan at the samples of its components as it starts
//     (DecodeWork); and at most PAGE_PICTURE_READS pixels read by scaling
//     passes.
// Everything is checked against the sizes a file's header declares before
// any of it is allocated or decoded. A picture that does not fit is left
// out of the page: PICTURE_OVER_BUDGET for held or transient memory,
// PICTURE_TOO_MUCH_WORK for the work bounds. Only the most recent decode is
// kept when no slot took it: a later tag naming that file uses it, a tag
// naming an earlier one decodes it again, charged to the work bound, unless
// a slot already holds its pixels or the same copy. Example: an 18-byte TGA
// declaring 8192 x 8192 named by 255 tags is decoded once, 64 Mi pixels,
// and its fitted copy does not fit the transient bound beside it: every tag
// is left out and nothing else is charged.
constexpr int64_t PAGE_PICTURE_HELD = PICTURE_MAX_PIXELS;           // 64 Mi pixels, 256 MiB
constexpr int64_t PAGE_PICTURE_TRANSIENT = PICTURE_MAX_PIXELS;      // 64 Mi pixels
constexpr int64_t PAGE_PICTURE_DECODED = 2 * PICTURE_MAX_PIXELS;    // 128 Mi pixels decoded
constexpr int64_t PAGE_PICTURE_READS = 4 * PICTURE_MAX_PIXELS;      // 256 Mi pixels read

struct PictureBudget {
    int64_t held = PAGE_PICTURE_HELD;        // left for the slots' own arrays
    int64_t decoded = PAGE_PICTURE_DECODED;  // left for decoding
    int64_t reads = PAGE_PICTURE_READS;      // left for scaling passes to read
};

// A scaled copy made for one tag, which later tags asking for the same
// WIDTH, HEIGHT and fit share.
struct PagePlacement {
    int32_t width = -1;
    int32_t height = -1;
    int32_t fit = 0;
    Picture* home = nullptr;  // the slot that owns the copy
};

// What a load knows of one picture file, kept to the end of the load.
struct PageFile {
    bool probed = false;
    int result = PICTURE_OK;  // probe_picture's, then load_picture's
    PictureHeader header;
    Picture* unscaled_home = nullptr;  // the slot that took the decode's array
    std::vector<PagePlacement> placements;
};

// What place did with one tag.
struct PicturePlacing {
    int result = PICTURE_OK;       // PICTURE_OK, or why the tag is left out
    int file_result = PICTURE_OK;  // the file's own: its probe or decode
    int32_t unfitted_width = 0;    // after WIDTH and HEIGHT, before fitting
};

class PagePictures {
public:
    PagePictures() = default;
    PagePictures(const PagePictures&) = delete;
    PagePictures& operator=(const PagePictures&) = delete;

    // Makes the empty picture `out` the page's picture of the magazine file
    // `name` (resolved as magazine names are): WIDTH `width`, then HEIGHT
    // `height` (-1 when not given), each a pass of its own, then, when it is
    // wider than `fit`, `fit` columns and the height in proportion, in integer
    // arithmetic: exactly what scale_width, scale_height and scale_picture
    // make of the decode. Pixels are shared, not copied, wherever they are
    // the same: without any pass the first such slot takes the decoded array
    // over and later ones point at it, and a tag asking for the same WIDTH,
    // HEIGHT and fit as an earlier one points at that one's copy, at no
    // charge (a slot never frees an array it does not own, and clear_page
    // frees all slots together). The result is PICTURE_OK; the file's own
    // failure; PICTURE_TOO_LARGE when a pass refuses its size (a negative
    // WIDTH, a copy beyond PICTURE_MAX_PIXELS); PICTURE_OVER_BUDGET or
    // PICTURE_TOO_MUCH_WORK past the bounds above (nothing is then charged
    // but the work a decode did). `out` stays empty unless it is PICTURE_OK;
    // unfitted_width is 0 when a pass was refused or nothing loaded.
    PicturePlacing place(const std::string& name, int32_t width, int32_t height, int32_t fit, Picture& out);

    PictureBudget budget;

private:
    // Decodes `path` into decoded_ (freeing the one before), charging its work.
    int decode(const std::string& path, PageFile& file);

    std::unordered_map<std::string, PageFile> files_;
    Picture decoded_;           // the most recent decode, when no slot took it
    std::string decoded_path_;  // its file, empty when none is kept
};

// Parses the prepared text of `file` into the page's cells, `source_lines` (which
// arrives holding source line 0), its title, the picture slots and the
// target table, from markup_start on (from 0 for plain text). The working
// directory is the page's directory. With a report, what the parser saw is
// added to it; the page is parsed the same either way.
void parse_page(FileBuffer& file, Screen& screen, std::vector<SourceLine>& source_lines,
                PageReport* report = nullptr);

// ---------------------------------------------------------------------------
// 5. Layout
// ---------------------------------------------------------------------------

// Rebuilds the page's lines from the page's cells and the source lines.
void layout_page(Screen& screen, const std::vector<SourceLine>& source_lines);

// ---------------------------------------------------------------------------
// 6. Page loading and navigation
// ---------------------------------------------------------------------------

// Results of load_page, history_back and history_forward.
constexpr int32_t PAGE_OK = 0;
constexpr int32_t PAGE_NOT_FOUND = -1;      // the directory or the file cannot be opened
constexpr int32_t HISTORY_AT_END = -2;      // no entry before (back) or after (forward)

// "[dir/]file[#anchor]" without its anchor: a "#" after the last "/".
std::string without_anchor(const std::string& address);
// Loads "[dir/]file[#anchor]" relative to the working directory: PAGE_OK or
// PAGE_NOT_FOUND. Draws the title into W_TITLE; the caller redraws the text
// view with draw_page.
// With a report, what reading and parsing the page saw is added to it.
int32_t load_page(Screen& screen, const std::string& path, Pixel* frame, PageReport* report = nullptr);
void push_history(Screen& screen, const std::string& name);
// PAGE_OK, HISTORY_AT_END at the first entry, or load_page's failure.
int32_t history_back(Screen& screen, Pixel* frame);
// PAGE_OK, HISTORY_AT_END at the last entry, or load_page's failure.
int32_t history_forward(Screen& screen, Pixel* frame);
// Reads the page of the current history entry again from disk, with its
// pictures, and keeps the scroll position; the history is left as it was.
// PAGE_OK, HISTORY_AT_END without a current entry, or load_page's failure
// (the page on screen then stays). `report`, when given, is filled as
// load_page fills it.
int32_t reload_page(Screen& screen, Pixel* frame, PageReport* report = nullptr);
// name includes the leading "#"; the last matching line wins.
void jump_to_anchor(Screen& screen, const std::string& name);
