// Fixtures of the renderer tests: fonts and pictures built in memory, and a
// frame with guard pixels after it that must never be written.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "render/screen.h"

// Coverage of glyph pixel (column c, glyph row r) of character `code`.
using CoverageFn = std::function<uint8_t(int code, int c, int r)>;

// Builds a font picture `height` rows high whose 256 cells are `width(code)`
// columns wide, one black separator after each; row 0 is the marker row.
// Codes with width 0 get no run, so later codes move down (keep them > 0).
inline void build_test_font(Font& font, int height, const std::function<int(int)>& width,
                            const CoverageFn& coverage, int cell_count = 256) {
    int total = 0;
    for (int code = 0; code < cell_count; ++code) total += width(code) + 1;
    font.picture.allocate(total, height);
    font.picture.width = total;
    font.picture.height = height;
    Pixel* px = font.picture.pixels;
    for (int i = 0; i < total * height; ++i) px[i] = 0;
    int x = 0;
    for (int code = 0; code < cell_count; ++code) {
        int w = width(code);
        for (int c = 0; c < w; ++c) {
            px[x + c] = 0x00FFFFFFu;
            for (int r = 0; r + 1 < height; ++r) {
                uint8_t a = coverage(code, c, r);
                px[(r + 1) * total + x + c] = 0x00ABCD00u | a;  // only the blue byte counts
            }
        }
        x += w + 1;
    }
    EXPECT_EQ(cut_font_cells(font), 0);
}

inline uint8_t full_coverage(int, int, int) { return 255; }
inline uint8_t no_coverage(int, int, int) { return 0; }

// A frame of ScreenWidth x ScreenHeight pixels plus guard pixels after it.
struct GuardedFrame {
    static constexpr int GUARD = 4096;
    static constexpr Pixel GUARD_VALUE = 0x5A5A5A5Au;
    std::vector<Pixel> storage;

    // The size is worked out from non-negative factors: GCC's Release build
    // otherwise takes a negative ScreenWidth as possible and rejects the fill
    // as larger than any object.
    explicit GuardedFrame(Pixel fill = 0) {
        size_t count = size_t(ScreenWidth > 0 ? ScreenWidth : 0) * size_t(ScreenHeight > 0 ? ScreenHeight : 0);
        storage.assign(count + GUARD, GUARD_VALUE);
        std::fill_n(storage.begin(), count, fill);
    }
    Pixel* data() { return storage.data(); }
    Pixel& at(int x, int y) { return storage[size_t(y) * size_t(ScreenWidth) + size_t(x)]; }
    bool guard_intact() const {
        for (size_t i = size_t(ScreenWidth) * size_t(ScreenHeight); i < storage.size(); ++i) {
            if (storage[i] != GUARD_VALUE) return false;
        }
        return true;
    }
    // How many frame pixels differ from `fill`.
    int changed(Pixel fill) const {
        int n = 0;
        for (size_t i = 0; i < size_t(ScreenWidth) * size_t(ScreenHeight); ++i) n += storage[i] != fill;
        return n;
    }
};

// A picture of w x h pixels, every pixel value(x, y).
inline void fill_picture(Picture& picture, int w, int h, const std::function<Pixel(int, int)>& value,
                         bool has_alpha = false) {
    picture.allocate(w, h);
    picture.width = w;
    picture.height = h;
    picture.has_alpha = has_alpha;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) picture.pixels[y * w + x] = value(x, y);
    }
}

// Background i of the screen becomes a picture of w x h pixels, every pixel
// value(x, y).
inline void fill_background(Screen& screen, int i, int w, int h, const std::function<Pixel(int, int)>& value) {
    Picture picture;
    fill_picture(picture, w, h, value);
    screen.set_background(i, std::move(picture));
}

// Runs `set` while the frame is large enough to hold a rectangle reaching
// to (x2, y2), then gives the frame its size back: the windows and buttons
// set meanwhile reach past the frame's right and bottom edges, as they do
// when the frame is made smaller after they were set.
inline void with_frame_reaching(int32_t x2, int32_t y2, const std::function<void()>& set) {
    int32_t width = ScreenWidth;
    set_screen_size(std::max({width, x2 + 2, (y2 + 2) * 4 / 3 + 2}));
    set();
    set_screen_size(width);
}
