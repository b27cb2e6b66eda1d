/*
 * Works out where a frame of one size lies inside an output of another, and turns an output
 * position back into a frame pixel. The fit picks one factor for both axes and hands the scaled
 * size to a helper that centres it; the resulting Viewport is what the pointer mapping later
 * divides by. The window's opening size reuses the same fit, while the two desktop-scale helpers
 * stand apart from it. Nothing is kept between calls.
 */
#include "platform/viewport.h"

#include <cmath>
#include <cstdlib>

namespace {

Viewport centred(int32_t width, int32_t height, int32_t out_width, int32_t out_height, bool nearest) {
    Viewport v;
    v.width = width;
    v.height = height;
    // An odd remainder leaves the extra pixel on the right or bottom: a width of 795 in 800 leaves
    // 5, so x is 2 and 3 columns stay free on the right.
    v.x = (out_width - width) / 2;
    v.y = (out_height - height) / 2;
    v.nearest = nearest;
    return v;
}

int32_t limit(int64_t value, int32_t last) {
    if (value < 0) return 0;
    if (value > last) return last;
    return int32_t(value);
}

}  // namespace

Viewport fit_viewport(int32_t frame_width, int32_t frame_height, int32_t out_width, int32_t out_height,
                      bool whole_multiples) {
    if (frame_width <= 0 || frame_height <= 0 || out_width <= 0 || out_height <= 0) return Viewport{};
    int32_t whole_x = out_width / frame_width, whole_y = out_height / frame_height;
    int32_t whole = whole_x < whole_y ? whole_x : whole_y;
    if (whole >= 1 && whole_multiples)
        return centred(frame_width * whole, frame_height * whole, out_width, out_height, true);
    // The side that limits the factor fills the output; the other follows
    // from the aspect, rounded down. Cross-multiplied to stay exact:
    // out_width / frame_width <= out_height / frame_height.
    int64_t fw = frame_width, fh = frame_height;
    // For 800 x 600 in 1280 x 1024 this compares 1280 * 600 = 768000 with 1024 * 800 = 819200: the
    // width limits, and the height becomes 768000 / 800 = 960.
    if (int64_t(out_width) * fh <= int64_t(out_height) * fw) {
        int32_t height = int32_t(int64_t(out_width) * fh / fw);
        bool is_whole = out_width % frame_width == 0 && height == frame_height * (out_width / frame_width);
        // A very flat frame can round down to nothing: 1000 x 1 in 500 x 500 gives 500 * 1 / 1000
        // = 0, which is raised to 1.
        return centred(out_width, height < 1 ? 1 : height, out_width, out_height, is_whole);
    }
    int32_t width = int32_t(int64_t(out_height) * fw / fh);
    bool is_whole = out_height % frame_height == 0 && width == frame_width * (out_height / frame_height);
    return centred(width < 1 ? 1 : width, out_height, out_width, out_height, is_whole);
}

// With the frame 800 wide shown 1280 wide at x = 0, output column 1279 is
// frame column 1279 * 800 / 1280 = 799, column 2 is frame column 1.
void viewport_to_frame(const Viewport& viewport, int32_t frame_width, int32_t frame_height, int32_t& x,
                       int32_t& y) {
    // An empty viewport has no factor to undo and would divide by zero below, so the position is
    // only limited to the frame.
    if (viewport.width <= 0 || viewport.height <= 0) {
        x = limit(x, frame_width - 1);
        y = limit(y, frame_height - 1);
        return;
    }
    int64_t dx = int64_t(x) - viewport.x, dy = int64_t(y) - viewport.y;
    // Positions left of or above the frame round toward minus infinity and
    // are then limited to 0.
    int64_t fx = dx < 0 ? -1 : dx * frame_width / viewport.width;
    int64_t fy = dy < 0 ? -1 : dy * frame_height / viewport.height;
    x = limit(fx, frame_width - 1);
    y = limit(fy, frame_height - 1);
}

void fit_inside(int32_t frame_width, int32_t frame_height, int32_t max_width, int32_t max_height,
                int32_t& width, int32_t& height) {
    width = frame_width;
    height = frame_height;
    if (frame_width <= 0 || frame_height <= 0 || max_width <= 0 || max_height <= 0) return;
    if (frame_width <= max_width && frame_height <= max_height) return;
    Viewport v = fit_viewport(frame_width, frame_height, max_width, max_height, false);
    width = v.width;
    height = v.height;
}

int32_t whole_scale(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    // The negated comparison refuses NaN as well. From 0.5 upward rounding gives at least 1, so 0
    // stays free to mean no usable scale.
    if (end == text || !(value >= 0.5) || value > 64.0) return 0;
    return int32_t(std::floor(value + 0.5));
}

int32_t fitting_scale(int32_t scale, int32_t frame_width, int32_t frame_height, int32_t max_width,
                      int32_t max_height) {
    // With scale 3 and 800 x 600 in 1920 x 1080, 3 fails on the width (2400), 2 on the height
    // (1200), and 1 is returned.
    int32_t k = scale < 1 ? 1 : scale;
    while (k > 1 && (int64_t(frame_width) * k > max_width || int64_t(frame_height) * k > max_height)) --k;
    return k;
}
