// Glyph drawing: one character of a bitmap font, or one inline picture, into
// a window of the frame.
//
// Contents
//   1. Helpers: frame clipping and the coverage write
//   2. Characters: rows, slant, bold column, gap column, underline
//   3. Inline pictures
//   4. draw_glyph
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

RowSpan clip_rows(const ScreenRect& win, int32_t y, int32_t rows_below) {
    RowSpan span;
    span.window_skip = y < win.y1 ? win.y1 - y : 0;
    span.end = rows_below;
    span.first = std::max(span.window_skip, -y);
    span.end = std::min(span.end, ScreenHeight - y);
    return span;
}

// A coverage write with the fast paths for transparent and opaque pixels.
// `solid` is the colour with the target id already in the top byte.
inline void put_coverage(Pixel& p, uint32_t a, Pixel colour, Pixel solid, uint32_t t) {
    if (a == 0) {
        if (t != 0) p = (p & 0x00FFFFFFu) | (t << 24);
    } else if (a == 255) {
        p = solid;
    } else {
        p = blend(p, colour, a, t);
    }
}

// One glyph row: font coverage src[c0 .. c1 - 1] onto dst[base + c], and
// when bold a second time onto dst[base + c + 1] right after each pixel.
// Writes outside 0 <= column < ScreenWidth are skipped.
void draw_glyph_row(Pixel* dst, const Pixel* src, int32_t base, int32_t c0, int32_t c1, bool bold,
                    Pixel colour, uint32_t t) {
    Pixel solid = (colour & 0x00FFFFFFu) | (t << 24);
    int32_t reach = bold ? 1 : 0;
    if (base + c0 >= 0 && base + c1 + reach <= ScreenWidth) {
        Pixel* out = dst + (base + c0);
        const Pixel* in = src + c0;
        int32_t n = c1 - c0;
        if (!bold) {
            for (int32_t i = 0; i < n; ++i) put_coverage(out[i], in[i] & 0xFF, colour, solid, t);
        } else {
            for (int32_t i = 0; i < n; ++i) {
                uint32_t a = in[i] & 0xFF;
                put_coverage(out[i], a, colour, solid, t);
                put_coverage(out[i + 1], a, colour, solid, t);
            }
        }
        return;
    }
    for (int32_t c = c0; c < c1; ++c) {
        uint32_t a = src[c] & 0xFF;
        int32_t fx = base + c;
        if (fx >= 0 && fx < ScreenWidth) put_coverage(dst[fx], a, colour, solid, t);
        if (bold && fx + 1 >= 0 && fx + 1 < ScreenWidth) put_coverage(dst[fx + 1], a, colour, solid, t);
    }
}

// The underline: pixels (x + j, u) for every whole j with 0 <= j < advance,
// as far as the frame reaches.
void draw_underline(Pixel* frame, int32_t x, int32_t u, float advance, Pixel colour, uint32_t t) {
    if (u < 0 || u >= ScreenHeight || !(advance > 0.0f)) return;
    double count = std::ceil(double(advance));
    int64_t j0 = std::max<int64_t>(0, -int64_t(x));
    int64_t j1 = std::min<int64_t>(int64_t(std::min(count, 1e9)), int64_t(ScreenWidth) - x);
    Pixel* row = frame + int64_t(u) * ScreenWidth;
    Pixel line = colour | (t << 24);
    for (int64_t j = j0; j < j1; ++j) row[x + j] = line;
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. Characters
// ---------------------------------------------------------------------------

// The italic slant of a font picture h rows high starts at A = h / 4 columns
// and loses B = A / h per row, truncated once per row. For h = 17: A = 4,
// B = 4/17 = 0.235, so glyph rows 0..15 are shifted
//   4, 3 3 3 3, 2 2 2 2, 1 1 1 1, 0 0 0.
// Rows cut off at the top still take their share, so a clipped glyph keeps
// the slant of the rows that remain.
static void draw_character(const Screen& screen, const Font& font, const GlyphCell& cell,
                           const ScreenRect& win, int32_t x, int32_t y, uint32_t colour,
                           uint8_t flags, uint32_t t, float advance, Pixel* frame) {
    const Picture& pic = font.picture;
    int32_t h = pic.height;
    int32_t w = cell.width;

    if (!pic.empty()) {
        RowSpan rows = clip_rows(win, y, y + h - 1 < win.y2 ? h - 1 : win.y2 - y);
        int32_t c0 = x < win.x1 ? win.x1 - x : 0;
        int32_t c1 = x + w < win.x2 ? w : win.x2 - x;
        c1 = std::min(c1, pic.width - cell.start);  // a cell never reads past its picture
        if (rows.first < rows.end) {
            float a_slant = 0.0f;
            float b_slant = 0.0f;
            if (flags & STYLE_ITALIC) {
                a_slant = float(h / 4);
                b_slant = a_slant / float(h);
                for (int32_t r = 0; r < rows.first; ++r) a_slant -= b_slant;
            }
            bool bold = (flags & STYLE_BOLD) != 0;
            for (int32_t r = rows.first; r < rows.end; ++r) {
                int32_t o = int32_t(a_slant);
                Pixel* dst = frame + int64_t(y + r) * ScreenWidth;
                const Pixel* src = pic.pixels + int64_t(r + 1) * pic.width + cell.start;
                if (c0 < c1) draw_glyph_row(dst, src, x + o, c0, c1, bold, colour, t);
                int32_t gap = x + w + o;
                if (gap >= 0 && gap < ScreenWidth) dst[gap] = or_id(dst[gap], t);
                a_slant -= b_slant;
            }
        }
    }

    if (flags & STYLE_UNDERLINE) {
        int32_t u = y + h + screen.underline_offset - 2;
        if (win.y1 < u && u < win.y2) draw_underline(frame, x, u, advance, colour, t);
    }
}

// ---------------------------------------------------------------------------
// 3. Inline pictures
// ---------------------------------------------------------------------------

// Rows are clipped by the window; every column is drawn as far as the frame
// reaches, since the layout keeps pictures narrower than the text window.
static void draw_picture(const Picture& pic, const ScreenRect& win, int32_t x, int32_t y, uint32_t t,
                         Pixel* frame) {
    if (pic.empty() || pic.width <= 0) return;
    RowSpan rows = clip_rows(win, y, y + pic.height < win.y2 ? pic.height : win.y2 - y);
    int32_t c0 = std::max(0, -x);
    int32_t c1 = int32_t(std::min<int64_t>(pic.width, int64_t(ScreenWidth) - x));
    if (c0 >= c1) return;
    int32_t n = c1 - c0;
    for (int32_t r = rows.first; r < rows.end; ++r) {
        Pixel* dst = frame + int64_t(y + r) * ScreenWidth + x + c0;
        const Pixel* src = pic.pixels + int64_t(r) * pic.width + c0;
        if (pic.has_alpha) {
            for (int32_t i = 0; i < n; ++i) {
                Pixel s = src[i];
                put_coverage(dst[i], s >> 24, s, (s & 0x00FFFFFFu) | (t << 24), t);
            }
        } else {
            for (int32_t i = 0; i < n; ++i) dst[i] = put(dst[i], src[i], t);
        }
    }
}

// ---------------------------------------------------------------------------
// 4. draw_glyph
// ---------------------------------------------------------------------------

GlyphSize Screen::draw_glyph(uint8_t code, int window, int32_t x, int32_t y, uint32_t colour,
                             uint8_t flags, uint8_t t, float extra, Pixel* frame) {
    bool measuring = x == -1 || frame == nullptr;
    ScreenRect win = window >= 0 && window < SCREEN_WINDOWS ? windows[window] : ScreenRect{0, 0, -1, -1};

    if (flags & STYLE_PICTURE) {
        // Slot numbers run 0 to 254; code 255 names no slot and is an empty picture.
        static const Picture no_picture;
        const Picture& pic = code < SCREEN_PICTURE_SLOTS ? pictures[code] : no_picture;
        GlyphSize size{float(pic.width), float(pic.height)};
        if (!measuring) draw_picture(pic, win, x, y, t, frame);
        return size;
    }

    const Font& font = fonts[(flags & STYLE_TT) ? 1 : 0];
    const GlyphCell& cell = font.cells[code];
    GlyphSize size;
    size.advance = float(cell.width) + extra + ((flags & STYLE_BOLD) ? 1.0f : 0.0f);
    size.height = float(font.picture.height - 1);
    if (!measuring) draw_character(*this, font, cell, win, x, y, colour, flags, t, size.advance, frame);
    return size;
}
