// Loading font pictures from files into the Screen's two fonts.
#include <cstdlib>

#include "image/image.h"
#include "render/screen.h"

int build_font(Font& font, const char* file_name) {
    font.picture.release();
    for (GlyphCell& cell : font.cells) cell = GlyphCell{};
    int result = load_picture(font.picture, file_name);
    if (result != 0) return result;
    return cut_font_cells(font);
}

void Screen::load_font(int index, const char* file_name) {
    if (index < 0 || index >= SCREEN_FONTS) return;
    if (build_font(fonts[index], file_name) != 0) std::exit(1);
}
