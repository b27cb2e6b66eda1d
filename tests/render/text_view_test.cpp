// The text view: auto-scroll by time, the clamps, line placement, the cells
// a line skips or spaces out, the scroll bar with its thumb and track ids,
// and the scroll commands. The clock is manual, so time is exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/screen.h"
#include "tests/render/render_fixture.h"
#include "tests/support/page_cells.h"
#include "tests/support/screen_window.h"

namespace {

constexpr Pixel WHITE = 0x00FFFFFFu;
constexpr int32_t PREV_ID = 5;
constexpr int32_t NEXT_ID = 6;

// A cell with its link, as a page's cell and its run give it.
struct TestCell {
    uint8_t code;
    uint8_t style;
    uint8_t target;
};

Pixel background_pixel(int x, int y) { return 0x00400000u | Pixel(x << 8) | Pixel(y); }

// Sets the clock to manual time before the Screen's view timer is made.
struct ManualClock {
    ManualClock() { clock_set_manual(1000.0); }
    ~ManualClock() { clock_set_real(); }
};

// A 160 x 120 frame; W_TEXT (10, 100) .. (100, 110), a vertical W_SCROLL at
// (150, 0) .. (159, 119); font 0 has 3-wide cells 21 rows high.
class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_screen_size(160);
        fill_background(screen, 0, 160, 120, background_pixel);
        fill_background(screen, 1, 160, 120, [](int, int) { return 0xFF000000u; });
        screen.set_window(WINDOW_TEXT, 10, 100, 100, 110, 0);
        screen.set_window(WINDOW_SCROLL, 150, 0, 159, 119, 0);
        screen.set_button(BUTTON_PAGE_PREV, 0, 0, 0, 0, PREV_ID);
        screen.set_button(BUTTON_PAGE_NEXT, 0, 0, 0, 0, NEXT_ID);
        font(no_coverage);
    }
    void font(const CoverageFn& coverage) {
        set_built_font(screen, 0, [&](Font& f) { build_test_font(f, 21, [](int) { return 3; }, coverage); });
    }
    // One line per top, each holding the single cell 'A' with target id
    // line index + 1.
    void page(const std::vector<int32_t>& tops) {
        screen.page_to_fill().lines.clear();
        screen.page_to_fill().clear_cells();
        for (size_t i = 0; i < tops.size(); ++i) {
            screen.page_to_fill().append_cell(WHITE, uint8_t(i + 1), CharCell{'A', 0});
            LineRecord line;
            line.first = int32_t(i);
            line.end = int32_t(i + 1);
            line.top = tops[i];
            screen.page_to_fill().lines.push_back(line);
        }
    }
    // One white line at top 0 with the given cells.
    void one_line(const std::vector<TestCell>& cells, float space_extra = 0.0f) {
        screen.page_to_fill().clear_cells();
        for (const TestCell& c : cells) screen.page_to_fill().append_cell(WHITE, c.target, CharCell{c.code, c.style});
        screen.page_to_fill().lines.assign(1, LineRecord{});
        screen.page_to_fill().lines[0].end = int32_t(cells.size());
        screen.page_to_fill().lines[0].space_extra = space_extra;
    }
    ManualClock clock;
    Screen screen;
};

const std::vector<int32_t> FIVE_LINES = {0, 20, 40, 60, 80};  // D = 81, M = 81 + 100 - 110 = 71

// ---------------------------------------------------------------------------
// Auto-scroll and clamps
// ---------------------------------------------------------------------------

TEST_F(TextViewTest, AutoscrollMovesTwentyFivePixelsPerSecond) {
    page(FIVE_LINES);
    GuardedFrame frame;
    clock_advance(3.0);
    screen.set_autoscroll(1);  // the three seconds before are discarded
    clock_advance(0.2);
    screen.draw_page(frame.data());
    EXPECT_FLOAT_EQ(screen.scroll_position(), 5.0f);
    EXPECT_EQ(screen.autoscroll_direction(), 1);
    EXPECT_TRUE(screen.has_changed());
    EXPECT_TRUE(screen.has_changed());  // still running
}

struct AutoscrollEnd {
    float start;
    int32_t direction;
    double seconds;
    float end;
};

class TextViewAutoscrollEnd : public TextViewTest, public ::testing::WithParamInterface<AutoscrollEnd> {};

TEST_P(TextViewAutoscrollEnd, StopsAtEitherEnd) {
    page(FIVE_LINES);
    GuardedFrame frame;
    screen.scroll_to_position(GetParam().start);
    screen.set_autoscroll(GetParam().direction);
    clock_advance(GetParam().seconds);
    screen.draw_page(frame.data());
    EXPECT_FLOAT_EQ(screen.scroll_position(), GetParam().end);
    EXPECT_EQ(screen.autoscroll_direction(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, TextViewAutoscrollEnd,
                         ::testing::Values(AutoscrollEnd{70.0f, 1, 0.2, 71.0f}, AutoscrollEnd{3.0f, -1, 0.2, 0.0f},
                                           AutoscrollEnd{71.0f, 1, 0.2, 71.0f}));

TEST_F(TextViewTest, PageShorterThanTheWindowShowsAtZero) {
    page({0, 5});  // D = 6, M = -4
    GuardedFrame frame;
    screen.scroll_end();
    EXPECT_FLOAT_EQ(screen.scroll_position(), -4.0f);
    screen.draw_page(frame.data());
    EXPECT_FLOAT_EQ(screen.scroll_position(), 0.0f);
    screen.scroll_to_position(3.0f);
    screen.draw_page(frame.data());
    EXPECT_FLOAT_EQ(screen.scroll_position(), 0.0f);
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

// Glyph row 11 has coverage in column 0, so the frame row it lands on tells
// where the line started.
uint8_t row_eleven(int, int c, int r) { return c == 0 && r == 11 ? 255 : 0; }

TEST_F(TextViewTest, FirstLineStartsAboveTheWindowByTheFraction) {
    font(row_eleven);
    page(FIVE_LINES);
    GuardedFrame frame;
    screen.scroll_to_position(30.5f);
    screen.draw_page(frame.data());
    // Line 1 starts at trunc(100 - 10.5) = 89: its glyph row 11 is frame
    // row 100, and line 2 starts at 109.
    EXPECT_EQ(frame.at(10, 100), 0x02FFFFFFu);
    EXPECT_EQ(frame.at(10, 108) >> 24, 2u);
    EXPECT_EQ(frame.at(10, 109) >> 24, 3u);
    EXPECT_EQ(frame.at(10, 110), background_pixel(10, 110));  // y2 is never drawn
    EXPECT_EQ(frame.at(10, 99), 0u);                           // nothing above W_TEXT
}

TEST_F(TextViewTest, ControlCodesTakeNoRoomAndPictureCodesDrawTheirSlot) {
    fill_picture(screen.page_to_fill().pictures[5], 2, 2, [](int, int) { return 0x00FF0000u; });
    one_line({TestCell{'A', 0, 1}, TestCell{9, 0, 7}, TestCell{13, STYLE_BOLD, 7},
              TestCell{5, 0, 7}, TestCell{5, STYLE_PICTURE, 3}, TestCell{'B', 0, 2}});
    GuardedFrame frame;
    screen.draw_page(frame.data());
    // 'A' at 10 .. 13 (cell and gap), picture slot 5 at 14, 15, 'B' at 16.
    const uint32_t ids[] = {1, 1, 1, 1, 3, 3, 2, 2, 2, 2, 0};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(frame.at(10 + i, 100) >> 24, ids[i]) << "x = " << 10 + i;
    EXPECT_EQ(frame.at(14, 101), 0x03FF0000u);
}

TEST_F(TextViewTest, JustifiedSpacesAccumulateInFloat) {
    // Spaces advance 3 + 1 + 0.5 = 4.5: 'B' lands at trunc(4 + 3 * 4.5) = 17,
    // not at 16 as truncated advances would give.
    one_line({TestCell{'A', 0, 1}, TestCell{' ', 0, 0}, TestCell{' ', 0, 0},
              TestCell{' ', 0, 0}, TestCell{'B', 0, 2}},
             0.5f);
    GuardedFrame frame;
    screen.draw_page(frame.data());
    EXPECT_EQ(frame.at(10 + 16, 100) >> 24, 0u);
    EXPECT_EQ(frame.at(10 + 17, 100) >> 24, 2u);
    EXPECT_EQ(frame.at(10 + 20, 100) >> 24, 2u);  // its gap column
}

// Runs from cells 0 (red), 2 (green) and 4 (blue); line 0 holds cells 0 to
// 2 at x = 10, 14, 18, line 1 cells 3 to 5 at x = 50, 54, 58, on the same
// row. Line 1 begins inside the green run.
TEST_F(TextViewTest, CellsTakeTheColourOfTheirRun) {
    font([](int, int, int) { return uint8_t(255); });
    const Pixel RED = 0x00FF0000u, GREEN = 0x0000FF00u, BLUE = 0x000000FFu;
    screen.page_to_fill().clear_cells();
    screen.page_to_fill().append_cell(RED, 0, CharCell{'A', 0});
    screen.page_to_fill().append_cell(RED, 0, CharCell{'A', 0});
    screen.page_to_fill().append_cell(GREEN, 0, CharCell{'A', 0});
    screen.page_to_fill().append_cell(GREEN, 0, CharCell{'A', 0});
    screen.page_to_fill().append_cell(BLUE, 0, CharCell{'A', 0});
    screen.page_to_fill().append_cell(BLUE, 0, CharCell{'A', 0});
    screen.page_to_fill().lines.assign(2, LineRecord{});
    screen.page_to_fill().lines[0].end = 3;
    screen.page_to_fill().lines[1].first = 3;
    screen.page_to_fill().lines[1].end = 6;
    screen.page_to_fill().lines[1].indent = 40;
    GuardedFrame frame;
    screen.draw_page(frame.data());
    const int xs[] = {10, 14, 18, 50, 54, 58};
    const Pixel colours[] = {RED, RED, GREEN, GREEN, BLUE, BLUE};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(frame.at(xs[k], 100), colours[k]) << "cell " << k;
}

// A run is added only where the colour or the link changes, and a run that
// no cell has reached yet gives way to the next one.
TEST(CellRuns, ChangeOnlyWhereColourOrLinkDoes) {
    Screen screen;
    screen.page_to_fill().append_cell(1, 0, CharCell{'a', 0});
    screen.page_to_fill().append_cell(1, 0, CharCell{'b', 0});
    screen.page_to_fill().mark_cells_from_here(2, 0);
    screen.page_to_fill().mark_cells_from_here(3, 0);
    screen.page_to_fill().append_cell(3, 0, CharCell{'c', 0});
    screen.page_to_fill().mark_cells_from_here(4, 0);
    screen.page_to_fill().mark_cells_from_here(3, 5);
    screen.page_to_fill().mark_cells_from_here(3, 0);
    screen.page_to_fill().append_cell(3, 0, CharCell{'d', 0});
    screen.page_to_fill().append_cell(3, 7, CharCell{'e', 0});
    screen.page_to_fill().append_cell(1, 7, CharCell{'f', 0});
    ASSERT_EQ(screen.page().cell_runs.size(), 4u);
    const uint32_t colours[] = {1, 1, 3, 3, 3, 1};
    const uint8_t targets[] = {0, 0, 0, 0, 7, 7};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(cell_look(screen.page(), i).colour, colours[i]) << "cell " << i;
        EXPECT_EQ(cell_look(screen.page(), i).target, targets[i]) << "cell " << i;
    }
    const int32_t firsts[] = {0, 2, 4, 5};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(screen.page().cell_runs[size_t(r)].first, firsts[r]) << "run " << r;
    screen.page_to_fill().clear_cells();
    EXPECT_TRUE(screen.page().chars.empty() && screen.page().cell_runs.empty());
}

TEST_F(TextViewTest, CellRangesBeyondTheCellsAreCut) {
    one_line({TestCell{'A', 0, 1}});
    screen.page_to_fill().lines[0].first = -3;
    screen.page_to_fill().lines[0].end = 50;
    GuardedFrame frame;
    screen.draw_page(frame.data());
    EXPECT_EQ(frame.at(10, 100) >> 24, 1u);
    EXPECT_TRUE(frame.guard_intact());
}

// ---------------------------------------------------------------------------
// Scroll bar
// ---------------------------------------------------------------------------

// L = 119, S = 0, top of the last line 80; at scroll_pos 40 the thumb spans
// rows trunc(119 * 40 / 80) = 59 to trunc((110 + 40 - 100) * 119 / 80) = 74.
struct ThumbCase {
    uint32_t colour;
};

class TextViewThumb : public TextViewTest, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(TextViewThumb, ThumbAndTrackIds) {
    page(FIVE_LINES);
    screen.set_color(COLOR_SCROLL, GetParam().colour);
    GuardedFrame frame;
    screen.scroll_to_position(40.0f);
    screen.draw_page(frame.data());
    for (int y = 0; y < 120; ++y) {
        for (int x = 150; x < 160; ++x) {
            Pixel back = background_pixel(x, y);
            Pixel expected = y < 59    ? (Pixel(PREV_ID) << 24) | back
                             : y < 74  ? (GetParam().colour ? GetParam().colour | 0xFF000000u : ~back)
                             : y < 119 ? (Pixel(NEXT_ID) << 24) | back
                                       : back;  // the last row keeps its top byte
            ASSERT_EQ(frame.at(x, y), expected) << x << ", " << y;
        }
    }
    EXPECT_FLOAT_EQ(screen.thumb_offset(), 59.0f);
    EXPECT_FLOAT_EQ(screen.thumb_room(), 119.0f - 15.0f);
}

INSTANTIATE_TEST_SUITE_P(Colours, TextViewThumb, ::testing::Values(ThumbCase{0}, ThumbCase{0x00336699u}));

// The thumb's ends are computed in float and truncated toward zero; an end
// past the bar is lowered to its last row, so nothing follows the thumb.
struct ThumbEnds {
    float pos;
    int32_t start;  // first thumb row
    int32_t end;    // first row after the thumb
};

class TextViewThumbEnds : public TextViewTest, public ::testing::WithParamInterface<ThumbEnds> {};

TEST_P(TextViewThumbEnds, TruncatedAndLoweredToTheBar) {
    page(FIVE_LINES);
    screen.set_color(COLOR_SCROLL, 0x00336699u);
    GuardedFrame frame;
    screen.scroll_to_position(GetParam().pos);
    screen.draw_page(frame.data());
    for (int y = 0; y < 120; ++y) {
        Pixel back = background_pixel(155, y);
        Pixel expected = y < GetParam().start ? (Pixel(PREV_ID) << 24) | back
                         : y < GetParam().end ? 0xFF336699u
                         : y < 119            ? (Pixel(NEXT_ID) << 24) | back
                                              : back;
        ASSERT_EQ(frame.at(155, y), expected) << "y = " << y;
    }
    EXPECT_FLOAT_EQ(screen.thumb_offset(), float(GetParam().start));
    EXPECT_FLOAT_EQ(screen.thumb_room(), float(119 - (GetParam().end - GetParam().start)));
}

// L = 119, T = 80, a window 10 high: start = trunc(119 p / 80) and
// end = trunc((10 + p) * 119 / 80), at most 119.
INSTANTIATE_TEST_SUITE_P(Cases, TextViewThumbEnds,
                         ::testing::Values(ThumbEnds{0.0f, 0, 14},        // 14.875
                                           ThumbEnds{30.5f, 45, 60},      // 45.37, 60.24
                                           ThumbEnds{60.0f, 89, 104},     // 89.25, 104.125
                                           ThumbEnds{70.0f, 104, 119},    // 104.125, exactly 119
                                           ThumbEnds{71.0f, 105, 119}));  // 105.61, 120.49 lowered

// A page of 20,000 lines 16 apart in a window 10 high: the proportional
// thumb would be trunc(10 * 119 / 319984) = 0 rows long. It is drawn as long
// as the bar is wide (c = 159 - 150 = 9) and placed over a room of 119 - 9:
// start = trunc(110 * p / M) with M = 319985 + 100 - 110 = 319975.
struct ShortThumb {
    float fraction;  // of M
    int32_t start;
};

class TextViewShortThumb : public TextViewTest, public ::testing::WithParamInterface<ShortThumb> {};

std::vector<int32_t> long_page_tops() {
    std::vector<int32_t> tops(20000);
    for (size_t i = 0; i < tops.size(); ++i) tops[i] = int32_t(i) * 16;
    return tops;
}

TEST_P(TextViewShortThumb, KeepsTheCrossWidthAndSpansTheTrack) {
    page(long_page_tops());
    screen.set_color(COLOR_SCROLL, 0x00336699u);
    GuardedFrame frame;
    float m = screen.scroll_range();
    ASSERT_FLOAT_EQ(m, 319975.0f);
    screen.scroll_to_position(m * GetParam().fraction);
    screen.draw_page(frame.data());
    int32_t start = GetParam().start;
    for (int y = 0; y < 120; ++y) {
        Pixel back = background_pixel(155, y);
        Pixel expected = y < start       ? (Pixel(PREV_ID) << 24) | back
                         : y < start + 9 ? 0xFF336699u
                         : y < 119       ? (Pixel(NEXT_ID) << 24) | back
                                         : back;
        ASSERT_EQ(frame.at(155, y), expected) << "y = " << y;
    }
    EXPECT_FLOAT_EQ(screen.thumb_offset(), float(start));
    EXPECT_FLOAT_EQ(screen.thumb_room(), 110.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextViewShortThumb,
                         ::testing::Values(ShortThumb{0.0f, 0}, ShortThumb{0.5f, 55}, ShortThumb{1.0f, 110}));

// The drag maps the pointer's distance over the room back to a fraction of
// M: the whole room reaches the end, one pixel already moves the page.
TEST_F(TextViewTest, ShortThumbDragsFromEndToEnd) {
    page(long_page_tops());
    GuardedFrame frame;
    screen.draw_page(frame.data());
    float room = screen.thumb_room();
    screen.scroll_to_fraction(std::min(1.0f, (screen.thumb_offset() + room + 0.5f) / room));
    EXPECT_FLOAT_EQ(screen.scroll_position(), screen.scroll_range());
    screen.scroll_to_position(0.0f);
    screen.draw_page(frame.data());
    screen.scroll_to_fraction((screen.thumb_offset() + 1.0f + 0.5f) / room);
    EXPECT_GT(screen.scroll_position(), 0.0f);
}

TEST_F(TextViewTest, HorizontalBarRunsOverColumns) {
    page(FIVE_LINES);
    screen.set_window(WINDOW_SCROLL, 0, 115, 79, 119, 0);  // L = 79, S = 0
    screen.set_color(COLOR_SCROLL, 0x00112233u);
    GuardedFrame frame;
    screen.scroll_to_position(40.0f);
    screen.draw_page(frame.data());
    // Thumb columns trunc(79 * 40 / 80) = 39 to trunc(50 * 79 / 80) = 49.
    for (int x = 0; x < 80; ++x) {
        uint32_t top = frame.at(x, 117) >> 24;
        uint32_t expected = x < 39 ? PREV_ID : x < 49 ? 0xFF : x < 79 ? NEXT_ID : 0;
        EXPECT_EQ(top, expected) << "x = " << x;
    }
    EXPECT_EQ(frame.at(45, 119), 0xFF112233u);
}

TEST_F(TextViewTest, PageWhoseLastTopIsZeroGetsNoThumbAndNoTrackIds) {
    for (int lines : {0, 1}) {
        page(std::vector<int32_t>(size_t(lines), 0));
        GuardedFrame frame;
        screen.draw_page(frame.data());
        for (int y = 0; y < 120; ++y) {
            for (int x = 150; x < 160; ++x) ASSERT_EQ(frame.at(x, y), background_pixel(x, y)) << x << ", " << y;
        }
        EXPECT_FLOAT_EQ(screen.thumb_offset(), 0.0f);
        EXPECT_FLOAT_EQ(screen.thumb_room(), 0.0f);
        EXPECT_EQ(frame.at(10, 100) >> 24, lines == 1 ? 1u : 0u);  // the line is drawn as usual
    }
}

TEST_F(TextViewTest, DrawPageRestampsTheButtons) {
    page(FIVE_LINES);
    fill_background(screen, 1, 160, 120, [](int, int) { return 0x00000000u; });
    screen.set_button(BUTTON_END, 10, 100, 12, 101, 1);
    GuardedFrame before;
    screen.draw_button(BUTTON_END, 0, before.data());
    GuardedFrame frame;
    screen.draw_page(frame.data());
    EXPECT_EQ(frame.at(10, 100), 0x01000000u | background_pixel(10, 100));
    EXPECT_EQ(frame.at(13, 100) >> 24, 1u);  // the text's own id beside it
}

// ---------------------------------------------------------------------------
// Scroll commands
// ---------------------------------------------------------------------------

struct LinesCase {
    float start;
    int32_t n;
    float end;
};

class TextViewScrollLines : public TextViewTest, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(TextViewScrollLines, MovesByWholeLines) {
    page(FIVE_LINES);
    screen.scroll_to_position(GetParam().start);
    screen.set_autoscroll(1);
    screen.scroll_lines(GetParam().n);
    EXPECT_FLOAT_EQ(screen.scroll_position(), GetParam().end);
    EXPECT_EQ(screen.autoscroll_direction(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextViewScrollLines,
                         ::testing::Values(LinesCase{30.5f, 1, 40.0f}, LinesCase{30.5f, -1, 20.0f},
                                           LinesCase{20.0f, 1, 40.0f}, LinesCase{20.0f, -1, 0.0f},
                                           LinesCase{0.0f, -1, 0.0f}, LinesCase{60.0f, 1, 71.0f},
                                           LinesCase{71.0f, 5, 71.0f}, LinesCase{71.0f, -1, 60.0f}));

// The scroll commands on a page of 50 lines, 20 apart, in a window 90 high:
// D = 981, M = 891, a page = 90 - 21 = 69.
struct CommandCase {
    const char* name;
    float start;
    void (*run)(Screen&);
    float end;
};

class TextViewCommands : public TextViewTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(TextViewCommands, LimitAndStopTheAutoscroll) {
    std::vector<int32_t> tops;
    for (int i = 0; i < 50; ++i) tops.push_back(20 * i);
    page(tops);
    screen.set_window(WINDOW_TEXT, 10, 20, 100, 110, 0);
    screen.scroll_to_position(GetParam().start);
    screen.set_autoscroll(-1);
    GetParam().run(screen);
    EXPECT_FLOAT_EQ(screen.scroll_position(), GetParam().end) << GetParam().name;
    EXPECT_EQ(screen.autoscroll_direction(), 0) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextViewCommands,
    ::testing::Values(CommandCase{"page down", 0.0f, [](Screen& s) { s.scroll_pages(1); }, 69.0f},
                      CommandCase{"page up", 30.0f, [](Screen& s) { s.scroll_pages(-1); }, 0.0f},
                      CommandCase{"page down at the end", 880.0f, [](Screen& s) { s.scroll_pages(1); }, 891.0f},
                      CommandCase{"home", 300.0f, [](Screen& s) { s.scroll_home(); }, 0.0f},
                      CommandCase{"end", 3.0f, [](Screen& s) { s.scroll_end(); }, 891.0f},
                      CommandCase{"position", 3.0f, [](Screen& s) { s.scroll_to_position(500.0f); }, 500.0f},
                      CommandCase{"position past D", 3.0f, [](Screen& s) { s.scroll_to_position(2000.0f); }, 981.0f},
                      CommandCase{"position below 0", 3.0f, [](Screen& s) { s.scroll_to_position(-5.0f); }, 0.0f},
                      CommandCase{"by", 100.0f, [](Screen& s) { s.scroll_by(-30.0f); }, 70.0f},
                      CommandCase{"by past M", 100.0f, [](Screen& s) { s.scroll_by(5000.0f); }, 891.0f},
                      CommandCase{"by below 0", 100.0f, [](Screen& s) { s.scroll_by(-500.0f); }, 0.0f},
                      CommandCase{"fraction", 3.0f, [](Screen& s) { s.scroll_to_fraction(0.5f); }, 445.5f},
                      CommandCase{"fraction 1.5", 3.0f, [](Screen& s) { s.scroll_to_fraction(1.5f); }, 3.0f},
                      CommandCase{"fraction -0.1", 3.0f, [](Screen& s) { s.scroll_to_fraction(-0.1f); }, 3.0f}));

TEST_F(TextViewTest, HasChangedComparesWithTheLastAnswer) {
    page(FIVE_LINES);
    screen.mark_new_page();
    EXPECT_TRUE(screen.has_changed());
    EXPECT_FALSE(screen.has_changed());
    screen.scroll_by(10.0f);
    EXPECT_TRUE(screen.has_changed());
    EXPECT_FALSE(screen.has_changed());
    screen.set_autoscroll(-1);
    EXPECT_TRUE(screen.has_changed());
}

}  // namespace
