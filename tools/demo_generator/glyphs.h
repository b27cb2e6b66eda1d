// Text from the DejaVu fonts through FreeType: the bitmap-font pictures of the
// skin, and lettering drawn into the demo's art.
//
// Glossary
//   cell        the columns of the font picture that hold one character code
//   advance     FreeType's advance rounded to pixels; the reader adds one
//               pixel of letter spacing to every cell, so a cell is advance - 1
//   glyph rows  the font picture's height - 1; one line of text is this tall
#pragma once

#include <cstdint>
#include <string>

#include "tools/demo_generator/canvas.h"

struct TypeFace {
    void* library = nullptr;  // FT_Library
    void* face = nullptr;     // FT_Face
    int32_t pixel_size = 0;
};

// Opens a TrueType file at a pixel size (the em's height; a pixel_width above
// 0 narrows or widens the letters to that em width); false when FreeType
// cannot.
bool open_face(TypeFace& type_face, const std::string& path, int32_t pixel_size,
               int32_t pixel_width = 0);
void close_face(TypeFace& type_face);

// Draws Latin-1 text with its baseline at y, starting at x; returns the width.
int32_t draw_text(Canvas& canvas, TypeFace& type_face, const std::string& text, int32_t x,
                  int32_t baseline, Rgb colour, float opacity);
int32_t measure_text(TypeFace& type_face, const std::string& text);

// Describes one font picture to build.
struct FontSheetLayout {
    int32_t glyph_rows = 0;    // line height of the font in pixels
    int32_t baseline_row = 0;  // glyph row (0 = first row below the marker row) of the baseline
    float gamma = 1.0f;        // coverage exponent; below 1 makes thin strokes fuller
    // Above 0: every one of the 256 cells gets this width, also the codes
    // without a glyph, so that columns of typewriter text line up. Ink beyond
    // the cell is cut off (and counted), so the face is opened narrow enough
    // to fit.
    int32_t cell_width = 0;
};

// The 256-cell font picture: row 0 white over each cell and black between
// cells, rows 1 .. glyph_rows the coverage in every channel (grey).
// cut_cells receives the number of cells that lost some ink at their edges.
Canvas build_font_sheet(TypeFace& type_face, const FontSheetLayout& sheet_layout, int32_t& cut_cells);
