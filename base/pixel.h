// Pixels, pictures and screen rectangles: the one pixel model of the reader.
//
// Contents
//   1. Pixel and the frame size
//   2. The pixel-writing rules
//   3. Picture
//   4. Screen rectangles
//
// Glossary
//   Pixel      unsigned 32-bit 0xAARRGGBB; in memory blue, green, red, A.
//   target id  the top byte of a frame pixel: 1..254 is a 1-based index into the
//              Screen's target table, 0 and 255 mean "no target".
//   frame      ScreenWidth x ScreenHeight pixels, row 0 at the top, pitch exactly
//              ScreenWidth. Every drawing operation receives it as an argument.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

#include "base/exit_codes.h"

using Pixel = uint32_t;

// ---------------------------------------------------------------------------
// 1. Pixel and the frame size
// ---------------------------------------------------------------------------

// The process-wide frame size, fixed once by start-up. ScreenHeight is always
// ScreenWidth * 3 / 4 (integer); set both through set_screen_size.
inline int32_t ScreenWidth = 0;
inline int32_t ScreenHeight = 0;

inline void set_screen_size(int32_t width) {
    ScreenWidth = width;
    ScreenHeight = width * 3 / 4;
}

// ---------------------------------------------------------------------------
// 2. The pixel-writing rules
// ---------------------------------------------------------------------------
// These are the only ways the renderer changes frame pixels. P is the frame
// pixel before the write, t a target id 0..255.

// The channel mix of C over P with weight a (0..255), dividing by a shift of
// 8 (256, not 255), top byte 0: each channel (C * a + P * (255 - a)) >> 8.
// White over white at a = 128 gives (255*128 + 255*127) >> 8 = 254; even
// a = 0 or 255 take one step off a full channel ((255*255) >> 8 = 254). The
// intro fade is this mix of the outgoing picture (P) and the incoming (C).
inline Pixel mix_colours(Pixel p, Pixel c, uint32_t a) {
    uint32_t na = 255 - a;
    uint32_t r = ((((c >> 16) & 0xFF) * a + ((p >> 16) & 0xFF) * na) >> 8) & 0xFF;
    uint32_t g = ((((c >> 8) & 0xFF) * a + ((p >> 8) & 0xFF) * na) >> 8) & 0xFF;
    uint32_t b = (((c & 0xFF) * a + (p & 0xFF) * na) >> 8) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

// Mixes colour C over P with coverage a, writing target id t: coverage 0
// leaves the colour (and, with t = 0, the whole pixel) as it is, coverage 255
// replaces the colour, and the coverages between are the mix above, so full
// intensity is reached only at a = 255.
inline Pixel blend(Pixel p, Pixel c, uint32_t a, uint32_t t) {
    if (a == 0) return t != 0 ? (p & 0x00FFFFFFu) | (t << 24) : p;
    if (a >= 255) return (c & 0x00FFFFFFu) | (t << 24);
    return (t << 24) | mix_colours(p, c, a);
}

// An opaque source pixel whose own top byte is replaced by the target id.
inline Pixel put(Pixel, Pixel s, uint32_t t) { return (s & 0x00FFFFFFu) | (t << 24); }

// All 32 bits of a background pixel, so its top byte becomes the target id.
inline Pixel copy(Pixel, Pixel s) { return s; }

// A button pixel: the id is ORed into the source's top byte.
inline Pixel stamp(Pixel, Pixel s, uint32_t id) { return s | (id << 24); }

// The scroll-bar track keeps its colour and takes the button's id.
inline Pixel mark_id(Pixel p, uint32_t id) { return (p & 0x00FFFFFFu) | (id << 24); }

// The one-pixel gap right of a glyph row joins the link's hit area.
inline Pixel or_id(Pixel p, uint32_t t) { return p | (t << 24); }

// Underline pixels.
inline Pixel fill_line(Pixel, Pixel c, uint32_t t) { return c | (t << 24); }

// The scroll thumb: a colour with top byte 255, or with colour 0 the inverse of
// what lies under it (0x00102030 becomes 0xFFEFDFCF).
inline Pixel thumb_pixel(Pixel p, Pixel c) { return c != 0 ? (c | 0xFF000000u) : ~p; }

// ---------------------------------------------------------------------------
// 3. Picture
// ---------------------------------------------------------------------------

// The largest picture any loader or scaling will make: 64 Mi pixels (256 MiB),
// for example 8192 x 8192. Sizes above it, and negative sizes, are refused
// before any allocation, so no header or page attribute can exhaust memory.
constexpr int64_t PICTURE_MAX_PIXELS = int64_t(1) << 26;

inline bool picture_size_ok(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width <= PICTURE_MAX_PIXELS &&
           height <= PICTURE_MAX_PIXELS && width * height <= PICTURE_MAX_PIXELS;
}

// A picture in memory: width x height pixels, row-major, top row first, no
// padding. An empty picture has no pixels and owns none. Tables of pictures
// are sized once while empty, so a Picture is never copied.
struct Picture {
    Pixel* pixels = nullptr;
    bool has_alpha = false;
    int32_t width = 0;
    int32_t height = 0;
    bool owns_pixels = false;

    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    // A move hands the array over; the picture moved from is left empty.
    Picture(Picture&& other) noexcept { take(other); }
    Picture& operator=(Picture&& other) noexcept {
        if (this != &other) {
            free_array();
            take(other);
        }
        return *this;
    }
    ~Picture() { release(); }

    // Gives the picture a new owned array of w x h pixels (contents undefined),
    // freeing an owned array it held. Width and height are left as they are:
    // the caller sets them, before or after. Callers check the size with
    // picture_size_ok first; an allocation that still fails ends the process
    // through exit_out_of_memory.
    void allocate(int32_t w, int32_t h) {
        free_array();
        size_t count = size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0);
        pixels = new (std::nothrow) Pixel[count ? count : 1];
        if (!pixels) exit_out_of_memory();
        owns_pixels = true;
    }

    // Takes an array the picture does not own, freeing an owned array it held.
    // Width and height are left to the caller, as for allocate.
    void adopt(Pixel* array) {
        free_array();
        pixels = array;
    }

    // Frees an owned array; in every case the picture becomes empty (has_alpha
    // keeps its value).
    void release() {
        free_array();
        width = 0;
        height = 0;
    }

    bool empty() const { return pixels == nullptr; }

private:
    void free_array() {
        if (pixels && owns_pixels) delete[] pixels;
        pixels = nullptr;
        owns_pixels = false;
    }
    void take(Picture& other) {
        pixels = other.pixels;
        has_alpha = other.has_alpha;
        width = other.width;
        height = other.height;
        owns_pixels = other.owns_pixels;
        other.pixels = nullptr;
        other.owns_pixels = false;
        other.width = 0;
        other.height = 0;
    }
};

// ---------------------------------------------------------------------------
// 4. Screen rectangles
// ---------------------------------------------------------------------------

// The inclusive area x1 <= x <= x2, y1 <= y <= y2 of the frame.
struct ScreenRect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

// Sets a rectangle from two corners in either order, then clamps each
// coordinate on one side: x1 and y1 from below at 0, x2 and y2 from above at
// the last column and row. A rectangle may therefore still be empty or lie
// partly outside the frame (x1 beyond the last column, y2 below 0); drawing
// operations clip again before they write. Such a coordinate is held one
// pixel beyond the frame, where it draws the same nothing, so that no sum of
// a window coordinate and a glyph, picture or page size can overflow: with a
// 640 x 480 frame, X1 = 2000000000 becomes 640 and Y2 = -7 becomes -1.
inline ScreenRect make_screen_rect(int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
    ScreenRect r;
    r.x1 = xa < xb ? xa : xb;
    r.x2 = xa < xb ? xb : xa;
    r.y1 = ya < yb ? ya : yb;
    r.y2 = ya < yb ? yb : ya;
    if (r.x1 < 0) r.x1 = 0;
    if (r.x2 >= ScreenWidth - 1) r.x2 = ScreenWidth - 1;
    if (r.y1 < 0) r.y1 = 0;
    if (r.y2 >= ScreenHeight - 1) r.y2 = ScreenHeight - 1;
    if (r.x1 > ScreenWidth) r.x1 = ScreenWidth;
    if (r.y1 > ScreenHeight) r.y1 = ScreenHeight;
    if (r.x2 < -1) r.x2 = -1;
    if (r.y2 < -1) r.y2 = -1;
    return r;
}
