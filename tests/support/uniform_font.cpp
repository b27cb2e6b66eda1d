// The in-memory uniform font: every code a cell of the same width, full
// coverage, so layouts can be worked out by hand.
#include "tests/support/uniform_font.h"

void build_uniform_font(Font& font, int32_t cell_width, int32_t height) {
    int32_t total = 256 * (cell_width + 1);
    font.picture.allocate(total, height);
    font.picture.width = total;
    font.picture.height = height;
    for (int32_t p = 0; p < total * height; ++p) font.picture.pixels[p] = 0x000000FF;
    for (int32_t x = 0; x < total; ++x)
        font.picture.pixels[x] = (x % (cell_width + 1)) < cell_width ? 0xFFFFFFFF : 0;
    cut_font_cells(font);
}
