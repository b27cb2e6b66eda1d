// The frame-buffer console in a web browser: a canvas of the frame's size
// that receives the changed rectangle with putImageData. The page scales the
// canvas (platform/web/browser.js), so the console draws at the frame's size
// only, and a present happens in the pass that changed something: the pass
// itself runs in an animation frame.
#include "platform/console.h"

#include <emscripten.h>

#include "platform/window.h"

namespace {

EM_JS(void, js_present, (const uint8_t* bytes, int width, int height, int x, int y, int w, int h),
      { Module.zinbrel.present(bytes, width, height, x, y, w, h); });

// The changed rectangle of the console's frame as RGBA bytes, opaque: one
// 32-bit word per pixel, red in its low byte (WebAssembly is little-endian).
void convert_rect(Console& c, const Area& a) {
    uint32_t* words = reinterpret_cast<uint32_t*>(c.canvas_bytes.data());
    c.scratch.resize(size_t(c.width));
    Pixel* row = c.scratch.data();
    for (int32_t y = a.top; y < a.bottom; ++y) {
        const Pixel* in = surface_pixels(*c.source) + size_t(y) * size_t(c.source->width);
        console_row(c, in + a.left, row + a.left, a.right - a.left);
        uint32_t* out = words + size_t(y) * size_t(c.width);
        for (int32_t x = a.left; x < a.right; ++x) {
            Pixel p = row[x];
            out[x] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
        }
    }
}

void present(Console& c) {
    Area a = c.repaint ? Area{0, 0, c.width, c.height} : c.pending;
    if (c.source) convert_rect(c, a);
    js_present(c.canvas_bytes.data(), c.width, c.height, a.left, a.top, a.right - a.left, a.bottom - a.top);
    c.shown_areas.assign(1, a);
    console_take_pending(c);
    c.repaint = false;
    c.last_present = clock_now();
    ++c.presents;
}

}  // namespace

void console_create(Console& console) { console = Console{}; }


void console_option(Console& console, const std::string& option) {
    if (option == "fullscreen output") console.fullscreen_output = true;
    if (option == "windowed output") console.fullscreen_output = false;
}

bool console_open(Console& console, WindowHost& host, int32_t width, int32_t height, const PixelFormat& format,
                  int32_t) {
    if (!host.window || width <= 0 || height <= 0) return false;
    console.width = width;
    console.height = height;
    console.sixteen_bit = format.bits == 16;
    console.canvas_bytes.assign(size_t(width) * size_t(height) * 4, 0);
    console.path = CONSOLE_PATH_CANVAS;
    console.window = host.window;
    console.host = &host;
    console.frame_interval = 0.0;
    console.viewport = host.viewport();
    console.repaint = true;
    return true;
}

double console_due_time(const Console& console) {
    if (console.path == CONSOLE_PATH_NONE) return CLOCK_NEVER;
    if (!console.has_pending && !console.repaint) return CLOCK_NEVER;
    return console.last_present + console.frame_interval;
}

void console_update(Console& console) {
    if (console.path == CONSOLE_PATH_NONE) return;
    if (console.host != nullptr && console.host->take_repaint_request()) console.repaint = true;
    if (!console.has_pending && !console.repaint) return;
    present(console);
}

void console_update(Console& console, const Area&) { console_update(console); }

// The canvas is the page's own; the frame stays in the surface.
void console_hold_surface(Console&, Surface&) {}

void console_create_surface(Console&, Surface& surface, int32_t width, int32_t height) {
    surface_create(surface, width, height);
}
