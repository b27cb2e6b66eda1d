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
#include "base/pixel.h"

class WindowHost;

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
// drawn between unlock and the next lock.
struct Surface {
    std::vector<Pixel> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

void surface_create(Surface& surface, int32_t width, int32_t height);
void surface_destroy(Surface& surface);
Pixel* surface_lock(Surface& surface);
void surface_unlock(Surface& surface);

struct Console {
    void* renderer = nullptr;  // the display library's objects, opaque here
    void* texture = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool sixteen_bit = false;
    bool fullscreen_output = false;
    std::vector<uint16_t> staging;  // conversion buffer for the 16-bit format
};

void console_create(Console& console);
void console_destroy(Console& console);
// Takes the option names the reader passes: "fullscreen output" and
// "windowed output" choose the output mode; every other name is accepted and
// changes nothing.
void console_option(Console& console, const std::string& option);
// Opens the console in the host's window at width x height in the format.
// Returns false when the display library refuses.
bool console_open(Console& console, WindowHost& host, int32_t width, int32_t height,
                  const PixelFormat& format, int32_t pages);
// Copies the whole surface, or one area of it to an equal area of the console.
void surface_copy(const Surface& surface, Console& console);
void surface_copy(const Surface& surface, Console& console, const Area& source, const Area& destination);
// Makes what was copied visible.
void console_update(Console& console);
void console_update(Console& console, const Area& area);
