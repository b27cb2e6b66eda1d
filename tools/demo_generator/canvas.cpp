// Canvas: pixel storage, colour mixing and soft-edged shapes for the demo art.
#include "tools/demo_generator/canvas.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// 1. Colours
// ---------------------------------------------------------------------------

Rgb rgb_hex(uint32_t value) {
    // Bits above the low 24 are ignored, so a stored 0xAARRGGBB pixel gives its colour without
    // masking.
    return Rgb{float((value >> 16) & 0xFF), float((value >> 8) & 0xFF), float(value & 0xFF)};
}

// t is not clamped here: values outside 0..1 extrapolate, so blend_rgb limits its coverage before
// calling.
Rgb mix(Rgb a, Rgb b, float t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb a, float f) { return Rgb{a.r * f, a.g * f, a.b * f}; }

// Adding 0.5 before the cast, which truncates, rounds to the nearest integer: 127.6 becomes 128.
// The clamp must come before the cast, because a negative or oversized channel would otherwise
// spill into its neighbours in pack.
static uint32_t clamp_channel(float v) {
    return uint32_t(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

uint32_t pack(Rgb c, uint32_t alpha) {
    return (alpha << 24) | (clamp_channel(c.r) << 16) | (clamp_channel(c.g) << 8) |
           clamp_channel(c.b);
}

// ---------------------------------------------------------------------------
// 2. The Canvas record
// ---------------------------------------------------------------------------

Canvas make_canvas(int32_t width, int32_t height, uint32_t fill) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    // Both factors are widened before multiplying, so a large picture cannot overflow int32_t. The
    // sizes must not be negative.
    canvas.pixels.assign(size_t(width) * size_t(height), fill);
    return canvas;
}

// Unlike blend_rgb and set_alpha, this does no bounds check: the caller must pass a position on
// the canvas.
Rgb get_rgb(const Canvas& canvas, int32_t x, int32_t y) {
    return rgb_hex(canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] & 0xFFFFFF);
}

void blend_rgb(Canvas& canvas, int32_t x, int32_t y, Rgb c, float a) {
    // Shapes rely on this test for clipping, so they may run past the canvas, and their loops may
    // visit pixels with zero coverage.
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || a <= 0.0f) return;
    uint32_t& p = canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)];
    Rgb mixed = mix(rgb_hex(p & 0xFFFFFF), c, std::min(a, 1.0f));
    // The old alpha byte is handed back to pack, whose default of 0 would erase it. A channel of
    // 100 blended towards 200 at a = 0.25 becomes 125.
    p = pack(mixed, p >> 24);
}

void set_alpha(Canvas& canvas, int32_t x, int32_t y, uint32_t alpha) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
    uint32_t& p = canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)];
    p = (p & 0xFFFFFF) | (alpha << 24);
}

void fill_alpha(Canvas& canvas, uint32_t alpha) {
    for (uint32_t& p : canvas.pixels) p = (p & 0xFFFFFF) | (alpha << 24);
}

// ---------------------------------------------------------------------------
// 3. Shapes
// ---------------------------------------------------------------------------

// Signed distance of the pixel centre from the rounded rectangle's edge
// (negative inside), turned into coverage over one pixel.
float rounded_coverage(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       float r) {
    float px = float(x) + 0.5f;
    float py = float(y) + 0.5f;
    // The + 1 accounts for inclusive edges: x1 = 10 and x2 = 19 span 10 to 20, with the centre at
    // 15. The half sizes below are reduced by r, leaving an inner box that the radius then grows
    // back.
    float cx = (float(x1) + float(x2) + 1.0f) * 0.5f;
    float cy = (float(y1) + float(y2) + 1.0f) * 0.5f;
    float hx = (float(x2) - float(x1) + 1.0f) * 0.5f - r;
    float hy = (float(y2) - float(y1) + 1.0f) * 0.5f - r;
    float qx = std::fabs(px - cx) - hx;
    float qy = std::fabs(py - cy) - hy;
    // Only beyond a corner of the inner box are both terms positive, which gives the round arc;
    // beside a straight edge this is the plain distance along one axis.
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    float inside = std::min(std::max(qx, qy), 0.0f);
    float distance = outside + inside - r;
    // In a 10 by 10 square with r = 2, a middle pixel of the edge column has distance -0.5 and
    // coverage 1, its outer neighbour 0.5 and 0. Straight edges thus stay sharp, while the corner
    // pixel gets about 0.38.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

void fill_rounded(Canvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, float r,
                  Rgb top, Rgb bottom, float opacity) {
    for (int32_t y = y1; y <= y2; ++y) {
        // The last row reaches exactly the bottom colour; a single row takes the top colour
        // instead of dividing by zero.
        float t = y2 > y1 ? float(y - y1) / float(y2 - y1) : 0.0f;
        Rgb c = mix(top, bottom, t);
        for (int32_t x = x1; x <= x2; ++x) {
            float a = rounded_coverage(x, y, x1, y1, x2, y2, r);
            blend_rgb(canvas, x, y, c, a * opacity);
        }
    }
}

void stroke_rounded(Canvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, float r,
                    float thickness, Rgb c, float opacity) {
    int32_t t = int32_t(thickness);
    for (int32_t y = y1; y <= y2; ++y) {
        for (int32_t x = x1; x <= x2; ++x) {
            float outer = rounded_coverage(x, y, x1, y1, x2, y2, r);
            // Subtracting a smaller rectangle's coverage leaves the ring: 1 - 0 on the rim, 1 - 1
            // in the middle. The inner radius is held at 0.5 or more when the thickness reaches r.
            float inner = rounded_coverage(x, y, x1 + t, y1 + t, x2 - t, y2 - t,
                                           std::max(r - thickness, 0.5f));
            blend_rgb(canvas, x, y, c, (outer - inner) * opacity);
        }
    }
}

void clear_alpha_rounded(Canvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, float r) {
    for (int32_t y = y1; y <= y2; ++y) {
        for (int32_t x = x1; x <= x2; ++x) {
            // Alpha works as a yes-or-no mask here, so partial coverage is cut at half, where the
            // pixel centre lies on the edge. The colour stays.
            if (rounded_coverage(x, y, x1, y1, x2, y2, r) >= 0.5f) set_alpha(canvas, x, y, 0);
        }
    }
}

// Each value tells by its sign on which side of one edge the point lies. Mixed signs mean outside,
// so either winding order works, and a point exactly on an edge counts as inside.
static bool inside_triangle(float px, float py, float ax, float ay, float bx, float by,
                            float cx, float cy) {
    float d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by);
    float d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy);
    float d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

void fill_triangle(Canvas& canvas, float ax, float ay, float bx, float by, float cx, float cy,
                   Rgb c) {
    int32_t left = int32_t(std::floor(std::min({ax, bx, cx})));
    int32_t right = int32_t(std::ceil(std::max({ax, bx, cx})));
    int32_t top = int32_t(std::floor(std::min({ay, by, cy})));
    int32_t bottom = int32_t(std::ceil(std::max({ay, by, cy})));
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            int hits = 0;
            for (int s = 0; s < 16; ++s) {
                // Samples sit at 0.125, 0.375, 0.625 and 0.875 within the pixel, s % 4 choosing
                // the column and s / 4 the row. Eight hits give coverage 0.5.
                float px = float(x) + (float(s % 4) + 0.5f) / 4.0f;
                float py = float(y) + (float(s / 4) + 0.5f) / 4.0f;
                hits += inside_triangle(px, py, ax, ay, bx, by, cx, cy) ? 1 : 0;
            }
            blend_rgb(canvas, x, y, c, float(hits) / 16.0f);
        }
    }
}

// Length shared by two intervals, 0 when they are apart.
static float overlap(float a1, float a2, float b1, float b2) {
    return std::max(0.0f, std::min(a2, b2) - std::max(a1, b1));
}

void fill_box(Canvas& canvas, float x1, float y1, float x2, float y2, Rgb c) {
    for (int32_t y = int32_t(std::floor(y1)); y < int32_t(std::ceil(y2)); ++y) {
        // Row share times column share is the exact covered area: with y1 = 2.25 and y2 = 4, row 2
        // counts 0.75, row 3 counts 1 and row 4 is not visited.
        float cover_y = overlap(float(y), float(y + 1), y1, y2);
        for (int32_t x = int32_t(std::floor(x1)); x < int32_t(std::ceil(x2)); ++x) {
            blend_rgb(canvas, x, y, c, cover_y * overlap(float(x), float(x + 1), x1, x2));
        }
    }
}

void fill_disc(Canvas& canvas, float cx, float cy, float radius, Rgb c, float opacity) {
    // The extra pixel on each side leaves room for the soft rim.
    for (int32_t y = int32_t(cy - radius - 1); y <= int32_t(cy + radius + 1); ++y) {
        for (int32_t x = int32_t(cx - radius - 1); x <= int32_t(cx + radius + 1); ++x) {
            float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // Coverage is 0.5 where the pixel centre lies on the circle, and reaches 1 half a
            // pixel inside and 0 half a pixel outside.
            float a = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
            blend_rgb(canvas, x, y, c, a * opacity);
        }
    }
}
