// The parts of the console every display shares: the off-screen surface, and
// the console's own copy of the frame with the area that changed since the
// last present.
//
// Contents
//   1. The surface
//   2. Copies into the console's own frame
#include "platform/console.h"

#include <algorithm>
#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <wasm_simd128.h>
#endif

// ---------------------------------------------------------------------------
// 1. The surface
// ---------------------------------------------------------------------------

void surface_create(Surface& surface, int32_t width, int32_t height) {
    surface.width = width;
    surface.height = height;
    surface.pixels.assign(size_t(width) * size_t(height), 0);
}

void surface_destroy(Surface& surface) {
    surface.pixels.clear();
    surface.pixels.shrink_to_fit();
    surface.width = 0;
    surface.height = 0;
}

Pixel* surface_lock(Surface& surface) { return surface.pixels.data(); }

void surface_unlock(Surface&) {}

// ---------------------------------------------------------------------------
// 2. Copies into the console's own frame
// ---------------------------------------------------------------------------

namespace {

// A pixel as the 16-bit console shows it: 5, 6 and 5 bits, widened again by
// repeating the top bits (0xF8 becomes 0xFF, 0x08 becomes 0x08).
Pixel through_565(Pixel p) {
    uint32_t r = (p >> 19) & 0x1F, g = (p >> 10) & 0x3F, b = (p >> 3) & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

void extend_pending(Console& console, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Area& a = console.pending;
    if (!console.has_pending) {
        a = Area{left, top, right, bottom};
        console.has_pending = true;
        return;
    }
    if (left < a.left) a.left = left;
    if (top < a.top) a.top = top;
    if (right > a.right) a.right = right;
    if (bottom > a.bottom) a.bottom = bottom;
}

// Copies one row of `count` pixels into the console's frame at (x, y) and
// widens the pending area by the columns that differ. The top byte (target
// ids) never reaches the console.
#if defined(__EMSCRIPTEN__)
// WebAssembly: four pixels at a time are masked and compared with the
// console's; a group that differs is stored, and its lanes' bits give the
// changed columns. (Its memcmp works byte by byte.)
void copy_row(Console& console, const Pixel* in, int32_t x, int32_t y, int32_t count) {
    Pixel* out = console.shown.data() + size_t(y) * size_t(console.width) + size_t(x);
    int32_t first = -1, last = -1;
    int32_t i = 0;
    if (!console.sixteen_bit) {
        const v128_t mask = wasm_i32x4_splat(0x00FFFFFF);
        for (; i + 4 <= count; i += 4) {
            v128_t now = wasm_v128_and(wasm_v128_load(in + i), mask);
            uint32_t same = uint32_t(wasm_i32x4_bitmask(wasm_i32x4_eq(now, wasm_v128_load(out + i))));
            if (same == 0xF) continue;
            wasm_v128_store(out + i, now);
            uint32_t differ = ~same & 0xF;
            if (first < 0) first = i + __builtin_ctz(differ);
            last = i + 31 - __builtin_clz(differ);
        }
    }
    for (; i < count; ++i) {
        Pixel p = in[i] & 0x00FFFFFFu;
        if (console.sixteen_bit) p = through_565(p);
        if (out[i] == p) continue;
        out[i] = p;
        if (first < 0) first = i;
        last = i;
    }
    if (first >= 0) extend_pending(console, x + first, y, x + last + 1, y + 1);
}
#else
// Here memcmp and memcpy are vector code: the masked row is made first and
// compared whole.
void copy_row(Console& console, const Pixel* in, int32_t x, int32_t y, int32_t count) {
    Pixel* row = console.scratch.data();
    for (int32_t i = 0; i < count; ++i) row[i] = in[i] & 0x00FFFFFFu;
    if (console.sixteen_bit)
        for (int32_t i = 0; i < count; ++i) row[i] = through_565(row[i]);
    Pixel* out = console.shown.data() + size_t(y) * size_t(console.width) + size_t(x);
    if (std::memcmp(out, row, size_t(count) * sizeof(Pixel)) == 0) return;
    int32_t first = 0, last = count - 1;
    while (out[first] == row[first]) ++first;
    while (out[last] == row[last]) --last;
    std::memcpy(out + first, row + first, size_t(last - first + 1) * sizeof(Pixel));
    extend_pending(console, x + first, y, x + last + 1, y + 1);
}
#endif

// Copies the surface rectangle (left, top) to (right, bottom) to the same
// size at (dx, dy); callers clip it to both sizes.
void copy_rect(const Surface& surface, Console& console, int32_t left, int32_t top, int32_t right,
               int32_t bottom, int32_t dx, int32_t dy) {
    int32_t count = right - left;
    if (console.scratch.size() < size_t(count)) console.scratch.resize(size_t(count));
    for (int32_t y = top; y < bottom; ++y) {
        const Pixel* in = surface.pixels.data() + size_t(y) * size_t(surface.width) + size_t(left);
        copy_row(console, in, dx, dy + (y - top), count);
    }
}

}  // namespace

void surface_copy(const Surface& surface, Console& console) {
    if (console.path == CONSOLE_PATH_NONE) return;
    int32_t w = surface.width < console.width ? surface.width : console.width;
    int32_t h = surface.height < console.height ? surface.height : console.height;
    if (w <= 0 || h <= 0) return;
    copy_rect(surface, console, 0, 0, w, h, 0, 0);
}

void surface_copy(const Surface& surface, Console& console, const Area& source, const Area& destination) {
    if (console.path == CONSOLE_PATH_NONE) return;
    int32_t left = std::max(area_left(source), 0);
    int32_t top = std::max(area_top(source), 0);
    int32_t right = std::min(area_right(source), surface.width);
    int32_t bottom = std::min(area_bottom(source), surface.height);
    int32_t dx = area_left(destination) + (left - area_left(source));
    int32_t dy = area_top(destination) + (top - area_top(source));
    if (dx < 0 || dy < 0) return;
    if (right - left > console.width - dx) right = left + (console.width - dx);
    if (bottom - top > console.height - dy) bottom = top + (console.height - dy);
    if (right <= left || bottom <= top) return;
    copy_rect(surface, console, left, top, right, bottom, dx, dy);
}
