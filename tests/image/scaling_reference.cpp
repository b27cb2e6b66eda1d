// scale_picture as it was before its passes walked rows: the same
// one-dimensional rule along rows and then along columns, the vertical pass
// reading and writing one column at a time.
#include <cstddef>
#include <cstdint>

#include "image/image.h"
#include "tests/image/image_references.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Channels
// ---------------------------------------------------------------------------

// A line of samples inside a pixel array: sample k is at base[k * stride].
struct Line {
    const Pixel* base;
    size_t stride;
    const Pixel& operator[](int32_t k) const { return base[size_t(k) * stride]; }
};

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
// 2. One line: shrinking and growing
// ---------------------------------------------------------------------------

// Area average of L samples into N < L results, step = L / N. Output i covers
// the source span [i * step, (i + 1) * step): the rest of sample p = trunc(pos)
// with weight w0 = 1 - (pos - p), whole samples after it, then the part rem
// of the last one. Example, L = 3, N = 2, step 1.5, red 0, 90, 180:
//   d[0] = (1 * 0 + 0.5 * 90) / 1.5 = 30, d[1] = (0.5 * 90 + 1 * 180) / 1.5 = 150.
// Rounding can leave a sliver of weight for a sample past s[L - 1]; such a
// sample is never read.
void shrink_line(Line s, int32_t length, Pixel* d, size_t d_stride, int32_t n) {
    float step = float(length) / float(n);
    float pos = 0;
    for (int32_t i = 0; i < n; ++i, pos += step) {
        int32_t p = int32_t(pos);
        if (p > length - 1) p = length - 1;
        float w0 = 1 - (pos - float(p));
        Channels sum;
        add_weighted(sum, s[p], w0);
        float rem = step - w0;
        int32_t j = 1;
        while (rem > 1 && p + j < length) {
            add_weighted(sum, s[p + j], 1);
            j += 1;
            rem -= 1;
        }
        if (rem > 0 && p + j < length) add_weighted(sum, s[p + j], rem);
        d[size_t(i) * d_stride] = pack_channels(sum, step);
    }
}

// Linear interpolation of L samples into N > L results, step = (L - 1) / N,
// so the last result lies short of s[L - 1]. Where pos falls exactly on a
// sample (always for i = 0) all 32 bits are copied. Example, L = 2, N = 4,
// red 0 and 200, step 0.25: 0, 50, 100, 150.
void grow_line(Line s, int32_t length, Pixel* d, size_t d_stride, int32_t n) {
    float step = float(length - 1) / float(n);
    float pos = 0;
    for (int32_t i = 0; i < n; ++i, pos += step) {
        int32_t p = int32_t(pos);
        Pixel out;
        if (p >= length - 1) {
            out = s[length - 1];
        } else if (pos == float(p)) {
            out = s[p];
        } else {
            float f = pos - float(p);
            Channels sum;
            add_weighted(sum, s[p], 1 - f);
            add_weighted(sum, s[p + 1], f);
            out = pack_channels(sum, 1);
        }
        d[size_t(i) * d_stride] = out;
    }
}

// Resamples one line of `length` samples into n results. A line with no
// samples (a picture of width or height 0) gives 0 pixels.
void resample_line(Line s, int32_t length, Pixel* d, size_t d_stride, int32_t n) {
    if (length == 0) {
        for (int32_t i = 0; i < n; ++i) d[size_t(i) * d_stride] = 0;
    } else if (n < length) {
        shrink_line(s, length, d, d_stride, n);
    } else {
        grow_line(s, length, d, d_stride, n);
    }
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
    Picture fresh;
    fresh.allocate(n, height);
    for (int32_t y = 0; y < height; ++y) {
        Line row{picture.pixels + size_t(y) * size_t(width), 1};
        resample_line(row, width, fresh.pixels + size_t(y) * size_t(n), 1, n);
    }
    keep_pixels(picture, fresh, n, height);
}

void reference_scale_height(Picture& picture, int32_t n) {
    if (picture.empty() || n == picture.height) return;
    if (!pass_allowed(picture, picture.width, n)) return;
    int32_t width = picture.width;
    int32_t height = picture.height;
    Picture fresh;
    fresh.allocate(width, n);
    for (int32_t x = 0; x < width; ++x) {
        Line column{picture.pixels + size_t(x), size_t(width)};
        resample_line(column, height, fresh.pixels + size_t(x), size_t(width), n);
    }
    keep_pixels(picture, fresh, width, n);
}

void reference_scale_picture(Picture& picture, int32_t w, int32_t h) {
    reference_scale_width(picture, w);
    reference_scale_height(picture, h);
}
