// The document engine: from a page file to laid-out lines, and the pages'
// history.
//
// Contents, in the order data flows through them
//   1. Text helpers: entities (upper-casing and numbers are in base/text.h)
//   2. Targets: the link and button table, and emptying a page
//   3. Reading a page file: byte-order mark, UTF-8 and line feeds
//   4. parse_page: markup or plain text to cells and source lines, with the
//      pictures of one load decoded once each within one budget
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

// Registers a target and returns its 1-based id, or 0 when all 254 ids are in
// use (the link is then refused). A page link never takes over a button's
// entry: an address equal to a button keyword gets an entry of its own.
int32_t add_target(Screen& screen, int32_t kind, const std::string& address, const std::string& text);
// The target table indexed for the links of one page: the entry each address
// finds and where the free entries begin, so that a page of many links does
// not search the whole table for each. Valid while only add_target with the
// index changes the table.
struct TargetIndex {
    // Open addressing by the hash of the address, probing the next slot on a
    // collision: a slot holds 1 + an entry that is no button, 0 when empty.
    // A slot is checked against its entry's address as it is now, so the slot
    // an entry kept under its old address finds nothing but that entry again.
    std::vector<int32_t> slots;  // a power of two of them, at most half in use
    size_t free_from = 0;        // no free entry lies before this one
};
TargetIndex index_targets(const Screen& screen);
// add_target through the index, with the same result, keeping the index in
// step (a button is added by the search above and the index made again).
int32_t add_target(Screen& screen, int32_t kind, std::string_view address, std::string_view text,
                   TargetIndex& index);
// Copies entry id - 1 into `out` and returns 0; 1 for id 0 or beyond the table.
int32_t get_target(const Screen& screen, int32_t id, Target& out);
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
constexpr int32_t PAGE_NOTE_UNKNOWN_TAG = 1;     // text: the tag name, upper-cased
constexpr int32_t PAGE_NOTE_BROKEN_TAG = 2;      // text: the tag name; the tag holds a line end
constexpr int32_t PAGE_NOTE_UNKNOWN_ENTITY = 3;  // text: "&", the name and ";" as written
constexpr int32_t PAGE_NOTE_DROPPED_TEXT = 4;    // a visible byte outside BODY and TITLE
constexpr int32_t PAGE_NOTE_PICTURE = 5;         // text: SRC; value: load_picture's result
constexpr int32_t PAGE_NOTE_WIDE_PICTURE = 6;    // text: SRC; value: its width before fitting
constexpr int32_t PAGE_NOTE_LINK = 7;            // text: address; value: the target kind
constexpr int32_t PAGE_NOTE_LINK_REFUSED = 8;    // text: address; the target table was full
constexpr int32_t PAGE_NOTE_ANCHOR = 9;          // text: a NAME, upper-cased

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

// The pictures of one page load. Every picture file is decoded at most once
// per load, however many IMG tags name it, and everything the load allocates
// for pictures is charged to one budget before it is allocated:
//   - a decode at the size its header declares (with the coefficients a
//     progressive JPEG keeps), counted once for all its tags and counted also
//     when the decode then fails;
//   - every copy that WIDTH, HEIGHT or fitting to the text window makes,
//     intermediates included.
// Each scaling pass is also charged the pixels it reads, which bounds the
// time a load spends shrinking one large decode again and again. A picture
// that does not fit what is left is left out of the page, as a picture too
// large to load is. Example: an 18-byte TGA declaring 8192 x 8192 named by
// 255 tags is charged 64 Mi pixels once, by its first tag; every other
// picture of that page is then left out.
constexpr int64_t PAGE_PICTURE_PIXELS = PICTURE_MAX_PIXELS;      // 64 Mi pixels, 256 MiB
constexpr int64_t PAGE_PICTURE_READS = 2 * PICTURE_MAX_PIXELS;   // 128 Mi pixels read

struct PictureBudget {
    int64_t pixels = PAGE_PICTURE_PIXELS;  // left to allocate
    int64_t reads = PAGE_PICTURE_READS;    // left for scaling passes to read
    // Takes both amounts when both fit what is left; false, and nothing
    // taken, otherwise.
    bool take(int64_t pixel_count, int64_t read_count);
};

// A scaled copy made for one tag, which later tags asking for the same
// WIDTH, HEIGHT and fit share.
struct PagePlacement {
    int32_t width = -1;
    int32_t height = -1;
    int32_t fit = 0;
    Picture* home = nullptr;  // the slot that owns the copy
};

// One picture file of a load: its result, and where its pixels live.
struct PageDecode {
    int result = PICTURE_CANNOT_OPEN;  // load_picture's, or PICTURE_OVER_BUDGET
    Picture decoded;          // owns the pixels until a slot takes them unscaled
    Picture* home = nullptr;  // the picture that holds the decoded pixels now
    std::vector<PagePlacement> placements;
};

class PagePictures {
public:
    PagePictures() = default;
    PagePictures(const PagePictures&) = delete;
    PagePictures& operator=(const PagePictures&) = delete;

    // The decode of the magazine file `name` (resolved as magazine names
    // are), made on its first use in this load.
    PageDecode& decode(const std::string& name);
    // Makes the empty picture `out` the page's picture of a loaded decode:
    // WIDTH `width`, then HEIGHT `height` (-1 when not given), each a pass of
    // its own, then, when it is wider than `fit`, `fit` columns and the
    // height in proportion, in integer arithmetic: exactly what scale_width,
    // scale_height and scale_picture make of the decode. Pixels are shared,
    // not copied, wherever they are the same: without any pass the first
    // such slot takes the decoded array over and later ones point at it, and
    // a tag asking for the same WIDTH, HEIGHT and fit as an earlier one points
    // at that one's copy, at no charge (a slot never frees an array it does
    // not own, and clear_page frees all slots together).
    // Returns PICTURE_OK; PICTURE_TOO_LARGE when a pass refuses its size (a
    // negative WIDTH, a copy beyond PICTURE_MAX_PIXELS); PICTURE_OVER_BUDGET
    // when the passes do not fit the budget (nothing is then charged); the
    // decode's own result when it did not load. `out` stays empty unless the
    // result is PICTURE_OK. `unfitted_width` is the width after WIDTH and
    // HEIGHT, before fitting (0 when a pass was refused or nothing loaded).
    int place(PageDecode& source, int32_t width, int32_t height, int32_t fit, Picture& out,
              int32_t& unfitted_width);

    PictureBudget budget;

private:
    std::unordered_map<std::string, std::unique_ptr<PageDecode>> decodes_;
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

// Loads "[dir/]file[#anchor]" relative to the working directory: PAGE_OK or
// PAGE_NOT_FOUND. Draws the title into W_TITLE; the caller redraws the text
// view with draw_page.
// With a report, what reading and parsing the page saw is added to it.
int32_t load_page(Screen& screen, const std::string& path, Pixel* frame, PageReport* report = nullptr);
void push_history(Screen& screen, const std::string& name);
// The full path of history entry i (0 <= i < screen.history.size()).
const std::string& history_path(const Screen& screen, size_t i);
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
