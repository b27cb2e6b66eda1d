// The parts of the console every display shares: the off-screen surface, the
// areas that changed since the last present, and the rows as shown.
//
// Contents
//   1. The surface
//   2. Changed areas and the rows the display shows
#include "platform/console.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/memory.h"

// ---------------------------------------------------------------------------
// 1. The surface
// ---------------------------------------------------------------------------

// A new array's pages are made present at once, before its clearing reaches
// them one page fault at a time.
void surface_create(Surface& surface, int32_t width, int32_t height) {
    surface.width = width;
    surface.height = height;
    surface.held = nullptr;
    size_t count = size_t(width) * size_t(height);
    if (surface.pixels.capacity() < count) {
        std::vector<Pixel> fresh;
        fresh.reserve(count);
        prefault_for_writing(fresh.data(), count * sizeof(Pixel));
        surface.pixels.swap(fresh);
    }
    surface.pixels.assign(count, 0);
}

void surface_destroy(Surface& surface) {
    surface.pixels.clear();
    surface.pixels.shrink_to_fit();
    surface.held = nullptr;
    surface.width = 0;
    surface.height = 0;
}

// The window may already be gone: a held frame is let go, not copied.
void console_destroy(Console& console) {
    if (console.holder) console.holder->held = nullptr;
    if (console.close_opened) console.close_opened(console);
    console = Console{};
}

Pixel* surface_lock(Surface& surface) { return surface.held ? surface.held : surface.pixels.data(); }

const Pixel* surface_pixels(const Surface& surface) { return surface.held ? surface.held : surface.pixels.data(); }

void surface_unlock(Surface&) {}

// ---------------------------------------------------------------------------
// 2. Changed areas and the rows the display shows
// ---------------------------------------------------------------------------

namespace {

// A pixel as the 16-bit console shows it: 5, 6 and 5 bits, widened again by
// repeating the top bits (0xF8 becomes 0xFF, 0x08 becomes 0x08).
Pixel through_565(Pixel p) {
    uint32_t r = (p >> 19) & 0x1F, g = (p >> 10) & 0x3F, b = (p >> 3) & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// An area overlapping or touching one already pending joins it when their
// bounding box wastes little (the text window's bands, the pointer moving
// over it); past CONSOLE_PENDING_AREAS areas all become their bounding box.

Area bounding(const Area& a, const Area& b) {
    return Area{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

int64_t area_size(const Area& a) { return int64_t(a.right - a.left) * int64_t(a.bottom - a.top); }

bool joins(const Area& a, const Area& b) {
    if (a.left > b.right || b.left > a.right || a.top > b.bottom || b.top > a.bottom) return false;
    return area_size(bounding(a, b)) <= area_size(a) + area_size(b);
}

void add_pending(Console& console, Area a) {
    console.pending = console.has_pending ? bounding(console.pending, a) : a;
    console.has_pending = true;
    std::vector<Area>& list = console.pending_areas;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!joins(list[i], a)) continue;
        a = bounding(list[i], a);
        list.erase(list.begin() + std::ptrdiff_t(i));
        i = size_t(-1);  // the grown area may join another
    }
    list.push_back(a);
    if (list.size() > CONSOLE_PENDING_AREAS) list.assign(1, console.pending);
}

}  // namespace

// Eight pixels at a time in the compiler's vector types (GCC and clang
// alike, the web build included), which -O2 would not make of the plain loop.
void console_row(const Console& console, const Pixel* in, Pixel* out, int32_t count) {
    typedef uint32_t Lanes __attribute__((vector_size(32)));
    const Lanes mask = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu,
                        0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        Lanes v;
        std::memcpy(&v, in + i, sizeof v);
        v &= mask;
        std::memcpy(out + i, &v, sizeof v);
    }
    for (; i < count; ++i) out[i] = in[i] & 0x00FFFFFFu;
    if (console.sixteen_bit)
        for (int32_t i = 0; i < count; ++i) out[i] = through_565(out[i]);
}

void surface_copy(const Surface& surface, Console& console) {
    surface_copy(surface, console, Area{0, 0, surface.width, surface.height}, Area{0, 0, surface.width, surface.height});
}

void surface_copy(const Surface& surface, Console& console, const Area& source, const Area&) {
    if (console.path == CONSOLE_PATH_NONE) return;
    console.source = &surface;
    int32_t width = std::min(surface.width, console.width);
    int32_t height = std::min(surface.height, console.height);
    Area a{std::max(area_left(source), 0), std::max(area_top(source), 0), std::min(area_right(source), width),
           std::min(area_bottom(source), height)};
    if (a.right <= a.left || a.bottom <= a.top) return;
    add_pending(console, a);
}

void console_take_pending(Console& console) {
    console.pending_areas.clear();
    console.has_pending = false;
}
