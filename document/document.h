// The document engine: from a page file to laid-out lines, and the pages'
// history.
//
// Contents, in the order data flows through them
//   1. Text helpers: entities (upper-casing and numbers are in base/text.h)
//   2. Targets: the link and button table, and emptying a page
//   3. Reading a page file: byte-order mark, UTF-8 and line feeds
//   4. parse_page: markup or plain text to cells and source lines
//   5. layout_page: cells to lines that fit the text window
//   6. Page loading, history and anchors
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_buffer.h"
#include "base/page_model.h"
#include "base/pixel.h"
#include "base/text.h"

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

// Parses the prepared text of `file` into screen.chars, `source_lines` (which
// arrives holding source line 0), screen.title, the picture slots and the
// target table, from markup_start on (from 0 for plain text). The working
// directory is the page's directory. With a report, what the parser saw is
// added to it; the page is parsed the same either way.
void parse_page(FileBuffer& file, Screen& screen, std::vector<SourceLine>& source_lines,
                PageReport* report = nullptr);

// ---------------------------------------------------------------------------
// 5. Layout
// ---------------------------------------------------------------------------

// Rebuilds screen.lines from screen.chars and the source lines.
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
// PAGE_OK, HISTORY_AT_END at the first entry, or load_page's failure.
int32_t history_back(Screen& screen, Pixel* frame);
// PAGE_OK, HISTORY_AT_END at the last entry, or load_page's failure.
int32_t history_forward(Screen& screen, Pixel* frame);
// Reads the page of the current history entry again from disk, with its
// pictures, and keeps the scroll position; the history is left as it was.
// PAGE_OK, HISTORY_AT_END without a current entry, or load_page's failure
// (the page on screen then stays).
int32_t reload_page(Screen& screen, Pixel* frame);
// name includes the leading "#"; the last matching line wins.
void jump_to_anchor(Screen& screen, const std::string& name);
