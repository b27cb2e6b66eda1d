// The Screen: everything the reader shows, and the operations that draw it.
//
// Contents, in the order data flows through them
//   1. Fonts: cutting a font picture into glyph cells
//   2. The Screen record: colours, fonts, page, backgrounds, windows, buttons
//   3. Construction, colours and backgrounds
//   4. Windows and window texts
//   5. Buttons
//   6. Glyph drawing (characters and inline pictures)
//   7. The text view: drawing the page and scrolling it
//   8. The target table
//   9. The history of visited pages
//   10. What changed in the frame
//
// Glossary
//   glyph cell   the columns of a font picture that hold one character
//   glyph height the font picture's height - 1 (row 0 is the marker row)
//   advance      how far x moves after a glyph: cell width + extra (+1 bold)
//   W_TEXT ...   window slots 0 W_TEXT, 1 W_SCROLL, 2 W_TITLE, 3 W_URL, 4 W_TIME
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/page_model.h"
#include "platform/timer.h"
#include "base/pixel.h"

// ---------------------------------------------------------------------------
// 1. Fonts
// ---------------------------------------------------------------------------

struct GlyphCell {
    int32_t start = 0;  // first column of the cell in the font picture
    int32_t width = 0;  // number of columns; 0 for codes the font has no cell for
};

// What the text view keeps of a font besides its picture, for drawing plain
// glyphs (upright, no bold) of a run straight away: every glyph pixel with
// coverage as its offset from the glyph's top-left pixel in a frame `pitch`
// pixels wide, (glyph row * pitch + column) << 9. In `full` those of full
// coverage; in `part` the others, with 255 - coverage in the low byte (the
// factor of the frame pixel in the blend). Code k's pixels are
// full[full_first[k] .. full_first[k + 1] - 1], and the same for part.
// Made by build_font_ink from the picture's pixel array `source`; a font
// whose offsets would not fit the 23 bits gets none (pitch 0) and is drawn
// the general way. Beside them, code k's glyph rows that hold any coverage
// are row_first[k] .. row_end[k] - 1 (none: 0 .. -1), all rows for a cell
// past the picture's edge; the general way skips the others for a glyph
// without a link, where coverage 0 changes nothing.
struct FontInk {
    const Pixel* source = nullptr;
    int32_t pitch = 0;
    std::vector<uint32_t> full;
    std::vector<uint32_t> part;
    uint32_t full_first[257] = {};
    uint32_t part_first[257] = {};
    int32_t row_first[256] = {};
    int32_t row_end[256] = {};
};

struct Font {
    Picture picture;
    GlyphCell cells[256];
    FontInk ink;
};

constexpr int FONT_MIN_CELLS = 32;

// Results of build_font and cut_font_cells besides the load_picture results
// (which are all positive).
constexpr int FONT_OK = 0;
constexpr int FONT_EMPTY_PICTURE = -1;   // a picture of width or height 0
constexpr int FONT_TOO_FEW_CELLS = -2;   // fewer than FONT_MIN_CELLS cells
constexpr int FONT_NO_SLOT = -3;         // Screen::load_font with an index other than 0 or 1

// Loads a font picture and cuts its marker row into cells. Results: FONT_OK;
// otherwise the load_picture result, FONT_EMPTY_PICTURE or FONT_TOO_FEW_CELLS.
// Codes without a cell keep width 0.
int build_font(Font& font, const char* file_name);

// Cuts the marker row of an already loaded picture into cells and builds the
// font's ink for frames ScreenWidth wide; same results as build_font apart
// from the load.
int cut_font_cells(Font& font);

// Makes font.ink anew from the picture and cells, for frames `pitch` pixels
// wide.
void build_font_ink(Font& font, int32_t pitch);
// The font's ink was made from its present picture for frames `pitch` wide.
bool font_ink_fits(const Font& font, int32_t pitch);

// ---------------------------------------------------------------------------
// 2. The Screen record
// ---------------------------------------------------------------------------

constexpr int SCREEN_COLORS = 7;
constexpr int SCREEN_FONTS = 2;
constexpr int SCREEN_WINDOWS = 7;
constexpr int SCREEN_BUTTONS = 11;
// The changed rectangles a Screen keeps apart before it merges them.
constexpr size_t SCREEN_CHANGED_RECTS = 16;
constexpr double VIEW_SCROLL_SPEED = 25.0;  // auto-scroll, document pixels per second

// Colour slots.
constexpr int COLOR_DEFAULT = 0;
constexpr int COLOR_LINK = 1;
constexpr int COLOR_SCROLL = 2;
constexpr int COLOR_TITLE = 3;
constexpr int COLOR_URL = 4;
constexpr int COLOR_EM = 5;
constexpr int COLOR_STRONG = 6;

// Window slots (5 and 6 exist and are never used).
constexpr int WINDOW_TEXT = 0;
constexpr int WINDOW_SCROLL = 1;
constexpr int WINDOW_TITLE = 2;
constexpr int WINDOW_URL = 3;
constexpr int WINDOW_TIME = 4;

// Button slots, in the fixed order of the skin buttons.
constexpr int BUTTON_END = 0;
constexpr int BUTTON_HELP = 1;
constexpr int BUTTON_LINE_PREV = 2;
constexpr int BUTTON_LINE_NEXT = 3;
constexpr int BUTTON_PAGE_PREV = 4;
constexpr int BUTTON_PAGE_NEXT = 5;
constexpr int BUTTON_HISTORY_PREV = 6;
constexpr int BUTTON_HISTORY_NEXT = 7;
constexpr int BUTTON_M_PLAY = 8;
constexpr int BUTTON_M_NEXT = 9;
constexpr int BUTTON_M_CD = 10;

// The button keywords by slot; also the addresses of the buttons' targets.
extern const char* const BUTTON_KEYWORDS[SCREEN_BUTTONS];

// The slot whose keyword is exactly `keyword` (case counts), or BUTTON_NONE.
constexpr int BUTTON_NONE = -1;
int button_slot(const std::string& keyword);

// The result of Screen::load_background for an index other than 0 or 1 (the
// load_picture results are all 0 or positive).
constexpr int BACKGROUND_NO_SLOT = -128;

// history_index before the first page: no entry is current.
constexpr int32_t HISTORY_NONE = -1;

struct Button {
    ScreenRect rect;
    int32_t id = 0;     // target id from add_target
    uint8_t state = 1;  // 0 normal look, 1 pressed look (also before the first drawing)
};

// The ACTIVATED background inside one button, at the size the backgrounds
// are shown: it gives the button's shape in either state and its pressed
// look, and it is read nowhere else, so the picture is resampled only there.
// `rows` is the pixel at the top left of `rect` (inclusive, in the frame),
// `pitch` pixels from one row to the next: in the button's own `pixels`, or,
// where the picture is shown at its own size or the buttons together would
// hold more than it, in the picture itself. Made for the Screen's
// pressed_serial `serial` (0: never made); no rows when nothing is shown.
struct ButtonLook {
    ScreenRect rect;
    uint32_t serial = 0;
    Picture pixels;
    const Pixel* rows = nullptr;
    int64_t pitch = 0;
};

// ---------------------------------------------------------------------------
// The target table
// ---------------------------------------------------------------------------

// Registers a target in `targets` and returns its 1-based id, or 0 when all
// 254 ids are in use (the link is then refused). A page link never takes
// over a button's entry: an address equal to a button keyword gets an entry
// of its own.
int32_t add_target(std::vector<Target>& targets, int32_t kind, const std::string& address, const std::string& text);
// A target table indexed for the links of one page: the entry each address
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
TargetIndex index_targets(const std::vector<Target>& targets);
// add_target through the index, with the same result, keeping the index in
// step (a button is added by the search above and the index made again).
int32_t add_target(std::vector<Target>& targets, int32_t kind, std::string_view address, std::string_view text,
                   TargetIndex& index);

// Float to integer, truncating toward zero; values no page can reach are
// held at +-2^30 and NaN becomes 0, so no conversion is ever undefined.
inline int32_t truncate_position(float v) {
    if (!(v == v)) return 0;
    if (v > 1073741824.0f) return 1073741824;
    if (v < -1073741824.0f) return -1073741824;
    return int32_t(v);
}

// The result of draw_glyph.
// A cell's place in the frame, as Screen::cell_place gives it.
struct CellPlace {
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
};

struct GlyphSize {
    float advance = 0.0f;
    float height = 0.0f;
};

// The frame area a run of glyphs may have written: columns x1 .. x2 of the
// frame and rows r1 .. r2 below the run's y (all inclusive; empty while
// x1 > x2 or r1 > r2).
struct InkBox {
    int64_t x1 = INT64_MAX;
    int64_t x2 = INT64_MIN;
    int64_t r1 = INT64_MAX;
    int64_t r2 = INT64_MIN;
};

// Row y + r of a box, r held to +-2^40 so that no sum wraps (an empty box's
// rows are INT64_MAX and INT64_MIN).
inline int64_t ink_row(int32_t y, int64_t r) {
    constexpr int64_t LIMIT = int64_t(1) << 40;
    return int64_t(y) + (r < -LIMIT ? -LIMIT : r > LIMIT ? LIMIT : r);
}

class Screen {
public:
    // -----------------------------------------------------------------------
    // 3. Construction, colours and backgrounds
    // -----------------------------------------------------------------------

    // Empty tables, history_index HISTORY_NONE, the view timer created and
    // started; no fonts. load_fonts (or a test building its own) adds them.
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // build_font into font `index` (0 or 1): its result, or FONT_NO_SLOT for
    // any other index.
    int load_font(int index, const char* file_name);
    // Font `index` (0 or 1) becomes `font`, made elsewhere (its ink made
    // for the frame width then in force, as cut_font_cells makes it); other
    // indexes are left alone.
    void set_font(int index, Font&& font);
    // Font 0, or for any other index font 1 (the TT font).
    const Font& font(int index) const { return fonts[index == 0 ? 0 : 1]; }
    // load_font(0, font_file), then load_font(1, tt_font_file): FONT_OK, or
    // the first failure (the second font is not tried after a failed first).
    int load_fonts(const char* font_file, const char* tt_font_file);

    // set_screen_size(width), and both fonts' ink made anew for frames that
    // wide (a font's ink is made when it is set, for the size then in force).
    void set_screen_size(int32_t width);

    uint32_t get_color(int i) const;
    void set_color(int i, uint32_t value);

    // load_picture of the file into background i (0 DEFAULT, 1 ACTIVATED);
    // returns its result, or BACKGROUND_NO_SLOT for any other i. Background
    // 1 is then shown at its own size.
    int load_background(int i, const char* file_name);
    // Background i (0 or 1) becomes `picture`, made elsewhere; other i are
    // left alone. Background 1 is then shown at its own size.
    void set_background(int i, Picture&& picture);
    // Background i: 0 DEFAULT, any other i 1 ACTIVATED, as loaded or set
    // (background 1 at its own size also after resize_backgrounds).
    const Picture& background(int i) const { return backgrounds[i == 0 ? 0 : 1]; }
    // scale_picture of background 0 to w x h; background 1 is shown at
    // w x h from then on, resampled only inside the buttons as they are
    // painted (the same pixels there as scale_picture of it whole).
    void resize_backgrounds(int32_t w, int32_t h);
    // Copies background 0 into the frame with `copy`, as far as both reach.
    void draw_background(Pixel* frame);

    // -----------------------------------------------------------------------
    // 4. Windows and window texts
    // -----------------------------------------------------------------------

    // Window i becomes the normalised, clamped rectangle of the two corners.
    // Window 1 also fixes scroll_vertical; windows 2 and 3 take the alignment.
    void set_window(int i, int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t align);
    ScreenRect window_rect(int i) const;
    // The alignment of window i's text: the one set_window gave the title
    // and URL windows, ALIGN_LEFT for every other window.
    int32_t window_align(int i) const {
        return i == WINDOW_TITLE ? title_align : i == WINDOW_URL ? url_align : ALIGN_LEFT;
    }
    // Restores window i from background 0 with `copy`, clipped to the frame.
    void clear_window(int i, Pixel* frame);
    // The same for the window's rows from .. to (inclusive) only.
    void clear_window_rows(int i, int32_t from, int32_t to, Pixel* frame);
    // Clears window i and draws a one-line text at its top, aligned for the
    // title and URL windows, with target id 0.
    void draw_text(int i, const std::string& text, uint32_t colour, uint8_t flags, Pixel* frame);

    // -----------------------------------------------------------------------
    // 5. Buttons
    // -----------------------------------------------------------------------

    void set_button(int k, int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t id);
    // Button k (0 to SCREEN_BUTTONS - 1): its rectangle, id and state.
    const Button& button(int k) const { return buttons[k]; }
    // Paints button k in state s (0 normal, 1 pressed) unless it is in it.
    void draw_button(int k, int s, Pixel* frame);
    // Re-stamps all eleven buttons in their current states.
    void stamp_buttons(Pixel* frame);
    // The frame as stamp_buttons would leave it, stamping only the buttons
    // this Screen drew over since they were last painted (the rectangles it
    // recorded), moved, or whose backgrounds changed: a stamp depends on the
    // shape and the look alone. Drawing the Screen did not record (another
    // frame, pixels written from outside) is not seen.
    void stamp_covered_buttons(Pixel* frame);
    // draw_button(k, s) for buttons 0 to 9 whose rectangle contains (x, y).
    void highlight_buttons_at(int32_t x, int32_t y, int s, Pixel* frame);
    // draw_button(k, 0) for buttons 0 to 9 in state 1.
    void reset_buttons(Pixel* frame);
    // Every button in its normal look.
    void draw_all_buttons(Pixel* frame);

    // -----------------------------------------------------------------------
    // 6. Glyph drawing
    // -----------------------------------------------------------------------

    // Draws character `code` (or with STYLE_PICTURE picture slot `code`) with
    // its top-left corner at (x, y), clipped to window `window` and to the
    // frame, writing target id t into the pixels it covers. With x = -1 or no
    // frame it only measures.
    GlyphSize draw_glyph(uint8_t code, int window, int32_t x, int32_t y, uint32_t colour,
                         uint8_t flags, uint8_t t, float extra, Pixel* frame);
    // The underline of a glyph drawn at y lies at row y + h + offset - 2
    // (h the font picture's height); the skin sets the offset.
    void set_underline_offset(int32_t offset) { underline = offset; }
    int32_t underline_offset() const { return underline; }

    // -----------------------------------------------------------------------
    // 7. The text view
    // -----------------------------------------------------------------------

    // The page shown, as the document engine made it: read by the text view,
    // the shell and the tests through page(), filled by the document engine
    // through page_to_fill().
    const Page& page() const { return current_page; }
    Page& page_to_fill() { return current_page; }

    // Advances the auto-scroll, clamps, draws W_TEXT and W_SCROLL and
    // re-stamps the buttons. W_TEXT is restored from background 0 only
    // where the last draw_page drew into this same frame, when nothing else
    // this Screen did has written there since (a drawing operation whose
    // rectangle meets the window, a glyph drawn from outside, a new
    // background, window or frame size); the pixels are those of restoring
    // the whole window. Whoever writes into the window otherwise calls
    // forget_text_ink first.
    void draw_page(Pixel* frame);
    // The text window's pixels may have been written from outside this
    // Screen: the next draw_page restores the whole window.
    void forget_text_ink() { ink_known = false; }
    // Where cell `cell` of the page stands as draw_page draws it at the
    // present scroll position: its left x, the top y of its line and the
    // line's height (to the next line's top; the default font's for the
    // last). False when no line holds the cell.
    bool cell_place(int32_t cell, CellPlace& place);
    // True when scroll_pos differs from drawn_pos or auto-scroll runs; then
    // drawn_pos := scroll_pos.
    bool has_changed();
    // A new page is shown: the next has_changed() is true, and page_serial()
    // counts it.
    void mark_new_page() {
        drawn_pos = -1.0f;
        ++pages_shown;
    }
    // Counts the pages shown; target ids are handed out anew for each page,
    // so a changed count means an id under the pointer may name another target.
    uint32_t page_serial() const { return pages_shown; }
    void set_autoscroll(int32_t direction);
    int32_t autoscroll_direction() const { return autoscroll; }  // -1 up, 0 still, +1 down
    void scroll_lines(int32_t n);
    void scroll_pages(int32_t n);
    void scroll_home();
    void scroll_end();
    void scroll_to_position(float p);
    void scroll_by(float d);
    void scroll_to_fraction(float f);
    // D = top of the last line + 1, and M = D + W_TEXT.y1 - W_TEXT.y2.
    int32_t document_height() const;
    float scroll_range() const;
    // The scroll position: the page y shown at W_TEXT's top edge.
    float scroll_position() const { return scroll_pos; }
    // The thumb as the last draw_page drew it: its offset from the bar's
    // start and the room it can move in along the bar (both 0 for a page
    // without thumb). A drag maps the pointer's way over the room back to a
    // fraction of the scroll range.
    float thumb_offset() const { return bar_thumb_offset; }
    float thumb_room() const { return bar_thumb_room; }
    // W_SCROLL is taller than wide (set_window fixes it): the bar runs down.
    bool scroll_vertical() const { return bar_vertical; }

    // -----------------------------------------------------------------------
    // 8. The target table: the skin's buttons and the page's links
    // -----------------------------------------------------------------------

    // The table functions above on the Screen's table: ids are 1-based
    // indexes into targets().
    int32_t add_target(int32_t kind, const std::string& address, const std::string& text);
    int32_t add_target(int32_t kind, std::string_view address, std::string_view text, TargetIndex& index);
    TargetIndex index_targets() const;
    // Copies entry id - 1 into `out` and returns 0; 1 for id 0 or beyond the table.
    int32_t get_target(int32_t id, Target& out) const;
    // Every entry that is not a button becomes free (a page is cleared).
    void free_page_targets();
    const std::vector<Target>& targets() const { return target_table; }

    // -----------------------------------------------------------------------
    // 9. The history of visited pages
    // -----------------------------------------------------------------------

    // A visit of `full` (working directory, "/", file name and "#anchor" if
    // any). Visiting the current entry again adds nothing; any other visit
    // drops the entries after the current one, stores the scroll position
    // in the entry being left and makes a new current entry at position 0.
    void record_visit(const std::string& full);
    // Leaves the current entry for the one `step` away: the scroll position
    // is stored in the entry left, and `path` and `position` are the new
    // current entry's. False, with nothing changed, when there is no entry
    // that far away (or no current entry).
    bool step_history(int32_t step, std::string& path, float& position);
    // The history as history_entries() and history_index() gave it. Paths
    // are never forgotten, so the entries' path ids still name theirs.
    void restore_history(const std::vector<HistoryEntry>& entries, int32_t index);
    const std::vector<HistoryEntry>& history_entries() const { return history; }
    // The current entry, HISTORY_NONE before the first visit.
    int32_t history_index() const { return current_visit; }
    // Every path the history has named, each once, in first-visit order.
    const std::vector<std::string>& history_paths() const { return visited_paths; }
    // The full path of history entry i (0 <= i < history_entries().size()).
    const std::string& history_path(size_t i) const { return visited_paths[size_t(history[i].path_id)]; }

    // -----------------------------------------------------------------------
    // 10. What changed in the frame
    // -----------------------------------------------------------------------

    // Every drawing operation above that receives a frame records the frame
    // rectangle it may have written (corners inclusive, clipped to the
    // frame; a glyph writes only inside its window, which draw_text and
    // draw_page record), so that only these reach the display. Moves the
    // rectangles recorded since the last call into `out` (emptied first).
    void take_changed_rects(std::vector<ScreenRect>& out);

private:
    Font fonts[SCREEN_FONTS];
    std::vector<Target> target_table;
    std::vector<HistoryEntry> history;
    int32_t current_visit = HISTORY_NONE;
    std::vector<std::string> visited_paths;
    Picture backgrounds[2];
    // The size background 1 is shown at, and a count that changes with it
    // and with the picture, which the buttons' looks are made for.
    int32_t pressed_width = 0;
    int32_t pressed_height = 0;
    uint32_t pressed_serial = 1;
    // Background 1 resampled whole, for buttons that together would hold
    // more than it; made for pressed_serial `whole_serial`.
    Picture pressed_whole;
    uint32_t whole_serial = 0;
    ScreenRect windows[SCREEN_WINDOWS];
    Button buttons[SCREEN_BUTTONS];
    ButtonLook button_looks[SCREEN_BUTTONS];
    float scroll_pos = 0.0f;
    float bar_thumb_offset = 0.0f;
    float bar_thumb_room = 0.0f;
    bool bar_vertical = false;
    uint32_t colors[SCREEN_COLORS] = {};
    int32_t underline = 0;
    int32_t url_align = 0;
    int32_t title_align = 0;
    Page current_page;
    float drawn_pos = -1.0f;
    uint32_t pages_shown = 0;
    int32_t autoscroll = 0;  // -1 up, 0 still, +1 down
    Timer view_timer;
    std::vector<ScreenRect> changed_rects;
    // Bit k: button k may not show its look (drawn over, moved, a new
    // background); stamp_covered_buttons paints these.
    uint32_t buttons_to_stamp = ~0u;
    // What the last draw_page left in W_TEXT of `ink_frame`: for each row of
    // the window (from its top) the columns [left, right] it drew into, a
    // pair per row (left > right: none); everything else in the window is
    // background 0. Trusted while ink_known and the frame, the window and
    // the frame size are those it was made for.
    std::vector<int32_t> ink_spans;
    bool ink_known = false;
    bool drawing_lines = false;  // draw_lines runs: its own writes are recorded
    const Pixel* ink_frame = nullptr;
    ScreenRect ink_window;
    int32_t ink_width = 0;
    int32_t ink_height = 0;

    // Records r, clipped to the frame, unless it is empty or inside one
    // already recorded; past SCREEN_CHANGED_RECTS rectangles they become
    // their bounding box. The buttons r overlaps are due for stamping.
    void note_changed(const ScreenRect& r);

    // Background 1 is shown at its own size from now on.
    void pressed_as_loaded();
    // Button k's rectangle clipped to the frame and the pressed look's size.
    ScreenRect pressed_rect(int k) const;
    // Button k's look, made anew unless it is the one for its rectangle
    // and the present background 1.
    const ButtonLook& button_look(int k);
    // Where button looks read background 1 at the size shown: the picture
    // itself, or pressed_whole, made when missing; null when they each hold
    // their own rectangle.
    const Picture* shared_pressed_look();
    // Stamps button k's shape with the look of state s (1 ACTIVATED, else
    // DEFAULT); the state is not changed.
    void paint_button(int k, int s, Pixel* frame);
    // The text view's parts, in drawing order.
    void advance_and_clamp();
    int32_t first_visible_line() const;
    int32_t line_reach() const;
    void draw_lines(const Page& page, const bool ink_fits[SCREEN_FONTS], bool reuse, Pixel* frame);
    // The recorded spans still tell what W_TEXT of `frame` holds.
    bool ink_reusable(const Pixel* frame) const;
    // Restores W_TEXT's rows from .. to (inclusive) where the spans say the
    // last pass drew, and empties their spans.
    void restore_ink_rows(int32_t from, int32_t to, Pixel* frame);
    // Widens the spans of the rows y + box.r1 .. y + box.r2 by the box's
    // columns, both clipped to W_TEXT.
    void note_ink(int32_t y, const InkBox& box);
    // Draws cells from .. to - 1 of a line at row y in W_TEXT, all of one
    // run, starting at x: each as draw_glyph with the run's colour and link,
    // spaces widened by space_extra. Returns x after the last cell.
    // `ink_fits` tells for each font whether its ink was made for this frame.
    float draw_cells(const Page& page, int32_t from, int32_t to, float x, int32_t y, const CellRun& look,
                     float space_extra, const bool ink_fits[SCREEN_FONTS], Pixel* frame);
    // Both widen `box` (when given) by what each cell drawn may write.
    float draw_cells_general(const Page& page, int32_t from, int32_t to, float x, int32_t y, const CellRun& look,
                             float space_extra, Pixel* frame, InkBox* box = nullptr);
    float draw_cells_direct(const Page& page, int32_t from, int32_t to, float x, int32_t y, const CellRun& look,
                            float space_extra, const bool fits[SCREEN_FONTS], Pixel* frame, InkBox& box);
    // Widens `box` by what cell `cell` drawn at column `at` with target id t
    // may write.
    void widen_for_cell(InkBox& box, const CharCell& cell, uint32_t t, int32_t at, float advance) const;
    void draw_scroll_bar(Pixel* frame);
};
