// Cutting a font picture's marker row into glyph cells.
#include "render/screen.h"

namespace {

constexpr Pixel FONT_MARKER_WHITE = 0x00FFFFFFu;

bool is_marker(Pixel p) { return (p & 0x00FFFFFFu) == FONT_MARKER_WHITE; }

// The ink lists of one glyph row: its packed pixels go into `pixels` and
// into `full` or `part` by coverage. Returns the row's ink span.
InkSpan list_row_ink(FontInk& ink, const Pixel* row, int32_t r, int32_t width, bool packable) {
    if (packable) {
        ink.rows.push_back(uint32_t(ink.pixels.size()));
        ink.full_rows.push_back(uint32_t(ink.full.size()));
        ink.part_rows.push_back(uint32_t(ink.part.size()));
    }
    InkSpan span;
    for (int32_t c = 0; c < width; ++c) {
        uint32_t a = row[c] & 0xFF;
        if (a == 0) continue;
        if (span.end == 0) span.first = c;
        span.end = c + 1;
        if (packable) {
            uint32_t e = (uint32_t(r) << 24) | (uint32_t(c) << 9) | (a == 255 ? 256u : a);
            ink.pixels.push_back(e);
            (a == 255 ? ink.full : ink.part).push_back(e);
        }
    }
    return span;
}

// The italic shift of row r is A - r * B truncated, with A = h / 4 and
// B = A / h, where the subtraction is repeated r times in float exactly
// as a drawing steps from row to row. For h = 17 the rows 0..15 shift by
//   4, 3 3 3 3, 2 2 2 2, 1 1 1 1, 0 0 0.
void make_slant(FontInk& ink, int32_t height, int32_t rows) {
    ink.slant.assign(size_t(rows), 0);
    float a_slant = float(height / 4);
    float b_slant = a_slant / float(height);
    for (int32_t r = 0; r < rows; ++r) {
        ink.slant[size_t(r)] = int32_t(a_slant);
        a_slant -= b_slant;
    }
}

}  // namespace

void clear_font_ink(FontInk& ink) { ink = FontInk{}; }

// The ink of each glyph row of each cell, so that drawing can skip the
// columns whose coverage is 0: the span from the first to the last inked
// column, and the list of the inked pixels themselves.
void build_font_ink(Font& font) {
    FontInk& ink = font.ink;
    clear_font_ink(ink);
    const Picture& picture = font.picture;
    int32_t rows = picture.height - 1;
    if (rows < 0) rows = 0;
    ink.spans.assign(size_t(256) * size_t(rows), InkSpan{});
    ink.source = picture.pixels;
    bool packable = rows <= 256;
    for (const GlyphCell& cell : font.cells) packable = packable && cell.width < (int32_t(1) << 15);
    if (packable) ink.rows.reserve(size_t(256) * size_t(rows) + 1);
    for (int code = 0; code < 256; ++code) {
        const GlyphCell& cell = font.cells[code];
        for (int32_t r = 0; r < rows; ++r) {
            const Pixel* row = picture.pixels + int64_t(r + 1) * picture.width + cell.start;
            ink.spans[size_t(code) * size_t(rows) + size_t(r)] = list_row_ink(ink, row, r, cell.width, packable);
        }
    }
    if (packable) {
        ink.rows.push_back(uint32_t(ink.pixels.size()));
        ink.full_rows.push_back(uint32_t(ink.full.size()));
        ink.part_rows.push_back(uint32_t(ink.part.size()));
    }
    make_slant(ink, picture.height, rows);
}

// Row 0 is scanned left to right; every maximal run of white pixels is the
// next code's cell, and the pixel after a run separates it from the next.
//   marker row  W W W . W W . . W W W W
//   cells       0:(0,3)  1:(4,2)  2:(8,4)
int cut_font_cells(Font& font) {
    for (GlyphCell& cell : font.cells) cell = GlyphCell{};
    const Picture& picture = font.picture;
    if (picture.width <= 0 || picture.height <= 0 || picture.empty()) {
        clear_font_ink(font.ink);
        return FONT_EMPTY_PICTURE;
    }

    const Pixel* row = picture.pixels;
    int32_t x = 0;
    int n = 0;
    while (x < picture.width && n < 256) {
        int32_t r = 0;
        while (x + r < picture.width && is_marker(row[x + r])) ++r;
        if (r > 0) {
            font.cells[n] = GlyphCell{x, r};
            ++n;
            x += r;
        }
        ++x;
    }
    build_font_ink(font);
    return n >= FONT_MIN_CELLS ? FONT_OK : FONT_TOO_FEW_CELLS;
}

namespace {

// One packed pixel (row << 24 | column << 9 | weight) as a frame offset
// (row * pitch + column) << 9 | low, where low is the weight k itself, or
// with `complement` (for the part list, 1 <= k <= 254) 255 - k; false when
// the offset does not fit the 23 bits above it.
bool direct_entry(uint32_t e, int32_t pitch, bool complement, uint32_t& out) {
    int64_t offset = int64_t(e >> 24) * pitch + int64_t((e >> 9) & 0x7FFFu);
    if (offset >= (int64_t(1) << 23)) return false;
    uint32_t k = e & 0x1FFu;
    out = (uint32_t(offset) << 9) | (complement ? 255u - k : k);
    return true;
}

bool make_direct(const std::vector<uint32_t>& packed, int32_t pitch, bool complement, std::vector<uint32_t>& direct) {
    direct.resize(packed.size());
    for (size_t i = 0; i < packed.size(); ++i)
        if (!direct_entry(packed[i], pitch, complement, direct[i])) return false;
    return true;
}

}  // namespace

void prepare_direct_ink(Font& font, int32_t pitch) {
    FontInk& ink = font.ink;
    if (ink.direct_pitch == pitch && pitch > 0) return;
    ink.direct_pitch = 0;
    bool ok = pitch > 0 && ink.source == font.picture.pixels && !ink.full_rows.empty() &&
              make_direct(ink.full, pitch, false, ink.direct_full) &&
              make_direct(ink.part, pitch, true, ink.direct_part);
    if (ok) {
        ink.direct_pitch = pitch;
    } else {
        ink.direct_full.clear();
        ink.direct_part.clear();
    }
}
