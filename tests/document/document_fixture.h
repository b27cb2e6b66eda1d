// A Screen for document tests: fonts built in memory, a text window 100
// wide, the eleven button targets, and compact text dumps of cells, source
// lines and laid-out lines.
#pragma once

#include <string>
#include <vector>

#include "document/document.h"
#include "render/screen.h"

// Colours of the test skin, distinct so that dumps can name them.
constexpr uint32_t TEST_DEFAULT = 0x111111;
constexpr uint32_t TEST_LINK = 0x2222FF;
constexpr uint32_t TEST_EM = 0x33AA33;
constexpr uint32_t TEST_STRONG = 0xAA4444;
constexpr int32_t TEST_W = 100;  // text window width (x2 - x1)

// A font of 256 cells, each `cell_width` wide (advance cell_width + 1), with
// a picture `height` rows high. `narrow_code` gets `narrow_width` instead.
void make_font(Font& font, int32_t cell_width, int32_t height, int narrow_code = -1, int32_t narrow_width = 0);

// Screen with font 0 (9 wide, 17 high), font 1 (5 wide, 13 high), W = 100,
// the test colours and button targets 1 to 11.
void setup_screen(Screen& screen);

// Cells, one token each: "[BIUPTG]" style letters when any (G = picture),
// then the character ("_" for a blank, "\xNN" below 33 or above 126, "#n"
// for picture slot n), "{rrggbb}" when the colour is not TEST_DEFAULT and
// "@id" for a link target.
std::string dump_cells(const Screen& screen);
// Source lines as "first:align[:ANCHOR]", align one of L R C J; the anchor
// names are screen's.
std::string dump_source(const Screen& screen, const std::vector<SourceLine>& lines);
// Laid-out lines as "first end top indent space_extra[ anchor]", joined by " | ".
std::string dump_lines(const Screen& screen);

// The anchor for `name` in the page's anchors, added at the end; ANCHOR_NONE for
// an empty name.
int32_t add_anchor(Screen& screen, const std::string& name);

// Parses `page` as a file named "page.htm" into `screen`; returns the source
// lines.
std::vector<SourceLine> parse_text(Screen& screen, const std::string& page);
