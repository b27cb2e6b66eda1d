// The skin's two bitmap fonts, rendered from DejaVu Sans and DejaVu Sans Mono.
//
// Both fonts are 22 glyph rows tall with the baseline on glyph row 17, so text
// in the two fonts shares one baseline and lines have comfortable leading.
// The underline row is glyph row 19: the reader puts an underline on the last
// glyph row (21) plus the skin's UNDERLINE offset, which is therefore -2.
//
// The TT font is monospaced: every cell is 8 columns wide, and with the one
// pixel the reader leaves between letters every character takes 9 pixels,
// so a 69-character line is 621 pixels wide and fits both text windows.
// DejaVu Sans Mono's letters fill its whole 9-pixel advance at 15 pixels, so
// it is set 13 pixels wide: the advance becomes 8 and every glyph's ink lies
// within the 8 columns of its cell.
#include <cstdio>

#include "tools/demo_generator/generator.h"
#include "tools/demo_generator/glyphs.h"
#include "tools/demo_generator/image_files.h"

static int make_font(const char* ttf, int32_t pixel_size, int32_t pixel_width,
                     int32_t cell_width, const std::string& out) {
    TypeFace face;
    if (!open_face(face, ttf, pixel_size, pixel_width)) {
        std::fprintf(stderr, "cannot open %s\n", ttf);
        return 1;
    }
    FontSheetLayout sheet_layout;
    sheet_layout.glyph_rows = 22;
    sheet_layout.baseline_row = 17;
    sheet_layout.gamma = 0.85f;
    sheet_layout.cell_width = cell_width;
    int32_t cut_cells = 0;
    Canvas sheet = build_font_sheet(face, sheet_layout, cut_cells);
    close_face(face);
    if (cut_cells > 0) {
        std::fprintf(stderr, "%s: %d letters do not fit their cells\n", out.c_str(), cut_cells);
        return 1;
    }
    if (write_png_grey(out, sheet) != 0) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int make_fonts(const std::string& skins_dir) {
    int failed = make_font(DEJAVU_SANS, 16, 0, 0, skins_dir + "/font_sans.png");
    failed |= make_font(DEJAVU_MONO, 15, 13, 8, skins_dir + "/font_mono.png");
    return failed;
}
