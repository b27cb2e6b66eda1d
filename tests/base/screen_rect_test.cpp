// Screen rectangles: corners in either order, one-sided clamping, every
// coordinate held within one pixel beyond the frame.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/pixel.h"

namespace {

struct RectCase {
    const char* name;
    int32_t xa, ya, xb, yb;
    int32_t x1, y1, x2, y2;
};

// The screen is 640 x 480 in every case.
const RectCase RECT_CASES[] = {
    {"corners_swapped", 50, 10, 20, 5, 20, 5, 50, 10},
    {"clamped_to_screen", -5, -5, 640 + 10, 480, 0, 0, 639, 479},
    {"equal_corners", 7, 7, 7, 7, 7, 7, 7, 7},
    {"last_column_kept", 0, 0, 639, 479, 0, 0, 639, 479},
    // Beyond an edge a coordinate is held one pixel past it.
    {"beyond_right_stays_beyond", 700, 500, 800, 600, 640, 480, 639, 479},
    {"left_of_screen_stays_empty", -20, -10, -5, -3, 0, 0, -1, -1},
    {"one_past_the_edge_kept", 640, 480, 650, 490, 640, 480, 639, 479},
    {"extremes_held_near_the_frame", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 640, 480, 639, 479},
    {"negative_extremes_held_near_the_frame", INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, 0, 0, -1, -1},
};

class ScreenRectTest : public testing::TestWithParam<RectCase> {};

TEST_P(ScreenRectTest, NormalisesAndClamps) {
    set_screen_size(640);
    ASSERT_EQ(ScreenHeight, 480);
    const RectCase& c = GetParam();
    ScreenRect r = make_screen_rect(c.xa, c.ya, c.xb, c.yb);
    EXPECT_EQ(r.x1, c.x1);
    EXPECT_EQ(r.y1, c.y1);
    EXPECT_EQ(r.x2, c.x2);
    EXPECT_EQ(r.y2, c.y2);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenRectTest, testing::ValuesIn(RECT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenSize, HeightIsThreeQuartersTruncated) {
    set_screen_size(801);
    EXPECT_EQ(ScreenWidth, 801);
    EXPECT_EQ(ScreenHeight, 600);
}

}  // namespace
