// Message boxes in a web browser: a box in the page with an OK button, which
// does not wait. Start-up goes on at once after a box that is not fatal; a
// fatal error ends the reader after its box, which stays on the page. A page
// gets no SIGINT or SIGTERM, so the quit signals are never received.
#include "platform/message_box.h"
#include "platform/quit_signals.h"

#include <emscripten.h>

#include <cstdio>

namespace {

bool headless_boxes = false;

EM_JS(void, js_message_box, (const char* caption, const char* text),
      { Module.zinbrel.messageBox(UTF8ToString(caption), UTF8ToString(text)); });

}  // namespace

void set_message_boxes_headless(bool headless) { headless_boxes = headless; }

void set_message_box_owner(void*) {}

void watch_quit_signals() {}
void use_message_box_windows() {}
void take_quit_signals() {}
bool quit_signal_received() { return false; }
void quit_box_shown(int) {}
void quit_box_closed() {}

void show_message_box(const char* caption, const char* text, int) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (headless_boxes) return;
    js_message_box(caption, text);
}
