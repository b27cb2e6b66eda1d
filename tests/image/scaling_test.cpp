// Picture scaling: area averages when shrinking, interpolation when growing,
// along rows and along columns alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image/image.h"

namespace {

// A picture holding `line` as one row (along = width) or one column.
void make_line_picture(Picture& p, const std::vector<Pixel>& line, bool along_width) {
    p.allocate(int32_t(line.size()), 1);
    p.width = along_width ? int32_t(line.size()) : 1;
    p.height = along_width ? 1 : int32_t(line.size());
    for (size_t i = 0; i < line.size(); ++i) p.pixels[i] = line[i];
}

std::vector<Pixel> pixels_of(const Picture& p) {
    return std::vector<Pixel>(p.pixels, p.pixels + size_t(p.width) * size_t(p.height));
}

Pixel red(uint32_t v) { return v << 16; }

struct LineCase {
    const char* name;
    std::vector<Pixel> source;
    int32_t n;
    std::vector<Pixel> expected;
};

const LineCase LINE_CASES[] = {
    // step 2: (0 + 100) / 2 and (200 + 40) / 2
    {"shrink_by_two", {red(0), red(100), red(200), red(40)}, 2, {red(50), red(120)}},
    // step 1.5: (0 + 0.5 * 90) / 1.5 and (0.5 * 90 + 180) / 1.5
    {"shrink_by_one_and_half", {red(0), red(90), red(180)}, 2, {red(30), red(150)}},
    // step 0.25: 0, 0.25 * 200, 0.5 * 200, 0.75 * 200
    {"grow_to_four", {red(0), red(200)}, 4, {red(0), red(50), red(100), red(150)}},
    // the top byte is averaged too: (0 + 255) / 2 truncated
    {"alpha_averaged", {0x00000000, 0xFF000000}, 1, {0x7F000000}},
    // all four channels at once
    {"channels_apart", {0x10203040, 0x30405060}, 1, {0x20304050}},
    // step 0.5: pos 1.0 copies s[1] whole, top byte included
    {"exact_copy_mid_line", {0x10203040, 0xFF8090A0, 0x00000000}, 4,
     {0x10203040, 0x87506070, 0xFF8090A0, 0x7F404850}},
    {"one_sample_grows_by_copy", {0xAB123456}, 3, {0xAB123456, 0xAB123456, 0xAB123456}},
    {"white_stays_white_by_two", {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 2,
     {0xFFFFFFFF, 0xFFFFFFFF}},
};

class ScaleLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ScaleLineTest, AlongRows) {
    const LineCase& c = GetParam();
    Picture p;
    make_line_picture(p, c.source, true);
    scale_width(p, c.n);
    EXPECT_EQ(p.width, c.n);
    EXPECT_EQ(p.height, 1);
    EXPECT_TRUE(p.owns_pixels);
    EXPECT_EQ(pixels_of(p), c.expected);
}

TEST_P(ScaleLineTest, AlongColumns) {
    const LineCase& c = GetParam();
    Picture p;
    make_line_picture(p, c.source, false);
    scale_height(p, c.n);
    EXPECT_EQ(p.width, 1);
    EXPECT_EQ(p.height, c.n);
    EXPECT_EQ(pixels_of(p), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleLineTest, testing::ValuesIn(LINE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scaling, GrowingCopiesTheFirstPixelWhole) {
    Picture p;
    make_line_picture(p, {0xAB112233, 0xCD445566}, true);
    scale_width(p, 5);
    EXPECT_EQ(p.pixels[0], 0xAB112233u);
}

TEST(Scaling, BothPassesOnATwoByTwo) {
    Picture p;
    p.allocate(2, 2);
    p.width = 2;
    p.height = 2;
    p.pixels[0] = red(0);
    p.pixels[1] = red(200);
    p.pixels[2] = red(100);
    p.pixels[3] = red(100);
    scale_picture(p, 1, 1);
    ASSERT_EQ(p.width, 1);
    ASSERT_EQ(p.height, 1);
    EXPECT_EQ(p.pixels[0], red(100));  // rows give 100 and 100
}

TEST(Scaling, SameSizeAllocatesNothing) {
    Picture p;
    make_line_picture(p, {1, 2, 3, 4, 5, 6}, true);
    p.width = 3;
    p.height = 2;
    const Pixel* before = p.pixels;
    scale_picture(p, 3, 2);
    EXPECT_EQ(p.pixels, before);
    EXPECT_EQ(pixels_of(p), (std::vector<Pixel>{1, 2, 3, 4, 5, 6}));
}

TEST(Scaling, AdoptedPixelsAreReplacedByOwnedOnes) {
    Pixel array[2] = {red(0), red(200)};
    Picture p;
    p.adopt(array);
    p.width = 2;
    p.height = 1;
    scale_width(p, 4);
    EXPECT_TRUE(p.owns_pixels);
    EXPECT_NE(p.pixels, array);
    EXPECT_EQ(array[1], red(200));
}

struct RefuseCase {
    const char* name;
    int32_t w;
    int32_t h;
};

// On a 4 x 2 picture: sizes that are negative or give more than
// PICTURE_MAX_PIXELS pixels.
const RefuseCase REFUSE_CASES[] = {
    {"negative_width", -1, 2},
    {"negative_height", 4, -3},
    {"too_wide", int32_t(PICTURE_MAX_PIXELS / 2 + 1), 2},
    {"too_high", 4, INT32_MAX},
    {"both_large", 65536, 65536},
    {"most_negative", INT32_MIN, INT32_MIN},
};

class ScaleRefuseTest : public testing::TestWithParam<RefuseCase> {};

TEST_P(ScaleRefuseTest, LeavesPictureEmpty) {
    Picture p;
    make_line_picture(p, {1, 2, 3, 4, 5, 6, 7, 8}, true);
    p.width = 4;
    p.height = 2;
    scale_picture(p, GetParam().w, GetParam().h);
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleRefuseTest, testing::ValuesIn(REFUSE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scaling, EmptyPictureStaysEmpty) {
    Picture p;
    scale_picture(p, 10, 10);
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
}

TEST(Scaling, ZeroWidthKeepsHeightAndGrowsBackToZeros) {
    Picture p;
    make_line_picture(p, {1, 2, 3, 4, 5, 6}, true);
    p.width = 3;
    p.height = 2;
    scale_width(p, 0);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 2);
    scale_height(p, 5);  // columns of nothing
    EXPECT_EQ(p.height, 5);
    scale_width(p, 2);  // rows of no samples give 0 pixels
    EXPECT_EQ(pixels_of(p), std::vector<Pixel>(10, 0));
}

TEST(Scaling, ZeroHeightThenWidthChange) {
    Picture p;
    make_line_picture(p, {1, 2, 3, 4, 5, 6}, true);
    p.width = 3;
    p.height = 2;
    scale_picture(p, 3, 0);
    EXPECT_EQ(p.height, 0);
    scale_picture(p, 7, 0);
    EXPECT_EQ(p.width, 7);
    EXPECT_EQ(p.height, 0);
    scale_height(p, 1);
    EXPECT_EQ(pixels_of(p), std::vector<Pixel>(7, 0));
}

// The line lies in a larger array whose samples past its end are white.
// Whatever the ratio, no result takes anything from them: every channel
// stays at or below the line's grey 0x80. (Single-precision steps add up
// with a small drift, so the last results may lose a little weight.)
TEST(Scaling, UnevenRatiosNeverReadPastTheLine) {
    const int32_t lengths[] = {3, 7, 10, 33, 100, 641, 1000, 4099};
    for (int32_t length : lengths) {
        for (int32_t n = 1; n < length + 5; n += 1 + n / 3) {
            std::vector<Pixel> array(size_t(length) + 16, 0xFFFFFFFF);
            std::fill(array.begin(), array.begin() + length, 0x80808080);
            Picture p;
            p.adopt(array.data());
            p.width = length;
            p.height = 1;
            scale_width(p, n);
            ASSERT_EQ(p.width, n);
            for (int32_t i = 0; i < n; ++i) {
                for (int shift = 0; shift < 32; shift += 8) {
                    uint32_t channel = (p.pixels[i] >> shift) & 0xFF;
                    ASSERT_LE(channel, 0x80u) << length << " -> " << n << " at " << i;
                    ASSERT_GE(channel, 0x70u) << length << " -> " << n << " at " << i;
                }
            }
        }
    }
}

}  // namespace
