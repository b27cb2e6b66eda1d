// Loading font pictures from files into the Screen's two fonts. A font that
// cannot be loaded or used is reported by its result; the programs decide.
#include "image/image.h"
#include "render/screen.h"

int build_font(Font& font, const char* file_name) {
    font.picture.release();
    for (GlyphCell& cell : font.cells) cell = GlyphCell{};
    int result = load_picture(font.picture, file_name);
    if (result != PICTURE_OK) return result;
    return cut_font_cells(font);
}

int Screen::load_font(int index, const char* file_name) {
    if (index < 0 || index >= SCREEN_FONTS) return FONT_NO_SLOT;
    return build_font(fonts[index], file_name);
}

int Screen::load_fonts(const char* font_file, const char* tt_font_file) {
    int result = load_font(0, font_file);
    if (result != FONT_OK) return result;
    return load_font(1, tt_font_file);
}
