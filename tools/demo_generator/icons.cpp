// The buttons' icons: chevrons, arrows, the help mark, music signs, the close
// cross and the power sign.
#include "tools/demo_generator/icons.h"

#include <cmath>

#include "tools/demo_generator/generator.h"
#include "tools/demo_generator/glyphs.h"

// A thick line as two triangles.
void stroke_line(Canvas& canvas, float x0, float y0, float x1, float y1, float width,
                        Rgb c) {
    // The offset (nx, ny) is the line's direction turned by 90 degrees and scaled to half the
    // width. For (-7, -7) to (7, 7) at width 3.2 the length is about 19.8 and the offset about
    // (-1.13, 1.13). The two ends must differ, because the offset is divided by the length.
    float dx = x1 - x0;
    float dy = y1 - y0;
    float length = std::hypot(dx, dy);
    float nx = -dy / length * width * 0.5f;
    float ny = dx / length * width * 0.5f;
    // The four corners are each end plus and minus the offset; both triangles share the diagonal
    // from start plus offset to end minus offset, so they meet without a gap.
    fill_triangle(canvas, x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, c);
    fill_triangle(canvas, x0 + nx, y0 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny, c);
}

// dir flips only the y offsets: with -1 the flat side lies at cy + 4 and the tip at cy - 4.
static void chevron(Canvas& canvas, float cx, float cy, float dir, Rgb c) {
    // An upward (dir -1) or downward (dir +1) triangle 14 wide, 8 high.
    fill_triangle(canvas, cx - 7.0f, cy - 4.0f * dir, cx + 7.0f, cy - 4.0f * dir, cx,
                  cy + 4.0f * dir, c);
}

static void arrow(Canvas& canvas, float cx, float cy, float dir, Rgb c) {
    // A left (dir -1) or right (dir +1) arrow: a shaft and a head.
    float tail = cx - 9.0f * dir;
    float neck = cx + 1.0f * dir;
    // With dir -1 the tail is at cx + 9 and the neck at cx - 1, so fmin and fmax put the box's
    // left edge first for either direction.
    fill_box(canvas, std::fmin(tail, neck), cy - 2.0f, std::fmax(tail, neck), cy + 2.0f, c);
    fill_triangle(canvas, cx + 9.0f * dir, cy, neck, cy - 7.0f, neck, cy + 7.0f, c);
}

// The face is opened and closed again within the call. If the font cannot be opened, the button
// stays without a mark and the caller is not told.
static void help_mark(Canvas& canvas, float cx, float cy, Rgb c) {
    TypeFace bold;
    if (!open_face(bold, DEJAVU_SANS_BOLD, 19)) return;
    int32_t w = measure_text(bold, "?");
    // Half the measured width to the left centres the mark; the baseline lies 7 pixels below the
    // centre.
    draw_text(canvas, bold, "?", int32_t(cx) - w / 2, int32_t(cy) + 7, c, 1.0f);
    close_face(bold);
}

static void play_icon(Canvas& canvas, float cx, float cy, Rgb c) {
    fill_triangle(canvas, cx - 9.0f, cy - 7.0f, cx - 9.0f, cy + 7.0f, cx + 2.0f, cy, c);
    fill_box(canvas, cx + 4.0f, cy - 6.0f, cx + 7.0f, cy + 6.0f, c);
    fill_box(canvas, cx + 9.0f, cy - 6.0f, cx + 12.0f, cy + 6.0f, c);
}

// The shapes touch: the second triangle starts at the first one's tip, cx - 1, and the bar at the
// second one's tip, cx + 8.
static void next_icon(Canvas& canvas, float cx, float cy, Rgb c) {
    fill_triangle(canvas, cx - 10.0f, cy - 7.0f, cx - 10.0f, cy + 7.0f, cx - 1.0f, cy, c);
    fill_triangle(canvas, cx - 1.0f, cy - 7.0f, cx - 1.0f, cy + 7.0f, cx + 8.0f, cy, c);
    fill_box(canvas, cx + 8.0f, cy - 7.0f, cx + 11.0f, cy + 7.0f, c);
}

// Painted from the outside in, since each smaller disc covers part of the one before it: the full
// disc, a faint ring of the face colour, then the hole.
static void disc_icon(Canvas& canvas, float cx, float cy, Rgb c, Rgb hole) {
    fill_disc(canvas, cx, cy, 9.0f, c, 1.0f);
    fill_disc(canvas, cx, cy, 5.0f, hole, 0.35f);
    fill_disc(canvas, cx, cy, 2.2f, hole, 1.0f);
}

static void end_icon(Canvas& canvas, float cx, float cy, Rgb c) {
    stroke_line(canvas, cx - 7.0f, cy - 7.0f, cx + 7.0f, cy + 7.0f, 3.2f, c);
    stroke_line(canvas, cx + 7.0f, cy - 7.0f, cx - 7.0f, cy + 7.0f, 3.2f, c);
}

void paint_icon(Canvas& canvas, int k, float cx, float cy, Rgb c, Rgb back) {
    switch (k) {
        case 0: end_icon(canvas, cx, cy, c); break;
        case 1: help_mark(canvas, cx, cy, c); break;
        case 2: chevron(canvas, cx, cy, -1.0f, c); break;
        case 3: chevron(canvas, cx, cy, 1.0f, c); break;
        // The two chevrons are 8 high and their centres 8 apart, so one's tip meets the other's
        // flat side at cy and the pair is 16 high.
        case 4: chevron(canvas, cx, cy - 4.0f, -1.0f, c); chevron(canvas, cx, cy + 4.0f, -1.0f, c); break;
        case 5: chevron(canvas, cx, cy - 4.0f, 1.0f, c); chevron(canvas, cx, cy + 4.0f, 1.0f, c); break;
        case 6: arrow(canvas, cx, cy, -1.0f, c); break;
        case 7: arrow(canvas, cx, cy, 1.0f, c); break;
        case 8: play_icon(canvas, cx, cy, c); break;
        case 9: next_icon(canvas, cx, cy, c); break;
        // Every k outside 0 to 9 lands here, and only this icon uses the face colour.
        default: disc_icon(canvas, cx, cy, c, back); break;
    }
}

void power_icon(Canvas& canvas, float cx, float cy, Rgb c) {
    // The ring: pixels between radius 5.5 and 8, except a gap of 70 degrees
    // around the top; 4 x 4 samples per pixel give the soft edge.
    for (int32_t y = int32_t(cy) - 10; y <= int32_t(cy) + 10; ++y) {
        for (int32_t x = int32_t(cx) - 10; x <= int32_t(cx) + 10; ++x) {
            int hits = 0;
            for (int s = 0; s < 16; ++s) {
                // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in each direction,
                // measured from the icon's centre.
                float px = float(x) + (float(s % 4) + 0.5f) / 4.0f - cx;
                float py = float(y) + (float(s / 4) + 0.5f) / 4.0f - cy;
                float r = std::hypot(px, py);
                // With these arguments atan2 gives the angle from straight up, so 0.61 radians,
                // about 35 degrees, counts to either side.
                bool gap = py < 0.0f && std::fabs(std::atan2(px, -py)) < 0.61f;
                hits += (r >= 5.5f && r <= 8.0f && !gap) ? 1 : 0;
            }
            blend_rgb(canvas, x, y, c, float(hits) / 16.0f);
        }
    }
    // The bar starts above the ring's outer radius of 8 and ends inside it. At the inner radius
    // the gap is about 6.3 pixels wide, so the 2.5 pixel bar leaves nearly 2 free on each side.
    fill_box(canvas, cx - 1.25f, cy - 9.5f, cx + 1.25f, cy - 1.0f, c);
}
