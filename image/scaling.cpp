// In-place resampling of pictures: an area average when a line shrinks, a
// linear interpolation between neighbours when it grows. All four bytes of a
// Pixel, the top byte included, are resampled alike; each channel is computed
// in single precision and truncated toward zero.
//
// Contents
//   1. Channels
//   2. One line's plan: shrinking and growing
//   3. Applying a plan along a row, and to whole rows
//   4. The two passes
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image.h"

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
// 2. One line's plan: which samples each output takes, and their weights
// ---------------------------------------------------------------------------

// Output i of a line reads `count` samples from s[first]: the first with
// weight w_first, the middle ones with weight 1 and, when `has_last`, the
// last with weight w_last; the sum is divided by `divisor`. A `copy`
// output is s[first] with all 32 bits. The plan depends only on the
// lengths, so one plan serves every row or column of a pass, and the
// weights are exactly those the step-by-step rule computes for each line.
struct Tap {
    int32_t first = 0;
    int32_t middle = 0;  // samples of weight 1 after the first
    float w_first = 0;
    float w_last = 0;
    bool has_last = false;
    bool copy = false;
};

struct LinePlan {
    std::vector<Tap> taps;
    float divisor = 1;
};

// Area average of L samples into N < L results, step = L / N. Output i covers
// the source span [i * step, (i + 1) * step): the rest of sample p = trunc(pos)
// with weight w0 = 1 - (pos - p), whole samples after it, then the part rem
// of the last one. Example, L = 3, N = 2, step 1.5, red 0, 90, 180:
//   d[0] = (1 * 0 + 0.5 * 90) / 1.5 = 30, d[1] = (0.5 * 90 + 1 * 180) / 1.5 = 150.
// Rounding can leave a sliver of weight for a sample past s[L - 1]; such a
// sample is never read.
LinePlan plan_shrink(int32_t length, int32_t n) {
    LinePlan plan;
    plan.taps.resize(size_t(n));
    float step = float(length) / float(n);
    plan.divisor = step;
    float pos = 0;
    for (int32_t i = 0; i < n; ++i, pos += step) {
        Tap& tap = plan.taps[size_t(i)];
        int32_t p = int32_t(pos);
        if (p > length - 1) p = length - 1;
        tap.first = p;
        tap.w_first = 1 - (pos - float(p));
        float rem = step - tap.w_first;
        int32_t j = 1;
        while (rem > 1 && p + j < length) {
            j += 1;
            rem -= 1;
        }
        tap.middle = j - 1;
        tap.has_last = rem > 0 && p + j < length;
        tap.w_last = rem;
    }
    return plan;
}

// Linear interpolation of L samples into N > L results, step = (L - 1) / N,
// so the last result lies short of s[L - 1]. Where pos falls exactly on a
// sample (always for i = 0) all 32 bits are copied. Example, L = 2, N = 4,
// red 0 and 200, step 0.25: 0, 50, 100, 150.
LinePlan plan_grow(int32_t length, int32_t n) {
    LinePlan plan;
    plan.taps.resize(size_t(n));
    float step = float(length - 1) / float(n);
    float pos = 0;
    for (int32_t i = 0; i < n; ++i, pos += step) {
        Tap& tap = plan.taps[size_t(i)];
        int32_t p = int32_t(pos);
        if (p >= length - 1) {
            tap.first = length - 1;
            tap.copy = true;
        } else if (pos == float(p)) {
            tap.first = p;
            tap.copy = true;
        } else {
            float f = pos - float(p);
            tap.first = p;
            tap.w_first = 1 - f;
            tap.w_last = f;
            tap.has_last = true;
        }
    }
    return plan;
}

LinePlan plan_line(int32_t length, int32_t n) { return n < length ? plan_shrink(length, n) : plan_grow(length, n); }

// ---------------------------------------------------------------------------
// 3. Applying a plan: along a row, and to whole rows at once
// ---------------------------------------------------------------------------

// Growing divides by 1: a division the compiler can drop when it sees the
// constant, since x / 1 is x for every float. Unit selects that form.
template <bool Unit>
inline Pixel pack_sum(const Channels& sum, float divisor) {
    return pack_channels(sum, Unit ? 1.0f : divisor);
}

// Output `tap` of the row s.
template <bool Unit>
inline Pixel apply_tap(const Tap& tap, const Pixel* s, float divisor) {
    if (tap.copy) return s[tap.first];
    Channels sum;
    add_weighted(sum, s[tap.first], tap.w_first);
    const Pixel* q = s + tap.first + 1;
    for (int32_t j = 0; j < tap.middle; ++j) add_weighted(sum, q[j], 1);
    if (tap.has_last) add_weighted(sum, q[tap.middle], tap.w_last);
    return pack_sum<Unit>(sum, divisor);
}

template <bool Unit>
void resample_row_as(const LinePlan& plan, const Pixel* s, Pixel* d) {
    for (size_t i = 0; i < plan.taps.size(); ++i) d[i] = apply_tap<Unit>(plan.taps[i], s, plan.divisor);
}

void resample_row(const LinePlan& plan, const Pixel* s, Pixel* d) {
    (plan.divisor == 1.0f ? resample_row_as<true> : resample_row_as<false>)(plan, s, d);
}

// Output row `tap` of a picture `width` wide: every column of it at once,
// the source rows added in the order a single column adds them, so each
// pixel gets exactly the sums of the step-by-step rule. `sums` holds one
// Channels per column.
template <bool Unit>
void resample_rows_as(const Tap& tap, const Pixel* source, size_t width, float divisor, std::vector<Channels>& sums,
                      Pixel* d) {
    const Pixel* row = source + size_t(tap.first) * width;
    if (tap.copy) {
        for (size_t x = 0; x < width; ++x) d[x] = row[x];
        return;
    }
    if (tap.middle == 0 && tap.has_last) {
        // Two rows, the whole of growing and the common case of shrinking
        // by less than two.
        const Pixel* next = row + width;
        for (size_t x = 0; x < width; ++x) {
            Channels sum;
            add_weighted(sum, row[x], tap.w_first);
            add_weighted(sum, next[x], tap.w_last);
            d[x] = pack_sum<Unit>(sum, divisor);
        }
        return;
    }
    for (size_t x = 0; x < width; ++x) {
        sums[x] = Channels{};
        add_weighted(sums[x], row[x], tap.w_first);
    }
    for (int32_t j = 1; j <= tap.middle; ++j) {
        const Pixel* r = row + size_t(j) * width;
        for (size_t x = 0; x < width; ++x) add_weighted(sums[x], r[x], 1);
    }
    if (tap.has_last) {
        const Pixel* r = row + size_t(tap.middle + 1) * width;
        for (size_t x = 0; x < width; ++x) add_weighted(sums[x], r[x], tap.w_last);
    }
    for (size_t x = 0; x < width; ++x) d[x] = pack_sum<Unit>(sums[x], divisor);
}

void resample_rows(const Tap& tap, const Pixel* source, size_t width, float divisor, std::vector<Channels>& sums,
                   Pixel* d) {
    (divisor == 1.0f ? resample_rows_as<true> : resample_rows_as<false>)(tap, source, width, divisor, sums, d);
}

// ---------------------------------------------------------------------------
// 4. The two passes
// ---------------------------------------------------------------------------

// False when the pass cannot run: the source is empty (nothing is made) or
// the new size is negative or too large (`out` is left empty).
bool pass_allowed(const Picture& source, int32_t new_width, int32_t new_height) {
    return !source.empty() && picture_size_ok(new_width, new_height);
}

// Replaces the picture's pixels by `fresh`, which it then owns.
void keep_pixels(Picture& picture, Picture& fresh) {
    picture.release();
    picture.pixels = fresh.pixels;
    picture.owns_pixels = true;
    picture.width = fresh.width;
    picture.height = fresh.height;
    picture.has_alpha = fresh.has_alpha;
    fresh.owns_pixels = false;
    fresh.pixels = nullptr;
}

// Empties `out`, then, when the pass may run, gives it width x height pixels
// (contents undefined) and the source's alpha flag; false when it may not.
bool begin_pass(const Picture& source, int32_t width, int32_t height, Picture& out) {
    out.release();
    if (!pass_allowed(source, width, height)) return false;
    out.allocate(width, height);
    out.width = width;
    out.height = height;
    out.has_alpha = source.has_alpha;
    return true;
}

}  // namespace

void scale_width_into(const Picture& source, int32_t n, Picture& out) {
    if (!begin_pass(source, n, source.height, out)) return;
    int32_t width = source.width;
    int32_t height = source.height;
    if (width == 0) {
        std::fill(out.pixels, out.pixels + size_t(n) * size_t(height), Pixel(0));
        return;
    }
    if (height == 0) return;  // no rows: no plan to make
    LinePlan plan = plan_line(width, n);
    for (int32_t y = 0; y < height; ++y)
        resample_row(plan, source.pixels + size_t(y) * size_t(width), out.pixels + size_t(y) * size_t(n));
}

// Row by row: each output row is made from whole source rows, so the pass
// reads and writes memory in order.
void scale_height_into(const Picture& source, int32_t n, Picture& out) {
    if (!begin_pass(source, source.width, n, out)) return;
    int32_t width = source.width;
    int32_t height = source.height;
    if (height == 0) {
        std::fill(out.pixels, out.pixels + size_t(width) * size_t(n), Pixel(0));
        return;
    }
    if (width == 0) return;  // no columns: no plan to make
    LinePlan plan = plan_line(height, n);
    std::vector<Channels> sums(static_cast<size_t>(width));
    for (int32_t i = 0; i < n; ++i)
        resample_rows(plan.taps[size_t(i)], source.pixels, size_t(width), plan.divisor, sums,
                      out.pixels + size_t(i) * size_t(width));
}

int64_t scaling_plan_bytes(int32_t n) { return n > 0 ? int64_t(n) * int64_t(sizeof(Tap)) : 0; }

void scale_width(Picture& picture, int32_t n) {
    if (picture.empty() || n == picture.width) return;
    Picture fresh;
    scale_width_into(picture, n, fresh);
    if (fresh.empty()) picture.release();
    else keep_pixels(picture, fresh);
}

void scale_height(Picture& picture, int32_t n) {
    if (picture.empty() || n == picture.height) return;
    Picture fresh;
    scale_height_into(picture, n, fresh);
    if (fresh.empty()) picture.release();
    else keep_pixels(picture, fresh);
}

void scale_picture(Picture& picture, int32_t w, int32_t h) {
    scale_width(picture, w);
    scale_height(picture, h);
}
