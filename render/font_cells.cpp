// Cutting a font picture's marker row into glyph cells.
#include "render/screen.h"

namespace {

constexpr Pixel FONT_MARKER_WHITE = 0x00FFFFFFu;

bool is_marker(Pixel p) { return (p & 0x00FFFFFFu) == FONT_MARKER_WHITE; }

// The ink of each glyph row of each cell, so that drawing can skip the
// columns whose coverage is 0: the span from the first to the last inked
// column, and the list of the inked pixels themselves.
void find_ink(Font& font) {
    const Picture& picture = font.picture;
    int32_t rows = picture.height - 1;
    if (rows < 0) rows = 0;
    font.ink.assign(size_t(256) * size_t(rows), InkSpan{});
    font.ink_source = picture.pixels;
    for (std::vector<uint32_t>* list : {&font.ink_pixels, &font.ink_rows, &font.ink_full, &font.ink_full_rows,
                                        &font.ink_part, &font.ink_part_rows, &font.direct_full, &font.direct_part}) {
        list->clear();
    }
    font.direct_pitch = 0;
    bool packable = rows <= 256;
    for (const GlyphCell& cell : font.cells) packable = packable && cell.width < (int32_t(1) << 15);
    if (packable) font.ink_rows.reserve(size_t(256) * size_t(rows) + 1);
    for (int code = 0; code < 256; ++code) {
        const GlyphCell& cell = font.cells[code];
        for (int32_t r = 0; r < rows; ++r) {
            const Pixel* row = picture.pixels + int64_t(r + 1) * picture.width + cell.start;
            if (packable) {
                font.ink_rows.push_back(uint32_t(font.ink_pixels.size()));
                font.ink_full_rows.push_back(uint32_t(font.ink_full.size()));
                font.ink_part_rows.push_back(uint32_t(font.ink_part.size()));
            }
            InkSpan span;
            for (int32_t c = 0; c < cell.width; ++c) {
                uint32_t a = row[c] & 0xFF;
                if (a == 0) continue;
                if (span.end == 0) span.first = c;
                span.end = c + 1;
                if (packable) {
                    uint32_t e = (uint32_t(r) << 24) | (uint32_t(c) << 9) | (a == 255 ? 256u : a);
                    font.ink_pixels.push_back(e);
                    (a == 255 ? font.ink_full : font.ink_part).push_back(e);
                }
            }
            font.ink[size_t(code) * size_t(rows) + size_t(r)] = span;
        }
    }
    if (packable) {
        font.ink_rows.push_back(uint32_t(font.ink_pixels.size()));
        font.ink_full_rows.push_back(uint32_t(font.ink_full.size()));
        font.ink_part_rows.push_back(uint32_t(font.ink_part.size()));
    }

    // The italic shift of row r is A - r * B truncated, with A = h / 4 and
    // B = A / h, where the subtraction is repeated r times in float exactly
    // as a drawing steps from row to row. For h = 17 the rows 0..15 shift by
    //   4, 3 3 3 3, 2 2 2 2, 1 1 1 1, 0 0 0.
    font.slant.assign(size_t(rows), 0);
    float a_slant = float(picture.height / 4);
    float b_slant = a_slant / float(picture.height);
    for (int32_t r = 0; r < rows; ++r) {
        font.slant[size_t(r)] = int32_t(a_slant);
        a_slant -= b_slant;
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
        for (std::vector<uint32_t>* list : {&font.ink_pixels, &font.ink_rows, &font.ink_full, &font.ink_full_rows,
                                            &font.ink_part, &font.ink_part_rows, &font.direct_full,
                                            &font.direct_part}) {
            list->clear();
        }
        font.direct_pitch = 0;
        font.slant.clear();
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

namespace {

// One packed pixel (row << 24 | column << 9 | weight) as a frame offset
// (row * pitch + column) << 9 | weight; false when the offset does not fit
// the 23 bits above the weight.
bool direct_entry(uint32_t e, int32_t pitch, uint32_t& out) {
    int64_t offset = int64_t(e >> 24) * pitch + int64_t((e >> 9) & 0x7FFFu);
    if (offset >= (int64_t(1) << 23)) return false;
    out = (uint32_t(offset) << 9) | (e & 0x1FFu);
    return true;
}

bool make_direct(const std::vector<uint32_t>& packed, int32_t pitch, std::vector<uint32_t>& direct) {
    direct.resize(packed.size());
    for (size_t i = 0; i < packed.size(); ++i)
        if (!direct_entry(packed[i], pitch, direct[i])) return false;
    return true;
}

}  // namespace

void prepare_direct_ink(Font& font, int32_t pitch) {
    if (font.direct_pitch == pitch && pitch > 0) return;
    font.direct_pitch = 0;
    bool ok = pitch > 0 && font.ink_source == font.picture.pixels && !font.ink_full_rows.empty() &&
              make_direct(font.ink_full, pitch, font.direct_full) && make_direct(font.ink_part, pitch, font.direct_part);
    if (ok) {
        font.direct_pitch = pitch;
    } else {
        font.direct_full.clear();
        font.direct_part.clear();
    }
}
