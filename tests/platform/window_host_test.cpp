// The window host and the console on SDL's dummy video driver, which the
// test asks for: keys by physical key, pointer positions mapped back to the
// frame at several window sizes and in full screen, close requests during
// the start-up polls, and the console's paced presents into the window
// surface. SDL plays the window system here: the test pushes its events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/console.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

// A 64 x 48 frame in a window of the host.
class WindowHostTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_STREQ(std::getenv("SDL_VIDEODRIVER"), "dummy") << "the test asks for the dummy driver";
        ASSERT_EQ(host.create_window(64, 48, false), WINDOW_OK) << SDL_GetError();
        sdl_window = static_cast<SDL_Window*>(host.window);
        drain();
    }

    void drain() {
        WindowMessage m;
        while (host.next_message(m)) {
        }
    }

    // Pushes a pointer move to window position (x, y) and returns the frame
    // position the host reports.
    void move_to(int32_t x, int32_t y, int32_t& frame_x, int32_t& frame_y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(sdl_window);
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        WindowMessage m;
        frame_x = frame_y = -1;
        while (host.next_message(m))
            if (m.message == WM_MOUSEMOVE) {
                frame_x = int32_t(m.lparam & 0xFFFF);
                frame_y = int32_t(m.lparam >> 16);
            }
    }

    WindowHost host;
    SDL_Window* sdl_window = nullptr;
};

struct PointerCase {
    const char* name;
    int32_t window_width, window_height;
    int32_t x, y;
    int32_t frame_x, frame_y;
};

const PointerCase POINTER_CASES[] = {
    {"frame_size", 64, 48, 63, 47, 63, 47},
    {"doubled_last_pixel", 128, 96, 127, 95, 63, 47},
    {"doubled_inside", 128, 96, 5, 9, 2, 4},
    // 200 x 96 holds the frame twice (128 x 96) with bars of 36 on each side.
    {"pillars_inside", 200, 96, 36 + 2, 10, 1, 5},
    {"left_bar_clamps", 200, 96, 5, 10, 0, 5},
    {"right_bar_clamps", 200, 96, 199, 10, 63, 5},
    // 100 x 60 is not a whole multiple: 80 x 60 at x = 10, factor 1.25.
    {"scaled_down_factor", 100, 60, 10 + 79, 59, 63, 47},
    {"scaled_down_middle", 100, 60, 10 + 40, 30, 32, 24},
};

class PointerMappingTest : public WindowHostTest, public testing::WithParamInterface<PointerCase> {};

TEST_P(PointerMappingTest, MapsWindowPositionsToFramePixels) {
    const PointerCase& c = GetParam();
    SDL_SetWindowSize(sdl_window, c.window_width, c.window_height);
    drain();
    int32_t x, y;
    move_to(c.x, c.y, x, y);
    EXPECT_EQ(x, c.frame_x);
    EXPECT_EQ(y, c.frame_y);
}

INSTANTIATE_TEST_SUITE_P(Cases, PointerMappingTest, testing::ValuesIn(POINTER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowHostTest, FullScreenCoversTheDisplayAndMapsBack) {
    host.set_full_screen(true);
    drain();
    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    Viewport v = host.viewport();
    Viewport expected = fit_viewport(64, 48, bounds.w, bounds.h, false);
    EXPECT_EQ(v.width, expected.width);
    EXPECT_EQ(v.height, expected.height);
    EXPECT_EQ(v.x, (bounds.w - v.width) / 2);
    int32_t x, y;
    move_to(bounds.w - 1, bounds.h - 1, x, y);
    EXPECT_EQ(x, 63);
    EXPECT_EQ(y, 47);
    move_to(0, 0, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    host.set_full_screen(false);
    drain();
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_window, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
}

struct DigitCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;  // what a French layout gives unshifted
    uint32_t key;
};

const DigitCase DIGIT_CASES[] = {
    {"one_ampersand", SDL_SCANCODE_1, SDLK_AMPERSAND, KEY_1},
    {"two_e_acute", SDL_SCANCODE_2, 0x40000000 | 233, '2'},
    {"nine_c_cedilla", SDL_SCANCODE_9, 0x40000000 | 231, KEY_9},
    {"zero_a_grave", SDL_SCANCODE_0, 0x40000000 | 224, KEY_0},
    {"keypad_one_is_no_digit_key", SDL_SCANCODE_KP_1, SDLK_KP_1, KEY_NONE},
    {"letter_by_character", SDL_SCANCODE_Q, SDLK_a, KEY_A},
};

class DigitRowTest : public WindowHostTest, public testing::WithParamInterface<DigitCase> {};

TEST_P(DigitRowTest, DigitRowCountsByPhysicalKey) {
    const DigitCase& c = GetParam();
    EXPECT_EQ(virtual_key(c.scancode, c.keycode), c.key);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(sdl_window);
    e.key.keysym.scancode = c.scancode;
    e.key.keysym.sym = c.keycode;
    SDL_PushEvent(&e);
    WindowMessage m;
    ASSERT_TRUE(host.next_message(m));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wparam, c.key);
}

INSTANTIATE_TEST_SUITE_P(Cases, DigitRowTest, testing::ValuesIn(DIGIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowHostTest, CloseRequestDuringAPollIsKept) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(host.poll_key_or_click());
    EXPECT_TRUE(host.quit_requested());
}

// The empty table of compose sequences is for SDL's start only: after a
// window is made, the variable is as the user had it, set or not, so the
// programs the reader starts see their own.
struct ComposeCase {
    const char* name;
    const char* before;  // nullptr: not set
};

const ComposeCase COMPOSE_CASES[] = {
    {"users_own_table", "/home/reader/.XCompose"},
    {"empty_value", ""},
    {"not_set", nullptr},
};

class ComposeTableTest : public testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeTableTest, VariableIsAsBeforeOnceTheWindowIsMade) {
    const ComposeCase& c = GetParam();
    const char* outer = std::getenv("XCOMPOSEFILE");
    std::string outer_value = outer ? outer : "";
    if (c.before) setenv("XCOMPOSEFILE", c.before, 1);
    else unsetenv("XCOMPOSEFILE");
    {
        WindowHost host;
        ASSERT_EQ(host.create_window(64, 48, false), WINDOW_OK) << SDL_GetError();
        const char* after = std::getenv("XCOMPOSEFILE");
        if (c.before) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, c.before);
        } else {
            EXPECT_EQ(after, nullptr) << after;
        }
    }
    if (outer) setenv("XCOMPOSEFILE", outer_value.c_str(), 1);
    else unsetenv("XCOMPOSEFILE");
}

INSTANTIATE_TEST_SUITE_P(Cases, ComposeTableTest, testing::ValuesIn(COMPOSE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct DriverCase {
    const char* name;
    const char* driver;
    const char* requested;
    bool usable;
};

const DriverCase DRIVER_CASES[] = {
    {"x11", "x11", nullptr, true},
    {"wayland", "wayland", nullptr, true},
    {"offscreen_fallback", "offscreen", nullptr, false},
    {"dummy_fallback", "dummy", "", false},
    {"dummy_asked_for", "dummy", "dummy", true},
    {"offscreen_asked_for", "offscreen", "offscreen", true},
    {"none", nullptr, nullptr, false},
};

class DriverTest : public testing::TestWithParam<DriverCase> {};

TEST_P(DriverTest, FallbackDriversCountOnlyWhenAskedFor) {
    const DriverCase& c = GetParam();
    EXPECT_EQ(video_driver_usable(c.driver, c.requested), c.usable);
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverTest, testing::ValuesIn(DRIVER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The console on the dummy driver's window surface, with the clock driven by
// hand: an update without a copy presents nothing, presents keep one
// display refresh apart, and the scaled frame lies between black bars.
class ConsoleTest : public WindowHostTest {
protected:
    void SetUp() override {
        WindowHostTest::SetUp();
        clock_set_manual(100.0);
        console_create(console);
        ASSERT_TRUE(console_open(console, host, 64, 48, PixelFormat{}, 1));
        surface_create(surface, 64, 48);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) surface.pixels[size_t(y * 64 + x)] = 0x7F000000u | Pixel(x << 16 | y);
    }
    void TearDown() override {
        console_destroy(console);
        clock_set_real();
    }

    Pixel shown_at(int32_t x, int32_t y) {
        SDL_Surface* s = SDL_GetWindowSurface(sdl_window);
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        Uint8 r, g, b;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], s->format, &r, &g, &b);
        return Pixel(r) << 16 | Pixel(g) << 8 | b;
    }

    Console console;
    Surface surface;
};

TEST_F(ConsoleTest, PresentsOnlyChangesAtMostOncePerRefresh) {
    EXPECT_EQ(console.path, CONSOLE_PATH_WINDOW_SURFACE);
    surface_copy(surface, console);
    console_update(console);
    EXPECT_EQ(console.presents, 1u);
    clock_advance(1.0);
    console_update(console);
    EXPECT_EQ(console.presents, 1u) << "nothing copied is no change";
    EXPECT_EQ(console_due_time(console), CLOCK_NEVER);

    surface.pixels[0] = 0x00FFFFFF;
    surface_copy(surface, console, Area{0, 0, 4, 4}, Area{0, 0, 4, 4});
    console_update(console);
    EXPECT_EQ(console.presents, 2u);
    surface.pixels[1] = 0x00FFFFFF;
    surface_copy(surface, console, Area{0, 0, 4, 4}, Area{0, 0, 4, 4});
    console_update(console);
    EXPECT_EQ(console.presents, 2u) << "within one refresh the present waits";
    EXPECT_DOUBLE_EQ(console_due_time(console), 101.0 + console.frame_interval);
    clock_advance(console.frame_interval);
    console_update(console);
    EXPECT_EQ(console.presents, 3u);
    EXPECT_EQ(shown_at(1, 0), 0xFFFFFFu);
}

TEST_F(ConsoleTest, WindowSystemRepaintPresentsWithoutAChange) {
    surface_copy(surface, console);
    console_update(console);
    clock_advance(1.0);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdl_window);
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    drain();
    console_update(console);
    EXPECT_EQ(console.presents, 2u);
}

TEST_F(ConsoleTest, WholeMultipleWithBarsIsExact) {
    SDL_SetWindowSize(sdl_window, 200, 96);  // twice the frame, bars of 36
    drain();
    surface_copy(surface, console);
    clock_advance(1.0);
    console_update(console);
    EXPECT_EQ(shown_at(0, 0), 0u) << "left bar";
    EXPECT_EQ(shown_at(199, 95), 0u) << "right bar";
    EXPECT_EQ(shown_at(36, 0), 0x000000u | (0 << 16) | 0);
    EXPECT_EQ(shown_at(36 + 2 * 5 + 1, 2 * 7 + 1), Pixel(5 << 16 | 7));
    EXPECT_EQ(shown_at(36 + 127, 95), Pixel(63 << 16 | 47));
    EXPECT_TRUE(console.viewport.nearest);
}

TEST_F(ConsoleTest, OnlyThePointersRectangleIsRedrawnScaled) {
    SDL_SetWindowSize(sdl_window, 128, 96);
    drain();
    surface_copy(surface, console);
    clock_advance(1.0);
    console_update(console);
    // Paint the window surface grey outside the frame pixel (10, 10); a
    // partial present of that pixel must not touch the grey.
    SDL_Surface* s = SDL_GetWindowSurface(sdl_window);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 9, 9, 9));
    surface.pixels[size_t(10 * 64 + 10)] = 0x00ABCDEF;
    surface_copy(surface, console, Area{10, 10, 11, 11}, Area{10, 10, 11, 11});
    clock_advance(1.0);
    console_update(console);
    EXPECT_EQ(shown_at(20, 20), 0xABCDEFu);
    EXPECT_EQ(shown_at(21, 21), 0xABCDEFu);
    EXPECT_EQ(shown_at(22, 20), 0x090909u);
    EXPECT_EQ(shown_at(19, 20), 0x090909u);
}

TEST_F(ConsoleTest, LinearFilteringBlendsNeighbours) {
    // A window smaller than the frame: 40 x 30 is 0.625 times it, linear.
    SDL_SetWindowSize(sdl_window, 40, 30);
    drain();
    for (Pixel& p : surface.pixels) p = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 31; x < 64; ++x) surface.pixels[size_t(y * 64 + x)] = 0x00FFFFFF;
    surface_copy(surface, console);
    clock_advance(1.0);
    console_update(console);
    EXPECT_FALSE(console.viewport.nearest);
    EXPECT_EQ(shown_at(0, 15), 0u);
    EXPECT_EQ(shown_at(39, 15), 0xFFFFFFu);
    // Output column 19 samples frame column (19.5 * 1.6 - 0.5) = 30.7: 70 %
    // of the white column 31, weight 179 of 256, 255 * 179 / 256 = 178.
    EXPECT_EQ(shown_at(19, 15), 0xB2B2B2u);
}

// An author's save wakes the waiting host: wait_for_message returns without
// a deadline, and the save arrives as one WM_FILE_SAVED.
TEST_F(WindowHostTest, SaveOfAWatchedFileWakesTheWaitAsOneMessage) {
    char folder[] = "/tmp/zinbrel-watch-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string page = std::string(folder) + "/page.htm";
    ASSERT_TRUE(host.watch_files({page}));
    for (int i = 0; i < 2; ++i) {
        FILE* file = std::fopen(page.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("saved", file);
        std::fclose(file);
    }
    // Other events of the window (its showing, on a loaded machine late) may
    // end a wait before the watch's thread has pushed the save: each wait
    // has no deadline, and the test waits on until the save came.
    WindowMessage m;
    int saved = 0;
    while (saved == 0) {
        host.wait_for_message(CLOCK_NEVER);
        while (host.next_message(m)) saved += m.message == WM_FILE_SAVED;
    }
    EXPECT_GE(saved, 1);
    EXPECT_LE(saved, 2);
    std::remove(page.c_str());
    rmdir(folder);
}

}  // namespace
