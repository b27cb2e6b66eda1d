// The Screen's operations that read picture files or resample pictures:
// the two backgrounds.
#include "image/image.h"
#include "render/screen.h"

int Screen::load_background(int i, const char* file_name) {
    if (i != 0 && i != 1) return BACKGROUND_NO_SLOT;
    backgrounds[i].release();
    return load_picture(backgrounds[i], file_name);
}

void Screen::resize_backgrounds(int32_t w, int32_t h) {
    for (Picture& background : backgrounds) scale_picture(background, w, h);
}
