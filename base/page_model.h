// The page records: styled character cells, source lines, laid-out lines,
// the Page that holds a loaded page, link and button targets, and history
// entries. The Screen owns the Page, the targets and the history; the markup
// parser makes cells and source lines, the layout makes line records, the
// text view draws them and the input side resolves clicks through targets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/pixel.h"

// Style flags of a CharCell (one byte; several may be set). 0x20 and 0x40 are
// never set.
constexpr uint8_t STYLE_BOLD = 0x01;
constexpr uint8_t STYLE_ITALIC = 0x02;
constexpr uint8_t STYLE_UNDERLINE = 0x04;
constexpr uint8_t STYLE_PRE = 0x08;
constexpr uint8_t STYLE_TT = 0x10;
constexpr uint8_t STYLE_PICTURE = 0x80;

// Alignment codes of a source line (and of the title and URL windows, which
// use only the first three).
constexpr uint8_t ALIGN_LEFT = 0;
constexpr uint8_t ALIGN_RIGHT = 1;
constexpr uint8_t ALIGN_CENTER = 2;
constexpr uint8_t ALIGN_JUSTIFY = 3;

// Target kinds.
constexpr int32_t TARGET_FREE = 0;
constexpr int32_t TARGET_PAGE = 1;
constexpr int32_t TARGET_EXTERNAL = 2;
constexpr int32_t TARGET_BUTTON = 3;
constexpr int32_t TARGET_MUSIC = 4;

// Target ids are one byte in cells and frame pixels: 0 is no target and 255
// marks the scroll thumb, so only ids 1 to 254 can be given out.
constexpr int32_t TARGET_ID_NONE = 0;
constexpr int32_t TARGET_MAX_ID = 254;
constexpr int32_t TARGET_ID_THUMB = 255;

// The tallest page the layout builds: no line starts at or below this page
// y. Scroll positions are 32-bit floats, which below 2^22 still step by a
// quarter pixel, so the wheel, the keys and the slow auto-scroll all move
// anywhere on such a page; the line tops (and their sums) stay far from the
// 32-bit limit whatever the pictures' heights.
constexpr int32_t PAGE_HEIGHT_MAX = int32_t(1) << 22;

// One character, or with STYLE_PICTURE one inline picture (code = its slot).
// Two bytes: the cells are a page's largest array (one per byte of text),
// so their colour and link are kept apart, once per run of cells (CellRun).
struct CharCell {
    uint8_t code = 0;
    uint8_t style = 0;
};

// The colour and link in force when the cells from `first` on were read, up
// to the first cell of the next run. Runs are kept in the order of their
// cells.
struct CellRun {
    int32_t first = 0;
    uint32_t colour = 0;  // 0x00RRGGBB
    uint8_t target = 0;   // target id of the link, 0 when not part of one
};

// The anchor of a source line or line record: ANCHOR_NONE, or a > 0 for the
// upper-cased NAME Page::anchors[a - 1]. Few lines have one, so the name is
// kept apart and the records stay small (a page can have tens of thousands).
constexpr int32_t ANCHOR_NONE = 0;

// One line as the markup forces it, before wrapping. Lives only while a page
// is loaded; the table always ends with an entry whose first is the cell count.
struct SourceLine {
    int32_t first = 0;
    uint8_t align = ALIGN_LEFT;
    int32_t anchor = ANCHOR_NONE;
};

// One laid-out line: cells first .. end - 1, trailing blanks already cut.
struct LineRecord {
    int32_t first = 0;
    int32_t end = 0;
    int32_t top = 0;     // page y of the line's top edge
    int32_t indent = 0;  // x offset from the text window's left edge
    float space_extra = 0.0f;
    int32_t anchor = ANCHOR_NONE;  // found by jump_to_anchor
};

// The picture slots of a page: 0 to 254 (code 255 of a picture cell names
// no slot).
constexpr int PAGE_PICTURE_SLOTS = 255;

// The page shown: what the document engine made of the page file, and all
// that the text view draws of it.
struct Page {
    // Exactly the N cells the parser stored (the storage is reserved for the
    // file length + 1 and kept between pages).
    std::vector<CharCell> chars;
    std::vector<CellRun> cell_runs;  // the colours and links of `chars`, from cell 0 on
    std::vector<LineRecord> lines;
    // The NAMEs of the page, upper-cased, one per source line that has any
    // (the last NAME of the line); the anchors of source lines and line
    // records index it. Made anew by each parse; a name may mark no line.
    std::vector<std::string> anchors;
    std::string title;
    std::string page_name;
    Picture pictures[PAGE_PICTURE_SLOTS];

    // The cells appended from now on have `colour` (0x00RRGGBB) and link
    // `target`: a new run begins at the next cell unless both are the ones
    // in force. Inline for that common case, since the parser asks before
    // every cell.
    void mark_cells_from_here(uint32_t colour, uint8_t target) {
        if (cell_runs.empty() || cell_runs.back().colour != colour || cell_runs.back().target != target)
            start_cell_run(colour, target);
    }
    // mark_cells_from_here(colour, target), then the cell appended.
    void append_cell(uint32_t colour, uint8_t target, CharCell cell) {
        mark_cells_from_here(colour, target);
        chars.push_back(cell);
    }
    // mark_cells_from_here for a colour or link other than the last run's.
    void start_cell_run(uint32_t colour, uint8_t target);
    // The index of the run holding cell i, -1 when it lies before every run.
    int32_t cell_run_of(int32_t i) const;
    // Empties the cells and their runs.
    void clear_cells() {
        chars.clear();
        cell_runs.clear();
    }
    // The name of `anchor` (see ANCHOR_NONE); empty for none, as for an
    // index the table does not hold.
    std::string_view anchor_name(int32_t anchor) const {
        if (anchor <= ANCHOR_NONE || anchor > int32_t(anchors.size())) return std::string_view();
        return anchors[size_t(anchor - 1)];
    }
};

// A link of the current page or one of the eleven skin buttons.
struct Target {
    int32_t kind = TARGET_FREE;
    std::string address;  // HREF or MUSIC value, or the button keyword
    std::string text;     // ALT/TITLE, or the button's help text
};

// One visit. The history has no limit, so a visit is small: its path (working
// directory, "/", file name and "#anchor" if any) is kept once for all visits
// of it, and the entry holds that path's index.
struct HistoryEntry {
    int32_t path_id = 0;    // index into Screen::history_paths
    float position = 0.0f;  // scroll_pos when the page was last left
};
