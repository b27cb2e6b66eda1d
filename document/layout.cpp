// The layout: character cells to lines that fit the text window, with their
// tops, indents, justification shares and anchors.
//
// Contents
//   1. Measuring and the usable width
//   2. Finishing a line: trailing blanks, alignment, height
//   3. layout_page: the line breaker
//   4. Dropping trailing short lines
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

constexpr int32_t NOT_PLAIN = INT32_MIN;
constexpr int PICTURE_ROW = 4;  // a row of `plain` that is never filled

// The row of `plain` for each style byte: glyph_row, or PICTURE_ROW.
struct PlainRows {
    uint8_t row[256];
    constexpr PlainRows() : row() {
        for (int style = 0; style < 256; ++style)
            row[style] = uint8_t((style & STYLE_PICTURE) ? PICTURE_ROW : glyph_row(uint8_t(style)));
    }
};
constexpr PlainRows PLAIN_ROWS;

struct Breaker {
    Screen& screen;
    const std::vector<SourceLine>& source;
    const std::vector<CharCell>& chars;
    Breaker(Screen& s, const std::vector<SourceLine>& lines) : screen(s), source(lines), chars(s.chars) {}
    int32_t n = 0;      // number of cells
    int32_t width = 0;  // W
    int32_t h0 = 0;     // picture height of font 0
    // For every cell p, 1 when the nearest cell at or before p that is not a
    // blank is italic, else 0 (also when there is none). A picture is never
    // a blank, whatever its slot number. Filled up to a cell only when it is
    // first asked for, which is just behind the cells being added, while they
    // are still in the cache.
    std::vector<uint8_t> italic_before;
    int32_t italic_filled = 0;

    int32_t i = 0, k = 0, j = 0;
    int32_t line_start = 0, x = 0, y = 0, tallest = 0;
    int32_t last_blank = 0, width_at_last_blank = 0;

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

    // The whole-number sizes of `known` packed for add_plain_cells: one
    // lookup, plain[PLAIN_ROWS.row[style]][code], tells whether a cell may
    // be added without the general checks (its advance is not NOT_PLAIN) and
    // gives its sizes. Pictures map to PICTURE_ROW, which stays NOT_PLAIN.
    struct PlainSize {
        int32_t advance = NOT_PLAIN;
        int32_t height = 0;
    };
    PlainSize plain[5][256];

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
        GlyphSize size = screen.draw_glyph(c.code, WINDOW_TEXT, -1, -1, 0, c.style, c.target, 1.0f, nullptr);
        if (c.style & STYLE_PICTURE) {
            picture_size = make_measured(size);
            return picture_size;
        }
        int row = glyph_row(c.style);
        Measured& m = known[row][c.code];
        m = make_measured(size);
        if (m.whole) plain[row][c.code] = PlainSize{m.advance, m.height};
        return m;
    }
    GlyphSize measure(int32_t p) { return measured(p).size; }

    // First cell of source line s; the cell count past the table's end.
    int32_t source_first(int32_t s) const {
        return s < int32_t(source.size()) ? source[size_t(s)].first : n;
    }
    int32_t font_height_at(int32_t p) const {
        if (p >= n) return h0;
        return (chars[size_t(p)].style & STYLE_TT) ? screen.fonts[1].picture.height : h0;
    }
    // A line whose last glyph is italic is narrowed by a quarter of the font
    // height (hf, the font of the cell the step began at), so that the slant
    // of that glyph stays inside the window.
    int32_t usable_width(int32_t p, int32_t hf) {
        if (p >= n) p = n - 1;
        if (p < 0) return width;
        return ends_italic(p) ? width - hf / 4 : width;
    }
    // p is a cell, 0 <= p < n.
    bool ends_italic(int32_t p) {
        uint8_t* out = italic_before.data();
        uint8_t last = italic_filled > 0 ? out[italic_filled - 1] : 0;
        for (int32_t q = italic_filled; q <= p; ++q) {
            const CharCell& c = chars[size_t(q)];
            if (!is_blank(c)) last = (c.style & STYLE_ITALIC) ? 1 : 0;
            out[q] = last;
        }
        if (p >= italic_filled) italic_filled = p + 1;
        return out[p] != 0;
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
    int32_t blanks = 0;
    for (int32_t p = line.first; p < line.end; ++p)
        if (is_blank(b.chars[size_t(p)])) ++blanks;
    if (blanks > 0 && 0.7f * float(avail) < float(b.x)) line.space_extra = float(avail - b.x - 1) / float(blanks);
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
bool finish_line(Breaker& b, int32_t hf, int32_t next) {
    LineRecord& line = b.screen.lines[size_t(b.k)];
    int32_t avail = b.usable_width(b.i, hf);
    // Trailing blanks are cut; a picture in slot 32 is no blank and stays.
    line.end = b.i;
    while (line.end > line.first && is_blank(b.chars[size_t(line.end - 1)])) --line.end;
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
        following.anchor = b.j < int32_t(b.source.size()) ? b.source[size_t(b.j)].anchor : std::string();
        ++b.j;
    }
    int32_t bound = b.source_first(b.j + 1) - 1;
    while (b.i < b.n && is_blank(b.chars[size_t(b.i)]) && b.i < bound) ++b.i;
    following.first = b.i;
    b.screen.lines.push_back(std::move(following));
    b.line_start = b.i;
    b.x = 0;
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
void decide_break(Breaker& b, int32_t usable, int32_t next) {
    if (b.x < usable) return;  // forced break at the source line's end
    if (b.line_start < b.last_blank) {
        b.i = b.last_blank;
        b.x = int32_t(float(b.width_at_last_blank) - b.measure(b.last_blank).advance);
    } else if (b.i != next) {
        if (b.i - 1 > b.screen.lines[size_t(b.k)].first) {
            b.i -= 1;
            b.x = usable;
        }
    }
}

// x = x + advance, truncated; exact in integers while x stays below 2^23.
void add_cell(Breaker& b) {
    const Breaker::Measured& m = b.measured(b.i);
    if (m.whole && b.x < 8388608 && b.x > -8388608) {
        b.x += m.advance;
        if (b.tallest < m.height) b.tallest = m.height;
    } else {
        b.x = int32_t(float(b.x) + m.size.advance);
        if (float(b.tallest) < m.size.height) b.tallest = int32_t(m.size.height);
    }
    if (is_blank(b.chars[size_t(b.i)])) {
        b.last_blank = b.i;
        b.width_at_last_blank = b.x;
    }
}

// The common case of the step, without its general checks: cells that are
// not pictures, already measured, with whole-number sizes (found in one
// lookup of `plain`), while x stays exact in integers. Each cell is added
// only after the same test the step makes (x < usable and i != next), so the
// loop stops before the first cell where the step would break or where a
// general check is needed, and the step then carries on from exactly that
// state. The italic test of the
// usable width is kept as a running flag: the nearest non-blank cell at or
// before i is cell i itself unless it is a blank. The flag of every cell
// added is also the italic_before entry of that cell, so the loop fills
// that table as it goes (an entry written again after a rewind gets the
// same value). Blanks are chosen by selects, not branches: they come every
// few cells, too irregularly for the branch predictor.
void add_plain_cells(Breaker& b, int32_t next) {
    const CharCell* cells = b.chars.data();
    uint8_t* italic_before = b.italic_before.data();
    const int32_t width = b.width;
    // The usable width after an italic glyph, by the font of cell i.
    const int32_t narrowed[2] = {width - b.h0 / 4, width - b.screen.fonts[1].picture.height / 4};
    int32_t i = b.i;
    int32_t x = b.x;
    int32_t tallest = b.tallest;
    int32_t last_blank = b.last_blank;
    int32_t width_at_last_blank = b.width_at_last_blank;
    bool italic = i > 0 && i <= b.n && b.ends_italic(i - 1);
    // i stops at the cell count or at next, whichever it meets first (a next
    // behind i is never met).
    const int32_t stop = (next >= i && next < b.n) ? next : b.n;
    while (i < stop && x < 8388608 && x > -8388608) {
        const CharCell& c = cells[i];
        const Breaker::PlainSize m = b.plain[PLAIN_ROWS.row[c.style]][c.code];
        if (m.advance == NOT_PLAIN) break;
        bool blank = c.code == 32;
        bool italic_here = blank ? italic : (c.style & STYLE_ITALIC) != 0;
        if (x >= (italic_here ? narrowed[(c.style & STYLE_TT) ? 1 : 0] : width)) break;
        italic = italic_here;
        italic_before[i] = italic_here ? 1 : 0;
        x += m.advance;
        tallest = tallest < m.height ? m.height : tallest;
        last_blank = blank ? i : last_blank;
        width_at_last_blank = blank ? x : width_at_last_blank;
        ++i;
    }
    if (i > b.italic_filled) b.italic_filled = i;
    b.i = i;
    b.x = x;
    b.tallest = tallest;
    b.last_blank = last_blank;
    b.width_at_last_blank = width_at_last_blank;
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
    Breaker b(screen, source_lines);
    b.n = int32_t(screen.chars.size());
    b.width = screen.windows[WINDOW_TEXT].x2 - screen.windows[WINDOW_TEXT].x1;
    b.h0 = screen.fonts[0].picture.height;
    b.italic_before.resize(size_t(b.n));
    screen.lines.clear();
    // A generous guess (a line every 16 cells) reserved once, so that a large
    // page's lines are not copied while the table grows.
    screen.lines.reserve(size_t(b.n) / 16 + 2);
    screen.lines.emplace_back();
    int32_t bound = b.source_first(1) - 1;
    while (b.i < b.n && is_blank(b.chars[size_t(b.i)]) && b.i < bound) ++b.i;
    screen.lines[0].first = b.i;
    while (b.i <= b.n) {
        add_plain_cells(b, b.source_first(b.j + 1));
        int32_t hf = b.font_height_at(b.i);
        int32_t usable = b.usable_width(b.i, hf);
        int32_t next = b.source_first(b.j + 1);
        if (b.x >= usable || b.i == next) {
            decide_break(b, usable, next);
            if (!finish_line(b, hf, next)) break;
        }
        if (b.i >= b.n) break;
        add_cell(b);
        ++b.i;
    }
    drop_trailing_short_lines(screen.lines);
}
