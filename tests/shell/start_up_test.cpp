// The start-up phases on the fixture magazine with the frame size as the
// settings and the skin's background give it: each case runs the whole
// chain to a drawing pass, or ends with the failure the reader reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/exit_codes.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "shell/application.h"
#include "tests/support/fixture_magazine.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/temp_dir.h"

namespace {

struct FrameSizeCase {
    const char* name;
    const char* settings;      // zinbrel.ini
    int32_t background_width;  // 0: the fixture's own 64 x 48
    int exit_code;             // of prepare_reader
    int32_t frame_width;       // when it goes on
};

const FrameSizeCase FRAME_SIZE_CASES[] = {
    {"skin_size", "1\r\n800\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n", 0, 0, 64},
    {"configured", "0\r\n100\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n", 0, 0, 100},
    {"smallest_frame", "0\r\n2\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n", 0, 0, 2},
    // A width of 1 would give a frame of 1 x 0 pixels.
    {"width_one_uses_the_skin", "0\r\n1\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n", 0, 0, 64},
    {"width_zero_uses_the_skin", "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n", 0, 0, 64},
    {"narrow_background_scaled", "0\r\n40\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n", 1, 0, 40},
    {"narrow_background_at_its_size", "1\r\n800\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n", 1,
     EXIT_FATAL_DIRECTORY, 0},
    {"narrow_background_width_one", "0\r\n1\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n", 1,
     EXIT_FATAL_DIRECTORY, 0},
};

class FrameSizeTest : public ::testing::TestWithParam<FrameSizeCase> {
protected:
    void SetUp() override {
        set_message_boxes_headless(true);
        write_fixture_magazine(dir);
        dir.write("zinbrel.ini", GetParam().settings);
        if (GetParam().background_width > 0) write_background(GetParam().background_width);
        ASSERT_TRUE(change_directory(dir.path()));
    }

    // A one-row background of the given width for both looks.
    void write_background(int32_t width) {
        Picture background;
        background.allocate(width, 1);
        background.width = width;
        background.height = 1;
        for (int32_t x = 0; x < width; ++x) background.pixels[x] = 0x00406080;
        ASSERT_TRUE(write_picture_tga(dir.file("skins/back.tga"), background));
        ASSERT_TRUE(write_picture_tga(dir.file("skins/act.tga"), background));
    }

    TempDir dir;
    WorkingDirectoryGuard guard;
};

TEST_P(FrameSizeTest, StartsOnAFrameWithPixelsOrReportsTheBackground) {
    const FrameSizeCase& c = GetParam();
    Application app;
    StartUpResult result = prepare_reader(app);
    ASSERT_EQ(result.exit_code, c.exit_code);
    if (c.exit_code != 0) {
        EXPECT_EQ(result.message, "Cannot load background image!");
        return;
    }
    EXPECT_EQ(ScreenWidth, c.frame_width);
    EXPECT_EQ(ScreenHeight, c.frame_width * 3 / 4);
    surface_create(app.surface, ScreenWidth, ScreenHeight);
    assemble_screen(app);
    ASSERT_EQ(open_first_page(app).exit_code, 0);
    app.pointers.x = 1000;
    app.pointers.y = 1000;
    app.frame = surface_lock(app.surface);
    draw_pass(app);
    surface_unlock(app.surface);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameSizeTest, ::testing::ValuesIn(FRAME_SIZE_CASES),
                         [](const ::testing::TestParamInfo<FrameSizeCase>& info) { return info.param.name; });

}  // namespace
