// The Screen's operations that read picture files or resample pictures:
// construction with the skin's two fonts, and the two backgrounds.
#include "image/image.h"
#include "render/screen.h"

Screen::Screen(const char* font_file, const char* tt_font_file) : Screen() {
    load_font(0, font_file);
    load_font(1, tt_font_file);
}

int Screen::load_background(int i, const char* file_name) {
    if (i != 0 && i != 1) return -128;
    backgrounds[i].release();
    return load_picture(backgrounds[i], file_name);
}

void Screen::resize_backgrounds(int32_t w, int32_t h) {
    for (Picture& background : backgrounds) scale_picture(background, w, h);
}
