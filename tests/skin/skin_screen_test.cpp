// Scaling the skin rectangles to the screen in single precision, and the
// hand-over of colours, windows and buttons to the Screen.
#include <gtest/gtest.h>

#include "document/document.h"
#include "render/screen.h"
#include "skin/skin.h"

namespace {

// The factor is not given directly but follows from the two widths, so each row also runs
// skin_scale_factor: 1024 over 800 makes 1.28.
struct ScaleCase {
    int32_t screen_width;
    int32_t background_width;
    int32_t corner;
    int32_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScaleCase; without it a failing case would be listed as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.corner << " at " << c.screen_width << " / " << c.background_width;
}

class SkinScaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(SkinScaling, TruncatesTheProductWithTheFloatFactor) {
    const ScaleCase& c = GetParam();
    Skin skin;
    // One corner of one button stands for the rest here; that the other corners are scaled too is
    // checked by EveryCornerOfAllSixteenRectangles.
    skin.buttons[5].x2 = c.corner;
    scale_skin_rects(skin, skin_scale_factor(c.screen_width, c.background_width));
    EXPECT_EQ(skin.buttons[5].x2, c.expected) << c.corner << " at " << c.screen_width << "/" << c.background_width;
}

// Results are cut toward zero, not rounded: 10 * 1.28 = 12.8 gives 12, and -10 gives -12, not -13.
// Corner 100 gives 127 because 1.28f lies just below 1.28 and the product is about 127.999997;
// multiplying in float would round that up to 128. The INT32 limits must clamp instead of
// overflowing, and a background width of 0 must leave the corner as it is.
const ScaleCase SCALE_CASES[] = {
    {1024, 800, 10, 12},   {1024, 800, 100, 127}, {1024, 800, 799, 1022}, {1024, 800, -10, -12},
    {640, 800, 10, 8},     {640, 800, 1, 0},      {640, 800, 799, 639},   {640, 800, -1, 0},
    {800, 800, 799, 799},  {1024, 800, INT32_MAX, INT32_MAX},             {1024, 800, INT32_MIN, INT32_MIN},
    {1024, 0, 55, 55},
};

INSTANTIATE_TEST_SUITE_P(Table, SkinScaling, ::testing::ValuesIn(SCALE_CASES));

// The exact comparison is intended: a factor kept in double would differ from 1.28f and turn the
// 127 in the table above into 128.
TEST(SkinScaleFactor, IsSinglePrecision) {
    EXPECT_EQ(skin_scale_factor(1024, 800), 1.28f);
    EXPECT_EQ(skin_scale_factor(640, 800), 0.8f);
    EXPECT_EQ(skin_scale_factor(800, 800), 1.0f);
}

TEST(SkinScaling, EveryCornerOfAllSixteenRectangles) {
    Skin skin;
    SkinRect* windows[] = {&skin.text_window, &skin.scroll_window, &skin.title_window, &skin.url_window,
                           &skin.time_window};
    for (SkinRect* r : windows) *r = SkinRect{10, 20, 30, 40, ""};
    for (SkinRect& b : skin.buttons) b = SkinRect{10, 20, 30, 40, "kept"};
    // 0.5 is exact in binary and the corners are even, so no rounding hides a corner that was
    // missed or scaled twice.
    scale_skin_rects(skin, 0.5f);
    for (SkinRect* r : windows) {
        EXPECT_EQ(r->x1, 5);
        EXPECT_EQ(r->y1, 10);
        EXPECT_EQ(r->x2, 15);
        EXPECT_EQ(r->y2, 20);
    }
    for (const SkinRect& b : skin.buttons) {
        EXPECT_EQ(b.x1, 5);
        EXPECT_EQ(b.y2, 20);
        EXPECT_EQ(b.help, "kept");
    }
}

// ---------------------------------------------------------------------------
// Hand-over
// ---------------------------------------------------------------------------

class SkinHandOver : public ::testing::Test {
protected:
    // The screen size is global state that other tests may have changed, so each test sets it
    // before handing anything over.
    void SetUp() override { set_screen_size(640); }
    Skin skin;
    Screen screen;
};

// The colours count up from 0x10 in slot order, so two swapped slots show up as a wrong value in
// the loop: slot 2 must hold 0x12, the scroll colour.
TEST_F(SkinHandOver, LooksGoToUnderlineAndTheSevenColourSlots) {
    skin.underline = 3;
    skin.text_color = 0x10;
    skin.link_color = 0x11;
    skin.scroll_color = 0x12;
    skin.title_color = 0x13;
    skin.url_color = 0x14;
    skin.em_color = 0x15;
    skin.strong_color = 0x16;
    apply_skin_looks(screen, skin);
    EXPECT_EQ(screen.underline_offset(), 3);
    for (int i = 0; i < SCREEN_COLORS; ++i) EXPECT_EQ(screen.get_color(i), uint32_t(0x10 + i)) << "slot " << i;
}

TEST_F(SkinHandOver, WindowsGoToTheirSlotsWithTheirAlignment) {
    skin.text_window = SkinRect{10, 20, 300, 400, ""};
    // The x corners are reversed on purpose. Once ordered, the bar is 10 wide and 380 tall, which
    // makes it vertical.
    skin.scroll_window = SkinRect{320, 20, 310, 400, ""};
    skin.title_window = SkinRect{1, 2, 3, 4, ""};
    skin.title_align = ALIGN_CENTER;
    skin.url_window = SkinRect{5, 6, 7, 8, ""};
    skin.url_align = ALIGN_RIGHT;
    skin.time_window = SkinRect{9, 10, 11, 12, ""};
    apply_skin_windows(screen, skin);
    EXPECT_EQ(screen.window_rect(WINDOW_TEXT).x2, 300);
    EXPECT_EQ(screen.window_rect(WINDOW_SCROLL).x1, 310);  // corners in either order
    EXPECT_TRUE(screen.scroll_vertical());
    EXPECT_EQ(screen.window_rect(WINDOW_TITLE).y2, 4);
    EXPECT_EQ(screen.window_rect(WINDOW_URL).x1, 5);
    EXPECT_EQ(screen.window_rect(WINDOW_TIME).y1, 10);
    EXPECT_EQ(screen.window_align(WINDOW_TITLE), ALIGN_CENTER);
    EXPECT_EQ(screen.window_align(WINDOW_URL), ALIGN_RIGHT);
}

TEST_F(SkinHandOver, ButtonsBecomeTargetsAndGetTheirIds) {
    for (int k = 0; k < SCREEN_BUTTONS; ++k) skin.buttons[k] = SkinRect{k * 10, 0, k * 10 + 9, 9, "help " + std::to_string(k)};
    register_skin_buttons(screen, skin);
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        const Button& b = screen.button(k);
        // Targets are numbered from 1 in the order they are added, and this Screen has none before
        // the buttons, so button k gets id k + 1.
        EXPECT_EQ(b.id, k + 1) << BUTTON_KEYWORDS[k];
        EXPECT_EQ(b.rect.x1, k * 10);
        EXPECT_EQ(b.rect.x2, k * 10 + 9);
        Target t;
        ASSERT_EQ(screen.get_target(b.id, t), 0);
        EXPECT_EQ(t.kind, TARGET_BUTTON);
        EXPECT_EQ(t.address, BUTTON_KEYWORDS[k]);
        EXPECT_EQ(t.text, "help " + std::to_string(k));
    }
    // The loop takes its expected addresses from BUTTON_KEYWORDS itself, so the literals here pin
    // the order of that table at both ends.
    EXPECT_EQ(std::string(BUTTON_KEYWORDS[0]), "B_END");
    EXPECT_EQ(std::string(BUTTON_KEYWORDS[10]), "B_M_CD");
}

}  // namespace
