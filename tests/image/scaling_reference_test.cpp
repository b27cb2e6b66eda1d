// scale_picture against the plain reference of tests/support/scaling_reference.h:
// on a set of pictures and sizes every pixel must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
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

// ---------------------------------------------------------------------------
// Many sizes, and the demo's skin backgrounds
// ---------------------------------------------------------------------------

// Sizes drawn from a fixed seed: growing and shrinking along each line by
// every kind of factor, so that both the resampling's fast case (at most two
// samples per output, both passes at once) and its general case are held to
// the reference, also where one line takes the fast case and the other not.
TEST(ScaleAgainstReference, ManySizesAreTheSame) {
    std::mt19937 random(28);
    std::uniform_int_distribution<int32_t> size(1, 90);
    for (int k = 0; k < 400; ++k) {
        int32_t w = size(random), h = size(random);
        int32_t to_w = size(random) * (k % 3 == 0 ? 3 : 1), to_h = size(random) * (k % 5 == 0 ? 3 : 1);
        Picture got, want;
        fill(got, w, h);
        fill(want, w, h);
        got.has_alpha = want.has_alpha = (k % 2) == 0;
        scale_picture(got, to_w, to_h);
        reference_scale_picture(want, to_w, to_h);
        ASSERT_TRUE(same_pictures(got, want)) << w << "x" << h << " to " << to_w << "x" << to_h;
    }
}

// Every extreme of every byte: all 0 and all 255 beside each other, where a
// sum rounded a hair past 255 or below 0 must still give 255 and 0.
TEST(ScaleAgainstReference, ExtremeBytesAreTheSame) {
    const int32_t sizes[][4] = {{7, 5, 800, 601}, {800, 600, 1281, 961}, {33, 40, 49, 59}, {100, 90, 61, 53}};
    for (const auto& c : sizes) {
        Picture got, want;
        for (Picture* p : {&got, &want}) {
            p->allocate(c[0], c[1]);
            p->width = c[0];
            p->height = c[1];
            for (int32_t i = 0; i < c[0] * c[1]; ++i) p->pixels[i] = ((i / 3 + i / c[0]) & 1) ? 0xFFFFFFFFu : 0u;
        }
        scale_picture(got, c[2], c[3]);
        reference_scale_picture(want, c[2], c[3]);
        EXPECT_TRUE(same_pictures(got, want)) << c[0] << "x" << c[1] << " to " << c[2] << "x" << c[3];
    }
}

// The pictures the reader resamples at start-up, to the widths it is run at.
struct SkinCase {
    const char* name;
    const char* file;
    int32_t to_width;
};

class SkinAgainstReference : public testing::TestWithParam<SkinCase> {};

TEST_P(SkinAgainstReference, EveryPixelIsTheSame) {
    const SkinCase& c = GetParam();
    std::string path = std::string(ZINBREL_SOURCE_DIR) + "/demo/skins/" + c.file;
    Picture got, want;
    ASSERT_EQ(load_picture(got, path.c_str()), PICTURE_OK) << path;
    ASSERT_EQ(load_picture(want, path.c_str()), PICTURE_OK) << path;
    scale_picture(got, c.to_width, c.to_width * 3 / 4);
    reference_scale_picture(want, c.to_width, c.to_width * 3 / 4);
    EXPECT_TRUE(same_pictures(got, want));
}

const SkinCase SKIN_CASES[] = {
    {"psychedelic_1280", "psychedelic.png", 1280},
    {"psychedelic_pressed_1920", "psychedelic_pressed.png", 1920},
    {"musicdisk_1024", "musicdisk.png", 1024},
    {"musicdisk_pressed_640", "musicdisk_pressed.png", 640},
    {"psychedelic_1500", "psychedelic.png", 1500},
};

INSTANTIATE_TEST_SUITE_P(Skins, SkinAgainstReference, testing::ValuesIn(SKIN_CASES),
                         [](const testing::TestParamInfo<SkinCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// One rectangle of a resampled picture against the same rectangle of the whole
// ---------------------------------------------------------------------------

// The rectangle r (inclusive, already inside the picture) cut out of `whole`.
void cut(const Picture& whole, const ScreenRect& r, Picture& out) {
    out.allocate(r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
    out.width = r.x2 - r.x1 + 1;
    out.height = r.y2 - r.y1 + 1;
    out.has_alpha = whole.has_alpha;
    for (int32_t y = r.y1; y <= r.y2; ++y)
        for (int32_t x = r.x1; x <= r.x2; ++x)
            out.pixels[size_t(y - r.y1) * size_t(out.width) + size_t(x - r.x1)] =
                whole.pixels[size_t(y) * size_t(whole.width) + size_t(x)];
}

struct PartCase {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t to_width;
    int32_t to_height;
};

// Corners, edges, single pixels, odd offsets and the whole, each within a
// w x h picture.
std::vector<ScreenRect> rects_within(int32_t w, int32_t h) {
    std::vector<ScreenRect> rects = {
        {0, 0, w - 1, h - 1},     {0, 0, 0, 0},           {w - 1, h - 1, w - 1, h - 1},
        {w / 3, h / 5, w / 3, h / 2}, {1, 1, w / 2, 2},      {w / 7 + 3, h / 3 + 1, w - 2, h - 3},
        {w - 5, 0, w - 1, h - 1}, {0, h - 4, w / 2 + 1, h - 1}, {w / 2, h / 2, w / 2 + 13, h / 2 + 9},
    };
    std::vector<ScreenRect> inside;
    for (ScreenRect r : rects) {
        r.x1 = std::max(r.x1, 0);
        r.y1 = std::max(r.y1, 0);
        r.x2 = std::min(r.x2, w - 1);
        r.y2 = std::min(r.y2, h - 1);
        if (r.x1 <= r.x2 && r.y1 <= r.y2) inside.push_back(r);
    }
    return inside;
}

class PartAgainstWhole : public testing::TestWithParam<PartCase> {};

TEST_P(PartAgainstWhole, EveryRectangleIsTheSameAsInTheWhole) {
    const PartCase& c = GetParam();
    Picture source, whole;
    fill(source, c.width, c.height);
    fill(whole, c.width, c.height);
    source.has_alpha = whole.has_alpha = true;
    scale_picture(whole, c.to_width, c.to_height);
    ASSERT_EQ(whole.width, c.to_width);
    for (const ScreenRect& r : rects_within(c.to_width, c.to_height)) {
        Picture got, want;
        scale_picture_part(source, c.to_width, c.to_height, r, got);
        cut(whole, r, want);
        EXPECT_TRUE(same_pictures(got, want)) << r.x1 << "," << r.y1 << " to " << r.x2 << "," << r.y2;
    }
}

// A rectangle reaching past the picture gives the part inside it; one wholly
// outside, an empty source or an unusable size give nothing.
TEST_P(PartAgainstWhole, RectanglesAreClippedToThePicture) {
    const PartCase& c = GetParam();
    Picture source, whole;
    fill(source, c.width, c.height);
    fill(whole, c.width, c.height);
    scale_picture(whole, c.to_width, c.to_height);
    Picture got, want;
    scale_picture_part(source, c.to_width, c.to_height, {-3, -2, c.to_width / 2, c.to_height + 40}, got);
    cut(whole, {0, 0, c.to_width / 2, c.to_height - 1}, want);
    EXPECT_TRUE(same_pictures(got, want));
    scale_picture_part(source, c.to_width, c.to_height, {c.to_width, 0, c.to_width + 9, 5}, got);
    EXPECT_TRUE(got.empty());
    scale_picture_part(source, -1, c.to_height, {0, 0, 3, 3}, got);
    EXPECT_TRUE(got.empty());
    Picture none;
    scale_picture_part(none, c.to_width, c.to_height, {0, 0, 3, 3}, got);
    EXPECT_TRUE(got.empty());
}

// Growing and shrinking by less than two take the fast case of both lines at
// once; shrinking by more, or one line kept, the two passes.
const PartCase PART_CASES[] = {
    {"grow_to_1280", 800, 600, 1280, 960},
    {"grow_odd", 37, 29, 101, 83},
    {"shrink_by_less_than_two", 200, 150, 131, 97},
    {"shrink_by_three", 300, 200, 100, 66},
    {"grow_wide_shrink_tall", 50, 300, 333, 41},
    {"shrink_wide_grow_tall", 400, 20, 57, 145},
    {"same_width", 64, 48, 64, 97},
    {"same_height", 64, 48, 23, 48},
    {"same_size", 31, 17, 31, 17},
    {"large_factor", 3, 2, 1000, 751},
};

INSTANTIATE_TEST_SUITE_P(Cases, PartAgainstWhole, testing::ValuesIn(PART_CASES),
                         [](const testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

// The demo's pressed looks, inside rectangles at odd places, at the widths the
// reader is run at.
TEST(PartAgainstWhole, SkinPressedLooksAreTheSame) {
    for (const char* file : {"psychedelic_pressed.png", "musicdisk_pressed.png"}) {
        std::string path = std::string(ZINBREL_SOURCE_DIR) + "/demo/skins/" + file;
        Picture source;
        ASSERT_EQ(load_picture(source, path.c_str()), PICTURE_OK) << path;
        for (int32_t width : {640, 1280, 1921, 5000}) {
            Picture whole;
            ASSERT_EQ(load_picture(whole, path.c_str()), PICTURE_OK) << path;
            scale_picture(whole, width, width * 3 / 4);
            for (const ScreenRect& r : rects_within(width, width * 3 / 4)) {
                Picture got, want;
                scale_picture_part(source, width, width * 3 / 4, r, got);
                cut(whole, r, want);
                EXPECT_TRUE(same_pictures(got, want)) << file << " at " << width << ": " << r.x1 << "," << r.y1
                                                      << " to " << r.x2 << "," << r.y2;
            }
        }
    }
}

}  // namespace
