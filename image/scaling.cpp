// In-place resampling of pictures: an area average when a line shrinks, a
// linear interpolation between neighbours when it grows. All four bytes of a
// Pixel, the top byte included, are resampled alike; each channel is computed
// in single precision and truncated toward zero.
//
// Contents
//   1. Channels
//   2. One line's plan: shrinking and growing
//   3. Applying a plan along a row, and to whole rows
//   4. The fast case: every output from at most two neighbouring samples
//   5. The two passes
//   6. One rectangle of a resampled picture
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image.h"
#include "platform/vector_clones.h"
#include "platform/memory.h"

namespace {

// Every output array is written whole as soon as it is given: its pages are
// made present at once (a frame-sized background at a width of 5000 is
// 75 MB, whose page faults one by one cost more than the resampling).
void allocate_for_writing(Picture& out, int32_t w, int32_t h) {
    out.allocate(w, h);
    prefault_for_writing(out.pixels, size_t(w) * size_t(h) * sizeof(Pixel));
}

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
// 4. The fast case: every output from at most two neighbouring samples
// ---------------------------------------------------------------------------

// Growing, and shrinking by less than two, read at most two neighbours per
// output. Such a line is resampled byte by byte in loops the compiler turns
// into vector code, with the very operations of the general case in their
// order: 0 + wa * a, then + wb * b, then / divisor, so every byte is the one
// the general case gives. An output of one sample takes b = a and wb = 0
// (adding +0 to a sum that is never -0 changes nothing), and a copy takes
// wa = 1: an integer times 1, divided by 1, truncates to itself. Bytes are
// channels alike, so their order in memory does not matter.
bool is_pair_line(const LinePlan& plan) {
    for (const Tap& tap : plan.taps)
        if (tap.middle != 0) return false;
    return true;
}

// Output i of a line: samples a[i] and b[i], their four bytes weighted by
// wa[4 i ..] and wb[4 i ..] (a pixel's weight once per byte, so that the
// blend is one loop over bytes).
struct PairLine {
    std::vector<int32_t> a, b;
    std::vector<float> wa, wb;
    float divisor = 1;
};

PairLine pair_line(const LinePlan& plan) {
    PairLine line;
    size_t n = plan.taps.size();
    line.a.resize(n);
    line.b.resize(n);
    line.wa.resize(n * 4);
    line.wb.resize(n * 4);
    line.divisor = plan.divisor;
    for (size_t i = 0; i < n; ++i) {
        const Tap& tap = plan.taps[i];
        line.a[i] = tap.first;
        line.b[i] = tap.has_last ? tap.first + 1 : tap.first;
        for (size_t c = 0; c < 4; ++c) {
            line.wa[i * 4 + c] = tap.copy ? 1.0f : tap.w_first;
            line.wb[i * 4 + c] = tap.has_last ? tap.w_last : 0.0f;
        }
    }
    return line;
}

// One channel. A weighted mean of bytes lies far inside the range of
// int32_t, so truncating first and clamping the integer gives what
// pack_channels gives (at or below 0 is 0, at or above 255 is 255), in a
// form that vectorises as saturating packs.
template <bool Unit>
inline uint8_t pair_channel(uint8_t x, uint8_t y, float wa, float wb, float divisor) {
    float sum = 0.0f;
    sum += wa * float(x);
    sum += wb * float(y);
    int32_t t = int32_t(Unit ? sum : sum / divisor);
    t = t < 0 ? 0 : t;
    return uint8_t(t > 255 ? 255 : t);
}

// One output row from two source rows, `count` bytes: the bulk of
// resampling a background, so built for wider vectors too where the
// processor has them.
WIDE_VECTOR_CLONES
void blend_rows_growing(const uint8_t* a, const uint8_t* b, size_t count, float wa, float wb, uint8_t* d) {
    for (size_t k = 0; k < count; ++k) d[k] = pair_channel<true>(a[k], b[k], wa, wb, 1.0f);
}

WIDE_VECTOR_CLONES
void blend_rows_shrinking(const uint8_t* a, const uint8_t* b, size_t count, float wa, float wb, float divisor,
                          uint8_t* d) {
    for (size_t k = 0; k < count; ++k) d[k] = pair_channel<false>(a[k], b[k], wa, wb, divisor);
}

template <bool Unit>
void blend_rows(const uint8_t* a, const uint8_t* b, size_t count, float wa, float wb, float divisor, uint8_t* d) {
    if (Unit) blend_rows_growing(a, b, count, wa, wb, d);
    else blend_rows_shrinking(a, b, count, wa, wb, divisor, d);
}

// `count` bytes, each from its two samples by its own two weights.
WIDE_VECTOR_CLONES
void blend_weighted_growing(const uint8_t* x, const uint8_t* y, const float* wa, const float* wb, size_t count,
                            uint8_t* out) {
    for (size_t k = 0; k < count; ++k) out[k] = pair_channel<true>(x[k], y[k], wa[k], wb[k], 1.0f);
}

WIDE_VECTOR_CLONES
void blend_weighted_shrinking(const uint8_t* x, const uint8_t* y, const float* wa, const float* wb, size_t count,
                              float divisor, uint8_t* out) {
    for (size_t k = 0; k < count; ++k) out[k] = pair_channel<false>(x[k], y[k], wa[k], wb[k], divisor);
}

// One row along its length: the two samples of every output gathered into
// `first` and `second` (n pixels each), then blended byte by byte.
template <bool Unit>
void blend_pairs(const PairLine& line, const Pixel* s, Pixel* first, Pixel* second, Pixel* d) {
    size_t n = line.a.size();
    for (size_t i = 0; i < n; ++i) {
        first[i] = s[line.a[i]];
        second[i] = s[line.b[i]];
    }
    const uint8_t* x = reinterpret_cast<const uint8_t*>(first);
    const uint8_t* y = reinterpret_cast<const uint8_t*>(second);
    uint8_t* out = reinterpret_cast<uint8_t*>(d);
    const float* wa = line.wa.data();
    const float* wb = line.wb.data();
    if (Unit) blend_weighted_growing(x, y, wa, wb, n * 4, out);
    else blend_weighted_shrinking(x, y, wa, wb, n * 4, line.divisor, out);
}

// Both passes of a picture whose two lines are pair lines, row by row: each
// output row is blended from at most two source rows resampled along their
// length, which are kept in two row buffers instead of a whole picture
// between the passes. The bytes are those of the two passes one after the
// other, since each row is resampled by the same loop either way.
class PairRows {
public:
    PairRows(const PairLine& line, const Picture& source)
        : line_(line), source_(source), first_(line.a.size()), second_(line.a.size()) {
        for (std::vector<Pixel>& row : rows_) row.resize(line.a.size());
    }

    // Source row y resampled along its length.
    const Pixel* row(int32_t y) {
        for (int k = 0; k < 2; ++k)
            if (held_[k] == y) return rows_[k].data();
        int k = held_[0] < held_[1] ? 0 : 1;  // the rows are asked for in order: the older goes
        held_[k] = y;
        const Pixel* s = source_.pixels + size_t(y) * size_t(source_.width);
        Pixel* d = rows_[k].data();
        if (line_.divisor == 1.0f) blend_pairs<true>(line_, s, first_.data(), second_.data(), d);
        else blend_pairs<false>(line_, s, first_.data(), second_.data(), d);
        return d;
    }

private:
    const PairLine& line_;
    const Picture& source_;
    std::vector<Pixel> first_, second_;  // the gathered samples of one row
    std::vector<Pixel> rows_[2];
    int32_t held_[2] = {-1, -1};
};

template <bool Unit>
void blend_picture_as(const LinePlan& plan, PairRows& rows, size_t width, Pixel* out) {
    for (size_t i = 0; i < plan.taps.size(); ++i) {
        const Tap& tap = plan.taps[i];
        const Pixel* row = rows.row(tap.first);
        Pixel* d = out + i * width;
        if (tap.copy) {
            std::copy(row, row + width, d);
            continue;
        }
        const Pixel* next = tap.has_last ? rows.row(tap.first + 1) : row;
        blend_rows<Unit>(reinterpret_cast<const uint8_t*>(row), reinterpret_cast<const uint8_t*>(next), width * 4,
                         tap.w_first, tap.has_last ? tap.w_last : 0.0f, plan.divisor, reinterpret_cast<uint8_t*>(d));
    }
}

// ---------------------------------------------------------------------------
// 5. The two passes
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
    allocate_for_writing(out, width, height);
    out.width = width;
    out.height = height;
    out.has_alpha = source.has_alpha;
    return true;
}

// scale_picture's two passes at once when both sizes change and both lines
// are pair lines; false (the picture untouched) otherwise. A picture whose
// first pass alone would be too large is left to the passes, which refuse it.
bool scale_picture_pairs(Picture& picture, int32_t w, int32_t h) {
    if (picture.empty() || picture.width <= 0 || picture.height <= 0 || w <= 0 || h <= 0) return false;
    if (w == picture.width || h == picture.height) return false;
    if (!picture_size_ok(w, picture.height) || !picture_size_ok(w, h)) return false;
    LinePlan across = plan_line(picture.width, w);
    LinePlan down = plan_line(picture.height, h);
    if (!is_pair_line(across) || !is_pair_line(down)) return false;
    PairLine line = pair_line(across);
    Picture fresh;
    allocate_for_writing(fresh, w, h);
    fresh.width = w;
    fresh.height = h;
    fresh.has_alpha = picture.has_alpha;
    {
        PairRows rows(line, picture);
        (down.divisor == 1.0f ? blend_picture_as<true> : blend_picture_as<false>)(down, rows, size_t(w),
                                                                                  fresh.pixels);
    }
    keep_pixels(picture, fresh);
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
    if (scale_picture_pairs(picture, w, h)) return;
    scale_width(picture, w);
    scale_height(picture, h);
}

// ---------------------------------------------------------------------------
// 6. One rectangle of a resampled picture
// ---------------------------------------------------------------------------

namespace {

// The taps of outputs from .. to (inclusive) of a plan, with its divisor.
LinePlan slice_plan(const LinePlan& plan, int32_t from, int32_t to) {
    LinePlan part;
    part.divisor = plan.divisor;
    part.taps.assign(plan.taps.begin() + from, plan.taps.begin() + to + 1);
    return part;
}

// Gives `out` w x h pixels (contents undefined) and the alpha flag.
void begin_part(Picture& out, int32_t w, int32_t h, bool has_alpha) {
    allocate_for_writing(out, w, h);
    out.width = w;
    out.height = h;
    out.has_alpha = has_alpha;
}

// The fast case of scale_picture_pairs, for the outputs of `part` only: the
// same row blends over the sliced plans.
void scale_part_pairs(const Picture& source, const LinePlan& across, const LinePlan& down, const ScreenRect& part,
                      Picture& out) {
    LinePlan columns = slice_plan(across, part.x1, part.x2);
    LinePlan rows_wanted = slice_plan(down, part.y1, part.y2);
    PairLine line = pair_line(columns);
    begin_part(out, part.x2 - part.x1 + 1, part.y2 - part.y1 + 1, source.has_alpha);
    PairRows rows(line, source);
    (down.divisor == 1.0f ? blend_picture_as<true> : blend_picture_as<false>)(rows_wanted, rows, size_t(out.width),
                                                                                out.pixels);
}

// Source rows from .. to resampled along their length to the columns of
// `part` (copied when the width stays), as scale_width gives them.
void width_pass_part(const Picture& source, int32_t w, const ScreenRect& part, int32_t from, int32_t to,
                     Picture& rows) {
    int32_t n = part.x2 - part.x1 + 1;
    begin_part(rows, n, to - from + 1, source.has_alpha);
    LinePlan columns;
    if (w != source.width) columns = slice_plan(plan_line(source.width, w), part.x1, part.x2);
    for (int32_t y = from; y <= to; ++y) {
        const Pixel* s = source.pixels + size_t(y) * size_t(source.width);
        Pixel* d = rows.pixels + size_t(y - from) * size_t(n);
        if (w == source.width) std::copy(s + part.x1, s + part.x2 + 1, d);
        else resample_row(columns, s, d);
    }
}

// scale_width then scale_height, for the outputs of `part` only: the width
// pass over the source rows the wanted output rows read, then the height
// pass over those.
void scale_part_passes(const Picture& source, int32_t w, int32_t h, const ScreenRect& part, Picture& out) {
    if (h == source.height) {
        width_pass_part(source, w, part, part.y1, part.y2, out);
        return;
    }
    LinePlan down = slice_plan(plan_line(source.height, h), part.y1, part.y2);
    int32_t from = down.taps.front().first;
    int32_t to = from;
    for (const Tap& tap : down.taps)
        to = std::max(to, tap.copy ? tap.first : tap.first + tap.middle + (tap.has_last ? 1 : 0));
    to = std::min(to, source.height - 1);
    Picture rows;
    width_pass_part(source, w, part, from, to, rows);
    begin_part(out, rows.width, part.y2 - part.y1 + 1, source.has_alpha);
    std::vector<Channels> sums(size_t(rows.width));
    for (size_t i = 0; i < down.taps.size(); ++i) {
        Tap tap = down.taps[i];
        tap.first -= from;
        resample_rows(tap, rows.pixels, size_t(rows.width), down.divisor, sums, out.pixels + i * size_t(rows.width));
    }
}

}  // namespace

void scale_picture_part(const Picture& source, int32_t w, int32_t h, const ScreenRect& part, Picture& out) {
    out.release();
    if (source.empty() || source.width <= 0 || source.height <= 0 || w <= 0 || h <= 0) return;
    if (!picture_size_ok(w, source.height) || !picture_size_ok(w, h)) return;
    ScreenRect c{std::max(part.x1, 0), std::max(part.y1, 0), std::min(part.x2, w - 1), std::min(part.y2, h - 1)};
    if (c.x1 > c.x2 || c.y1 > c.y2) return;
    if (w != source.width && h != source.height) {
        LinePlan across = plan_line(source.width, w);
        LinePlan down = plan_line(source.height, h);
        if (is_pair_line(across) && is_pair_line(down)) {
            scale_part_pairs(source, across, down, c, out);
            return;
        }
    }
    scale_part_passes(source, w, h, c, out);
}
