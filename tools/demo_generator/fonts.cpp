// The skin's two bitmap fonts, rendered from DejaVu Sans and DejaVu Sans Mono.
//
// Both fonts are 22 glyph rows tall with the baseline on glyph row 17, so text
// in the two fonts shares one baseline and lines have comfortable leading.
// The underline row is glyph row 19: the reader puts an underline on the last
// glyph row (21) plus the skin's UNDERLINE offset, which is therefore -2.
#include <cstdio>

#include "tools/demo_generator/generator.h"
#include "tools/demo_generator/glyphs.h"
#include "tools/demo_generator/image_files.h"

static int make_font(const char* ttf, int32_t pixel_size, const std::string& out) {
    TypeFace face;
    if (!open_face(face, ttf, pixel_size)) {
        std::fprintf(stderr, "cannot open %s\n", ttf);
        return 1;
    }
    FontSheetSpec spec;
    spec.glyph_rows = 22;
    spec.baseline_row = 17;
    spec.gamma = 0.85f;
    Canvas sheet = build_font_sheet(face, spec);
    close_face(face);
    if (write_png_grey(out, sheet) != 0) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int make_fonts(const std::string& skins_dir) {
    int failed = make_font(DEJAVU_SANS, 16, skins_dir + "/font_sans.png");
    failed |= make_font(DEJAVU_MONO, 15, skins_dir + "/font_mono.png");
    return failed;
}
