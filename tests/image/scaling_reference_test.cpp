// scale_picture against the plain reference of tests/support/scaling_reference.h:
// on a set of pictures and sizes every pixel must be the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/scaling_reference.h"

namespace {

testing::AssertionResult same_pictures(const Picture& got, const Picture& want) {
    if (got.width != want.width || got.height != want.height)
        return testing::AssertionFailure() << "size " << got.width << "x" << got.height << ", want " << want.width
                                           << "x" << want.height;
    if (got.has_alpha != want.has_alpha) return testing::AssertionFailure() << "has_alpha differs";
    if (got.empty() != want.empty()) return testing::AssertionFailure() << "one of them is empty";
    for (int32_t y = 0; y < got.height; ++y) {
        for (int32_t x = 0; x < got.width; ++x) {
            Pixel a = got.pixels[size_t(y) * size_t(got.width) + size_t(x)];
            Pixel b = want.pixels[size_t(y) * size_t(want.width) + size_t(x)];
            if (a != b)
                return testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << std::hex << a
                                                   << ", want " << b;
        }
    }
    return testing::AssertionSuccess();
}

// Smooth gradients, hard edges and noise in every channel.
uint8_t sample(uint32_t x, uint32_t y, int channel) {
    uint32_t noise = (x * 73856093u ^ y * 19349663u ^ uint32_t(channel) * 83492791u) >> 27;
    uint32_t wave = (x * (3 + channel) + y * (5 - channel)) & 0xFF;
    uint32_t edge = ((x / 7 + y / 5) & 1) ? 60 : 0;
    return uint8_t((wave + edge + noise) & 0xFF);
}

// ---------------------------------------------------------------------------
// Scaling
// ---------------------------------------------------------------------------

struct ScaleCase {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t to_width;
    int32_t to_height;
};

void fill(Picture& picture, int32_t w, int32_t h) {
    picture.allocate(w, h);
    picture.width = w;
    picture.height = h;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            picture.pixels[size_t(y) * size_t(w) + size_t(x)] =
                (Pixel(sample(uint32_t(x), uint32_t(y), 3)) << 24) | (Pixel(sample(uint32_t(x), uint32_t(y), 0)) << 16) |
                (Pixel(sample(uint32_t(x), uint32_t(y), 1)) << 8) | Pixel(sample(uint32_t(x), uint32_t(y), 2));
}

class ScaleAgainstReference : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleAgainstReference, EveryPixelIsTheSame) {
    const ScaleCase& c = GetParam();
    Picture got, want;
    fill(got, c.width, c.height);
    fill(want, c.width, c.height);
    scale_picture(got, c.to_width, c.to_height);
    reference_scale_picture(want, c.to_width, c.to_height);
    EXPECT_TRUE(same_pictures(got, want));
}

TEST_P(ScaleAgainstReference, EachPassAloneIsTheSame) {
    const ScaleCase& c = GetParam();
    Picture got, want;
    fill(got, c.width, c.height);
    fill(want, c.width, c.height);
    scale_height(got, c.to_height);
    reference_scale_height(want, c.to_height);
    EXPECT_TRUE(same_pictures(got, want)) << "height pass";
    scale_width(got, c.to_width);
    reference_scale_width(want, c.to_width);
    EXPECT_TRUE(same_pictures(got, want)) << "width pass after it";
}

const ScaleCase SCALE_CASES[] = {
    {"grow_to_1280", 800, 600, 1280, 960},
    {"grow_to_1024", 800, 600, 1024, 768},
    {"shrink_to_640", 800, 600, 640, 480},
    {"shrink_by_three", 300, 200, 100, 66},
    {"shrink_odd_ratio", 101, 77, 33, 29},
    {"grow_wide_shrink_tall", 50, 300, 333, 41},
    {"shrink_wide_grow_tall", 400, 20, 57, 145},
    {"from_one_row", 120, 1, 160, 9},
    {"from_one_column", 1, 64, 17, 100},
    {"to_one_pixel", 64, 48, 1, 1},
    {"large_factor", 3, 2, 1000, 751},
    {"to_zero", 20, 10, 0, 0},
    {"same_size", 31, 17, 31, 17},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScaleAgainstReference, testing::ValuesIn(SCALE_CASES),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

}  // namespace
