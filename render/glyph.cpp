// Glyph drawing: one character of a bitmap font, or one inline picture, into
// a window of the frame.
//
// Contents
//   1. Helpers: frame clipping and the coverage write
//   2. Characters: rows, slant, bold column, gap column, underline
//   3. Inline pictures
//   4. draw_glyph
//   5. Runs of cells: draw_cells for the text view, plain glyphs straight
//      from the font's ink
//
// Clipping comes in two layers. The window clips rows to y1 <= row < y2 and
// columns to x1 <= column < x2 before the slant is added; the frame then
// bounds every single write, so the slant, the bold column, the gap column,
// an over-wide picture or an underline may pass the window's right edge but
// never leave the frame.
#include <algorithm>
#include <cmath>

#include "render/screen.h"

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

namespace {

// The rows r of a glyph or picture that are drawn: window rows first, then
// the frame's.
struct RowSpan {
    int32_t first = 0;  // first drawn row r
    int32_t end = 0;    // one past the last drawn row r
    int32_t window_skip = 0;  // rows the window cut off at the top
};

// Worked in 64 bits and held to the 32-bit range, so any y and any number of
// rows give a span; an empty one has first >= end.
RowSpan clip_rows(const ScreenRect& win, int32_t y, int64_t rows_below) {
    int64_t skip = y < win.y1 ? int64_t(win.y1) - y : 0;
    int64_t first = std::max(skip, -int64_t(y));
    int64_t end = std::min(rows_below, int64_t(ScreenHeight) - y);
    RowSpan span;
    span.window_skip = int32_t(std::min<int64_t>(skip, INT32_MAX));
    span.first = int32_t(std::min<int64_t>(first, INT32_MAX));
    span.end = int32_t(std::max<int64_t>(end, INT32_MIN));
    return span;
}

// `blend` for 1 <= a <= 254 with red and blue in one product: each 16-bit
// field holds at most 255 * 255 = 65025, so no field carries into the next,
// and (sum >> 8) & 0xFF per channel is exactly the per-channel rule.
inline Pixel mix_channels(Pixel p, Pixel c, uint32_t a) {
    uint32_t na = 255 - a;
    uint32_t rb = (((c & 0x00FF00FFu) * a + (p & 0x00FF00FFu) * na) >> 8) & 0x00FF00FFu;
    uint32_t g = (((c & 0x0000FF00u) * a + (p & 0x0000FF00u) * na) >> 8) & 0x0000FF00u;
    return rb | g;
}

// The coverage write, `blend` with its fast paths for coverage 0 and 255
// taken as selects rather than branches: glyph coverage changes from pixel
// to pixel, and mispredicted branches cost more than the arithmetic.
// `solid` is the colour with the id in the top byte, `keep` masks what
// coverage 0 leaves of P (all of it for t = 0, else the colour), `id` is
// t << 24.
inline Pixel coverage_pixel(Pixel p, uint32_t a, Pixel colour, Pixel solid, Pixel keep, Pixel id) {
    Pixel mixed = mix_channels(p, colour, a) | id;
    Pixel out = a == 255 ? solid : mixed;
    return a == 0 ? ((p & keep) | id) : out;
}

// The constants of coverage_pixel for one colour and target id.
struct CoverageInk {
    Pixel colour;
    Pixel solid;
    Pixel keep;
    Pixel id;
    CoverageInk(Pixel c, uint32_t t)
        : colour(c), solid((c & 0x00FFFFFFu) | (t << 24)), keep(t != 0 ? 0x00FFFFFFu : 0xFFFFFFFFu), id(t << 24) {}
    Pixel apply(Pixel p, uint32_t a) const { return coverage_pixel(p, a, colour, solid, keep, id); }
};

// One glyph row: font coverage src[c0 .. c1 - 1] onto dst[base + c], and
// when bold a second time onto dst[base + c + 1] right after each pixel.
// Writes outside 0 <= column < ScreenWidth are skipped; the columns are
// summed in 64 bits, so no position or cell width can wrap the test.
void draw_glyph_row(Pixel* dst, const Pixel* src, int64_t base, int32_t c0, int32_t c1, bool bold,
                    const CoverageInk& ink) {
    int64_t reach = bold ? 1 : 0;
    if (base + c0 >= 0 && base + c1 + reach <= ScreenWidth) {
        Pixel* out = dst + (base + c0);
        const Pixel* in = src + c0;
        int32_t n = c1 - c0;
        if (!bold) {
            for (int32_t i = 0; i < n; ++i) out[i] = ink.apply(out[i], in[i] & 0xFF);
        } else {
            for (int32_t i = 0; i < n; ++i) {
                uint32_t a = in[i] & 0xFF;
                out[i] = ink.apply(out[i], a);
                out[i + 1] = ink.apply(out[i + 1], a);
            }
        }
        return;
    }
    for (int32_t c = c0; c < c1; ++c) {
        uint32_t a = src[c] & 0xFF;
        int64_t fx = base + c;
        if (fx >= 0 && fx < ScreenWidth) dst[fx] = ink.apply(dst[fx], a);
        if (bold && fx + 1 >= 0 && fx + 1 < ScreenWidth) dst[fx + 1] = ink.apply(dst[fx + 1], a);
    }
}

// The underline: pixels (x + j, u) for every whole j with 0 <= j < advance,
// as far as the frame reaches.
void draw_underline(Pixel* frame, int32_t x, int64_t u, float advance, Pixel colour, uint32_t t) {
    if (u < 0 || u >= ScreenHeight || !(advance > 0.0f)) return;
    double count = std::ceil(double(advance));
    int64_t j0 = std::max<int64_t>(0, -int64_t(x));
    int64_t j1 = std::min<int64_t>(int64_t(std::min(count, 1e9)), int64_t(ScreenWidth) - x);
    Pixel* row = frame + int64_t(u) * ScreenWidth;
    for (int64_t j = j0; j < j1; ++j) row[x + j] = fill_line(row[x + j], colour, t);
}

// The underline of a cell drawn at (x, y) in a font picture h rows high: row
// y + h + offset - 2, drawn only strictly inside the window's rows.
void draw_cell_underline(const ScreenRect& win, int32_t h, int32_t offset, int32_t x, int32_t y, float advance,
                         Pixel colour, uint32_t t, Pixel* frame) {
    int64_t u = int64_t(y) + h + offset - 2;
    if (win.y1 < u && u < win.y2) draw_underline(frame, x, u, advance, colour, t);
}

// The three channels of a pixel spread to 16 bits each, blue in bits 0-15,
// red in 16-31 and green in 32-47, so that one 64-bit product weighs all of
// them: no field exceeds 255 * 256 = 65280, so none carries into the next.
// P | P << 24 holds B, G, R, T in bits 0-31 and B, G, R, T again in bits
// 24-55; an OR never carries, and the mask keeps bits 0-7 (B), 16-23 (R)
// and 32-39 (G), so the top byte T never matters. For P = 0xAB123456:
// P | P << 24 = 0xAB1234FF123456 (bits 24-31 are 0xAB | 0x56 = 0xFF), and
// the mask leaves 0x1200340056.
inline uint64_t spread(Pixel p) { return (uint64_t(p) | (uint64_t(p) << 24)) & 0x000000FF00FF00FFull; }

// The blend of one inked pixel of partial coverage k (1..254) in the spread
// colour c, given nk = 255 - k, the factor of P, and c255 = c * 255: the
// rule's C * k + P * nk per channel equals C * 255 + (P - C) * nk. Modulo
// 2^64 both sides are the same, and the left side is below 2^48 (no field
// above 255 * 255), so the right side gives its exact value even where P - C
// borrows from one field into the next. One field worked, C = 0xF0, P =
// 0x10, k = 64 (nk = 191): C * k + P * nk = 15360 + 3056 = 18416, and C *
// 255 + (P - C) * nk = 61200 - 224 * 191 = 61200 - 42784 = 18416; both give
// 18416 >> 8 = 71. Full coverage never comes here: it writes C itself.
inline void put_part_ink(Pixel* p, uint64_t c, uint64_t c255, uint32_t nk, Pixel id) {
    uint64_t sum = ((c255 + (spread(*p) - c) * nk) >> 8) & 0x000000FF00FF00FFull;
    *p = Pixel(sum) | Pixel(sum >> 24) | id;
}

// An upright glyph without bold from the font's ink (see FontInk): every
// listed pixel lies at origin + (its offset >> 9), where origin is the frame
// pixel of the glyph's row 0 at its x. Pixels of full coverage take the
// colour without reading the frame, the others blend; no two of them meet,
// so their order does not matter. The low byte of a part entry is 255 - k;
// without a link the id is 0, and saying so spares every pixel the OR.
//
// With an id every column of each row first takes the id as coverage 0
// would give it, the listed pixels are then written, and the gap column
// takes the id last. That is the same as blending every column in turn: a
// blend with coverage above 0 ignores the top byte it finds and writes the
// id.
template <bool Linked>
void draw_direct(const uint32_t* full, const uint32_t* full_end, const uint32_t* part, const uint32_t* part_end,
                 Pixel* origin, int32_t first, int32_t end, int32_t w, Pixel colour, Pixel id) {
    if (Linked) {
        for (int32_t r = first; r < end; ++r) {
            Pixel* out = origin + int64_t(r) * ScreenWidth;
            for (int32_t x = 0; x < w; ++x) out[x] = (out[x] & 0x00FFFFFFu) | id;
        }
    }
    const Pixel solid = (colour & 0x00FFFFFFu) | id;
    for (; full < full_end; ++full) origin[*full >> 9] = solid;
    const uint64_t c = spread(colour);
    const uint64_t c255 = c * 255u;
    for (; part < part_end; ++part) put_part_ink(origin + (*part >> 9), c, c255, *part & 0xFFu, Linked ? id : 0);
    if (Linked) {
        for (int32_t r = first; r < end; ++r) origin[int64_t(r) * ScreenWidth + w] |= id;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. Characters
// ---------------------------------------------------------------------------

namespace {

// One character to draw: the font, the cell, where, how, and the part of the
// cell the window leaves: rows `rows`, columns c0 .. c1 - 1.
struct CharacterDraw {
    const Font& font;
    uint8_t code;
    const GlyphCell& cell;
    int32_t x;
    int32_t y;
    uint32_t colour;
    uint8_t flags;
    uint32_t t;
    Pixel* frame;
    RowSpan rows;
    int32_t c0;
    int32_t c1;
};

// The italic slant of a font picture h rows high starts at A = h / 4 columns
// and loses B = A / h per row, truncated once per row. For h = 17: A = 4,
// B = 4/17 = 0.235, so glyph rows 0..15 are shifted
//   4, 3 3 3 3, 2 2 2 2, 1 1 1 1, 0 0 0.
// Rows cut off at the top still take their share, so a clipped glyph keeps
// the slant of the rows that remain.
void draw_general_character(const CharacterDraw& d) {
    const Picture& pic = d.font.picture;
    int32_t h = pic.height;
    float a_slant = 0.0f;
    float b_slant = 0.0f;
    if (d.flags & STYLE_ITALIC) {
        a_slant = float(h / 4);
        b_slant = a_slant / float(h);
        for (int32_t r = 0; r < d.rows.first; ++r) a_slant -= b_slant;
    }
    bool bold = (d.flags & STYLE_BOLD) != 0;
    CoverageInk ink(d.colour, d.t);
    // Without a link, a row of coverage 0 leaves every pixel as it is.
    bool skip = d.t == 0 && d.font.ink.source == pic.pixels && d.font.ink.pitch > 0;
    int32_t inked_first = skip ? d.font.ink.row_first[d.code] : d.rows.first;
    int32_t inked_end = skip ? d.font.ink.row_end[d.code] : d.rows.end;
    for (int32_t r = d.rows.first; r < d.rows.end; ++r) {
        if (r < inked_first || r >= inked_end) {
            a_slant -= b_slant;
            continue;
        }
        int64_t o = int32_t(a_slant);
        Pixel* dst = d.frame + int64_t(d.y + r) * ScreenWidth;
        const Pixel* src = pic.pixels + int64_t(r + 1) * pic.width + d.cell.start;
        if (d.c0 < d.c1) draw_glyph_row(dst, src, d.x + o, d.c0, d.c1, bold, ink);
        int64_t gap = int64_t(d.x) + d.cell.width + o;
        if (gap >= 0 && gap < ScreenWidth) dst[gap] = or_id(dst[gap], d.t);
        a_slant -= b_slant;
    }
}

}  // namespace

// Clips the cell to the window, draws its rows, then the underline, which is
// drawn even when every row was clipped away.
static void draw_character(const Screen& screen, const Font& font, uint8_t code, const ScreenRect& win,
                           int32_t x, int32_t y, uint32_t colour, uint8_t flags, uint32_t t, float advance,
                           Pixel* frame) {
    const GlyphCell& cell = font.cells[code];
    const Picture& pic = font.picture;
    int32_t h = pic.height;
    if (!pic.empty()) {
        // Sums in 64 bits: a glyph far outside the window gets an empty
        // span, whatever its position and size.
        int64_t w = cell.width;
        int64_t below = int64_t(y) + h - 1 < win.y2 ? h - 1 : int64_t(win.y2) - y;
        RowSpan rows = clip_rows(win, y, below);
        int64_t left = x < win.x1 ? int64_t(win.x1) - x : 0;
        int64_t right = int64_t(x) + w < win.x2 ? w : int64_t(win.x2) - x;
        right = std::min<int64_t>(right, int64_t(pic.width) - cell.start);  // a cell never reads past its picture
        int32_t c0 = int32_t(std::min<int64_t>(left, INT32_MAX));
        int32_t c1 = int32_t(std::max<int64_t>(right, INT32_MIN));
        CharacterDraw d{font, code, cell, x, y, colour, flags, t, frame, rows, c0, c1};
        if (rows.first < rows.end) draw_general_character(d);
    }
    if (flags & STYLE_UNDERLINE) draw_cell_underline(win, h, screen.underline_offset(), x, y, advance, colour, t, frame);
}

// ---------------------------------------------------------------------------
// 3. Inline pictures
// ---------------------------------------------------------------------------

// Rows are clipped by the window; every column is drawn as far as the frame
// reaches, since the layout keeps pictures narrower than the text window.
static void draw_picture(const Picture& pic, const ScreenRect& win, int32_t x, int32_t y, uint32_t t,
                         Pixel* frame) {
    if (pic.empty() || pic.width <= 0) return;
    int64_t below = int64_t(y) + pic.height < win.y2 ? pic.height : int64_t(win.y2) - y;
    RowSpan rows = clip_rows(win, y, below);
    int64_t left = std::max<int64_t>(0, -int64_t(x));
    int64_t right = std::min<int64_t>(pic.width, int64_t(ScreenWidth) - x);
    if (left >= right) return;
    int32_t c0 = int32_t(left);
    int32_t n = int32_t(right - left);
    for (int32_t r = rows.first; r < rows.end; ++r) {
        Pixel* dst = frame + int64_t(y + r) * ScreenWidth + x + c0;
        const Pixel* src = pic.pixels + int64_t(r) * pic.width + c0;
        if (pic.has_alpha) {
            Pixel keep = t != 0 ? 0x00FFFFFFu : 0xFFFFFFFFu;
            for (int32_t i = 0; i < n; ++i) {
                Pixel s = src[i];
                dst[i] = coverage_pixel(dst[i], s >> 24, s, (s & 0x00FFFFFFu) | (t << 24), keep, t << 24);
            }
        } else {
            for (int32_t i = 0; i < n; ++i) dst[i] = put(dst[i], src[i], t);
        }
    }
}

// ---------------------------------------------------------------------------
// 4. draw_glyph
// ---------------------------------------------------------------------------

namespace {

void widen_for_character(InkBox& box, const Font& font, uint8_t code, uint8_t style, uint32_t t, int32_t at,
                         float advance, int32_t underline);
void widen_for_picture(InkBox& box, const Picture& pic, int32_t at);

// The box of a glyph drawn at (x, y) in window `win` meets `text`: the
// glyph's rows are those of its window, its columns may pass the window's
// right edge.
bool box_meets(const InkBox& box, int32_t y, const ScreenRect& win, const ScreenRect& text) {
    int64_t first = std::max<int64_t>({ink_row(y, box.r1), win.y1, text.y1});
    int64_t last = std::min<int64_t>({ink_row(y, box.r2), win.y2, text.y2});
    return first <= last && box.x1 <= text.x2 && text.x1 <= box.x2;
}

}  // namespace

GlyphSize Screen::draw_glyph(uint8_t code, int window, int32_t x, int32_t y, uint32_t colour,
                             uint8_t flags, uint8_t t, float extra, Pixel* frame) {
    bool measuring = x == -1 || frame == nullptr;
    ScreenRect win = window >= 0 && window < SCREEN_WINDOWS ? windows[window] : ScreenRect{0, 0, -1, -1};

    if (flags & STYLE_PICTURE) {
        // Slot numbers run 0 to 254; code 255 names no slot and is an empty picture.
        static const Picture no_picture;
        const Picture& pic = code < PAGE_PICTURE_SLOTS ? current_page.pictures[code] : no_picture;
        GlyphSize size{float(pic.width), float(pic.height)};
        if (measuring) return size;
        draw_picture(pic, win, x, y, t, frame);
        if (!drawing_lines) {
            InkBox box;
            widen_for_picture(box, pic, x);
            if (box_meets(box, y, win, windows[WINDOW_TEXT])) ink_known = false;
        }
        return size;
    }

    const Font& font = fonts[(flags & STYLE_TT) ? 1 : 0];
    const GlyphCell& cell = font.cells[code];
    GlyphSize size;
    size.advance = float(cell.width) + extra + ((flags & STYLE_BOLD) ? 1.0f : 0.0f);
    size.height = float(font.picture.height - 1);
    if (measuring) return size;
    draw_character(*this, font, code, win, x, y, colour, flags, t, size.advance, frame);
    // A glyph drawn from outside the text view that may reach into W_TEXT
    // makes the next pass restore it whole.
    if (!drawing_lines) {
        InkBox box;
        widen_for_character(box, font, code, flags, t, x, size.advance, underline);
        if (box_meets(box, y, win, windows[WINDOW_TEXT])) ink_known = false;
    }
    return size;
}

// ---------------------------------------------------------------------------
// 5. Runs of cells
// ---------------------------------------------------------------------------

namespace {

constexpr uint8_t STYLES_NOT_DIRECT = STYLE_BOLD | STYLE_ITALIC | STYLE_PICTURE;

// The font's glyphs at row y keep every row: the window cuts none (rows y ..
// y + h - 2 lie in y1 .. y2, the last one being the one draw_character keeps
// when y + h - 1 = y2) and neither does the frame; and its ink fits this
// frame (`ink_fits`, asked once per draw_page), so an upright glyph without
// bold or picture whose columns lie whole can be drawn from it.
bool direct_rows_fit(const Font& font, bool ink_fits, const ScreenRect& win, int32_t y) {
    int64_t bottom = int64_t(y) + font.picture.height - 1;
    return ink_fits && font.picture.height >= 2 && y >= win.y1 && y >= 0 && bottom <= win.y2 &&
           bottom <= ScreenHeight;
}

// The columns of a glyph w wide at x that draw_character takes whole: the
// window cuts none (x1 <= x and x + w <= x2), the cell lies in its picture,
// and the gap column x + w lies in the frame.
bool cell_lies_whole(const ScreenRect& win, const Font& font, const GlyphCell& cell, int32_t x) {
    int64_t right = int64_t(x) + cell.width;
    return x >= win.x1 && x >= 0 && right <= win.x2 && right < ScreenWidth &&
           int64_t(cell.start) + cell.width <= font.picture.width;
}

// A glyph with every row, rows 0 .. h - 2 of code `code`, drawn from the
// font's ink with its row 0 at `origin`.
void draw_direct_whole(const Font& font, uint8_t code, Pixel* origin, uint32_t colour, uint32_t t) {
    const FontInk& ink = font.ink;
    int32_t rows = font.picture.height - 1;
    const uint32_t* full = ink.full.data();
    const uint32_t* part = ink.part.data();
    (t != 0 ? draw_direct<true> : draw_direct<false>)(
        full + ink.full_first[code], full + ink.full_first[code + 1], part + ink.part_first[code],
        part + ink.part_first[code + 1], origin, 0, rows, font.cells[code].width, colour, Pixel(t) << 24);
}

// What a character drawn at column `at` may write, added to `box`: its glyph
// rows (without a link only those that hold coverage, as the drawing skips
// the others) over its columns with the slant (at most h / 4), the bold
// column and the gap column, and its underline row over the underline's
// columns. Generous by a column, never short.
void widen_for_character(InkBox& box, const Font& font, uint8_t code, uint8_t style, uint32_t t, int32_t at,
                         float advance, int32_t underline) {
    int64_t h = font.picture.height;
    const FontInk& ink = font.ink;
    if (!font.picture.empty()) {
        bool skip = t == 0 && ink.source == font.picture.pixels && ink.pitch > 0;
        int64_t r1 = skip ? ink.row_first[code] : 0;
        int64_t r2 = skip ? int64_t(ink.row_end[code]) - 1 : h - 2;
        if (r1 <= r2) {
            box.r1 = std::min(box.r1, r1);
            box.r2 = std::max(box.r2, r2);
            box.x1 = std::min<int64_t>(box.x1, at);
            box.x2 = std::max<int64_t>(box.x2, int64_t(at) + font.cells[code].width + h / 4 + 2);
        }
    }
    if ((style & STYLE_UNDERLINE) && advance > 0.0f) {
        int64_t u = h + int64_t(underline) - 2;
        box.r1 = std::min(box.r1, u);
        box.r2 = std::max(box.r2, u);
        box.x1 = std::min<int64_t>(box.x1, at);
        box.x2 = std::max<int64_t>(box.x2, int64_t(at) + int64_t(std::min(std::ceil(double(advance)), 1e9)));
    }
}

// What an inline picture drawn at column `at` may write, added to `box`.
void widen_for_picture(InkBox& box, const Picture& pic, int32_t at) {
    if (pic.empty() || pic.width <= 0 || pic.height <= 0) return;
    box.r1 = std::min<int64_t>(box.r1, 0);
    box.r2 = std::max<int64_t>(box.r2, int64_t(pic.height) - 1);
    box.x1 = std::min<int64_t>(box.x1, at);
    box.x2 = std::max<int64_t>(box.x2, int64_t(at) + pic.width - 1);
}

}  // namespace

float Screen::draw_cells(const Page& page, int32_t from, int32_t to, float x, int32_t y, const CellRun& look,
                         float space_extra, const bool ink_fits[SCREEN_FONTS], Pixel* frame) {
    const ScreenRect& win = windows[WINDOW_TEXT];
    bool fits[SCREEN_FONTS] = {direct_rows_fit(fonts[0], ink_fits[0], win, y),
                               direct_rows_fit(fonts[1], ink_fits[1], win, y)};
    InkBox box;
    float end = fits[0] || fits[1] ? draw_cells_direct(page, from, to, x, y, look, space_extra, fits, frame, box)
                                   : draw_cells_general(page, from, to, x, y, look, space_extra, frame, &box);
    note_ink(y, box);
    return end;
}

// Codes below 32 other than pictures draw nothing and do not advance.
float Screen::draw_cells_general(const Page& page, int32_t from, int32_t to, float x, int32_t y, const CellRun& look,
                                 float space_extra, Pixel* frame, InkBox* box) {
    for (int32_t i = from; i < to; ++i) {
        const CharCell& cell = page.chars[size_t(i)];
        bool picture = (cell.style & STYLE_PICTURE) != 0;
        if (cell.code < 32 && !picture) continue;
        float extra = cell.code == 32 && !picture ? space_extra + 1.0f : 1.0f;
        int32_t at = truncate_position(x);
        float advance = draw_glyph(cell.code, WINDOW_TEXT, at, y, look.colour, cell.style, look.target, extra, frame)
                            .advance;
        if (box) widen_for_cell(*box, cell, look.target, at, advance);
        x += advance;
    }
    return x;
}

void Screen::widen_for_cell(InkBox& box, const CharCell& cell, uint32_t t, int32_t at, float advance) const {
    if (cell.style & STYLE_PICTURE) {
        if (cell.code < PAGE_PICTURE_SLOTS) widen_for_picture(box, current_page.pictures[cell.code], at);
        return;
    }
    widen_for_character(box, fonts[(cell.style & STYLE_TT) ? 1 : 0], cell.code, cell.style, t, at, advance,
                        underline);
}

// draw_cells_general with the plain glyphs drawn straight from the font's
// ink: a cell without bold, italic or picture of a font whose rows fit
// (`fits`, see direct_rows_fit) and whose columns lie whole is one that
// draw_glyph draws with every row and column, and whose writes draw_direct
// makes without a clip or a coverage test; it advances by float(width) +
// extra + 0, as draw_glyph adds it, and an underlined one then takes the
// underline draw_glyph draws after the glyph. Every other cell goes through
// draw_glyph.
float Screen::draw_cells_direct(const Page& page, int32_t from, int32_t to, float x, int32_t y, const CellRun& look,
                                float space_extra, const bool fits[SCREEN_FONTS], Pixel* frame, InkBox& box) {
    const ScreenRect& win = windows[WINDOW_TEXT];
    Pixel* row = frame + int64_t(y) * ScreenWidth;
    for (int32_t i = from; i < to; ++i) {
        CharCell cell = page.chars[size_t(i)];
        bool picture = (cell.style & STYLE_PICTURE) != 0;
        if (cell.code < 32 && !picture) continue;
        float extra = cell.code == 32 && !picture ? space_extra + 1.0f : 1.0f;
        int32_t at = truncate_position(x);
        int f = (cell.style & STYLE_TT) ? 1 : 0;
        const Font& font = fonts[f];
        const GlyphCell& glyph = font.cells[cell.code];
        if (!(cell.style & STYLES_NOT_DIRECT) && fits[f] && cell_lies_whole(win, font, glyph, at)) {
            draw_direct_whole(font, cell.code, row + at, look.colour, look.target);
            float advance = float(glyph.width) + extra + 0.0f;
            if (cell.style & STYLE_UNDERLINE)
                draw_cell_underline(win, font.picture.height, underline, at, y, advance, look.colour, look.target,
                                    frame);
            widen_for_character(box, font, cell.code, cell.style, look.target, at, advance, underline);
            x += advance;
            continue;
        }
        float advance = draw_glyph(cell.code, WINDOW_TEXT, at, y, look.colour, cell.style, look.target, extra, frame)
                            .advance;
        widen_for_cell(box, cell, look.target, at, advance);
        x += advance;
    }
    return x;
}
