// The intro pictures and the final wait as the frame loop plays them, on the
// manual clock, driven by the messages waiting in the queue: a press during
// the hold shows the incoming picture at once and ends the intro.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/image.h"
#include "platform/files.h"
#include "platform/timer.h"
#include "tests/shell/reader_fixture.h"
#include "tests/support/fixture_writers.h"

namespace {

// The intro as the frame loop plays it: its start, then after each wait for
// the next pass (the clock moves on to it at once) one pass of the intro
// states, until it is over. The frame keeps the intro's last picture; what
// follows the intro (end_intro) is left out. Returns whether a press came.
bool play_intro(Application& app) {
    if (begin_intro(app)) {
        do app.host->wait_for_message(next_pass_time(app));
        while (run_intro_pass(app));
    }
    return app.intro.input_seen;
}

// The final wait as the frame loop runs it, from its start to the pass that
// ends it, with `input_seen` as the intro left it.
void hold_last_intro_picture(Application& app, double until, bool input_seen) {
    app.intro.input_seen = input_seen;
    begin_final_wait(app, until);
    while (app.loop_state == LoopState::FINAL_WAIT) {
        app.host->wait_for_message(next_pass_time(app));
        run_frame_pass(app);
    }
}

class IntroTest : public ReaderFixture {
protected:
    // A solid JPEG of 32 x 24, scaled up by the intro to the 64 x 48 frame.
    void write_title(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
        FixtureBytes rgb;
        for (int i = 0; i < 32 * 24; ++i) rgb.insert(rgb.end(), {r, g, b});
        ASSERT_TRUE(write_jpeg_file(dir.file("data/" + name), 32, 24, rgb, 100));
    }

    // The frame holds exactly the named picture as the intro shows it.
    ::testing::AssertionResult frame_shows(const std::string& name) {
        Picture expected;
        if (load_picture(expected, dir.file("data/" + name).c_str()) != 0)
            return ::testing::AssertionFailure() << name << " does not load";
        scale_picture(expected, ScreenWidth, ScreenHeight);
        // The intro draws into a frame of its own, which the console shows.
        const Surface& shown = app->intro.surface;
        if (shown.width != ScreenWidth || shown.height != ScreenHeight)
            return ::testing::AssertionFailure() << "the intro's frame is " << shown.width << " x " << shown.height;
        for (int32_t i = 0; i < ScreenWidth * ScreenHeight; ++i)
            if (shown.pixels[size_t(i)] != expected.pixels[i])
                return ::testing::AssertionFailure() << "pixel " << i << " differs from " << name;
        return ::testing::AssertionSuccess();
    }

    void fill_frame(Pixel value) {
        for (Pixel& p : app->surface.pixels) p = value;
    }
};

TEST_F(IntroTest, PressDuringHoldShowsIncomingPictureAndEnds) {
    write_title("title.jpg", 200, 20, 20);
    write_title("titlea.jpg", 20, 20, 200);
    write_title("titleb.jpg", 20, 200, 20);
    // The first poll, before the hold, takes the move; the hold takes the key.
    host.post_message(WM_MOUSEMOVE);
    host.post_message(WM_KEYDOWN);
    EXPECT_TRUE(play_intro(*app));
    EXPECT_TRUE(frame_shows("titlea.jpg"));
    EXPECT_EQ(current_directory(), app->base_dir);
}

TEST_F(IntroTest, PressBeforeTheHoldKeepsTheFirstPicture) {
    write_title("title.jpg", 200, 20, 20);
    write_title("titlea.jpg", 20, 20, 200);
    host.post_message(WM_LBUTTONDOWN);
    EXPECT_TRUE(play_intro(*app));
    EXPECT_TRUE(frame_shows("title.jpg"));
}

TEST_F(IntroTest, OnlyTitleJpgIsShownWithoutWaiting) {
    write_title("title.jpg", 200, 20, 20);
    EXPECT_FALSE(play_intro(*app));
    EXPECT_TRUE(frame_shows("title.jpg"));
    EXPECT_EQ(current_directory(), app->base_dir);
}

TEST_F(IntroTest, NoTitleJpgShowsNothing) {
    write_title("titlea.jpg", 20, 20, 200);
    fill_frame(0x00123456);
    EXPECT_FALSE(play_intro(*app));
    for (Pixel p : app->surface.pixels) ASSERT_EQ(p, 0x00123456u);
    EXPECT_TRUE(app->intro.surface.pixels.empty()) << "no intro frame without a picture";
    EXPECT_EQ(current_directory(), app->base_dir);
}

// A close request arriving at clock time `at` while the intro waits: the
// manual clock's wait hook posts WM_CLOSE then and ends that wait there.
struct CloseAt {
    WindowHost* host;
    double at;
    bool posted;
};

double post_close(double now, double deadline, void* data) {
    CloseAt& c = *static_cast<CloseAt*>(data);
    if (c.posted || deadline < c.at) return deadline;
    c.posted = true;
    c.host->post_message(WM_CLOSE);
    return c.at > now ? c.at : now;
}

struct QuitCase {
    const char* name;
    double after;        // seconds after the intro started
    const char* shown;   // the picture on screen when it ended
};

// title.jpg held 0-5 s, faded 5-7 s into titlea.jpg, held 7-12 s, faded to
// titleb.jpg 12-14 s.
const QuitCase QUIT_CASES[] = {
    {"first_hold", 2.0, "title.jpg"},
    {"second_hold", 9.0, "titlea.jpg"},
};

class IntroQuitTest : public IntroTest, public testing::WithParamInterface<QuitCase> {};

TEST_P(IntroQuitTest, CloseRequestEndsTheIntroAtOnce) {
    write_title("title.jpg", 200, 20, 20);
    write_title("titlea.jpg", 20, 20, 200);
    write_title("titleb.jpg", 20, 200, 20);
    double start = clock_now();
    CloseAt close{&host, start + GetParam().after, false};
    clock_set_wait_hook(post_close, &close);
    EXPECT_FALSE(play_intro(*app));
    clock_set_wait_hook(nullptr, nullptr);
    EXPECT_TRUE(host.quit_requested());
    EXPECT_DOUBLE_EQ(clock_now(), close.at) << "no time passed after the request";
    EXPECT_TRUE(frame_shows(GetParam().shown));
    EXPECT_EQ(current_directory(), app->base_dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntroQuitTest, testing::ValuesIn(QUIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IntroTest, CloseRequestDuringTheFadeEndsIt) {
    write_title("title.jpg", 200, 20, 20);
    write_title("titlea.jpg", 20, 20, 200);
    double start = clock_now();
    CloseAt close{&host, start + 6.0, false};
    clock_set_wait_hook(post_close, &close);
    EXPECT_FALSE(play_intro(*app));
    clock_set_wait_hook(nullptr, nullptr);
    EXPECT_TRUE(host.quit_requested());
    EXPECT_LT(clock_now(), close.at + 0.1) << "ended within a fade frame of the request";
    EXPECT_FALSE(frame_shows("title.jpg"));
    EXPECT_FALSE(frame_shows("titlea.jpg")) << "a blend of the two stays";
}

TEST_F(IntroTest, WithoutRequestTheIntroRunsItsFullTime) {
    write_title("title.jpg", 200, 20, 20);
    write_title("titlea.jpg", 20, 20, 200);
    double start = clock_now();
    EXPECT_FALSE(play_intro(*app));
    EXPECT_FALSE(host.quit_requested());
    EXPECT_GE(clock_now(), start + 7.0) << "5 s hold and 2 s fade, waited on the driven clock";
    EXPECT_TRUE(frame_shows("titlea.jpg"));
}

TEST_F(IntroTest, CloseRequestDuringTheFinalWaitEndsIt) {
    double start = clock_now();
    CloseAt close{&host, start + 2.0, false};
    clock_set_wait_hook(post_close, &close);
    hold_last_intro_picture(*app, timer_time(app->main_timer) + 5.0, false);
    clock_set_wait_hook(nullptr, nullptr);
    EXPECT_TRUE(host.quit_requested());
    EXPECT_DOUBLE_EQ(clock_now(), close.at);
}

TEST_F(IntroTest, FinalWaitHoldsFiveSecondsWithoutInput) {
    double start = clock_now();
    hold_last_intro_picture(*app, timer_time(app->main_timer) + 5.0, false);
    EXPECT_FALSE(host.quit_requested());
    EXPECT_DOUBLE_EQ(clock_now(), start + 5.0);
}

// Every message the intro or the final wait polls is taken and dropped:
// only a key press or a left press counts, and none reaches the input
// dispatch, which would move the pointer to the message's (0, 0).
struct MessageCase {
    const char* name;
    uint32_t message;
    bool press;
};

const MessageCase MESSAGE_CASES[] = {
    {"key_press", WM_KEYDOWN, true},         {"left_press", WM_LBUTTONDOWN, true},
    {"pointer_move", WM_MOUSEMOVE, false},   {"left_release", WM_LBUTTONUP, false},
    {"right_press", WM_RBUTTONDOWN, false},  {"middle_press", WM_MBUTTONDOWN, false},
    {"wheel", WM_MOUSEWHEEL, false},         {"alt_key", WM_SYSKEYDOWN, false},
    {"focus_lost", WM_KILLFOCUS, false},     {"pointer_left", WM_NCMOUSEMOVE, false},
};

class IntroMessageTest : public IntroTest, public testing::WithParamInterface<MessageCase> {
protected:
    void SetUp() override {
        IntroTest::SetUp();
        app->pointers.x = 10;
        app->pointers.y = 10;
        app->pointer_mode = POINTER_DRAWN;
    }
};

TEST_P(IntroMessageTest, DuringTheHoldOnlyAPressEndsTheIntro) {
    const MessageCase& c = GetParam();
    write_title("title.jpg", 200, 20, 20);
    write_title("titlea.jpg", 20, 20, 200);
    double start = clock_now();
    // The poll before the hold takes the move; the hold takes the message.
    host.post_message(WM_MOUSEMOVE);
    host.post_message(c.message);
    EXPECT_EQ(play_intro(*app), c.press);
    if (c.press) EXPECT_DOUBLE_EQ(clock_now(), start) << "ended at once";
    else EXPECT_GE(clock_now(), start + 7.0) << "the whole hold and fade";
    EXPECT_TRUE(frame_shows("titlea.jpg"));
    EXPECT_TRUE(take_queue().empty());
    EXPECT_EQ(app->pointers.x, 10);
    EXPECT_EQ(app->pointers.y, 10);
    EXPECT_EQ(app->pointer_mode, POINTER_DRAWN);
}

TEST_P(IntroMessageTest, DuringTheFinalWaitOnlyAPressEndsIt) {
    const MessageCase& c = GetParam();
    std::vector<Pixel> first_page = app->surface.pixels;
    int32_t hot_id = app->hot_id;
    double start = clock_now();
    host.post_message(c.message);
    hold_last_intro_picture(*app, timer_time(app->main_timer) + 5.0, false);
    EXPECT_DOUBLE_EQ(clock_now(), c.press ? start : start + 5.0);
    EXPECT_EQ(app->loop_state, LoopState::READING);
    EXPECT_TRUE(app->surface.pixels == first_page) << "no restore, no hover, no pointer drawn";
    EXPECT_EQ(app->hot_id, hot_id);
    EXPECT_TRUE(take_queue().empty());
    EXPECT_EQ(app->pointers.x, 10);
    EXPECT_EQ(app->pointers.y, 10);
    EXPECT_EQ(app->pointer_mode, POINTER_DRAWN);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntroMessageTest, testing::ValuesIn(MESSAGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IntroTest, EachPollTakesOneMessage) {
    write_title("title.jpg", 200, 20, 20);
    write_title("titlea.jpg", 20, 20, 200);
    double start = clock_now();
    for (uint32_t number : {WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_KEYDOWN}) host.post_message(number);
    ASSERT_TRUE(begin_intro(*app)) << "the poll before the hold took one move";
    EXPECT_EQ(app->loop_state, LoopState::INTRO_HOLD);
    EXPECT_TRUE(run_intro_pass(*app));
    EXPECT_TRUE(run_intro_pass(*app));
    EXPECT_FALSE(run_intro_pass(*app)) << "the fourth poll takes the key";
    EXPECT_TRUE(app->intro.input_seen);
    EXPECT_DOUBLE_EQ(clock_now(), start);
    EXPECT_TRUE(frame_shows("titlea.jpg"));
}

// The whole run of states as start_up and the frame loop go through them:
// title.jpg held 0-5 s, faded into titlea.jpg 5-7 s, the intro over after
// the fade's last frame (titleb.jpg is missing) and the final wait 5 s more; then reading, its
// first pass due at once, on the first page drawn as before the intro.
TEST_F(IntroTest, FrameLoopPlaysIntroFinalWaitThenReading) {
    write_title("title.jpg", 200, 20, 20);
    write_title("titlea.jpg", 20, 20, 200);
    std::vector<Pixel> first_page = app->surface.pixels;
    double start = clock_now();
    std::vector<LoopState> states;
    ASSERT_TRUE(begin_intro(*app));
    while (app->loop_state != LoopState::READING) {
        if (states.empty() || states.back() != app->loop_state) states.push_back(app->loop_state);
        host.wait_for_message(next_pass_time(*app));
        ASSERT_TRUE(run_frame_pass(*app));
    }
    std::vector<LoopState> expected = {LoopState::INTRO_HOLD, LoopState::INTRO_FADE, LoopState::FINAL_WAIT};
    EXPECT_TRUE(states == expected);
    // The fade ends with its first frame at or past 2 s.
    EXPECT_GE(clock_now(), start + 12.0);
    EXPECT_LT(clock_now(), start + 12.0 + 2.0 * app->console.frame_interval);
    EXPECT_EQ(current_directory(), dir.file("data")) << "the first page's directory";
    EXPECT_TRUE(app->surface.pixels == first_page);
    EXPECT_EQ(next_pass_time(*app), clock_now());
    EXPECT_TRUE(run_frame_pass(*app));
    EXPECT_EQ(app->loop_state, LoopState::READING);
    EXPECT_NE(next_pass_time(*app), clock_now()) << "nothing is due on a still page";
}

TEST_F(IntroTest, CloseRequestDuringTheHoldEndsTheFrameLoop) {
    write_title("title.jpg", 200, 20, 20);
    write_title("titlea.jpg", 20, 20, 200);
    CloseAt close{&host, clock_now() + 2.0, false};
    clock_set_wait_hook(post_close, &close);
    ASSERT_TRUE(begin_intro(*app));
    int passes = 0;
    do host.wait_for_message(next_pass_time(*app));
    while (run_frame_pass(*app) && ++passes < 1000);
    clock_set_wait_hook(nullptr, nullptr);
    EXPECT_EQ(app->loop_state, LoopState::ENDED);
    EXPECT_DOUBLE_EQ(clock_now(), close.at);
    EXPECT_TRUE(frame_shows("title.jpg")) << "no first page drawn";
    EXPECT_EQ(current_directory(), app->base_dir);
}

TEST_F(IntroTest, CloseRequestBeforeTheIntroLeavesTheLoopEnded) {
    write_title("title.jpg", 200, 20, 20);
    write_title("titlea.jpg", 20, 20, 200);
    host.post_message(WM_CLOSE);
    EXPECT_FALSE(begin_intro(*app)) << "the poll before the hold takes it";
    end_intro(*app);
    EXPECT_EQ(app->loop_state, LoopState::ENDED);
    EXPECT_FALSE(run_frame_pass(*app));
    EXPECT_TRUE(frame_shows("title.jpg"));
}

}  // namespace
