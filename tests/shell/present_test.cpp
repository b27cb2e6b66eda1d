// The frame loop presents only the rectangles that its drawing recorded: the
// in-process reader on the fixture magazine, its console opened on a window
// of SDL's dummy driver, shown 1:1 (where the frame is made in the window
// surface itself) and scaled twice. The test keeps what a display would show:
// after each present, the rectangles the console sent, read from the window
// surface. After every pass of each kind of change (scroll, hover with its
// URL text, pointer move, button press and release, page load, auto-scroll,
// play time, the window resized) that must be exactly the frame, so a
// rectangle drawn but not recorded or not sent shows as the pixel it left
// stale.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "document/document.h"
#include "platform/message_box.h"
#include "tests/support/fixture_magazine.h"
#include "tests/shell/reader_fixture.h"

namespace {

// The fixture's skin with a scroll button, a history button and a time window.
const char* PRESENT_SKIN =
    "<S_BACK DEFAULT=back.tga ACTIVATED=act.tga>\n"
    "<S_FONT DEFAULT=font.tga TT=font.tga UNDERLINE=0>\n"
    "<S_COLOR DEFAULT=#FFFFFF LINK=#40FF40 SCROLL=#FF8000 TITLE=#FFFF00 URL=#00FFFF>\n"
    "<S_MOUSE DEFAULT=pointer.tga>\n"
    "<W_TEXT X1=2 Y1=10 X2=50 Y2=38>\n"
    "<W_SCROLL X1=53 Y1=10 X2=56 Y2=38>\n"
    "<W_TITLE X1=2 Y1=2 X2=62 Y2=8 ALIGN=CENTER>\n"
    "<W_URL X1=2 Y1=40 X2=54 Y2=46>\n"
    "<W_TIME X1=57 Y1=30 X2=63 Y2=38>\n"
    "<B_LINE_NEXT X1=57 Y1=10 X2=62 Y2=18>\n"
    "<B_HISTORY_PREV X1=57 Y1=20 X2=62 Y2=28>\n"
    "<B_END X1=56 Y1=40 X2=62 Y2=46 HELP=\"Quit\">\n";

class PresentTest : public ReaderFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        clock_set_manual(1000.0);
        set_message_boxes_headless(true);
        write_fixture_magazine(dir);
        dir.write("skins/fixture.skn", PRESENT_SKIN);
        std::filesystem::current_path(dir.path());
        // The reader's own order: the window and the console, then the
        // frame made through the console (in the window surface at 1:1),
        // then the first page drawn into it.
        app = std::make_unique<Application>();
        app->host = &host;
        ASSERT_EQ(prepare_reader(*app).exit_code, 0);
        int32_t scale = GetParam();
        ASSERT_EQ(host.create_window(ScreenWidth, ScreenHeight, false), WINDOW_OK) << SDL_GetError();
        SDL_SetWindowSize(static_cast<SDL_Window*>(host.window), ScreenWidth * scale, ScreenHeight * scale);
        ASSERT_TRUE(console_open(app->console, host, ScreenWidth, ScreenHeight, PixelFormat{}, 1));
        app->console_width = ScreenWidth;
        app->console_height = ScreenHeight;
        WindowMessage m;
        while (host.next_message(m)) {
        }
        console_create_surface(app->console, app->surface, ScreenWidth, ScreenHeight);
        EXPECT_EQ(app->surface.held != nullptr, scale == 1);
        timer_start(app->main_timer);
        assemble_screen(*app);
        ASSERT_EQ(open_first_page(*app).exit_code, 0);
        app->frame = surface_lock(app->surface);
        surface_unlock(app->surface);
        begin_reading(*app);
        take_shown();
        flush();
    }

    // What the display shows after a present: the areas the console sent,
    // from the window surface as it was then.
    void take_shown() {
        if (app->console.presents == seen_presents) return;
        seen_presents = app->console.presents;
        SDL_Surface* s = SDL_GetWindowSurface(static_cast<SDL_Window*>(host.window));
        if (s->w != display_width || s->h != display_height) {
            display_width = s->w;
            display_height = s->h;
            display.assign(size_t(s->w) * size_t(s->h), 0xFF000000u);  // nothing shown yet
        }
        for (const Area& a : app->console.shown_areas)
            for (int32_t y = std::max(a.top, 0); y < std::min(a.bottom, s->h); ++y) {
                const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) +
                                                                    size_t(y) * size_t(s->pitch));
                for (int32_t x = std::max(a.left, 0); x < std::min(a.right, s->w); ++x) {
                    Uint8 r, g, b;
                    SDL_GetRGB(row[x], s->format, &r, &g, &b);
                    display[size_t(y) * size_t(s->w) + size_t(x)] = Pixel(r) << 16 | Pixel(g) << 8 | b;
                }
            }
    }

    // Makes a pending present happen.
    void flush() {
        clock_advance(1.0);
        console_update(app->console);
        take_shown();
    }

    // One reading pass over the messages posted, then its present. The
    // display is followed one present at a time.
    void pass() {
        uint64_t before = app->console.presents;
        ASSERT_TRUE(run_main_loop_pass(*app));
        ASSERT_LE(app->console.presents, before + 1);
        take_shown();
        flush();
    }

    // The window made `factor` times the frame, as a resize or full screen
    // does, then a pass.
    void resize(int32_t factor) {
        scale = factor;
        SDL_SetWindowSize(static_cast<SDL_Window*>(host.window), ScreenWidth * factor, ScreenHeight * factor);
        pass();
    }

    // Events as the window system gives them, which the host translates in
    // the next pass.
    void push(SDL_Event& e) {
        e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(host.window));
        SDL_PushEvent(&e);
    }
    void key(SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        push(e);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        push(e);
    }
    void move_to(int32_t x, int32_t y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x * GetParam();
        e.motion.y = y * GetParam();
        push(e);
    }
    void button(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        int32_t x = 0, y = 0;
        pointer_position(app->pointers, x, y);
        e.button.x = x * GetParam();
        e.button.y = y * GetParam();
        push(e);
    }

    // A frame pixel carrying target id `id`, found by its top byte.
    bool find_target_pixel(int32_t id, int32_t& x, int32_t& y) {
        for (y = 0; y < ScreenHeight; ++y)
            for (x = 0; x < ScreenWidth; ++x)
                if (int32_t(surface_pixels(app->surface)[size_t(y) * size_t(ScreenWidth) + size_t(x)] >> 24) == id)
                    return true;
        return false;
    }

    // Every pixel the display shows against the frame pixel it stands for.
    ::testing::AssertionResult window_shows_frame() {
        if (display_width != ScreenWidth * scale || display_height != ScreenHeight * scale)
            return ::testing::AssertionFailure() << "the display is " << display_width << " x " << display_height;
        const Pixel* pixels = surface_pixels(app->surface);
        for (int32_t y = 0; y < ScreenHeight * scale; ++y) {
            for (int32_t x = 0; x < ScreenWidth * scale; ++x) {
                Pixel shown = display[size_t(y) * size_t(display_width) + size_t(x)];
                Pixel frame = pixels[size_t(y / scale) * size_t(ScreenWidth) + size_t(x / scale)] & 0x00FFFFFFu;
                if (shown != frame) {
                    std::ostringstream text;
                    text << "window pixel (" << x << ", " << y << ") shows " << std::hex << shown << ", the frame has "
                         << frame;
                    return ::testing::AssertionFailure() << text.str();
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    int32_t scale = GetParam();
    std::vector<Pixel> display;  // what the display shows, 0x00RRGGBB
    int32_t display_width = 0;
    int32_t display_height = 0;
    uint64_t seen_presents = 0;
};

TEST_P(PresentTest, ScrollingByKeysShowsEachPosition) {
    for (int i = 0; i < 3; ++i) {
        key(SDL_SCANCODE_DOWN);
        pass();
        ASSERT_TRUE(window_shows_frame()) << "after key " << i;
    }
    key(SDL_SCANCODE_HOME);
    pass();
    EXPECT_TRUE(window_shows_frame());
}

TEST_P(PresentTest, PointerMovesAndHoverWithItsUrlText) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(find_target_pixel(target_id("two.htm"), x, y));
    const int32_t spots[][2] = {{5, 5}, {30, 20}, {x, y}, {x + 1, y}, {1, 44}, {60, 44}, {63, 47}, {0, 0}};
    for (const auto& spot : spots) {
        move_to(spot[0], spot[1]);
        pass();
        ASSERT_TRUE(window_shows_frame()) << "pointer at " << spot[0] << ", " << spot[1];
    }
}

TEST_P(PresentTest, FollowingALinkAndComingBack) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(find_target_pixel(target_id("two.htm"), x, y));
    move_to(x, y);
    pass();
    button(true);
    pass();
    ASSERT_TRUE(window_shows_frame()) << "pressed on the link";
    button(false);
    pass();
    ASSERT_EQ(app->screen->page().title, "Two");
    ASSERT_TRUE(window_shows_frame()) << "the second page";
    key(SDL_SCANCODE_ESCAPE);
    pass();
    EXPECT_EQ(app->screen->page().title, "Home");
    EXPECT_TRUE(window_shows_frame()) << "back on the first page";
}

TEST_P(PresentTest, ButtonPressAndRelease) {
    const ScreenRect& b = app->screen->button(BUTTON_LINE_NEXT).rect;
    ASSERT_LE(b.x1, b.x2) << "the skin's scroll button";
    move_to((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
    pass();
    ASSERT_TRUE(window_shows_frame()) << "over the button";
    button(true);
    pass();
    ASSERT_TRUE(window_shows_frame()) << "pressed";
    button(false);
    pass();
    ASSERT_TRUE(window_shows_frame()) << "released";
    move_to(5, 5);
    pass();
    EXPECT_TRUE(window_shows_frame()) << "left";
}

TEST_P(PresentTest, AutoScrollFrames) {
    key(SDL_SCANCODE_RETURN);
    pass();
    ASSERT_NE(app->screen->autoscroll_direction(), 0);
    for (int i = 0; i < 12; ++i) {
        clock_advance(0.07);
        pass();
        ASSERT_TRUE(window_shows_frame()) << "frame " << i;
    }
}

TEST_P(PresentTest, PlayTimeOfAMusicDisk) {
    app->skin.music_disk = true;
    timer_create(app->sound.play_timer);
    timer_start(app->sound.play_timer);
    for (int i = 0; i < 3; ++i) {
        clock_advance(1.0);
        pass();
        ASSERT_TRUE(window_shows_frame()) << "second " << i;
    }
    app->skin.music_disk = false;
}

// Resized to the other scale and back, with a scroll at each: shown 1:1 the
// frame lives in the window surface, scaled in its own memory, and no
// resize loses a pixel of it.
TEST_P(PresentTest, ResizingMovesTheFrameWithoutLosingIt) {
    ASSERT_TRUE(window_shows_frame());
    EXPECT_EQ(app->surface.held != nullptr, GetParam() == 1) << "held in the window surface only 1:1";
    std::vector<Pixel> before(surface_pixels(app->surface),
                              surface_pixels(app->surface) + size_t(ScreenWidth) * size_t(ScreenHeight));
    const int32_t factors[] = {3 - GetParam(), GetParam(), 3 - GetParam(), GetParam()};
    for (int32_t factor : factors) {
        resize(factor);
        EXPECT_EQ(app->surface.held != nullptr, factor == 1) << "at " << factor;
        ASSERT_TRUE(window_shows_frame()) << "resized to " << factor;
        key(SDL_SCANCODE_DOWN);
        pass();
        ASSERT_TRUE(window_shows_frame()) << "scrolled at " << factor;
        key(SDL_SCANCODE_HOME);
        pass();
    }
    std::vector<Pixel> after(surface_pixels(app->surface),
                             surface_pixels(app->surface) + size_t(ScreenWidth) * size_t(ScreenHeight));
    EXPECT_TRUE(before == after) << "the frame after the resizes, target ids included";
}

INSTANTIATE_TEST_SUITE_P(Scales, PresentTest, testing::Values(1, 2),
                         [](const auto& info) { return "window_x" + std::to_string(info.param); });

}  // namespace
