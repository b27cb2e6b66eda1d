// Cutting a font picture's marker row into glyph cells.
#include "render/screen.h"

namespace {

constexpr Pixel FONT_MARKER_WHITE = 0x00FFFFFFu;

bool is_marker(Pixel p) { return (p & 0x00FFFFFFu) == FONT_MARKER_WHITE; }

}  // namespace

// Row 0 is scanned left to right; every maximal run of white pixels is the
// next code's cell, and the pixel after a run separates it from the next.
//   marker row  W W W . W W . . W W W W
//   cells       0:(0,3)  1:(4,2)  2:(8,4)
int cut_font_cells(Font& font) {
    for (GlyphCell& cell : font.cells) cell = GlyphCell{};
    const Picture& picture = font.picture;
    if (picture.width <= 0 || picture.height <= 0 || picture.empty()) return -1;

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
    return n >= FONT_MIN_CELLS ? 0 : -2;
}
