// Canvas: an RGBA picture in memory and the few drawing helpers the demo art
// is made of (fills, soft-edged rounded rectangles, colour mixing).
//
// Contents
//   1. Colours
//   2. The Canvas record
//   3. Shapes
#pragma once

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------
// 1. Colours
// ---------------------------------------------------------------------------

// A colour with float channels 0..255, for gradients and procedural art.
struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

Rgb rgb_hex(uint32_t value);                 // 0xRRGGBB
Rgb mix(Rgb a, Rgb b, float t);              // a at t = 0, b at t = 1
Rgb scale(Rgb a, float f);                   // every channel times f
uint32_t pack(Rgb c, uint32_t alpha = 0);    // 0xAARRGGBB, channels clamped

// ---------------------------------------------------------------------------
// 2. The Canvas record
// ---------------------------------------------------------------------------

// Pixels are 0xAARRGGBB, row 0 at the top. The alpha byte is kept apart from
// drawing: the helpers below change only the colour unless they say so.
struct Canvas {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

Canvas make_canvas(int32_t width, int32_t height, uint32_t fill);
Rgb get_rgb(const Canvas& canvas, int32_t x, int32_t y);
// Mixes colour c over the pixel with coverage a (0..1); off-canvas is skipped.
void blend_rgb(Canvas& canvas, int32_t x, int32_t y, Rgb c, float a);
void set_alpha(Canvas& canvas, int32_t x, int32_t y, uint32_t alpha);
void fill_alpha(Canvas& canvas, uint32_t alpha);

// ---------------------------------------------------------------------------
// 3. Shapes
// ---------------------------------------------------------------------------

// Coverage (0..1) of pixel (x, y) by the rounded rectangle x1..x2, y1..y2
// (edges inclusive, corner radius r), with one pixel of anti-aliasing.
float rounded_coverage(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       float r);
// Fills a rounded rectangle with a vertical gradient from top to bottom.
void fill_rounded(Canvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, float r,
                  Rgb top, Rgb bottom, float opacity);
// A ring of the given thickness just inside a rounded rectangle.
void stroke_rounded(Canvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, float r,
                    float thickness, Rgb c, float opacity);
// Alpha 0 wherever the rounded rectangle covers at least half a pixel: the
// button pixels of an ACTIVATED background, which the reader swaps between
// the two looks.
void clear_alpha_rounded(Canvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, float r);
// Fills the triangle a, b, c with coverage by 4 x 4 supersampling.
void fill_triangle(Canvas& canvas, float ax, float ay, float bx, float by, float cx, float cy,
                   Rgb c);
// Fills the axis-aligned rectangle [x1, x2) x [y1, y2) in float coordinates.
void fill_box(Canvas& canvas, float x1, float y1, float x2, float y2, Rgb c);
// Fills a disc (centre, radius) with coverage.
void fill_disc(Canvas& canvas, float cx, float cy, float radius, Rgb c, float opacity);
