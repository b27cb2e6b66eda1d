// The frame-buffer console: a window's drawing area that shows finished
// frames, and the off-screen 32-bit surface the reader draws into.
//
// The reader draws into the surface, then copies the surface (or one area of
// it) to the console, converting to the console's pixel format, and updates
// the console to make the copy visible. The surface's top byte (the target-id
// channel) never reaches the display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/timer.h"
#include "platform/viewport.h"
#include "platform/wayland_buffers.h"
#include "base/pixel.h"

class WindowHost;

// A console rectangle; right and bottom are exclusive.
struct Area {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

inline Area area_create(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Area{left, top, right, bottom};
}
inline void area_destroy(Area&) {}
inline int32_t area_left(const Area& a) { return a.left; }
inline int32_t area_top(const Area& a) { return a.top; }
inline int32_t area_right(const Area& a) { return a.right; }
inline int32_t area_bottom(const Area& a) { return a.bottom; }

// A direct-colour pixel format.
struct PixelFormat {
    int32_t bits = 32;
    uint32_t red_mask = 0xFF0000;
    uint32_t green_mask = 0x00FF00;
    uint32_t blue_mask = 0x0000FF;
    uint32_t alpha_mask = 0;
};

inline PixelFormat format_create(int32_t bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return PixelFormat{bits, red, green, blue, alpha};
}
inline void format_destroy(PixelFormat&) {}

// The off-screen frame: rows of exactly `width` pixels. Its content stays as
// drawn between unlock and the next lock. While the console holds it in the
// display's own buffer (console_hold_surface), `pixels` is empty and `held`
// points there; a lock between passes may then return another place.
struct Surface {
    std::vector<Pixel> pixels;
    Pixel* held = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

void surface_create(Surface& surface, int32_t width, int32_t height);
void surface_destroy(Surface& surface);
Pixel* surface_lock(Surface& surface);
void surface_unlock(Surface& surface);
// Where the frame's pixels are now: its own memory or the display's buffer.
const Pixel* surface_pixels(const Surface& surface);

// How the console reaches the display: SDL's window surface with only the
// changed rectangles sent (cheap without a GPU), SDL's GPU renderer, in a
// web browser a canvas that receives the changed rectangle (putImageData),
// or on Wayland shared-memory buffers on SDL's surface with only the changed
// rectangles drawn and damaged (platform/wayland_buffers.h).
constexpr int32_t CONSOLE_PATH_NONE = 0;
constexpr int32_t CONSOLE_PATH_WINDOW_SURFACE = 1;
constexpr int32_t CONSOLE_PATH_RENDERER = 2;
constexpr int32_t CONSOLE_PATH_CANVAS = 3;
constexpr int32_t CONSOLE_PATH_WAYLAND_BUFFERS = 4;

// One axis of the scaling from the frame to the viewport: for every output
// column (or row), the two frame columns it samples and the weight of the
// second in 256ths (0 when sampling the nearest).
struct ScaleAxis {
    std::vector<int32_t> first;
    std::vector<int32_t> second;
    std::vector<uint32_t> weight;
};

// The console keeps no copy of the frame: a copy names the surface and the
// area of it that changed, and a present reads the surface itself (masking
// off the top byte, and through 5-6-5 on a 16-bit console). So the callers
// copy every area they drew, and the surface stays as drawn until the
// present; a repaint of the whole display reads the last surface copied.
// At most this many areas are pending apart; past it they merge into one.
constexpr size_t CONSOLE_PENDING_AREAS = 8;

struct Console {
    void* window = nullptr;    // the display library's objects, opaque here
    void* renderer = nullptr;  // renderer path only
    void* texture = nullptr;
    void* wayland = nullptr;   // Wayland path: its WaylandBuffers
    uint32_t window_id = 0;    // to know whether the window still exists
    WindowHost* host = nullptr;
    int32_t path = CONSOLE_PATH_NONE;
    int32_t width = 0;
    int32_t height = 0;
    bool sixteen_bit = false;
    bool fullscreen_output = false;
    const Surface* source = nullptr;  // the surface last copied
    Surface* holder = nullptr;        // the surface console_hold_surface named
    bool window_surface_stale = false;  // resized: SDL makes a new window surface
    std::vector<Area> pending_areas;  // changed since the last present (frame pixels)
    Area pending{};                   // their bounding box
    bool has_pending = false;
    bool repaint = false;      // the whole output must be drawn again
    double last_present = -CLOCK_NEVER;
    double retry_at = -CLOCK_NEVER;  // a present the display could not take yet
    double frame_interval = 1.0 / 60.0;  // one display refresh
    Viewport viewport;
    int32_t output_width = 0;
    int32_t output_height = 0;
    ScaleAxis columns;
    ScaleAxis rows;
    std::vector<Pixel> scratch;  // scaled rows and conversions
    std::vector<Pixel> converted;  // a 16-bit console's row through 5-6-5
    std::vector<uint8_t> canvas_bytes;  // canvas path: the frame as RGBA bytes
    uint64_t presents = 0;       // frames handed to the display so far
    std::vector<Area> shown_areas;  // what the last present sent, output coordinates
    // What console_open opened, closed again by console_destroy; null while
    // nothing is open (a program that opens no console links no display).
    void (*close_opened)(Console&) = nullptr;
};

// What a frame drawn into a Wayland buffer sends: its changed rectangles
// (buffer pixels), or all of it when `whole`; nothing when neither.
struct ConsoleBufferFrame {
    BufferRect rects[CONSOLE_PENDING_AREAS];
    int32_t count = 0;
    bool whole = false;
};

void console_create(Console& console);
void console_destroy(Console& console);
// Takes the option names the reader passes: "fullscreen output" and
// "windowed output" choose the output mode; every other name is accepted and
// changes nothing.
void console_option(Console& console, const std::string& option);
// Opens the console in the host's window at width x height in the format,
// choosing the path by what the machine has: the GPU renderer when its
// OpenGL is done in hardware, the window surface otherwise. Returns false
// when the display library refuses.
bool console_open(Console& console, WindowHost& host, int32_t width, int32_t height,
                  const PixelFormat& format, int32_t pages);
// Marks the whole surface, or one area of it (clipped to both sizes; the
// destination must be the same area, as the console shows the frame at its
// own place), as changed, to be presented from the surface. Nothing is
// compared: callers name only what they drew.
void surface_copy(const Surface& surface, Console& console);
void surface_copy(const Surface& surface, Console& console, const Area& source, const Area& destination);
// The frame row `in` of `count` pixels as the console shows it, into `out`:
// the top byte cleared, through 5-6-5 on a 16-bit console.
void console_row(const Console& console, const Pixel* in, Pixel* out, int32_t count);
// Forgets the pending areas once a present showed them.
void console_take_pending(Console& console);
// Makes what was copied visible: presents when something changed since the
// last present or the window system asked for a repaint, at most once per
// display refresh. A present that is not yet allowed stays pending until
// console_due_time; any later update makes it.
void console_update(Console& console);
void console_update(Console& console, const Area& area);
// Lets the console keep `surface` in SDL's window surface while the window
// shows it 1:1 in 32-bit XRGB (whose top byte the display ignores, so the
// target ids stay): drawing then lands where the display reads, and a present
// sends the changed rectangles without a copy. From the next present on, the
// frame moves in whenever the window surface fits and moves back into the
// surface's own memory before SDL replaces the window surface (a resize, full
// screen) or when another surface is presented. Elsewhere nothing changes.
void console_hold_surface(Console& console, Surface& surface);
// Creates `surface` width x height, all zero, and lets the console hold it
// (console_hold_surface). When the window already shows a frame of that size
// 1:1 in 32-bit XRGB, the surface is made right in SDL's window surface, so
// the frame has no buffer of its own and the first present copies nothing;
// elsewhere it is made in its own memory as surface_create makes it.
void console_create_surface(Console& console, Surface& surface, int32_t width, int32_t height);
// The Wayland path's drawing, the compositor apart: for an output of
// width x height, draws into `buffer` (its pixels that size, 32-bit XRGB)
// what it lacks since it was last drawn and this frame's changes, or all of
// it on a repaint or when it lacks too much, fills `frame` with what to send
// and takes the frame as presented. False when the buffer cannot be drawn.
bool console_draw_buffer(Console& console, const WaylandBuffer& buffer, int32_t width, int32_t height,
                         ConsoleBufferFrame& frame);
// When a pending present becomes allowed (clock_now seconds); CLOCK_NEVER
// when nothing is pending.
double console_due_time(const Console& console);

