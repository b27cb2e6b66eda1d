// scale_picture's arithmetic written plainly, step by step as the rule reads:
// each output sample's position advanced by the step, its source samples and
// weights worked out on the spot. The width pass walks each row, the height
// pass walks whole rows too (each output row a weighted sum of source rows).
// The tests hold scale_picture to it pixel for pixel; the picture benchmark
// measures scale_picture against it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

inline void add_weighted(Channels& sum, Pixel s, float weight) {
    sum.c[0] += weight * float((s >> 24) & 0xFF);
    sum.c[1] += weight * float((s >> 16) & 0xFF);
    sum.c[2] += weight * float((s >> 8) & 0xFF);
    sum.c[3] += weight * float(s & 0xFF);
}

// Truncates each channel toward zero; rounding can leave a mean a hair above
// 255, which stays 255.
inline Pixel pack_channels(const Channels& sum, float divisor) {
    Pixel out = 0;
    for (int k = 0; k < 4; ++k) {
        float v = sum.c[k] / divisor;
        uint32_t byte = v <= 0 ? 0 : v >= 255 ? 255 : uint32_t(v);
        out = (out << 8) | byte;
    }
    return out;
}

// ---------------------------------------------------------------------------
// 2. The width pass: one row, shrinking or growing
// ---------------------------------------------------------------------------

// Area average of L samples into N < L results, step = L / N. Output i covers
// the source span [i * step, (i + 1) * step): the rest of sample p = trunc(pos)
// with weight w0 = 1 - (pos - p), whole samples after it, then the part rem
// of the last one. Example, L = 3, N = 2, step 1.5, red 0, 90, 180:
//   d[0] = (1 * 0 + 0.5 * 90) / 1.5 = 30, d[1] = (0.5 * 90 + 1 * 180) / 1.5 = 150.
// Rounding can leave a sliver of weight for a sample past s[L - 1]; such a
// sample is never read.
void shrink_row(const Pixel* s, int32_t length, Pixel* d, int32_t n) {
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
        d[i] = pack_channels(sum, step);
    }
}

// Linear interpolation of L samples into N > L results, step = (L - 1) / N,
// so the last result lies short of s[L - 1]. Where pos falls exactly on a
// sample (always for i = 0) all 32 bits are copied. Example, L = 2, N = 4,
// red 0 and 200, step 0.25: 0, 50, 100, 150.
void grow_row(const Pixel* s, int32_t length, Pixel* d, int32_t n) {
    float step = float(length - 1) / float(n);
    float pos = 0;
    for (int32_t i = 0; i < n; ++i, pos += step) {
        int32_t p = int32_t(pos);
        if (p >= length - 1) {
            d[i] = s[length - 1];
        } else if (pos == float(p)) {
            d[i] = s[p];
        } else {
            float f = pos - float(p);
            Channels sum;
            add_weighted(sum, s[p], 1 - f);
            add_weighted(sum, s[p + 1], f);
            d[i] = pack_channels(sum, 1);
        }
    }
}

// ---------------------------------------------------------------------------
// 3. The height pass: whole rows, shrinking or growing
// ---------------------------------------------------------------------------

// The shrinking rule along columns: output row i sums source rows p, p + 1,
// ... with the weights of shrink_row, one sum per column.
void shrink_rows(const Pixel* in, int32_t width, int32_t height, Pixel* out, int32_t n) {
    std::vector<Channels> sums(static_cast<size_t>(width));
    auto add_row = [&](int32_t r, float weight) {
        const Pixel* row = in + size_t(r) * size_t(width);
        for (int32_t x = 0; x < width; ++x) add_weighted(sums[size_t(x)], row[x], weight);
    };
    float step = float(height) / float(n);
    float pos = 0;
    for (int32_t i = 0; i < n; ++i, pos += step) {
        int32_t p = int32_t(pos);
        if (p > height - 1) p = height - 1;
        float w0 = 1 - (pos - float(p));
        std::fill(sums.begin(), sums.end(), Channels{});
        add_row(p, w0);
        float rem = step - w0;
        int32_t j = 1;
        while (rem > 1 && p + j < height) {
            add_row(p + j, 1);
            j += 1;
            rem -= 1;
        }
        if (rem > 0 && p + j < height) add_row(p + j, rem);
        Pixel* d = out + size_t(i) * size_t(width);
        for (int32_t x = 0; x < width; ++x) d[x] = pack_channels(sums[size_t(x)], step);
    }
}

// The growing rule along columns: output row i mixes source rows p and p + 1
// by f = pos - p, or copies row p where pos falls on it.
void grow_rows(const Pixel* in, int32_t width, int32_t height, Pixel* out, int32_t n) {
    float step = float(height - 1) / float(n);
    float pos = 0;
    for (int32_t i = 0; i < n; ++i, pos += step) {
        int32_t p = int32_t(pos);
        Pixel* d = out + size_t(i) * size_t(width);
        const Pixel* a = in + size_t(p < height - 1 ? p : height - 1) * size_t(width);
        if (p >= height - 1 || pos == float(p)) {
            std::memcpy(d, a, size_t(width) * sizeof(Pixel));
            continue;
        }
        const Pixel* b = a + width;
        float f = pos - float(p);
        for (int32_t x = 0; x < width; ++x) {
            Channels sum;
            add_weighted(sum, a[x], 1 - f);
            add_weighted(sum, b[x], f);
            d[x] = pack_channels(sum, 1);
        }
    }
}

// ---------------------------------------------------------------------------
// 4. The two passes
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
        const Pixel* row = picture.pixels + size_t(y) * size_t(width);
        Pixel* out = fresh.pixels + size_t(y) * size_t(n);
        if (width == 0) std::fill(out, out + n, Pixel(0));  // no samples: 0 pixels
        else if (n < width) shrink_row(row, width, out, n);
        else grow_row(row, width, out, n);
    }
    keep_pixels(picture, fresh, n, height);
}

void reference_scale_height(Picture& picture, int32_t n) {
    if (picture.empty() || n == picture.height) return;
    if (!pass_allowed(picture, picture.width, n)) return;
    Picture fresh;
    fresh.allocate(picture.width, n);
    if (picture.height == 0) std::fill(fresh.pixels, fresh.pixels + size_t(picture.width) * size_t(n), Pixel(0));
    else if (n < picture.height) shrink_rows(picture.pixels, picture.width, picture.height, fresh.pixels, n);
    else grow_rows(picture.pixels, picture.width, picture.height, fresh.pixels, n);
    keep_pixels(picture, fresh, picture.width, n);
}

void reference_scale_picture(Picture& picture, int32_t w, int32_t h) {
    reference_scale_width(picture, w);
    reference_scale_height(picture, h);
}
