// The layout: character cells to lines that fit the text window, with their
// tops, indents, justification shares and anchors.
//
// Contents
//   1. Measuring and the usable width
//   2. Finishing a line: trailing blanks, alignment, height
//   3. layout_page: the line breaker
//   4. Dropping trailing short lines
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "render/screen.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Measuring and the usable width
// ---------------------------------------------------------------------------

inline bool is_blank(const CharCell& cell) { return cell.code == 32 && !(cell.style & STYLE_PICTURE); }

// The font and weight row of `known` for a style byte.
constexpr int glyph_row(uint8_t style) { return ((style & STYLE_TT) ? 2 : 0) | ((style & STYLE_BOLD) ? 1 : 0); }

constexpr int32_t EXACT_BOUND = 8388608;  // 2^23: add_cell sums x in integers inside +-2^23
// What plain_cell holds for a cell add_plain_cells leaves to the step
// (see add_plain_cells).
constexpr int32_t STOP_MARK = 1 << 29;
// An entry of plain_cell: what the cell adds to x in its low PLAIN_COUNTS
// bits, and above them five counts of four bits each: 1 in the lowest for a
// plain blank, 1 in count 1 + row for every plain cell. The sum of eight
// entries keeps them all apart: 8 stop marks are 2^32, below 2^36, and no
// count passes 8.
constexpr int PLAIN_COUNTS = 36;
constexpr uint64_t PLAIN_ADVANCE = (uint64_t(1) << PLAIN_COUNTS) - 1;
constexpr int PLAIN_BLOCK = 8;  // cells add_plain_cells adds between checks
constexpr int PICTURE_ROW = 4;  // a row of plain_cell that is never filled

// The first entry in plain_cell of the row of each style byte: 256 times
// glyph_row, or 256 times PICTURE_ROW.
struct PlainRows {
    uint16_t first[256];
    constexpr PlainRows() : first() {
        for (int style = 0; style < 256; ++style)
            first[style] = uint16_t(256 * ((style & STYLE_PICTURE) ? PICTURE_ROW : glyph_row(uint8_t(style))));
    }
};
constexpr PlainRows PLAIN_ROWS;

struct Breaker {
    Screen& screen;
    const std::vector<SourceLine>& source;
    const std::vector<CharCell>& chars;
    Breaker(Screen& s, const std::vector<SourceLine>& lines) : screen(s), source(lines), chars(s.page().chars) {
        for (uint64_t& entry : plain_cell) entry = STOP_MARK;
    }
    int32_t n = 0;      // number of cells
    int32_t width = 0;  // W
    int32_t h0 = 0;     // picture height of font 0
    // add_plain_cells adds a cell only while x is below this: the least of
    // 2^23 and the usable widths the step can ask for (W, and W less a
    // quarter of either font's height).
    int32_t plain_limit = 0;
    int32_t i = 0, k = 0, j = 0;
    int32_t next = 0;  // the first cell of source line j + 1
    int32_t line_start = 0, x = 0, y = 0, tallest = 0;
    int32_t last_blank = 0, width_at_last_blank = 0;
    // The style of the nearest cell before i that is not a blank, or 0 when
    // there is none; a picture is never a blank, whatever its slot number.
    // Kept as i moves, and set back by the rewinds of decide_break from the
    // two values below, so the italic question needs no table over the cells.
    int32_t solid_style = 0;
    int32_t solid_before_blank = 0;  // solid_style when last_blank was added
    int32_t solid_before_line = 0;   // solid_style at the first cell of line k
    // The blanks among the cells of line k: counted as cells are added, less
    // the ones a rewind gives back or finish_line cuts.
    int32_t blanks = 0;

    // The measuring form of draw_glyph gives a character a size that depends
    // only on its code, its font and bold, so each of those is asked once per
    // layout; pictures are asked every time. Whole-number sizes are also kept
    // as integers, so that adding them to x needs no float round trip.
    struct Measured {
        GlyphSize size;
        int32_t advance = 0;
        int32_t height = 0;
        bool whole = false;  // advance and height are whole numbers below 2^23
        bool known = false;
    };
    Measured known[4][256];
    Measured picture_size;

    // The sizes of `known` packed for add_plain_cells, at entry
    // e = PLAIN_ROWS.first[style] + code. What the cell adds to x (the low
    // bits of plain_cell[e], see PLAIN_COUNTS): its advance when the cell is
    // plain, that is when its sizes are whole, its advance is 0 or more and
    // its height is row_height of its row; STOP_MARK for every other cell
    // (pictures, whose row PICTURE_ROW is never filled, and cells not
    // measured yet included), whose counts are 0. The measuring draw_glyph
    // gives all glyphs of a font one height, so that no glyph is left out
    // for its height.
    uint64_t plain_cell[5 * 256];
    int32_t widest_plain = 0;    // the largest advance of a plain cell
    int32_t row_height[4] = {};  // the height of the row's first plain cell
    int32_t rows_filled = 0;     // bit r: row_height[r] is set

    static Measured make_measured(GlyphSize size) {
        Measured m;
        m.size = size;
        m.known = true;
        constexpr float LIMIT = 8388608.0f;  // 2^23
        m.whole = size.advance > -LIMIT && size.advance < LIMIT && size.height > -LIMIT && size.height < LIMIT &&
                  float(int32_t(size.advance)) == size.advance && float(int32_t(size.height)) == size.height;
        m.advance = m.whole ? int32_t(size.advance) : 0;
        m.height = m.whole ? int32_t(size.height) : 0;
        return m;
    }

    const Measured& measured(int32_t p) {
        const CharCell& c = chars[size_t(p)];
        if (!(c.style & STYLE_PICTURE)) {
            const Measured& m = known[glyph_row(c.style)][c.code];
            if (m.known) return m;
        }
        return ask_draw_glyph(c);
    }
    const Measured& ask_draw_glyph(const CharCell& c) {
        GlyphSize size = screen.draw_glyph(c.code, WINDOW_TEXT, -1, -1, 0, c.style, 0, 1.0f, nullptr);
        if (c.style & STYLE_PICTURE) {
            picture_size = make_measured(size);
            return picture_size;
        }
        int row = glyph_row(c.style);
        Measured& m = known[row][c.code];
        m = make_measured(size);
        if (!m.whole || m.advance < 0) return m;
        int32_t bit = 1 << row;
        if (!(rows_filled & bit)) {
            rows_filled |= bit;
            row_height[row] = m.height;
        }
        if (m.height == row_height[row]) {
            uint64_t counts = (c.code == 32 ? 1u : 0u) | (1u << (4 * (row + 1)));
            plain_cell[256 * row + c.code] = uint64_t(m.advance) | (counts << PLAIN_COUNTS);
            if (widest_plain < m.advance) widest_plain = m.advance;
        }
        return m;
    }
    GlyphSize measure(int32_t p) { return measured(p).size; }

    // First cell of source line s; the cell count past the table's end.
    int32_t source_first(int32_t s) const {
        return s < int32_t(source.size()) ? source[size_t(s)].first : n;
    }
    int32_t font_height_at(int32_t p) const {
        if (p >= n) return h0;
        return (chars[size_t(p)].style & STYLE_TT) ? screen.font(1).picture.height : h0;
    }
    // A line whose last glyph is italic is narrowed by a quarter of the font
    // height (hf, the font of the cell the step began at), so that the slant
    // of that glyph stays inside the window. The glyph asked about is the
    // nearest cell at or before cell i (n - 1 when i = n) that is not a
    // blank: cell i itself, or the one solid_style stands for.
    int32_t usable_width(int32_t hf) const {
        int32_t style = solid_style;
        if (i < n && !is_blank(chars[size_t(i)])) style = chars[size_t(i)].style;
        return (style & STYLE_ITALIC) ? width - hf / 4 : width;
    }
};

// ---------------------------------------------------------------------------
// 2. Finishing a line
// ---------------------------------------------------------------------------

// Justification: the free width avail - x - 1 is shared among the blanks of
// a line filled to more than 70 %, but never on the last line of its source
// line. Two words filling 80 of 100 pixels with one blank: 0.7 * 100 < 80,
// so each blank gets (100 - 80 - 1) / 1 = 19.0 more; filling 60, none.
// The test is in 32-bit floats, where 0.7f * avail rounds to exactly 7 * m
// for avail = 10 * m, so a line filled to exactly 70 % stays left-aligned;
// in doubles 0.7 * 90 is 62.99999999999999 and x = 63 would be justified.
void align_line(Breaker& b, LineRecord& line, int32_t avail, bool last_of_source) {
    uint8_t align = b.j < int32_t(b.source.size()) ? b.source[size_t(b.j)].align : ALIGN_LEFT;
    if (align == ALIGN_RIGHT) line.indent = avail - b.x - 1;
    else if (align == ALIGN_CENTER) line.indent = (avail - b.x) / 2;
    if (align != ALIGN_JUSTIFY || last_of_source) return;
    if (b.blanks > 0 && 0.7f * float(avail) < float(b.x))
        line.space_extra = float(avail - b.x - 1) / float(b.blanks);
}

// The top of the line after one of `height` at y. The sum is taken in 64
// bits and held at PAGE_HEIGHT_MAX, where the page stops: 40 lines each
// holding a picture 64 Mi pixels tall would otherwise pass 2^31.
int32_t next_line_top(int32_t y, int32_t height) {
    int64_t top = int64_t(y) + height;
    return top > PAGE_HEIGHT_MAX ? PAGE_HEIGHT_MAX : int32_t(top);
}

// Finishes line k at cell i. Returns false when the page ends here: at the
// last cell, or when the next line would start at PAGE_HEIGHT_MAX or below
// (the cells after it are not laid out).
bool finish_line(Breaker& b, int32_t hf) {
    const int32_t next = b.next;
    LineRecord& line = b.screen.page_to_fill().lines[size_t(b.k)];
    int32_t avail = b.usable_width(hf);
    // Trailing blanks are cut; a picture in slot 32 is no blank and stays.
    line.end = b.i;
    while (line.end > line.first && is_blank(b.chars[size_t(line.end - 1)])) {
        --line.end;
        --b.blanks;
    }
    line.top = b.y;
    line.space_extra = 0.0f;
    line.indent = 0;
    align_line(b, line, avail, b.i == next);
    b.y = next_line_top(b.y, b.tallest != 0 ? b.tallest : b.h0 - 1);
    b.tallest = 0;
    if (b.i == b.n || b.y >= PAGE_HEIGHT_MAX) return false;
    LineRecord following;
    if (b.i == next) {
        // The anchor of a source line marks the first line of the next one.
        if (b.j < int32_t(b.source.size())) following.anchor = b.source[size_t(b.j)].anchor;
        ++b.j;
        b.next = b.source_first(b.j + 1);
    }
    int32_t bound = b.next - 1;
    while (b.i < b.n && is_blank(b.chars[size_t(b.i)]) && b.i < bound) ++b.i;
    following.first = b.i;
    b.solid_before_line = b.solid_style;  // the cells skipped are blanks
    b.screen.page_to_fill().lines.push_back(following);
    b.line_start = b.i;
    b.x = 0;
    b.blanks = 0;
    ++b.k;
    return true;
}

// ---------------------------------------------------------------------------
// 3. The line breaker
// ---------------------------------------------------------------------------

// Where a full line ends. W = 100, every cell 10 wide, "abcd efgh ijkl":
//   after cell 9 (the second blank) x = 100 >= 100, the line is full;
//   a blank stands inside it, so it rewinds: i = 9, x = 100 - 10 = 90;
//   "abcd efgh" is line 0 and "ijkl" starts line 1 at cell 10.
// Without a blank the line ends before the cell that overflowed, except that
// a single over-wide cell stands alone on its line.
void decide_break(Breaker& b, int32_t usable) {
    if (b.x < usable) return;  // forced break at the source line's end
    if (b.line_start < b.last_blank) {
        b.i = b.last_blank;
        b.x = int32_t(float(b.width_at_last_blank) - b.measure(b.last_blank).advance);
        --b.blanks;
        b.solid_style = b.solid_before_blank;
    } else if (b.i != b.next) {
        if (b.i - 1 > b.screen.page().lines[size_t(b.k)].first) {
            b.i -= 1;
            b.x = usable;
            // No blank was added to this line after line_start (last_blank
            // would lie past it), so cell i - 1, which is not before the
            // line's first cell, is a blank only when it is that first cell.
            const CharCell& c = b.chars[size_t(b.i - 1)];
            b.solid_style = is_blank(c) ? b.solid_before_line : c.style;
        }
    }
}

// The least of 2^23 and the usable widths W, W - h0 / 4 and W - h1 / 4,
// computed as usable_width computes them. W = 600, fonts 23 and 17 high:
// 600 - 5 = 595.
int32_t plain_limit(int32_t width, int32_t h0, int32_t h1) {
    int32_t limit = EXACT_BOUND;
    for (int32_t usable : {width, width - h0 / 4, width - h1 / 4})
        if (usable < limit) limit = usable;
    return limit;
}

// x = x + advance, truncated; exact in integers while x stays below 2^23.
void add_cell(Breaker& b) {
    const Breaker::Measured& m = b.measured(b.i);
    if (m.whole && b.x < EXACT_BOUND && b.x > -EXACT_BOUND) {
        b.x += m.advance;
        if (b.tallest < m.height) b.tallest = m.height;
    } else {
        b.x = int32_t(float(b.x) + m.size.advance);
        if (float(b.tallest) < m.size.height) b.tallest = int32_t(m.size.height);
    }
    const CharCell& c = b.chars[size_t(b.i)];
    if (is_blank(c)) {
        b.last_blank = b.i;
        b.width_at_last_blank = b.x;
        b.solid_before_blank = b.solid_style;
        ++b.blanks;
    } else {
        b.solid_style = c.style;
    }
}

// Raises tallest to the heights of the rows whose bits are set in `rows`.
void raise_tallest(Breaker& b, uint8_t rows) {
    for (int row = 0; row < 4; ++row)
        if ((rows & (1 << row)) && b.tallest < b.row_height[row]) b.tallest = b.row_height[row];
}

// The style of the last cell before `to` and not before `from` that is not a
// blank, or `solid` when there is none.
int32_t last_solid_style(const CharCell* cells, ptrdiff_t from, ptrdiff_t to, int32_t solid) {
    for (ptrdiff_t p = to; p > from; --p)
        if (!is_blank(cells[p - 1])) return cells[p - 1].style;
    return solid;
}

// What add_cell leaves behind, for the plain cells from `from` up to `to`
// that add_plain_cells added, x being the sum after the last: solid_style,
// and when some_blank the last blank, x after it and solid_style before it.
// x after the last blank is x less the advances of the cells after it, exact
// in integers as the sums were. W = 100, cells 10 wide, "ab cd" from x = 0:
// x = 50, the last blank is cell 2 with x = 50 - 20 = 30 after it, the style
// before it that of "b", solid_style that of "d".
void plain_run_end(Breaker& b, const CharCell* cells, ptrdiff_t from, ptrdiff_t to, int32_t x, bool some_blank) {
    int32_t solid = b.solid_style;
    if (some_blank) {
        ptrdiff_t p = to - 1;
        int32_t after = x;
        for (; !is_blank(cells[p]); --p)
            after -= int32_t(b.plain_cell[size_t(PLAIN_ROWS.first[cells[p].style]) + cells[p].code] & PLAIN_ADVANCE);
        b.last_blank = int32_t(p);
        b.width_at_last_blank = after;
        b.solid_before_blank = last_solid_style(cells, from, p, solid);
    }
    b.solid_style = last_solid_style(cells, from, to, solid);
}

// The common case of the step, without its general checks: plain cells (see
// plain_cell) while x is below b.plain_limit and i has not reached next.
// That limit is no more than any usable width the step can ask for, so every
// cell added here is one the step would add too (x < usable and i != next),
// with the same sums, and the run stops before the first cell where the step
// could break or where a general check is needed; the step then carries on
// from exactly that state, the last few cells of a line included.
//
// The sums are exact in integers, as in add_cell: x enters above -2^23 (the
// caller's test), every plain advance is 0 or more, and before each cell
// x < plain_limit <= 2^23, so x stays inside +-2^23 before every add. With
// W = 2^24 the limit is 2^23: at x = 8388600 a cell of advance 10 is added,
// x = 8388610 ends the run, and the step sums in floats from there, as
// add_cell always did.
//
// The loops add what plain_cell holds without looking at the cell. A stop mark lifts
// x far past the limit and so ends it too: after plain cells alone x is below
// 2^23 + 2^23 = 2^24, after a stop mark it lies between 2^29 - 2^23 and
// 2^29 + 2^23; taking the mark off gives back exactly the x before that
// cell, which is left to the step.
//
// Blanks do not end the loop: it counts them, and at its end the last blank
// it added and the styles around it are found by walking back from its last
// cell (plain_run_end). Heights are not compared cell by cell: a plain cell
// has its row's height, so the run collects the rows it added and raises
// tallest to their heights at its end.
void add_plain_cells(Breaker& b) {
    const CharCell* cells = b.chars.data();
    const uint64_t* plain_cell = b.plain_cell;
    const int32_t limit = b.plain_limit;
    // i stops at the cell count or at next, whichever it meets first (a next
    // behind i is never met).
    const ptrdiff_t stop = (b.next >= b.i && b.next < b.n) ? b.next : b.n;
    const ptrdiff_t from = b.i;
    ptrdiff_t i = from;
    int32_t x = b.x;
    int32_t blanks = 0;
    uint32_t row_counts = 0;  // count r is not 0 when a cell of row r was added
    // Blocks of PLAIN_BLOCK cells while x stays below the limit before each
    // of them whatever they hold: their entries are summed and checked only
    // at the block's end, and a block that held a stop mark is taken back
    // whole and left to the loop after, which checks every cell.
    const int64_t block_limit = int64_t(limit) - int64_t(PLAIN_BLOCK) * b.widest_plain;
    while (stop - i >= PLAIN_BLOCK && x < block_limit) {
        uint64_t sum = 0;
        for (int k = 0; k < PLAIN_BLOCK; ++k) {
            const CharCell& c = cells[i + k];
            sum += plain_cell[size_t(PLAIN_ROWS.first[c.style]) + c.code];
        }
        if ((sum & PLAIN_ADVANCE) >= uint64_t(STOP_MARK / 2)) break;
        x += int32_t(sum & PLAIN_ADVANCE);
        const uint32_t counts = uint32_t(sum >> PLAIN_COUNTS);
        blanks += int32_t(counts & 15);
        row_counts |= counts >> 4;
        i += PLAIN_BLOCK;
    }
    while (i < stop && x < limit) {
        const CharCell& c = cells[i];
        const uint64_t entry = plain_cell[size_t(PLAIN_ROWS.first[c.style]) + c.code];
        x += int32_t(entry & PLAIN_ADVANCE);
        const uint32_t counts = uint32_t(entry >> PLAIN_COUNTS);
        blanks += int32_t(counts & 15);
        row_counts |= counts >> 4;
        ++i;
    }
    if (x >= STOP_MARK / 2) {
        x -= STOP_MARK;
        --i;
    }
    b.blanks += blanks;
    plain_run_end(b, cells, from, i, x, blanks > 0);
    b.i = int32_t(i);
    b.x = x;
    uint8_t rows = 0;
    for (int row = 0; row < 4; ++row)
        if ((row_counts >> (4 * row)) & 15) rows = uint8_t(rows | (1 << row));
    raise_tallest(b, rows);
}

// ---------------------------------------------------------------------------
// 4. Dropping trailing short lines
// ---------------------------------------------------------------------------

// Keeps every line up to the last one holding two or more cells, and one
// line after it (the empty lines a page ends with show as one); a page of
// only short lines keeps line 0. Lines "abc", "", "": "abc" and one empty
// line stay.
//
// A shorter walk, down from the last line while the line before it holds at
// most one cell, agrees whenever the last line is short, which it normally
// is (the last source line holds the single character stored at the end of
// the file, or the blank after the closing BODY). It is not used because it
// would also drop a last line with text that follows a short one: a page of
// an empty line 0 and a centred "Hello" (a page that begins with CENTER)
// would show nothing.
void drop_trailing_short_lines(std::vector<LineRecord>& lines) {
    int32_t last_long = -1;
    for (int32_t c = int32_t(lines.size()) - 1; c >= 0; --c) {
        if (lines[size_t(c)].end - lines[size_t(c)].first >= 2) {
            last_long = c;
            break;
        }
    }
    int32_t keep = last_long + 1;
    if (keep > int32_t(lines.size()) - 1) keep = int32_t(lines.size()) - 1;
    if (keep < 0) keep = 0;
    lines.resize(size_t(keep) + 1);
}

}  // namespace

void layout_page(Screen& screen, const std::vector<SourceLine>& source_lines) {
    Page& page = screen.page_to_fill();
    Breaker b(screen, source_lines);
    b.n = int32_t(page.chars.size());
    b.width = screen.window_rect(WINDOW_TEXT).x2 - screen.window_rect(WINDOW_TEXT).x1;
    b.h0 = screen.font(0).picture.height;
    b.plain_limit = plain_limit(b.width, b.h0, screen.font(1).picture.height);
    page.lines.clear();
    // A generous guess (a line every 16 cells) reserved once, so that a large
    // page's lines are not copied while the table grows.
    page.lines.reserve(size_t(b.n) / 16 + 2);
    page.lines.emplace_back();
    b.next = b.source_first(1);
    while (b.i < b.n && is_blank(b.chars[size_t(b.i)]) && b.i < b.next - 1) ++b.i;
    page.lines[0].first = b.i;
    while (b.i <= b.n) {
        // The plain cells ahead, while x is below the limit; the step below
        // then goes on from the cell the run stopped at.
        if (b.x < b.plain_limit && b.x > -EXACT_BOUND) add_plain_cells(b);
        int32_t hf = b.font_height_at(b.i);
        int32_t usable = b.usable_width(hf);
        if (b.x >= usable || b.i == b.next) {
            decide_break(b, usable);
            if (!finish_line(b, hf)) break;
        }
        if (b.i >= b.n) break;
        add_cell(b);
        ++b.i;
    }
    drop_trailing_short_lines(page.lines);
}
