// The document engine: from a page file to laid-out lines, and the pages'
// history.
//
// Contents, in the order data flows through them
//   1. Text helpers: entities (upper-casing and numbers are in base/text.h)
//   2. Targets: the link and button table, and emptying a page
//   3. parse_page: markup or plain text to cells and source lines
//   4. layout_page: cells to lines that fit the text window
//   5. Page loading, history and anchors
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
// 3. Parsing
// ---------------------------------------------------------------------------

// True when the file begins with "<HTML>" in any case. Leaves the position at 0.
bool detect_markup(FileBuffer& file);
// Parses the file (positioned at 0) into screen.chars, `source_lines` (which
// arrives holding source line 0), screen.title, the picture slots and the
// target table. The working directory is the page's directory.
void parse_page(FileBuffer& file, Screen& screen, std::vector<SourceLine>& source_lines);

// ---------------------------------------------------------------------------
// 4. Layout
// ---------------------------------------------------------------------------

// Rebuilds screen.lines from screen.chars and the source lines.
void layout_page(Screen& screen, const std::vector<SourceLine>& source_lines);

// ---------------------------------------------------------------------------
// 5. Page loading and navigation
// ---------------------------------------------------------------------------

// Results of load_page, history_back and history_forward.
constexpr int32_t PAGE_OK = 0;
constexpr int32_t PAGE_NOT_FOUND = -1;      // the directory or the file cannot be opened
constexpr int32_t HISTORY_AT_END = -2;      // no entry before (back) or after (forward)

// Loads "[dir/]file[#anchor]" relative to the working directory: PAGE_OK or
// PAGE_NOT_FOUND. Draws the title into W_TITLE; the caller redraws the text
// view with draw_page.
int32_t load_page(Screen& screen, const std::string& path, Pixel* frame);
void push_history(Screen& screen, const std::string& name);
// PAGE_OK, HISTORY_AT_END at the first entry, or load_page's failure.
int32_t history_back(Screen& screen, Pixel* frame);
// PAGE_OK, HISTORY_AT_END at the last entry, or load_page's failure.
int32_t history_forward(Screen& screen, Pixel* frame);
// name includes the leading "#"; the last matching line wins.
void jump_to_anchor(Screen& screen, const std::string& name);
