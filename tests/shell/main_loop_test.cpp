// Passes of the main loop on a real first page, with the clock driven by
// hand: key repeat, WM_QUIT, hover, the pointer's restore and the areas a
// partial update copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/reader_fixture.h"

namespace {

struct TimeCase {
    double seconds;
    const char* text;
};

const TimeCase TIME_CASES[] = {
    {0.0, "00:00"},  {59.9, "00:59"},   {60.0, "01:00"},   {125.0, "02:05"},
    {3907.0, "65:07"}, {5999.0, "99:59"}, {6000.0, "00:00"}, {6059.5, "00:59"},
};

class PlayTimeTest : public testing::TestWithParam<TimeCase> {};

TEST_P(PlayTimeTest, MinutesModuloHundred) {
    EXPECT_EQ(play_time_text(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayTimeTest, testing::ValuesIn(TIME_CASES));

// The title window's right end: nothing of the page is drawn there, so an id
// written into the frame stays under the pointer from pass to pass.
constexpr int32_t SPOT_X = 60;
constexpr int32_t SPOT_Y = 4;

// A pass's first half by hand, for a move the queue cannot carry: the
// pointer is restored, moved onto the spot and saved over its id.
void move_pointer_onto_spot(Application& app) {
    restore_pointer_background(app);
    handle_event(app, WindowMessage{WM_MOUSEMOVE, 0, (uint32_t(SPOT_Y) << 16) | uint32_t(SPOT_X)});
    draw_pass(app);
}

// Writes a target id into the frame at (x, y) without moving the pointer, so
// that the pointer's restore at the start of the next pass, which writes at
// the old position, leaves it alone.
void mark(Application& app, int32_t x, int32_t y, int32_t id) {
    Pixel& p = app.frame[size_t(y) * size_t(ScreenWidth) + size_t(x)];
    p = (p & 0x00FFFFFFu) | (Pixel(id) << 24);
}

TEST_F(ReaderFixture, HeldScrollButtonRepeatsOncePerPass) {
    Screen& screen = *app->screen;
    ASSERT_GE(screen.page().lines.size(), 5u);
    double start = timer_time(app->main_timer);
    mark(*app, SPOT_X, SPOT_Y, target_id("B_LINE_NEXT"));
    move_pointer_onto_spot(*app);
    host.post_message(WM_LBUTTONDOWN);
    ASSERT_TRUE(run_main_loop_pass(*app));
    EXPECT_DOUBLE_EQ(app->repeat_time, start + 0.2);
    EXPECT_EQ(screen.scroll_position(), 0.0f) << "a press does not act";

    clock_advance(0.39);
    ASSERT_TRUE(run_main_loop_pass(*app));
    EXPECT_EQ(screen.scroll_position(), 0.0f) << "no repeat before 0.4 s";

    clock_advance(0.02);  // 0.41 s after the press
    ASSERT_TRUE(run_main_loop_pass(*app));
    EXPECT_EQ(screen.scroll_position(), float(screen.page().lines[1].top)) << "the synthetic release acts in the same pass";
    EXPECT_DOUBLE_EQ(app->repeat_time, start + 0.275);
    EXPECT_FALSE(app->repeat_posted);

    clock_advance(0.6);  // a slow pass does not catch up
    ASSERT_TRUE(run_main_loop_pass(*app));
    EXPECT_EQ(screen.scroll_position(), float(screen.page().lines[2].top));
    EXPECT_DOUBLE_EQ(app->repeat_time, start + 0.35);

    // The real release arrives while a repeat is still due: the pass posts
    // its synthetic release behind it, both act, and the second, no longer
    // marked as posted, ends the repeat.
    host.post_message(WM_LBUTTONUP);
    ASSERT_TRUE(run_main_loop_pass(*app));
    EXPECT_EQ(screen.scroll_position(), float(screen.page().lines[4].top));
    EXPECT_EQ(app->repeat_time, 0.0);
    clock_advance(1.0);
    ASSERT_TRUE(run_main_loop_pass(*app));
    EXPECT_EQ(screen.scroll_position(), float(screen.page().lines[4].top));
}

TEST_F(ReaderFixture, ShortClickOnScrollButtonActsOnce) {
    Screen& screen = *app->screen;
    ASSERT_GE(screen.page().lines.size(), 2u);
    mark(*app, SPOT_X, SPOT_Y, target_id("B_LINE_NEXT"));
    move_pointer_onto_spot(*app);
    host.post_message(WM_LBUTTONDOWN);
    ASSERT_TRUE(run_main_loop_pass(*app));
    clock_advance(0.1);
    host.post_message(WM_LBUTTONUP);
    ASSERT_TRUE(run_main_loop_pass(*app));
    EXPECT_EQ(screen.scroll_position(), float(screen.page().lines[1].top));
    EXPECT_EQ(app->repeat_time, 0.0);
    clock_advance(1.0);
    ASSERT_TRUE(run_main_loop_pass(*app));
    EXPECT_EQ(screen.scroll_position(), float(screen.page().lines[1].top));
}

TEST_F(ReaderFixture, QuitEndsThePassBeforeLaterMessages) {
    host.post_message(WM_QUIT);
    host.post_message(WM_KEYDOWN);  // wParam 0: a key the table ignores
    EXPECT_FALSE(run_main_loop_pass(*app));
    EXPECT_EQ(take_queue(), std::vector<uint32_t>{WM_KEYDOWN});
}

TEST_F(ReaderFixture, CloseChainEndsTheLoop) {
    host.post_message(WM_CLOSE);
    run_main_loop(*app);  // returns only through WM_QUIT
    EXPECT_TRUE(take_queue().empty());
}

namespace {

// Whether the rectangles the Screen recorded cover window `i` whole.
bool covers_window(const std::vector<ScreenRect>& rects, const Screen& screen, int i) {
    ScreenRect w = screen.window_rect(i);
    for (const ScreenRect& r : rects)
        if (r.x1 <= w.x1 && r.y1 <= w.y1 && r.x2 >= w.x2 && r.y2 >= w.y2) return true;
    return false;
}

}  // namespace

TEST_F(ReaderFixture, HoverShowsTheTargetUnderThePointer) {
    int32_t link = target_id("two.htm");
    std::vector<ScreenRect> drawn;
    app->screen->take_changed_rects(drawn);
    point_at(SPOT_X, SPOT_Y, link);
    EXPECT_FALSE(draw_pass(*app)) << "what the pass drew, the Screen recorded";
    EXPECT_EQ(app->hot_id, link);
    EXPECT_EQ(app->last_hot_id, link);
    EXPECT_EQ(app->status_target.kind, TARGET_PAGE);
    EXPECT_EQ(app->status_target.address, "two.htm");
    app->screen->take_changed_rects(drawn);
    EXPECT_TRUE(covers_window(drawn, *app->screen, WINDOW_URL));
    restore_pointer_background(*app);
    EXPECT_FALSE(draw_pass(*app));
    app->screen->take_changed_rects(drawn);
    EXPECT_TRUE(drawn.empty()) << "the same target again: only the pointer is copied";

    restore_pointer_background(*app);
    point_at(SPOT_X, SPOT_Y, 255);
    draw_pass(*app);
    app->screen->take_changed_rects(drawn);
    EXPECT_TRUE(covers_window(drawn, *app->screen, WINDOW_URL));
    EXPECT_EQ(app->hot_id, 255);
    EXPECT_EQ(app->status_target.kind, TARGET_FREE);
}

TEST_F(ReaderFixture, RedrawSetsTheDragAnchor) {
    std::vector<ScreenRect> drawn;
    ASSERT_NO_FATAL_FAILURE(turn_scroll_bar(true));
    app->screen->scroll_to_position(3.0f);
    point_at(20, 30, 0);
    draw_pass(*app);
    EXPECT_EQ(app->drag_anchor, 30);
    app->screen->take_changed_rects(drawn);
    EXPECT_TRUE(covers_window(drawn, *app->screen, WINDOW_TEXT));
    EXPECT_TRUE(covers_window(drawn, *app->screen, WINDOW_SCROLL));
    restore_pointer_background(*app);
    ASSERT_NO_FATAL_FAILURE(turn_scroll_bar(false));
    app->screen->scroll_to_position(5.0f);
    draw_pass(*app);
    EXPECT_EQ(app->drag_anchor, 20);
}

TEST_F(ReaderFixture, SkippedRestoreLeavesThePointerInTheFrame) {
    size_t spot = size_t(app->pointers.y) * size_t(ScreenWidth) + size_t(app->pointers.x);
    Pixel drawn = app->frame[spot];
    ASSERT_EQ(drawn, 0xFFFFFFFFu) << "the pointer's hot spot is drawn at the position";
    app->pointer_mode = -1;
    restore_pointer_background(*app);
    EXPECT_EQ(app->pointer_mode, 0);
    EXPECT_EQ(app->frame[spot], drawn);
    restore_pointer_background(*app);
    EXPECT_NE(app->frame[spot], drawn);
}

TEST_F(ReaderFixture, HiddenPointerIsSavedButNotDrawn) {
    restore_pointer_background(*app);
    size_t spot = size_t(SPOT_Y) * size_t(ScreenWidth) + size_t(SPOT_X);
    Pixel under = app->frame[spot];
    app->pointer_mode = 1;
    point_at(SPOT_X, SPOT_Y, under >> 24);
    draw_pass(*app);
    EXPECT_EQ(app->frame[spot], under);
    app->pointer_mode = 0;
    restore_pointer_background(*app);
    draw_pass(*app);
    EXPECT_EQ(app->frame[spot], 0xFFFFFFFFu);
}

TEST_F(ReaderFixture, PartialUpdateCopiesThePointerAndTheSkinsTimeWindow) {
    restore_pointer_background(*app);
    point_at(10, 20, 0);
    draw_pass(*app);
    restore_pointer_background(*app);
    draw_pass(*app);  // restored and drawn at (10, 20): the 3 x 3 around it
    Area areas[2];
    ASSERT_EQ(partial_areas(*app, areas), 1);
    EXPECT_EQ(areas[0].left, 9);
    EXPECT_EQ(areas[0].top, 19);
    EXPECT_EQ(areas[0].right, 12);
    EXPECT_EQ(areas[0].bottom, 22);

    // The time window as the skin gives it, corners untouched.
    app->skin.music_disk = true;
    app->skin.time_window = SkinRect{40, 30, 20, 64, ""};
    ASSERT_EQ(partial_areas(*app, areas), 2);
    EXPECT_EQ(areas[1].left, 40);
    EXPECT_EQ(areas[1].top, 30);
    EXPECT_EQ(areas[1].right, 20);
    EXPECT_EQ(areas[1].bottom, 64);
}

}  // namespace

namespace {

// Two pages whose only link sits at the same place: both links get the first
// id after the buttons, so the id under the pointer stays the same when the
// first link is followed.
TEST_F(ReaderFixture, UrlWindowFollowsAPageLoadUnderTheSameId) {
    dir.write("data/a.htm", "<HTML><BODY><A HREF=\"b.htm\">go</A></BODY></HTML>");
    dir.write("data/b.htm", "<HTML><BODY><A HREF=\"c.htm\">go</A></BODY></HTML>");
    follow_page_link(*app, "a.htm");
    ASSERT_TRUE(run_main_loop_pass(*app));
    app->frame = surface_lock(app->surface);
    int32_t link = target_id("b.htm");
    ASSERT_GT(link, 0);
    int32_t spot = -1;
    for (int32_t i = 0; i < ScreenWidth * ScreenHeight && spot < 0; ++i)
        if (int32_t(app->frame[size_t(i)] >> 24) == link) spot = i;
    ASSERT_GE(spot, 0) << "the link is on screen";
    uint32_t where = (uint32_t(spot / ScreenWidth) << 16) | uint32_t(spot % ScreenWidth);
    // A pass's first half by hand, as the queue's move carries no position.
    restore_pointer_background(*app);
    send(WM_MOUSEMOVE, 0, where);
    draw_pass(*app);
    EXPECT_EQ(app->status_target.address, "b.htm");

    follow_page_link(*app, "b.htm");
    ASSERT_EQ(target_id("c.htm"), link) << "the new page hands out the same id";
    ASSERT_TRUE(run_main_loop_pass(*app));
    EXPECT_EQ(app->status_target.address, "c.htm") << "the URL window shows the new page's link";
}

}  // namespace
