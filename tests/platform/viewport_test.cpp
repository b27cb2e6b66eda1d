// Where the frame goes in a window or on a screen, and where a pointer
// position there lies in the frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/viewport.h"

namespace {

// One output size and the viewport fit_viewport must give for it. The last field of expected is
// nearest: true where the factor is whole, false where the frame is filtered.
struct FitCase {
    const char* name;
    int32_t out_width, out_height;
    // When true, an output that holds the frame takes the largest whole factor and leaves the rest
    // as bars: 1700 x 1300 gives factor 2, 1600 x 1200, with (1700 - 1600) / 2 = 50 left and 50
    // above. When false the frame fills the output as far as its shape allows. An output smaller
    // than the frame is scaled down either way, so 400 x 400 shows 400 x 300 at y = 50.
    bool whole_multiples;
    Viewport expected;
};

// An 800 x 600 frame.
const FitCase FIT_CASES[] = {
    {"same_size", 800, 600, true, {0, 0, 800, 600, true}},
    {"full_screen_1280x1024_linear", 1280, 1024, false, {0, 32, 1280, 960, false}},
    {"full_screen_1920x1080_pillars", 1920, 1080, false, {240, 0, 1440, 1080, false}},
    {"full_screen_1600x1200_whole", 1600, 1200, false, {0, 0, 1600, 1200, true}},
    {"window_1700x1300_whole_two", 1700, 1300, true, {50, 50, 1600, 1200, true}},
    {"window_1280x1024_whole_one", 1280, 1024, true, {240, 212, 800, 600, true}},
    {"window_smaller_scaled_down", 400, 400, true, {0, 50, 400, 300, false}},
    {"window_half_whole_but_smaller", 400, 300, true, {0, 0, 400, 300, false}},
    {"empty_output", 0, 0, true, {0, 0, 0, 0, true}},
};

class FitViewportTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitViewportTest, PlacesTheFrame) {
    const FitCase& c = GetParam();
    Viewport v = fit_viewport(800, 600, c.out_width, c.out_height, c.whole_multiples);
    EXPECT_EQ(v.x, c.expected.x);
    EXPECT_EQ(v.y, c.expected.y);
    EXPECT_EQ(v.width, c.expected.width);
    EXPECT_EQ(v.height, c.expected.height);
    // Follows the factor reached, not the flag: 1600 x 1200 without whole_multiples is exactly
    // twice the frame and still expects true.
    EXPECT_EQ(v.nearest, c.expected.nearest);
}

// The name field becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FitViewportTest, testing::ValuesIn(FIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A position in the output and the frame pixel it must map to. Positions on a bar go to the
// nearest edge pixel of the frame.
struct MapCase {
    const char* name;
    Viewport viewport;
    int32_t x, y;
    int32_t frame_x, frame_y;
};

// With the 1280 x 960 viewport at y = 32 the factor back is 800 / 1280 = 0.625: y = 48 lies 16
// rows inside and gives 10, while y = 1020 gives 617 and is limited to 599. An empty viewport has
// no factor to divide by, so the position itself is limited to the frame.
const MapCase MAP_CASES[] = {
    {"identity", {0, 0, 800, 600, true}, 123, 456, 123, 456},
    {"linear_last_column", {0, 32, 1280, 960, false}, 1279, 991, 799, 599},
    {"linear_inside", {0, 32, 1280, 960, false}, 2, 32 + 16, 1, 10},
    {"top_bar_clamps", {0, 32, 1280, 960, false}, 640, 5, 400, 0},
    {"bottom_bar_clamps", {0, 32, 1280, 960, false}, 640, 1020, 400, 599},
    {"whole_two_with_bars", {50, 50, 1600, 1200, true}, 51, 53, 0, 1},
    {"left_bar_clamps", {50, 50, 1600, 1200, true}, 10, 651, 0, 300},
    {"right_bar_clamps", {50, 50, 1600, 1200, true}, 1690, 651, 799, 300},
    {"empty_viewport_limits", {0, 0, 0, 0, true}, 900, -4, 799, 0},
};

class ViewportToFrameTest : public testing::TestWithParam<MapCase> {};

TEST_P(ViewportToFrameTest, MapsBackAndClamps) {
    const MapCase& c = GetParam();
    // Copies, because viewport_to_frame replaces the position in place and the case is const.
    int32_t x = c.x, y = c.y;
    viewport_to_frame(c.viewport, 800, 600, x, y);
    EXPECT_EQ(x, c.frame_x);
    EXPECT_EQ(y, c.frame_y);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewportToFrameTest, testing::ValuesIn(MAP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FitInside, AFrameLargerThanTheWorkAreaOpensScaledDown) {
    int32_t w = 0, h = 0;
    // The width limits here: 1280 * 3 / 4 = 960, which is within 994.
    fit_inside(1600, 1200, 1280, 994, w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    fit_inside(1600, 1200, 1920, 1040, w, h);  // 1040 * 4 / 3 = 1386.67
    EXPECT_EQ(w, 1386);
    EXPECT_EQ(h, 1040);
    // A frame that already fits keeps its size; it is not enlarged to fill the area.
    fit_inside(800, 600, 1280, 994, w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

struct ScaleTextCase {
    const char* name;
    const char* text;
    int32_t scale;
};

// Text that gives no usable scale yields 0, and so does one out of range: "1000" is refused rather
// than lowered to a limit.
const ScaleTextCase SCALE_TEXT_CASES[] = {
    {"two", "2", 2},          {"one_and_a_half_rounds_up", "1.5", 2}, {"below_half_rounds_down", "1.49", 1},
    {"three", "3.0", 3},      {"unset", nullptr, 0},                   {"empty", "", 0},
    {"zero", "0", 0},         {"negative", "-2", 0},                   {"not_a_number", "big", 0},
    {"too_large", "1000", 0},
};

class WholeScaleTest : public testing::TestWithParam<ScaleTextCase> {};

TEST_P(WholeScaleTest, RoundsToAWholeNumber) { EXPECT_EQ(whole_scale(GetParam().text), GetParam().scale); }

INSTANTIATE_TEST_SUITE_P(Cases, WholeScaleTest, testing::ValuesIn(SCALE_TEXT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A wanted scale, the room for the window and the scale that fits. For 3840 x 2160, factor 4 needs
// 2400 rows and factor 3 only 1800, so 4 becomes 3.
struct FittingCase {
    const char* name;
    int32_t scale, max_width, max_height, fitting;
};

// The 800 x 600 frame.
const FittingCase FITTING_CASES[] = {
    {"fits_at_two", 2, 3840, 2160, 2},
    {"height_limits_to_three", 4, 3840, 2160, 3},
    {"exactly_fits", 2, 1600, 1200, 2},
    {"one_pixel_short", 2, 1599, 1200, 1},
    {"frame_too_large", 3, 640, 480, 1},
    {"no_scale", 0, 3840, 2160, 1},
};

class FittingScaleTest : public testing::TestWithParam<FittingCase> {};

TEST_P(FittingScaleTest, ReducesUntilTheWindowFits) {
    const FittingCase& c = GetParam();
    // The result never drops below 1 in these cases, even where the frame exceeds the room, and a
    // scale of 0, as whole_scale gives for unusable text, also becomes 1.
    EXPECT_EQ(fitting_scale(c.scale, 800, 600, c.max_width, c.max_height), c.fitting);
}

INSTANTIATE_TEST_SUITE_P(Cases, FittingScaleTest, testing::ValuesIn(FITTING_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
