// Message boxes over SDL: standard error always, a box where there is a
// display and the boxes are not headless.
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

namespace {
bool headless_boxes = false;
}

void set_message_boxes_headless(bool headless) { headless_boxes = headless; }

void show_message_box(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (headless_boxes) return;
    // SDL shows the box without initialising its video subsystem; where there
    // is no display it fails at once and standard error has said it all.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}
