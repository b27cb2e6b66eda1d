// scale_picture's arithmetic written plainly: the one-dimensional rule along
// rows and then along columns, each output sample a list of source samples
// and weights worked out once per line position, both passes walking rows.
// The tests hold scale_picture to it pixel for pixel; the picture benchmark
// measures scale_picture against it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image.h"
#include "tests/support/scaling_reference.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Channels
// ---------------------------------------------------------------------------

struct Channels {
    float c[4] = {0, 0, 0, 0};  // A, R, G, B
};

void add_weighted(Channels& sum, Pixel s, float weight) {
    sum.c[0] += weight * float((s >> 24) & 0xFF);
    sum.c[1] += weight * float((s >> 16) & 0xFF);
    sum.c[2] += weight * float((s >> 8) & 0xFF);
    sum.c[3] += weight * float(s & 0xFF);
}

// Truncates each channel toward zero; rounding can leave a mean a hair above
// 255, which stays 255.
Pixel pack_channels(const Channels& sum, float divisor) {
    Pixel out = 0;
    for (int k = 0; k < 4; ++k) {
        float v = sum.c[k] / divisor;
        uint32_t byte = v <= 0 ? 0 : v >= 255 ? 255 : uint32_t(v);
        out = (out << 8) | byte;
    }
    return out;
}

// ---------------------------------------------------------------------------
// 2. One line position: shrinking and growing
// ---------------------------------------------------------------------------

// How one output sample is made: all 32 bits of source sample `first`
// copied, or samples first, first + 1, ... weighted in that order and
// divided by `divisor`.
struct Tap {
    int32_t first = 0;
    bool copy = false;
    float divisor = 1;
    std::vector<float> weights;
};

// Area average of L samples into N < L results, step = L / N. Output i covers
// the source span [i * step, (i + 1) * step): the rest of sample p = trunc(pos)
// with weight w0 = 1 - (pos - p), whole samples after it, then the part rem
// of the last one. Example, L = 3, N = 2, step 1.5, red 0, 90, 180:
//   d[0] = (1 * 0 + 0.5 * 90) / 1.5 = 30, d[1] = (0.5 * 90 + 1 * 180) / 1.5 = 150.
// Rounding can leave a sliver of weight for a sample past s[L - 1]; such a
// sample is never read.
std::vector<Tap> shrink_taps(int32_t length, int32_t n) {
    std::vector<Tap> taps(static_cast<size_t>(n));
    float step = float(length) / float(n);
    float pos = 0;
    for (int32_t i = 0; i < n; ++i, pos += step) {
        Tap& t = taps[size_t(i)];
        int32_t p = int32_t(pos);
        if (p > length - 1) p = length - 1;
        float w0 = 1 - (pos - float(p));
        t.first = p;
        t.divisor = step;
        t.weights.push_back(w0);
        float rem = step - w0;
        int32_t j = 1;
        while (rem > 1 && p + j < length) {
            t.weights.push_back(1);
            j += 1;
            rem -= 1;
        }
        if (rem > 0 && p + j < length) t.weights.push_back(rem);
    }
    return taps;
}

// Linear interpolation of L samples into N > L results, step = (L - 1) / N,
// so the last result lies short of s[L - 1]. Where pos falls exactly on a
// sample (always for i = 0) all 32 bits are copied. Example, L = 2, N = 4,
// red 0 and 200, step 0.25: 0, 50, 100, 150.
std::vector<Tap> grow_taps(int32_t length, int32_t n) {
    std::vector<Tap> taps(static_cast<size_t>(n));
    float step = float(length - 1) / float(n);
    float pos = 0;
    for (int32_t i = 0; i < n; ++i, pos += step) {
        Tap& t = taps[size_t(i)];
        int32_t p = int32_t(pos);
        t.copy = p >= length - 1 || pos == float(p);
        t.first = p >= length - 1 ? length - 1 : p;
        if (t.copy) continue;
        float f = pos - float(p);
        t.weights = {1 - f, f};
    }
    return taps;
}

// The taps of a line of `length` samples resampled into n results. A line
// with no samples (a picture of width or height 0) gives 0 pixels: no
// weights.
std::vector<Tap> line_taps(int32_t length, int32_t n) {
    if (length == 0) return std::vector<Tap>(static_cast<size_t>(n));
    return n < length ? shrink_taps(length, n) : grow_taps(length, n);
}

// One output sample from the line whose sample k is at s[k * stride].
Pixel apply(const Tap& t, const Pixel* s, size_t stride) {
    if (t.copy) return s[size_t(t.first) * stride];
    Channels sum;
    for (size_t k = 0; k < t.weights.size(); ++k) add_weighted(sum, s[(size_t(t.first) + k) * stride], t.weights[k]);
    return pack_channels(sum, t.divisor);
}

// ---------------------------------------------------------------------------
// 3. The two passes
// ---------------------------------------------------------------------------

// False when the pass cannot run: the picture is empty (it stays empty) or
// the new size is negative or too large (the picture is released).
bool pass_allowed(Picture& picture, int32_t new_width, int32_t new_height) {
    if (picture.empty()) return false;
    if (picture_size_ok(new_width, new_height)) return true;
    picture.release();
    return false;
}

// Replaces the picture's pixels by `fresh`, which it then owns.
void keep_pixels(Picture& picture, Picture& fresh, int32_t width, int32_t height) {
    picture.release();
    picture.pixels = fresh.pixels;
    picture.owns_pixels = true;
    picture.width = width;
    picture.height = height;
    fresh.owns_pixels = false;
    fresh.pixels = nullptr;
}

}  // namespace

void reference_scale_width(Picture& picture, int32_t n) {
    if (picture.empty() || n == picture.width) return;
    if (!pass_allowed(picture, n, picture.height)) return;
    int32_t width = picture.width;
    int32_t height = picture.height;
    std::vector<Tap> taps = line_taps(width, n);
    Picture fresh;
    fresh.allocate(n, height);
    for (int32_t y = 0; y < height; ++y) {
        const Pixel* row = picture.pixels + size_t(y) * size_t(width);
        Pixel* out = fresh.pixels + size_t(y) * size_t(n);
        for (int32_t i = 0; i < n; ++i) out[i] = apply(taps[size_t(i)], row, 1);
    }
    keep_pixels(picture, fresh, n, height);
}

void reference_scale_height(Picture& picture, int32_t n) {
    if (picture.empty() || n == picture.height) return;
    if (!pass_allowed(picture, picture.width, n)) return;
    int32_t width = picture.width;
    std::vector<Tap> taps = line_taps(picture.height, n);
    Picture fresh;
    fresh.allocate(width, n);
    for (int32_t i = 0; i < n; ++i) {
        Pixel* out = fresh.pixels + size_t(i) * size_t(width);
        for (int32_t x = 0; x < width; ++x) out[x] = apply(taps[size_t(i)], picture.pixels + size_t(x), size_t(width));
    }
    keep_pixels(picture, fresh, width, n);
}

void reference_scale_picture(Picture& picture, int32_t w, int32_t h) {
    reference_scale_width(picture, w);
    reference_scale_height(picture, h);
}
