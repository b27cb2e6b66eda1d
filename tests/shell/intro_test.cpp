// The intro pictures, driven by the messages waiting in the queue: a press
// during the hold shows the incoming picture at once and ends the intro.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "image/image.h"
#include "platform/files.h"
#include "platform/timer.h"
#include "tests/shell/reader_fixture.h"
#include "tests/support/fixture_writers.h"

namespace {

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
        for (int32_t i = 0; i < ScreenWidth * ScreenHeight; ++i)
            if (app->surface.pixels[size_t(i)] != expected.pixels[i])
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

}  // namespace
