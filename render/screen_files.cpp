// The Screen's operations that read picture files or resample pictures:
// the two backgrounds.
#include "image/image.h"
#include "render/screen.h"

int Screen::load_background(int i, const char* file_name) {
    if (i != 0 && i != 1) return BACKGROUND_NO_SLOT;
    backgrounds[i].release();
    int result = load_picture(backgrounds[i], file_name);
    buttons_to_stamp = ~0u;
    ink_known = false;
    if (i == 1) pressed_as_loaded();
    return result;
}

void Screen::resize_backgrounds(int32_t w, int32_t h) {
    scale_picture(backgrounds[0], w, h);
    buttons_to_stamp = ~0u;
    ink_known = false;
    pressed_width = w;
    pressed_height = h;
    if (++pressed_serial == 0) pressed_serial = 1;
}
