// Cutting a font picture's marker row into glyph cells.
#include "render/screen.h"

namespace {

constexpr Pixel FONT_MARKER_WHITE = 0x00FFFFFFu;

bool is_marker(Pixel p) { return (p & 0x00FFFFFFu) == FONT_MARKER_WHITE; }

}  // namespace

// The ink of every code, row by row and left to right within a row. A
// pixel lies at most (rows - 1) * pitch + width - 1 from its glyph's
// top-left pixel; a font with an offset of 2^23 or more keeps no ink.
void build_font_ink(Font& font, int32_t pitch) {
    FontInk& ink = font.ink;
    ink = FontInk{};
    const Picture& picture = font.picture;
    int32_t rows = picture.height - 1;
    if (pitch <= 0 || picture.empty() || rows < 1) return;
    for (int code = 0; code < 256; ++code) {
        ink.full_first[code] = uint32_t(ink.full.size());
        ink.part_first[code] = uint32_t(ink.part.size());
        const GlyphCell& cell = font.cells[code];
        ink.row_first[code] = 0;
        ink.row_end[code] = rows;
        if (int64_t(cell.start) + cell.width > picture.width) continue;  // never drawn from the ink
        ink.row_end[code] = 0;
        for (int32_t r = 0; r < rows; ++r) {
            const Pixel* row = picture.pixels + int64_t(r + 1) * picture.width + cell.start;
            for (int32_t c = 0; c < cell.width; ++c) {
                uint32_t a = row[c] & 0xFF;
                if (a == 0) continue;
                if (ink.row_end[code] == 0) ink.row_first[code] = r;
                ink.row_end[code] = r + 1;
                int64_t offset = int64_t(r) * pitch + c;
                if (offset >= (int64_t(1) << 23)) {
                    ink = FontInk{};
                    return;
                }
                if (a == 255) ink.full.push_back(uint32_t(offset) << 9);
                else ink.part.push_back((uint32_t(offset) << 9) | (255u - a));
            }
        }
    }
    ink.full_first[256] = uint32_t(ink.full.size());
    ink.part_first[256] = uint32_t(ink.part.size());
    ink.source = picture.pixels;
    ink.pitch = pitch;
}

bool font_ink_fits(const Font& font, int32_t pitch) {
    return pitch > 0 && font.ink.pitch == pitch && font.ink.source == font.picture.pixels && !font.picture.empty();
}

// Row 0 is scanned left to right; every maximal run of white pixels is the
// next code's cell, and the pixel after a run separates it from the next.
//   marker row  W W W . W W . . W W W W
//   cells       0:(0,3)  1:(4,2)  2:(8,4)
int cut_font_cells(Font& font) {
    for (GlyphCell& cell : font.cells) cell = GlyphCell{};
    const Picture& picture = font.picture;
    if (picture.width <= 0 || picture.height <= 0 || picture.empty()) {
        font.ink = FontInk{};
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
    build_font_ink(font, ScreenWidth);
    return n >= FONT_MIN_CELLS ? FONT_OK : FONT_TOO_FEW_CELLS;
}
