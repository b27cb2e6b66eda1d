// Cutting a font picture's marker row into glyph cells.
#include "render/screen.h"

namespace {

constexpr Pixel FONT_MARKER_WHITE = 0x00FFFFFFu;

bool is_marker(Pixel p) { return (p & 0x00FFFFFFu) == FONT_MARKER_WHITE; }

// The ink span of each glyph row of each cell, so that drawing without a
// target id can skip the columns whose coverage is 0.
void find_ink(Font& font) {
    const Picture& picture = font.picture;
    int32_t rows = picture.height - 1;
    font.ink.assign(size_t(256) * size_t(rows > 0 ? rows : 0), InkSpan{});
    font.ink_source = picture.pixels;
    for (int code = 0; code < 256; ++code) {
        const GlyphCell& cell = font.cells[code];
        for (int32_t r = 0; r < rows; ++r) {
            const Pixel* row = picture.pixels + int64_t(r + 1) * picture.width + cell.start;
            InkSpan span;
            for (int32_t c = 0; c < cell.width; ++c) {
                if ((row[c] & 0xFF) == 0) continue;
                if (span.end == 0) span.first = c;
                span.end = c + 1;
            }
            font.ink[size_t(code) * size_t(rows) + size_t(r)] = span;
        }
    }
}

}  // namespace

// Row 0 is scanned left to right; every maximal run of white pixels is the
// next code's cell, and the pixel after a run separates it from the next.
//   marker row  W W W . W W . . W W W W
//   cells       0:(0,3)  1:(4,2)  2:(8,4)
int cut_font_cells(Font& font) {
    for (GlyphCell& cell : font.cells) cell = GlyphCell{};
    const Picture& picture = font.picture;
    if (picture.width <= 0 || picture.height <= 0 || picture.empty()) {
        font.ink.clear();
        font.ink_source = nullptr;
        return -1;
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
    find_ink(font);
    return n >= FONT_MIN_CELLS ? 0 : -2;
}
