// The intro pictures, driven by the messages waiting in the queue: a press
// during the hold shows the incoming picture at once and ends the intro.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "image/image.h"
#include "platform/files.h"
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

}  // namespace
