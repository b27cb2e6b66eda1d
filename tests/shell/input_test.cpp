// The input dispatch on a real first page: the message and key tables,
// pointer moves and dragging, presses and releases, the wheel.
#include <gtest/gtest.h>

#include "image/image.h"

#include <string>
#include <vector>

#include "document/document.h"
#include "tests/shell/reader_fixture.h"

namespace {

// Packs a client position as mouse messages carry it, x in the low 16 bits and y in the high 16:
// client(10, 20) is 0x0014000A. x is not masked, so a value above 0xFFFF would spill into y.
uint32_t client(uint32_t x, uint32_t y) { return (y << 16) | x; }

// --- Messages that only post or change the pointer mode -----------------------

struct PostCase {
    const char* name;
    uint32_t message;
    uint32_t wparam;
    // The whole queue expected after one send, in order. An empty list means nothing may be
    // posted.
    std::vector<uint32_t> posted;
};

// Each of the first three rows covers one link of F4, close, destroy, quit. A handler that ran
// ahead and posted two links at once would fail, because the whole queue is compared.
const PostCase POST_CASES[] = {
    {"close_posts_destroy", WM_CLOSE, 0, {WM_DESTROY}},
    {"destroy_posts_quit", WM_DESTROY, 0, {WM_QUIT}},
    {"f4_posts_close", WM_KEYDOWN, 115, {WM_CLOSE}},
    {"middle_release_does_nothing", WM_MBUTTONUP, 0, {}},
    {"other_key_does_nothing", WM_KEYDOWN, 65, {}},
    {"unknown_message_does_nothing", 260, 49, {}},
};

class PostTest : public ReaderFixture, public testing::WithParamInterface<PostCase> {};

TEST_P(PostTest, PostsTheNextMessageOfTheChain) {
    send(GetParam().message, GetParam().wparam);
    EXPECT_EQ(take_queue(), GetParam().posted);
}

// The row's name becomes the test's suffix, so names must be unique within a table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PostTest, testing::ValuesIn(POST_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The release carries no coordinates; the target under the pointer, set by point_at, decides the
// action. The button joins the same chain as F4 by posting WM_CLOSE.
TEST_F(ReaderFixture, ReleaseOnEndButtonPostsClose) {
    point_at(60, 44, target_id("B_END"));
    send(WM_LBUTTONUP);
    EXPECT_EQ(take_queue(), std::vector<uint32_t>{WM_CLOSE});
}

struct ModeCase {
    const char* name;
    bool fullscreen;
    uint32_t message;
    int32_t expected;  // from 5, a value no message sets
};

// Focus changes count only in full screen and pointer moves only in a window. The opposite
// combinations must leave the preset 5 alone.
const ModeCase MODE_CASES[] = {
    {"focus_gained_full_screen", true, WM_SETFOCUS, -1},
    {"focus_gained_windowed", false, WM_SETFOCUS, 5},
    {"focus_lost_full_screen", true, WM_KILLFOCUS, 1},
    {"focus_lost_windowed", false, WM_KILLFOCUS, 5},
    {"frame_move_windowed", false, WM_NCMOUSEMOVE, 1},
    {"frame_move_full_screen", true, WM_NCMOUSEMOVE, 5},
    {"client_move_windowed", false, WM_MOUSEMOVE, 0},
    {"client_move_full_screen", true, WM_MOUSEMOVE, 5},
};

class ModeTest : public ReaderFixture, public testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTest, SetsPointerMode) {
    app->fullscreen = GetParam().fullscreen;
    // The handlers write -1, 0 or 1, so starting from 5 tells "left unchanged" apart from each of
    // them.
    app->pointer_mode = 5;
    send(GetParam().message);
    EXPECT_EQ(app->pointer_mode, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModeTest, testing::ValuesIn(MODE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Pointer moves ---------------------------------------------------------------

struct MoveCase {
    const char* name;
    // The size of the area that client coordinates are measured in. The frame they are scaled to
    // stays 64 x 48.
    int32_t console_width, console_height;
    // The position sent in the message; x and y below are the frame position it must become.
    uint32_t cx, cy;
    int32_t x, y;
};

// The frame is 64 x 48. Multiplication comes first: 99 * 64 / 100 = 63,
// where 99 / 100 * 64 would give 0.
const MoveCase MOVE_CASES[] = {
    {"identity", 64, 48, 10, 20, 10, 20},
    {"larger_console", 100, 75, 99, 74, 63, 47},
    {"larger_console_truncates", 100, 75, 50, 40, 32, 25},
    {"smaller_console", 32, 24, 31, 23, 62, 46},
    {"beyond_the_frame_is_limited", 64, 48, 200, 300, 63, 47},
    {"largest_client_value", 64, 48, 0xFFFF, 0xFFFF, 63, 47},
};

class MoveTest : public ReaderFixture, public testing::WithParamInterface<MoveCase> {};

// Integer division drops the fraction: on a 100 x 75 console, y = 40 gives 40 * 48 / 75 = 25.6,
// stored as 25. The result is then limited to the last pixel, so 200 on a console as wide as the
// frame gives 63, not 200.
TEST_P(MoveTest, ScalesClientCoordinatesToTheFrame) {
    const MoveCase& c = GetParam();
    // The console size must be in place before the move is sent, since the dispatch scales with
    // it.
    app->console_width = c.console_width;
    app->console_height = c.console_height;
    send(WM_MOUSEMOVE, 0, client(c.cx, c.cy));
    EXPECT_EQ(app->pointers.x, c.x);
    EXPECT_EQ(app->pointers.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveTest, testing::ValuesIn(MOVE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Dragging the thumb ------------------------------------------------------------

struct DragCase {
    const char* name;
    bool vertical;
    uint32_t cx, cy;
    // How far the thumb can travel along its track, in pixels. It is the divisor of the fraction,
    // so 0 needs a case of its own, in which the position stays.
    float room;
    float expected_fraction;  // negative: the position stays
};

// Anchor 20, thumb offset 3: v = d + 3 + 0.5, limited to 0 .. room.
const DragCase DRAG_CASES[] = {
    {"down_by_four", true, 0, 24, 10.0f, 0.75f},       // 4 + 3.5 = 7.5 of 10
    {"sideways_by_four", false, 24, 0, 10.0f, 0.75f},  // x is the coordinate
    {"above_the_track", true, 0, 0, 10.0f, 0.0f},      // -20 + 3.5 limited to 0
    {"below_the_track", true, 0, 47, 10.0f, 1.0f},     // 27 + 3.5 limited to 10
    {"no_room", true, 0, 24, 0.0f, -1.0f},
};

class DragTest : public ReaderFixture, public testing::WithParamInterface<DragCase> {};

// The drag distance d is the pointer's coordinate along the bar minus the anchor. The limited v
// divided by the room gives the fraction of the scroll range to move to.
TEST_P(DragTest, ScrollsToTheThumbFraction) {
    const DragCase& c = GetParam();
    Screen& screen = *app->screen;
    float range = screen.scroll_range();
    // With a range of 0 every fraction would give position 0, and the rows could not be told
    // apart.
    ASSERT_GT(range, 0.0f) << "the first page must be longer than the text window";
    // A fatal assertion inside a helper only leaves the helper, so the wrapper is needed to stop
    // this test too. Without room the thumb has nowhere to be offset to, hence 0 in place of 3.
    ASSERT_NO_FATAL_FAILURE(place_thumb(c.vertical, int32_t(c.room), c.room > 0.0f ? 3 : 0));
    // A start other than 0 lets the no_room row show that the position was kept and not reset to
    // the top.
    screen.scroll_to_position(5.0f);
    // The drag state is set by hand, without a press, so that the anchor is exactly the 20 the
    // table's numbers rely on.
    app->dragging = true;
    app->drag_anchor = 20;
    send(WM_MOUSEMOVE, 0, client(c.cx, c.cy));
    // The product is rounded here separately from the code under test, so the comparison allows
    // for the last bits of a float.
    EXPECT_FLOAT_EQ(screen.scroll_position(), c.expected_fraction < 0 ? 5.0f : range * c.expected_fraction);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragTest, testing::ValuesIn(DRAG_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The same kind of thumb and move as in the drag cases, but with no drag started: the pointer
// passing along the track must not move the page.
TEST_F(ReaderFixture, MoveWithoutDraggingDoesNotScroll) {
    ASSERT_NO_FATAL_FAILURE(place_thumb(true, 10, 3));
    app->screen->scroll_to_position(5.0f);
    send(WM_MOUSEMOVE, 0, client(0, 40));
    EXPECT_EQ(app->screen->scroll_position(), 5.0f);
}

// --- Left press and release -----------------------------------------------------------

TEST_F(ReaderFixture, PressOnThumbStartsDragging) {
    // The two coordinates differ, 7 and 30, so the anchor shows which axis was taken: y for a
    // vertical bar, x for a horizontal one.
    for (bool vertical : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(turn_scroll_bar(vertical));
        // Cleared on each round, or the second orientation would pass on the flag left by the
        // first.
        app->dragging = false;
        point_at(7, 30, 255);
        send(WM_LBUTTONDOWN);
        EXPECT_TRUE(app->dragging);
        EXPECT_EQ(app->drag_anchor, vertical ? 30 : 7);
    }
}

struct PressCase {
    const char* button;
    bool repeats;
};

const PressCase PRESS_CASES[] = {
    {"B_LINE_PREV", true},  {"B_LINE_NEXT", true}, {"B_PAGE_PREV", true},    {"B_PAGE_NEXT", true},
    {"B_END", false},       {"B_HELP", false},     {"B_HISTORY_PREV", false}, {"B_M_PLAY", false},
};

class PressTest : public ReaderFixture, public testing::WithParamInterface<PressCase> {};

// An armed repeat holds the time when it is first due, 0.2 s after the press: 2.5 + 0.2 = 2.7. A
// value of 0 means no repeat is armed.
TEST_P(PressTest, OnlyScrollButtonsArmTheRepeat) {
    // Moves the clock off zero, so that an armed time is computed from a real reading and cannot
    // be mistaken for the unarmed 0.
    clock_advance(2.5);  // main_timer reads 2.5
    send_at_target(GetParam().button, WM_LBUTTONDOWN);
    EXPECT_DOUBLE_EQ(app->repeat_time, GetParam().repeats ? 2.7 : 0.0);
    EXPECT_FALSE(app->dragging);
    EXPECT_TRUE(take_queue().empty()) << "a press never acts";
    // The press of a scroll button only arms the repeat; scrolling is the work of the release.
    EXPECT_EQ(app->screen->scroll_position(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, PressTest, testing::ValuesIn(PRESS_CASES),
                         [](const auto& info) { return std::string(info.param.button); });

// A release that is not marked by repeat_posted comes from the user, so it must clear all the
// state a press can set: the repeat time, the drag flag and the anchor.
TEST_F(ReaderFixture, RealReleaseEndsRepeatAndDrag) {
    app->repeat_time = 3.0;
    app->dragging = true;
    app->drag_anchor = 17;
    point_at(60, 4, 0);
    send(WM_LBUTTONUP);
    EXPECT_EQ(app->repeat_time, 0.0);
    EXPECT_FALSE(app->dragging);
    EXPECT_EQ(app->drag_anchor, 0);
}

// While a button is held, the repeat acts through releases the program posts itself. Such a
// release must leave repeat_time running, and it uses up the repeat_posted mark so that the next
// unmarked release ends the repeat.
TEST_F(ReaderFixture, PostedReleaseKeepsTheRepeat) {
    app->repeat_time = 3.0;
    app->repeat_posted = true;
    point_at(60, 4, 255);
    send(WM_LBUTTONUP);
    EXPECT_EQ(app->repeat_time, 3.0);
    EXPECT_FALSE(app->repeat_posted);
}

// The title comes from the file's content, so it shows that the page was really read and not just
// named as the current one.
TEST_F(ReaderFixture, ReleaseOnPageLinkLoadsIt) {
    send_at_target("two.htm", WM_LBUTTONUP);
    EXPECT_EQ(app->screen->page().page_name, "two.htm");
    EXPECT_EQ(app->screen->page().title, "Two");
}

TEST_F(ReaderFixture, ReleaseOnScrollButtonsScrolls) {
    Screen& screen = *app->screen;
    // The next check reads lines[1], so a shorter page must stop the test here.
    ASSERT_GE(screen.page().lines.size(), 2u);
    send_at_target("B_LINE_NEXT", WM_LBUTTONUP);
    EXPECT_EQ(screen.scroll_position(), float(screen.page().lines[1].top));
    send_at_target("B_LINE_PREV", WM_LBUTTONUP);
    EXPECT_EQ(screen.scroll_position(), 0.0f);
    send_at_target("B_PAGE_NEXT", WM_LBUTTONUP);
    // Only the direction is checked; the exact page step is computed in ScrollKeys.
    EXPECT_GT(screen.scroll_position(), 0.0f);
}

// Following the link makes a second history entry. Going back must keep that entry, or the forward
// button would have nothing to return to.
TEST_F(ReaderFixture, ReleaseOnHistoryButtonsWalksTheHistory) {
    follow_page_link(*app, "two.htm");
    send_at_target("B_HISTORY_PREV", WM_LBUTTONUP);
    EXPECT_EQ(app->screen->page().page_name, "index.htm");
    send_at_target("B_HISTORY_NEXT", WM_LBUTTONUP);
    EXPECT_EQ(app->screen->page().page_name, "two.htm");
}

TEST_F(ReaderFixture, HelpButtonAndF1LoadTheHelpPage) {
    dir.write("data/help.htm", "<HTML><TITLE>Help</TITLE><BODY>Help</BODY></HTML>");
    EXPECT_EQ(help_page_path(*app), app->base_dir + "/data/help.htm");
    send_at_target("B_HELP", WM_LBUTTONUP);
    EXPECT_EQ(app->screen->page().title, "Help");
    // Leaves the help page first, so that the second title check can only pass if F1 loaded it
    // again.
    follow_page_link(*app, "two.htm");
    send(WM_KEYDOWN, 112);
    EXPECT_EQ(app->screen->page().title, "Help");
}

// --- Right release ------------------------------------------------------------------------

struct RightCase {
    const char* name;
    int32_t x, y;
    int32_t id;  // 0 or 255
    bool goes_back;
};

// The text window is (2, 10) to (50, 38), edges included.
const RightCase RIGHT_CASES[] = {
    {"top_left_corner", 2, 10, 0, true},
    {"bottom_right_corner", 50, 38, 0, true},
    {"thumb_inside", 20, 20, 255, true},
    {"left_of_it", 1, 20, 0, false},
    {"right_of_it", 51, 20, 0, false},
    {"above_it", 20, 9, 0, false},
    {"below_it", 20, 39, 0, false},
};

class RightTest : public ReaderFixture, public testing::WithParamInterface<RightCase> {};

// The window counts as empty where the pointer is on no target, and the thumb's 255 counts as none
// too. Both edges belong to it: x = 2 and x = 50 go back, 1 and 51 do not.
TEST_P(RightTest, EmptyTextWindowGoesBack) {
    const RightCase& c = GetParam();
    // Going back needs an earlier history entry, and the page name then tells whether it happened.
    follow_page_link(*app, "two.htm");
    point_at(c.x, c.y, c.id);
    send(WM_RBUTTONUP);
    EXPECT_EQ(app->screen->page().page_name, c.goes_back ? "index.htm" : "two.htm");
}

INSTANTIATE_TEST_SUITE_P(Cases, RightTest, testing::ValuesIn(RIGHT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The right button gives the stronger form of each scroll button: the page buttons jump to the end
// or the top, and the line buttons start autoscrolling.
TEST_F(ReaderFixture, RightReleaseOnButtons) {
    Screen& screen = *app->screen;
    send_at_target("B_PAGE_NEXT", WM_RBUTTONUP);
    EXPECT_EQ(screen.scroll_position(), screen.scroll_range());
    send_at_target("B_PAGE_PREV", WM_RBUTTONUP);
    EXPECT_EQ(screen.scroll_position(), 0.0f);
    send_at_target("B_LINE_NEXT", WM_RBUTTONUP);
    EXPECT_EQ(screen.autoscroll_direction(), 1);
    // The pointer still rests on B_LINE_NEXT, so this is a second right release on the same
    // button, and it stops the autoscroll.
    send(WM_RBUTTONUP);
    EXPECT_EQ(screen.autoscroll_direction(), 0);
    send_at_target("B_LINE_PREV", WM_RBUTTONUP);
    EXPECT_EQ(screen.autoscroll_direction(), -1);
}

TEST_F(ReaderFixture, RightReleaseOnOtherButtonsDoesNothing) {
    // Gives B_HISTORY_PREV a page to return to, so that an unwanted step back would show in the
    // page name.
    follow_page_link(*app, "two.htm");
    for (const char* button : {"B_END", "B_HELP", "B_HISTORY_PREV", "B_HISTORY_NEXT", "B_M_CD"}) {
        send_at_target(button, WM_RBUTTONUP);
        EXPECT_EQ(app->screen->page().page_name, "two.htm") << button;
        EXPECT_TRUE(take_queue().empty()) << button;
    }
}

// --- Keys and the wheel ---------------------------------------------------------------------

struct AutoscrollCase {
    const char* name;
    std::vector<uint32_t> keys;
    int32_t expected;
};

// A key for the direction already running stops it; a key for the other direction reverses at once
// without a stop between. Space and Return share the downward direction, Backspace goes up.
const AutoscrollCase AUTOSCROLL_CASES[] = {
    {"space_starts_down", {32}, 1},
    {"space_twice_stops", {32, 32}, 0},
    {"return_starts_down", {13}, 1},
    {"space_then_backspace_goes_up", {32, 8}, -1},
    {"backspace_twice_stops", {8, 8}, 0},
    {"backspace_then_return_goes_down", {8, 13}, 1},
};

class AutoscrollTest : public ReaderFixture, public testing::WithParamInterface<AutoscrollCase> {};

TEST_P(AutoscrollTest, TogglesByKey) {
    for (uint32_t key : GetParam().keys) send(WM_KEYDOWN, key);
    EXPECT_EQ(app->screen->autoscroll_direction(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoscrollTest, testing::ValuesIn(AUTOSCROLL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The steps form one sequence, each starting from the position the one before left, so their order
// matters. Each move down is paired with a move back to 0.
TEST_F(ReaderFixture, ScrollKeys) {
    Screen& screen = *app->screen;
    send(WM_KEYDOWN, 35);  // End
    EXPECT_EQ(screen.scroll_position(), screen.scroll_range());
    send(WM_KEYDOWN, 36);  // Home
    EXPECT_EQ(screen.scroll_position(), 0.0f);
    send(WM_KEYDOWN, 40);  // Down
    EXPECT_EQ(screen.scroll_position(), float(screen.page().lines[1].top));
    send(WM_KEYDOWN, 38);  // Up
    EXPECT_EQ(screen.scroll_position(), 0.0f);
    send(WM_KEYDOWN, 34);  // Page Down
    // A page step is the text window's height less the height of font 0's picture, so a strip of
    // the old view stays visible for the reader.
    float page = float(screen.window_rect(WINDOW_TEXT).y2 - screen.window_rect(WINDOW_TEXT).y1 -
                       screen.font(0).picture.height);
    // On a short page the step would pass the end, so the range limits it.
    EXPECT_EQ(screen.scroll_position(), std::min(page, screen.scroll_range()));
    send(WM_KEYDOWN, 33);  // Page Up
    EXPECT_EQ(screen.scroll_position(), 0.0f);
}

// An author edits the page on screen and its picture, then presses F5: the
// new text and picture show at the same scroll position, and the history
// holds the page once.
TEST_F(ReaderFixture, F5ReloadsThePageAndItsPicturesFromDisk) {
    Screen& screen = *app->screen;
    std::vector<Pixel> pixels(3 * 2, 0xFF0000u);
    ASSERT_EQ(write_png_rgb((dir.path() + "/data/pic.png").c_str(), pixels.data(), 3, 2), 0);
    std::string lines;
    // Twelve lines make the page longer than the text window, which gives the test a scroll
    // position above 0 to preserve.
    for (int k = 0; k < 12; ++k) lines += "line " + std::to_string(k) + "<BR>\r\n";
    dir.write("data/index.htm", "<HTML><TITLE>Before</TITLE><BODY><IMG SRC=pic.png><BR>" + lines + "</BODY></HTML>");
    // The first reload replaces the page the fixture loaded with the one just written, and sets
    // the state the second reload is compared with.
    send(WM_KEYDOWN, KEY_F5);
    EXPECT_EQ(screen.page().title, "Before");
    ASSERT_EQ(screen.page().pictures[0].width, 3);
    send(WM_KEYDOWN, KEY_DOWN);
    send(WM_KEYDOWN, KEY_DOWN);
    float position = screen.scroll_position();
    ASSERT_GT(position, 0.0f);
    // Counted after the first reload, so the later comparison shows whether the second one added
    // an entry.
    size_t entries = screen.history_entries().size();

    // The new picture differs in size as well as colour, so its width and height reveal whether
    // the file was read again or an earlier copy reused.
    pixels.assign(5 * 4, 0x00FF00u);
    ASSERT_EQ(write_png_rgb((dir.path() + "/data/pic.png").c_str(), pixels.data(), 5, 4), 0);
    dir.write("data/index.htm", "<HTML><TITLE>After</TITLE><BODY><IMG SRC=pic.png><BR>" + lines + "</BODY></HTML>");
    send(WM_KEYDOWN, KEY_F5);
    EXPECT_EQ(screen.page().title, "After");
    EXPECT_EQ(screen.page().pictures[0].width, 5);
    EXPECT_EQ(screen.page().pictures[0].height, 4);
    EXPECT_EQ(screen.scroll_position(), position);
    EXPECT_EQ(screen.history_entries().size(), entries);
    // The reader must still stand on the last entry, not only find the history the same length.
    EXPECT_EQ(screen.history_index(), int32_t(entries) - 1);
}

TEST_F(ReaderFixture, EscapeGoesBack) {
    follow_page_link(*app, "two.htm");
    send(WM_KEYDOWN, 27);
    EXPECT_EQ(app->screen->page().page_name, "index.htm");
}

struct WheelCase {
    const char* name;
    // The wheel delta is the signed upper half: 0xFF88 is -120 and 0x0078 is 120. The lower half
    // carries other data and must not change the result.
    uint32_t wparam;
    float from;
    float moved;  // before limiting to 0 .. range
};

const WheelCase WHEEL_CASES[] = {
    {"toward_the_user_moves_down", 0xFF880000u, 0.0f, 30.0f},   // -120
    {"away_from_the_user_moves_up", 0x00780000u, 40.0f, -30.0f},  // 120
    {"two_notches_down", 0xFF100000u, 0.0f, 60.0f},             // -240
    {"low_bits_are_ignored", 0xFF88FFFFu, 0.0f, 30.0f},
    {"up_past_the_top_stops_there", 0x00780000u, 10.0f, -30.0f},
};

class WheelTest : public ReaderFixture, public testing::WithParamInterface<WheelCase> {};

// The position moves by minus a quarter of the delta, so -120 gives +30 and -240 gives +60.
TEST_P(WheelTest, ScrollsAQuarterOfTheDelta) {
    Screen& screen = *app->screen;
    screen.scroll_to_position(GetParam().from);
    send(WM_MOUSEWHEEL, GetParam().wparam);
    // The limits are applied here as well, so the rows hold for whatever range the page has. From
    // 10, a move of -30 gives -20, which becomes 0.
    float expected = std::max(0.0f, std::min(GetParam().from + GetParam().moved, screen.scroll_range()));
    EXPECT_EQ(screen.scroll_position(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelTest, testing::ValuesIn(WHEEL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- External links ------------------------------------------------------------------

// Addresses the stub opener received, in order.
std::vector<std::string> opened_addresses;
// Appends rather than overwrites, so an address opened twice would show up as two entries.
void record_opened(const std::string& address) { opened_addresses.push_back(address); }

struct ExternalCase {
    const char* name;
    // A std::string, because the nul row has bytes after its zero byte. Its explicit length of 38
    // is 19 for the web address, 1 for the zero and 18 for the rest; a plain C string would end at
    // the zero.
    std::string address;
    bool opened;
};

// Only web and mail addresses reach the desktop's opener, in any letter
// case, and none holding a control byte.
const ExternalCase EXTERNAL_CASES[] = {
    {"http", "http://example.org/a?b=c", true},
    {"https_upper_case", "HTTPS://EXAMPLE.ORG/", true},
    {"ftp_mixed_case", "Ftp://files.example.org/x.zip", true},
    {"mailto_upper_case", "MAILTO:someone@example.org", true},
    {"file", "file:///etc/passwd", false},
    {"javascript", "javascript:alert(1)", false},
    {"smb", "smb://server/share", false},
    {"own_scheme", "zinbrel-helper://run", false},
    {"leading_dash", "--http://example.org/", false},
    {"leading_blank", " http://example.org/", false},
    {"one_slash", "http:/example.org/", false},
    {"scheme_inside", "x-http://example.org/", false},
    {"bare_mailto_word", "mailto", false},
    {"line_feed", "http://example.org/\n--help", false},
    {"carriage_return", "https://example.org/\r", false},
    {"tab", "http://example.org/\tx", false},
    {"escape", "http://example.org/\x1b]2;title\a", false},
    {"nul", std::string("http://example.org/\0file:///etc/passwd", 38), false},
    {"delete", "mailto:a@example.org\x7f", false},
    {"byte_above_127", "http://example.org/\xe4", true},
};

class ExternalTest : public ReaderFixture, public testing::WithParamInterface<ExternalCase> {};

// Checks the rule twice: by asking external_address_allowed directly, and by releasing on a link,
// which shows that the dispatch obeys the same answer.
TEST_P(ExternalTest, OnlySafeSchemesAreOpened) {
    const ExternalCase& c = GetParam();
    EXPECT_EQ(external_address_allowed(c.address), c.opened);
    // The list outlives a single test, so entries of an earlier row must go first.
    opened_addresses.clear();
    host.external_opener = record_opened;
    int32_t id = app->screen->add_target(TARGET_EXTERNAL, c.address, "");
    // An id of 0 means no target, and a release there would open nothing; the refused rows would
    // then pass without testing anything.
    ASSERT_NE(id, 0);
    point_at(10, 20, id);
    send(WM_LBUTTONUP);
    EXPECT_EQ(opened_addresses, c.opened ? std::vector<std::string>{c.address} : std::vector<std::string>{});
    EXPECT_TRUE(take_queue().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExternalTest, testing::ValuesIn(EXTERNAL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
