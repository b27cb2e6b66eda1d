// FreeType glyph rendering for font pictures and lettering.
#include "tools/demo_generator/glyphs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

static FT_Face face_of(TypeFace& type_face) { return static_cast<FT_Face>(type_face.face); }

bool open_face(TypeFace& type_face, const std::string& path, int32_t pixel_size,
               int32_t pixel_width) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, FT_UInt(pixel_width), FT_UInt(pixel_size)) != 0) {
        FT_Done_FreeType(library);
        return false;
    }
    type_face.library = library;
    type_face.face = face;
    type_face.pixel_size = pixel_size;
    return true;
}

void close_face(TypeFace& type_face) {
    if (type_face.face) FT_Done_Face(face_of(type_face));
    if (type_face.library) FT_Done_FreeType(static_cast<FT_Library>(type_face.library));
    type_face = TypeFace{};
}

// Renders one character (Unicode = Latin-1 code); false when the font has no
// glyph for it.
static bool render_char(TypeFace& type_face, uint32_t code) {
    FT_Face face = face_of(type_face);
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return false;
    return FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0;
}

static int32_t rounded_advance(TypeFace& type_face) {
    return int32_t((face_of(type_face)->glyph->advance.x + 32) >> 6);
}

int32_t draw_text(Canvas& canvas, TypeFace& type_face, const std::string& text, int32_t x,
                  int32_t baseline, Rgb colour, float opacity) {
    int32_t start = x;
    for (unsigned char c : text) {
        if (!render_char(type_face, c)) continue;
        FT_GlyphSlot slot = face_of(type_face)->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (uint32_t row = 0; row < bitmap.rows; ++row) {
            for (uint32_t col = 0; col < bitmap.width; ++col) {
                float a = float(bitmap.buffer[int(row) * bitmap.pitch + int(col)]) / 255.0f;
                blend_rgb(canvas, x + slot->bitmap_left + int32_t(col),
                          baseline - slot->bitmap_top + int32_t(row), colour, a * opacity);
            }
        }
        x += rounded_advance(type_face);
    }
    return x - start;
}

int32_t measure_text(TypeFace& type_face, const std::string& text) {
    int32_t width = 0;
    for (unsigned char c : text) {
        if (render_char(type_face, c)) width += rounded_advance(type_face);
    }
    return width;
}

// ---------------------------------------------------------------------------
// Font pictures
// ---------------------------------------------------------------------------

// One cell: its width and its coverage (glyph_rows x width bytes).
struct SheetCell {
    int32_t width = 1;
    bool cut = false;  // some ink fell outside the cell and is lost
    std::vector<uint8_t> coverage;
};

static bool has_glyph(uint32_t code) { return code >= 32 && !(code >= 127 && code < 160); }

// A proportional cell is as wide as the advance less the reader's one pixel
// of spacing, or as the ink if that reaches further; a glyph whose ink starts
// left of its origin (J, T, Y, j at 16 pixels start one column early) moves
// right by that much and its cell grows with it, so no ink is lost.
static SheetCell make_cell(TypeFace& type_face, uint32_t code, const FontSheetLayout& sheet_layout) {
    SheetCell cell;
    bool drawn = has_glyph(code) && render_char(type_face, code);
    FT_GlyphSlot slot = face_of(type_face)->glyph;
    int32_t shift = 0;
    if (sheet_layout.cell_width > 0) {
        cell.width = sheet_layout.cell_width;
    } else if (drawn) {
        shift = std::max(0, -slot->bitmap_left);
        int32_t ink_right = slot->bitmap_left + shift + int32_t(slot->bitmap.width);
        cell.width = std::max({1, rounded_advance(type_face) - 1 + shift, ink_right});
    }
    cell.coverage.assign(size_t(cell.width) * size_t(sheet_layout.glyph_rows), 0);
    if (!drawn) return cell;
    for (uint32_t row = 0; row < slot->bitmap.rows; ++row) {
        int32_t y = sheet_layout.baseline_row - slot->bitmap_top + int32_t(row);
        for (uint32_t col = 0; col < slot->bitmap.width; ++col) {
            int32_t x = slot->bitmap_left + shift + int32_t(col);
            float a = float(slot->bitmap.buffer[int(row) * slot->bitmap.pitch + int(col)]) / 255.0f;
            if (x < 0 || x >= cell.width || y < 0 || y >= sheet_layout.glyph_rows) {
                cell.cut |= a > 0.0f;
                continue;
            }
            cell.coverage[size_t(y) * size_t(cell.width) + size_t(x)] =
                uint8_t(std::lround(std::pow(a, sheet_layout.gamma) * 255.0f));
        }
    }
    return cell;
}

Canvas build_font_sheet(TypeFace& type_face, const FontSheetLayout& sheet_layout, int32_t& cut_cells) {
    std::vector<SheetCell> cells;
    int32_t total = 0;
    cut_cells = 0;
    for (uint32_t code = 0; code < 256; ++code) {
        cells.push_back(make_cell(type_face, code, sheet_layout));
        total += cells.back().width + 1;
        cut_cells += cells.back().cut ? 1 : 0;
    }
    Canvas sheet = make_canvas(total, sheet_layout.glyph_rows + 1, 0);
    int32_t x = 0;
    for (const SheetCell& cell : cells) {
        for (int32_t c = 0; c < cell.width; ++c) {
            sheet.pixels[size_t(x + c)] = 0xFFFFFF;
            for (int32_t r = 0; r < sheet_layout.glyph_rows; ++r) {
                uint32_t v = cell.coverage[size_t(r) * size_t(cell.width) + size_t(c)];
                sheet.pixels[size_t(r + 1) * size_t(total) + size_t(x + c)] = v * 0x010101u;
            }
        }
        x += cell.width + 1;
    }
    return sheet;
}
