// Screen composition: backgrounds, windows and their texts, and buttons with
// their two looks, pixel by pixel on small frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image.h"
#include "render/screen.h"
#include "tests/render/render_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/screen_window.h"

namespace {

constexpr Pixel WHITE = 0x00FFFFFFu;

// DEFAULT background: colour from the position, top byte 0.
Pixel default_pixel(int x, int y) { return 0x00100000u | Pixel(x << 8) | Pixel(y); }
// ACTIVATED background: another colour; top byte 0 (button shape) only on
// even columns, 0x80 elsewhere.
Pixel activated_pixel(int x, int y) { return (x % 2 == 0 ? 0u : 0x80000000u) | 0x00200000u | Pixel(x << 8) | Pixel(y); }

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_screen_size(40);  // 40 x 30
        fill_background(screen, 0, 40, 30, default_pixel);
        fill_background(screen, 1, 40, 30, activated_pixel);
    }
    Screen screen;
};

// ---------------------------------------------------------------------------
// Backgrounds and windows
// ---------------------------------------------------------------------------

TEST_F(ScreenTest, DrawBackgroundCopiesAllBitsAndClipsASmallPicture) {
    fill_background(screen, 0, 20, 10, [](int x, int y) { return 0x0C000000u | default_pixel(x, y); });
    GuardedFrame frame(0x77777777u);
    screen.draw_background(frame.data());
    EXPECT_EQ(frame.at(0, 0), 0x0C100000u);  // the top byte 12 becomes the target id
    EXPECT_EQ(frame.at(19, 9), 0x0C101309u);
    EXPECT_EQ(frame.at(20, 9), 0x77777777u);
    EXPECT_EQ(frame.at(19, 10), 0x77777777u);
    EXPECT_EQ(frame.changed(0x77777777u), 200);
    EXPECT_TRUE(frame.guard_intact());
}

TEST_F(ScreenTest, ClearWindowRestoresTheInclusiveRectangleInsideTheFrame) {
    GuardedFrame frame(0x77777777u);
    screen.set_window(WINDOW_URL, 12, 8, 5, 3, 0);  // corners in either order
    screen.clear_window(WINDOW_URL, frame.data());
    EXPECT_EQ(frame.at(5, 3), default_pixel(5, 3));
    EXPECT_EQ(frame.at(12, 8), default_pixel(12, 8));
    EXPECT_EQ(frame.changed(0x77777777u), 8 * 6);
    // Rectangles set by hand past the frame, and a window whose x1 lies
    // beyond the last column, write nothing outside the frame.
    with_frame_reaching(60, 50, [&] { screen.set_window(5, 30, 25, 60, 50, 0); });
    screen.clear_window(5, frame.data());
    screen.set_window(6, 45, 5, 50, 10, 0);
    screen.clear_window(6, frame.data());
    EXPECT_EQ(frame.at(39, 29), default_pixel(39, 29));
    EXPECT_EQ(frame.changed(0x77777777u), 8 * 6 + 10 * 5);
    EXPECT_TRUE(frame.guard_intact());
}

struct ScrollBarShape {
    int32_t xa, ya, xb, yb;
    bool vertical;
};

class ScrollVertical : public ::testing::TestWithParam<ScrollBarShape> {};

TEST_P(ScrollVertical, TallerThanWideIsVertical) {
    set_screen_size(400);
    Screen screen;
    const ScrollBarShape& s = GetParam();
    screen.set_window(WINDOW_SCROLL, s.xa, s.ya, s.xb, s.yb, 0);
    EXPECT_EQ(screen.scroll_vertical(), s.vertical);
}

// The 50 x 50 square is not vertical, so the comparison is strict. The last shape has its corners
// swapped: raw differences would be -200 high against -10 wide and give false, so the sides must
// be compared after normalising.
INSTANTIATE_TEST_SUITE_P(Shapes, ScrollVertical,
                         ::testing::Values(ScrollBarShape{0, 0, 10, 200, true}, ScrollBarShape{0, 0, 200, 10, false},
                                           ScrollBarShape{20, 20, 70, 70, false},
                                           ScrollBarShape{10, 200, 0, 0, true}));

TEST(ScreenWindows, SetWindowNormalisesClampsAndTakesAlignments) {
    set_screen_size(400);  // 400 x 300
    Screen screen;
    screen.set_window(WINDOW_TEXT, 500, 320, -5, 20, ALIGN_CENTER);
    ScreenRect r = screen.window_rect(WINDOW_TEXT);
    EXPECT_EQ(r.x1, 0);
    EXPECT_EQ(r.y1, 20);
    EXPECT_EQ(r.x2, 399);
    EXPECT_EQ(r.y2, 299);
    EXPECT_EQ(screen.window_align(WINDOW_TITLE), 0);
    screen.set_window(WINDOW_TITLE, 0, 0, 10, 10, ALIGN_CENTER);
    screen.set_window(WINDOW_URL, 0, 0, 10, 10, ALIGN_RIGHT);
    EXPECT_EQ(screen.window_align(WINDOW_TITLE), ALIGN_CENTER);
    EXPECT_EQ(screen.window_align(WINDOW_URL), ALIGN_RIGHT);
}

struct ButtonSlotCase {
    const char* keyword;
    int slot;
};

class ButtonSlot : public ::testing::TestWithParam<ButtonSlotCase> {};

TEST_P(ButtonSlot, ExactKeywordGivesItsSlot) {
    EXPECT_EQ(button_slot(GetParam().keyword), GetParam().slot);
}

// The last four cases fix the matching rule: it is case-sensitive, covers the whole string
// including a trailing space, and accepts no prefix such as B_M. Whatever fails to match gives
// BUTTON_NONE.
INSTANTIATE_TEST_SUITE_P(
    Keywords, ButtonSlot,
    ::testing::Values(ButtonSlotCase{"B_END", BUTTON_END}, ButtonSlotCase{"B_HELP", BUTTON_HELP},
                      ButtonSlotCase{"B_LINE_PREV", BUTTON_LINE_PREV}, ButtonSlotCase{"B_LINE_NEXT", BUTTON_LINE_NEXT},
                      ButtonSlotCase{"B_PAGE_PREV", BUTTON_PAGE_PREV}, ButtonSlotCase{"B_PAGE_NEXT", BUTTON_PAGE_NEXT},
                      ButtonSlotCase{"B_HISTORY_PREV", BUTTON_HISTORY_PREV},
                      ButtonSlotCase{"B_HISTORY_NEXT", BUTTON_HISTORY_NEXT}, ButtonSlotCase{"B_M_PLAY", BUTTON_M_PLAY},
                      ButtonSlotCase{"B_M_NEXT", BUTTON_M_NEXT}, ButtonSlotCase{"B_M_CD", BUTTON_M_CD},
                      ButtonSlotCase{"b_end", BUTTON_NONE}, ButtonSlotCase{"B_END ", BUTTON_NONE},
                      ButtonSlotCase{"B_M", BUTTON_NONE}, ButtonSlotCase{"", BUTTON_NONE}));

TEST(ScreenColours, SlotsZeroToSix) {
    Screen screen;
    screen.set_color(COLOR_STRONG, 0x123456u);
    screen.set_color(7, 0xFFFFFFu);
    screen.set_color(-1, 0xFFFFFFu);
    EXPECT_EQ(screen.get_color(COLOR_STRONG), 0x123456u);
    EXPECT_EQ(screen.get_color(7), 0u);
    EXPECT_EQ(screen.get_color(0), 0u);
}

TEST(ScreenBackgrounds, LoadBackgroundOnlyForSlotsZeroAndOne) {
    TempDir dir;
    set_screen_size(40);
    Picture source;
    fill_picture(source, 8, 6, [](int x, int y) { return default_pixel(x, y); });
    std::string path = dir.file("back.png");
    ASSERT_EQ(write_png_rgb(path.c_str(), source.pixels, 8, 6), 0);

    Screen screen;
    EXPECT_EQ(screen.load_background(2, path.c_str()), -128);
    EXPECT_EQ(screen.load_background(-1, path.c_str()), -128);
    EXPECT_EQ(screen.load_background(1, dir.file("missing.png").c_str()), PICTURE_CANNOT_OPEN);
    ASSERT_EQ(screen.load_background(0, path.c_str()), 0);
    EXPECT_EQ(screen.background(0).width, 8);
    EXPECT_EQ(screen.background(0).pixels[6 * 8 - 1] & 0x00FFFFFFu, default_pixel(7, 5));
    screen.resize_backgrounds(16, 12);
    EXPECT_EQ(screen.background(0).width, 16);
    EXPECT_EQ(screen.background(0).height, 12);
    EXPECT_TRUE(screen.background(1).empty());
}

// ---------------------------------------------------------------------------
// Window texts
// ---------------------------------------------------------------------------

// The first and last column of row `y` whose colour is not black.
std::pair<int, int> lit_columns(GuardedFrame& frame, int y) {
    // Both stay -1 for a black row. The target id in the top byte is masked out, so a pixel
    // holding only an id does not count as lit, and dark gaps between the outer columns go
    // unreported.
    int first = -1, last = -1;
    for (int x = 0; x < ScreenWidth; ++x) {
        if (frame.at(x, y) & 0x00FFFFFFu) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return {first, last};
}

struct TextCase {
    int window;
    int32_t align;
    int chars;
    int first;  // first lit column
    int last;   // last lit column
};

class ScreenDrawText : public ::testing::TestWithParam<TextCase> {};

// Cells 9 wide, advance 10: n characters measure 10 n. The window spans
// x 20 .. 321 (x2 - x1 = 301).
TEST_P(ScreenDrawText, AlignsByTheTruncatedMeasure) {
    set_screen_size(400);
    Screen screen;
    set_built_font(screen, 0, [&](Font& f) { build_test_font(f, 4, [](int) { return 9; }, full_coverage); });
    const TextCase& c = GetParam();
    screen.set_window(c.window, 20, 5, 321, 20, c.align);
    GuardedFrame frame;
    screen.draw_text(c.window, std::string(size_t(c.chars), 'A'), WHITE, 0, frame.data());
    EXPECT_EQ(lit_columns(frame, 5), std::make_pair(c.first, c.last));
    EXPECT_EQ(frame.at(c.first, 5), WHITE);  // target id 0
    EXPECT_TRUE(frame.guard_intact());
}

// The last lit column is start + 10 n - 2, as the final gap column stays dark: 120 + 100 - 2 =
// 218. Text wider than the window starts at its left edge: 31 characters measure 310, and 301 -
// 310 = -9 would otherwise begin at column 11. Glyphs leave out column x2 = 321, so clipped text
// ends at 320.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenDrawText,
    ::testing::Values(TextCase{WINDOW_TITLE, ALIGN_CENTER, 10, 120, 218},   // (301 - 100) / 2 = 100
                      TextCase{WINDOW_URL, ALIGN_RIGHT, 10, 221, 319},     // 301 - 100 = 201
                      TextCase{WINDOW_TITLE, ALIGN_LEFT, 10, 20, 118},
                      TextCase{WINDOW_TIME, ALIGN_CENTER, 10, 20, 118},    // other windows: left
                      TextCase{WINDOW_TITLE, ALIGN_CENTER, 40, 20, 320},   // too wide: clipped at x2
                      TextCase{WINDOW_URL, ALIGN_RIGHT, 31, 20, 320}));

// Nine million glyphs of 255-pixel cells measure about 2.3e9 pixels, past
// the 32-bit range: the text is cut at its window whatever the alignment,
// and nothing outside the window's rectangle is written but what every
// glyph may write past its right edge (the italic slant, h / 4 = 1 column
// here, and the bold column) and the underline, which the glyphs that start
// inside the window draw in its one row to the frame's edge.
struct LongTextCase {
    int window;
    int32_t align;
    uint8_t flags;
    int first;  // first lit column of the window's top row
    int last;   // its last lit column
};

class ScreenDrawLongText : public ::testing::TestWithParam<LongTextCase> {};

TEST_P(ScreenDrawLongText, IsCutAtItsWindow) {
    set_screen_size(400);
    Screen screen;
    set_built_font(screen, 0, [&](Font& f) { build_test_font(f, 4, [](int) { return 255; }, full_coverage); });
    const LongTextCase& c = GetParam();
    screen.set_window(c.window, 20, 5, 321, 20, c.align);
    GuardedFrame frame;
    screen.draw_text(c.window, std::string(size_t(9000000), 'A'), WHITE, c.flags, frame.data());
    EXPECT_EQ(lit_columns(frame, 5), std::make_pair(c.first, c.last));
    int right = 321 + ((c.flags & STYLE_ITALIC) ? 1 : 0) + ((c.flags & STYLE_BOLD) ? 1 : 0);
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            bool in_window = x >= 20 && x <= right && y >= 5 && y <= 20;
            bool underline_row = (c.flags & STYLE_UNDERLINE) && y == 5 + 4 - 2;  // y1 + h + offset - 2
            if (!in_window && !underline_row) {
                ASSERT_EQ(frame.at(x, y), 0u) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(frame.guard_intact());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenDrawLongText,
    ::testing::Values(LongTextCase{WINDOW_TITLE, ALIGN_LEFT, 0, 20, 320},
                      LongTextCase{WINDOW_TITLE, ALIGN_CENTER, 0, 20, 320},
                      LongTextCase{WINDOW_URL, ALIGN_RIGHT, 0, 20, 320},
                      LongTextCase{WINDOW_TITLE, ALIGN_CENTER, uint8_t(STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE),
                                   21, 322}));

TEST(ScreenDrawTextClear, ClearsTheWindowFirst) {
    set_screen_size(40);
    Screen screen;
    set_built_font(screen, 0, [&](Font& f) { build_test_font(f, 4, [](int) { return 2; }, full_coverage); });
    fill_background(screen, 0, 40, 30, default_pixel);
    screen.set_window(WINDOW_TIME, 2, 2, 20, 8, 0);
    GuardedFrame frame(0x77777777u);
    screen.draw_text(WINDOW_TIME, "", WHITE, 0, frame.data());
    EXPECT_EQ(frame.changed(0x77777777u), 19 * 7);
    EXPECT_EQ(frame.at(20, 8), default_pixel(20, 8));
}

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

TEST(ScreenButtons, RectangleIsNormalised) {
    set_screen_size(400);
    Screen screen;
    screen.set_button(BUTTON_HELP, 300, 40, 260, 20, 2);
    const Button& b = screen.button(BUTTON_HELP);
    EXPECT_EQ(b.rect.x1, 260);
    EXPECT_EQ(b.rect.y1, 20);
    EXPECT_EQ(b.rect.x2, 300);
    EXPECT_EQ(b.rect.y2, 40);
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(b.state, 1);
}

TEST_F(ScreenTest, DrawButtonPaintsOnlyWhenTheStateChanges) {
    screen.set_button(BUTTON_END, 10, 10, 15, 14, 3);
    GuardedFrame frame(0x77777777u);
    screen.draw_button(BUTTON_END, 1, frame.data());  // already in state 1
    EXPECT_EQ(frame.changed(0x77777777u), 0);
    screen.draw_button(BUTTON_END, 0, frame.data());
    EXPECT_EQ(frame.at(10, 10), 0x03000000u | default_pixel(10, 10));
    EXPECT_EQ(frame.at(11, 10), 0x77777777u);  // not in the shape
    screen.draw_button(BUTTON_END, 1, frame.data());
    EXPECT_EQ(frame.at(10, 10), 0x03000000u | activated_pixel(10, 10));
    frame.at(10, 10) = 0x11111111u;
    screen.draw_button(BUTTON_END, 1, frame.data());
    EXPECT_EQ(frame.at(10, 10), 0x11111111u);
    EXPECT_EQ(screen.button(BUTTON_END).state, 1);
}

TEST_F(ScreenTest, DrawAllButtonsShowsTheDefaultLookWithIds) {
    for (int k = 0; k < SCREEN_BUTTONS; ++k) screen.set_button(k, 3 * k, 2, 3 * k + 2, 4, k + 1);
    GuardedFrame frame(0x77777777u);
    screen.draw_all_buttons(frame.data());
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        EXPECT_EQ(screen.button(k).state, 0) << k;
        for (int x = 3 * k; x <= 3 * k + 2; ++x) {
            Pixel expected = x % 2 == 0 ? (Pixel(k + 1) << 24) | default_pixel(x, 3) : 0x77777777u;
            EXPECT_EQ(frame.at(x, 3), expected) << k << ", " << x;
        }
    }
    EXPECT_EQ(frame.changed(0x77777777u), 17 * 3);  // the even columns 0 .. 32
}

TEST_F(ScreenTest, PointerNeverChangesTheCdButton) {
    screen.set_button(BUTTON_M_NEXT, 10, 10, 20, 20, 10);
    screen.set_button(BUTTON_M_CD, 10, 10, 20, 20, 11);
    screen.set_button(BUTTON_END, 0, 0, 4, 4, 1);
    GuardedFrame frame;
    screen.draw_all_buttons(frame.data());
    screen.highlight_buttons_at(12, 12, 1, frame.data());
    EXPECT_EQ(screen.button(BUTTON_M_NEXT).state, 1);
    EXPECT_EQ(screen.button(BUTTON_M_CD).state, 0);
    EXPECT_EQ(screen.button(BUTTON_END).state, 0);
    EXPECT_EQ(frame.at(12, 12), 0x0A000000u | activated_pixel(12, 12));

    screen.draw_button(BUTTON_M_CD, 1, frame.data());
    screen.draw_button(BUTTON_END, 1, frame.data());
    screen.reset_buttons(frame.data());
    EXPECT_EQ(screen.button(BUTTON_M_NEXT).state, 0);
    EXPECT_EQ(screen.button(BUTTON_END).state, 0);
    EXPECT_EQ(screen.button(BUTTON_M_CD).state, 1);
}

TEST_F(ScreenTest, StampButtonsRepaintsEachInItsState) {
    screen.set_button(BUTTON_END, 0, 0, 3, 0, 1);
    screen.set_button(BUTTON_HELP, 4, 0, 7, 0, 2);
    GuardedFrame frame;
    screen.draw_all_buttons(frame.data());
    screen.draw_button(BUTTON_HELP, 1, frame.data());
    GuardedFrame other(0x77777777u);
    screen.stamp_buttons(other.data());
    EXPECT_EQ(other.at(2, 0), 0x01000000u | default_pixel(2, 0));
    EXPECT_EQ(other.at(4, 0), 0x02000000u | activated_pixel(4, 0));
    EXPECT_EQ(screen.button(BUTTON_HELP).state, 1);
}

TEST_F(ScreenTest, ButtonsPastTheFrameOrBackgroundsWriteInsideBoth) {
    fill_background(screen, 1, 20, 10, activated_pixel);  // smaller than the frame
    with_frame_reaching(60, 50, [&] { screen.set_button(BUTTON_END, -5, -5, 60, 50, 1); });
    GuardedFrame frame(0x77777777u);
    screen.draw_all_buttons(frame.data());
    screen.draw_button(BUTTON_END, 1, frame.data());
    EXPECT_EQ(frame.changed(0x77777777u), 10 * 10);  // even columns of the 20 x 10 shape
    EXPECT_TRUE(frame.guard_intact());
}

// stamp_covered_buttons leaves the frame as stamp_buttons would after each
// kind of drawing, stamping only what was drawn over: END (slot 0) and HELP
// (slot 1) overlap in columns 4 to 7, HELP on top. A marker pixel written from
// outside into END's shape stays exactly where END was not stamped again.
struct CoveredCase {
    const char* name;
    void (*draw)(Screen& screen, Pixel* frame);
    bool end_stamped;
};

const CoveredCase COVERED_CASES[] = {
    {"nothing_drawn", [](Screen&, Pixel*) {}, false},
    {"window_away_from_the_buttons",
     [](Screen& s, Pixel* f) {
         s.set_window(WINDOW_URL, 20, 20, 30, 25, 0);
         s.clear_window(WINDOW_URL, f);
     },
     false},
    {"window_over_end_alone",
     [](Screen& s, Pixel* f) {
         s.set_window(WINDOW_URL, 0, 0, 1, 1, 0);
         s.clear_window(WINDOW_URL, f);
     },
     true},
    {"window_over_help_alone",
     [](Screen& s, Pixel* f) {
         s.set_window(WINDOW_URL, 10, 4, 11, 5, 0);
         s.clear_window(WINDOW_URL, f);
     },
     false},
    {"end_highlighted",
     [](Screen& s, Pixel* f) { s.draw_button(BUTTON_END, 1, f); },
     true},
    {"help_moved", [](Screen& s, Pixel*) { s.set_button(BUTTON_HELP, 6, 1, 13, 6, 2); }, true},
    {"new_activated_background",
     [](Screen& s, Pixel*) {
         fill_background(s, 1, 40, 30, [](int x, int y) { return activated_pixel(x, y) ^ 0x00030303u; });
     },
     true},
    {"whole_background",
     [](Screen& s, Pixel* f) { s.draw_background(f); },
     true},
};

class CoveredButtons : public ::testing::TestWithParam<CoveredCase> {
protected:
    void SetUp() override {
        set_screen_size(40);
        frame = GuardedFrame();  // of the size just set
        fill_background(screen, 0, 40, 30, default_pixel);
        fill_background(screen, 1, 40, 30, activated_pixel);
        screen.set_button(BUTTON_END, 0, 0, 7, 3, 1);
        screen.set_button(BUTTON_HELP, 4, 2, 11, 5, 2);
        screen.draw_background(frame.data());
        screen.draw_all_buttons(frame.data());
        screen.draw_button(BUTTON_HELP, 1, frame.data());
        screen.stamp_buttons(frame.data());
    }
    Screen screen;
    GuardedFrame frame;
};

TEST_P(CoveredButtons, LeaveTheFrameAsStampingAll) {
    const CoveredCase& c = GetParam();
    const Pixel marker = 0x00ABCDEFu;
    frame.at(2, 0) = marker;  // END's shape (even column), outside HELP
    c.draw(screen, frame.data());
    std::vector<Pixel> all = frame.storage;
    screen.stamp_covered_buttons(frame.data());
    bool end_stamped = frame.at(2, 0) != marker;
    EXPECT_EQ(end_stamped, c.end_stamped);
    // With the marker put back as stamping would have painted it, the frame
    // is the one stamping all eleven gives.
    std::swap(frame.storage, all);
    screen.stamp_buttons(frame.data());
    if (!c.end_stamped) frame.at(2, 0) = marker;
    EXPECT_TRUE(frame.storage == all);
    EXPECT_TRUE(frame.guard_intact());
}

INSTANTIATE_TEST_SUITE_P(Cases, CoveredButtons, ::testing::ValuesIn(COVERED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The pressed look is resampled only inside the buttons: at every frame size
// the buttons show, in both states, exactly what a Screen given the whole
// ACTIVATED background resampled at once shows, also after they move.
struct ResampledButtonsCase {
    const char* name;
    int32_t width;  // of the frame; the backgrounds are 40 x 30
};

class ResampledButtons : public testing::TestWithParam<ResampledButtonsCase> {};

// Shapes in blocks of 8 x 6, so that shrinking keeps some of them whole.
Pixel blocks_pixel(int x, int y) {
    return ((x / 8 + y / 6) % 2 == 0 ? 0u : 0xC0000000u) | 0x00300000u | Pixel((x * 5) << 8) | Pixel(y * 7);
}

// Odd rectangles, one reaching past the frame and one of a single pixel.
void set_buttons(Screen& screen, int32_t w, int32_t h, int32_t shift) {
    with_frame_reaching(w + 10, h + 10, [&] {
        screen.set_button(BUTTON_END, 1 + shift, 1, w / 3 + shift, h / 4, 1);
        screen.set_button(BUTTON_HELP, w / 2 - shift, h / 3, w / 2 + 7, h / 3 + 5 + shift, 2);
        screen.set_button(BUTTON_LINE_PREV, w - 4 - shift, h - 3, w + 10, h + 10, 3);
        screen.set_button(BUTTON_LINE_NEXT, 3 + shift, h / 2 + shift, 3 + shift, h / 2 + shift, 4);
        screen.set_button(BUTTON_PAGE_PREV, 0, h - 6, w - 1, h - 1 - shift, 5);
    });
}

// Every button over most of the frame: together many times its size, so
// that they share one resample of the whole pressed look.
void set_large_buttons(Screen& screen, int32_t w, int32_t h) {
    for (int k = 0; k < SCREEN_BUTTONS; ++k) screen.set_button(k, k % 3, k % 2, w - 1 - k % 4, h - 1, k + 1);
}

void press_and_stamp(Screen& screen, GuardedFrame& frame) {
    screen.draw_all_buttons(frame.data());
    screen.draw_button(BUTTON_HELP, 1, frame.data());
    screen.draw_button(BUTTON_LINE_PREV, 1, frame.data());
    screen.draw_button(BUTTON_PAGE_PREV, 1, frame.data());
    screen.stamp_buttons(frame.data());
}

// What the frame shows after press_and_stamp, worked out plainly from the two
// backgrounds resampled whole: each pixel of a button's shape (alpha 0 in the
// pressed picture) holds the look of the last button over it in its state,
// with its id.
Pixel expected_pixel(const Screen& screen, const Picture& normal, const Picture& pressed, int x, int y) {
    Pixel p = 0x77777777u;
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        const Button& b = screen.button(k);
        if (x < b.rect.x1 || x > b.rect.x2 || y < b.rect.y1 || y > b.rect.y2) continue;
        Pixel shape = pressed.pixels[size_t(y) * size_t(pressed.width) + size_t(x)];
        if ((shape >> 24) != 0) continue;
        const Picture& look = b.state == 1 ? pressed : normal;
        p = look.pixels[size_t(y) * size_t(look.width) + size_t(x)] | (Pixel(b.id & 0xFF) << 24);
    }
    return p;
}

TEST_P(ResampledButtons, ShowTheWholeResampledLook) {
    int32_t w = GetParam().width, h = w * 3 / 4;
    set_screen_size(w);
    Screen screen;
    fill_background(screen, 0, 40, 30, default_pixel);
    fill_background(screen, 1, 40, 30, blocks_pixel);
    screen.resize_backgrounds(w, h);
    Picture normal, pressed;
    fill_picture(normal, 40, 30, default_pixel);
    fill_picture(pressed, 40, 30, blocks_pixel);
    scale_picture(normal, w, h);
    scale_picture(pressed, w, h);
    for (int32_t shift : {0, 3, 5, -1}) {
        if (shift < 0) set_large_buttons(screen, w, h);
        else set_buttons(screen, w, h, shift);
        GuardedFrame frame(0x77777777u);
        press_and_stamp(screen, frame);
        int shown = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Pixel want = expected_pixel(screen, normal, pressed, x, y);
                shown += want != 0x77777777u;
                ASSERT_EQ(frame.at(x, y), want) << "buttons moved by " << shift << " (-1: large), pixel " << x << ", "
                                                << y;
            }
        EXPECT_GT(shown, 0);
        EXPECT_TRUE(frame.guard_intact());
    }
    EXPECT_EQ(screen.background(1).width, 40);  // kept as loaded
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResampledButtons,
                         testing::Values(ResampledButtonsCase{"grow_odd", 97}, ResampledButtonsCase{"grow", 64},
                                         ResampledButtonsCase{"shrink_by_less_than_two", 25},
                                         ResampledButtonsCase{"shrink_by_three", 13},
                                         ResampledButtonsCase{"same_size", 40}),
                         [](const testing::TestParamInfo<ResampledButtonsCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
