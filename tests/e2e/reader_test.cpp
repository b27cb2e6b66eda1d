// The real reader in a real window on a private X server: what it shows is
// what the preview tool renders, a click follows a link, and F4 and the
// Alt+F4 end it with exit code 0.
//
// scripts/test starts the X server and names it in ZINBREL_TEST_DISPLAY;
// without it these tests are skipped.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "image/image.h"
#include "tests/support/child_runs.h"
#include "tests/support/fixture_magazine.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/program_lines.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_manager.h"

namespace {

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display_name = std::getenv("ZINBREL_TEST_DISPLAY");
        if (!display_name || !*display_name) GTEST_SKIP() << "no test display (ZINBREL_TEST_DISPLAY)";
        display = display_name;
        write_fixture_magazine(dir);
        // Windowed, skin size, no sound (the fixture has no music, and the reader
        // would say so in a box), no effects: no intro and no final wait.
        dir.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
    }

    void TearDown() override {
        if (pid > 0) {
            // The whole group: a message box SDL shows runs in a child process.
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Starts the reader in the magazine folder, or with `from_root` in "/"
    // with the folder as its argument, on SDL's audio driver
    // `audio_driver`; its standard error goes to stderr_file when one is
    // named. `option`, when given, is the reader's first argument.
    void start_reader(bool from_root = false, const char* option = nullptr, const char* audio_driver = "dummy") {
        pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            if (chdir(from_root ? "/" : dir.path().c_str()) != 0) _exit(120);
            if (!stderr_file.empty() && !std::freopen(stderr_file.c_str(), "w", stderr)) _exit(122);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_AUDIODRIVER", audio_driver, 1);
            std::vector<const char*> argv = {ZINBREL_READER_PATH};
            if (option) argv.push_back(option);
            if (from_root) argv.push_back(dir.path().c_str());
            argv.push_back(nullptr);
            execv(ZINBREL_READER_PATH, const_cast<char* const*>(argv.data()));
            _exit(121);
        }
        window = run_output("DISPLAY=" + display + " timeout 20 xdotool search --sync --onlyvisible --pid " +
                            std::to_string(pid) + " --name '^Zinbrel$' | head -n 1");
        ASSERT_FALSE(window.empty()) << "the reader's window did not appear";
        // The X pointer starts wherever the server put it; the tests place it.
        xdotool("mousemove --window " + window + " 0 0");
    }

    // Exit status of the reader once it ended within `seconds`, -1 otherwise.
    int wait_for_exit(double seconds) { return wait_for_child_exit(pid, seconds); }

    void xdotool(const std::string& arguments) {
        std::string command = "DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The window's content (or with `what` "root" the whole screen) as a
    // picture, colour only.
    bool capture(Picture& picture, const std::string& what = "") {
        std::string file = dir.file("capture.png");
        if (!capture_x_window(display, what.empty() ? window : what, file)) return false;
        picture.release();
        return load_picture(picture, file.c_str()) == 0;
    }

    bool render(const std::string& arguments, Picture& picture) {
        std::string file = dir.file("render.png");
        std::string command = shell_quote(ZINBREL_RENDER_PATH) + " " + arguments + " " + shell_quote(dir.path()) +
                              " " + shell_quote(file) + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
        picture.release();
        return load_picture(picture, file.c_str()) == 0;
    }

    static std::string first_difference(const Picture& a, const Picture& b) {
        return first_colour_difference(a, b, "window");
    }

    // Polls the window until it shows `expected` (the reader draws on its own
    // time), for at most ten seconds.
    ::testing::AssertionResult shows(const Picture& expected, const std::string& what = "") {
        std::string difference = "no capture";
        bool same = wait_until(10, [&] {
            Picture shot;
            if (!capture(shot, what)) return false;
            difference = first_difference(shot, expected);
            return difference.empty();
        });
        if (same) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << difference;
    }

    // The window shows the first page as the preview renders it with the
    // pointer at 0, 0; F4 then ends the reader with exit code 0.
    void expect_first_page_then_end_on_f4() {
        Picture expected;
        ASSERT_TRUE(render("--pointer 0,0", expected));
        EXPECT_TRUE(shows(expected));
        end_on_f4();
    }

    // Presses `keys` and expects the reader to end with exit code 0.
    // The frame position of the first page's link (target id 12), from the
    // preview's target-id picture.
    void find_first_link(int& x, int& y) {
        std::string ids = dir.file("ids.png");
        Picture unused;
        ASSERT_TRUE(render("--ids " + shell_quote(ids), unused));
        Picture id_picture;
        ASSERT_EQ(load_picture(id_picture, ids.c_str()), 0);
        ASSERT_TRUE(first_pixel_of_target(id_picture, 12, x, y)) << "the first page's link is not on screen";
    }

    // Polls the window's client position and size ("X Y WIDTH HEIGHT") until
    // it is `expected`, for at most ten seconds.
    ::testing::AssertionResult geometry_becomes(const std::string& expected) {
        std::string now;
        bool there = wait_until(10, [&] {
            now = run_output("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + window +
                             " | awk -F= '/^(X|Y|WIDTH|HEIGHT)=/ {printf \"%s \", $2}' | sed 's/ $//'");
            return now == expected;
        });
        if (there) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "window at " << now << ", expected " << expected;
    }

    void end_on(const std::string& keys) {
        xdotool("key " + keys);
        EXPECT_EQ(wait_for_exit(10), 0);
    }

    void end_on_f4() {
        xdotool("windowfocus --sync " + window);
        end_on("F4");
    }

    TempDir dir;
    std::string display;
    std::string window;
    std::string stderr_file;
    pid_t pid = -1;
};

// The frame scaled by the whole factor k with black bars around it, in a
// screen of width x height: what full screen shows.
void scaled_with_bars(const Picture& frame, int width, int height, int k, int left, int top, Picture& out) {
    out.allocate(width, height);
    out.width = width;
    out.height = height;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) out.pixels[i] = 0;
    for (int y = 0; y < frame.height * k; ++y)
        for (int x = 0; x < frame.width * k; ++x)
            out.pixels[size_t(top + y) * size_t(width) + size_t(left + x)] =
                frame.pixels[size_t(y / k) * size_t(frame.width) + size_t(x / k)];
}

TEST_F(ReaderTest, ShowsWhatThePreviewRendersAndEndsOnF4) {
    start_reader();
    expect_first_page_then_end_on_f4();
}

// The author's view reads the page again when an editor saves it by
// renaming a new file over it, and shows what the preview renders of it.
TEST_F(ReaderTest, AuthorsViewShowsASavedPage) {
    start_reader(false, "--author");
    Picture first;
    ASSERT_TRUE(render("--pointer 0,0", first));
    ASSERT_TRUE(shows(first));
    dir.write("data/index.htm.new", "<HTML><TITLE>Saved</TITLE><BODY>Saved again</BODY></HTML>\r\n");
    ASSERT_EQ(std::rename(dir.file("data/index.htm.new").c_str(), dir.file("data/index.htm").c_str()), 0);
    Picture saved;
    ASSERT_TRUE(render("--pointer 0,0", saved));
    EXPECT_TRUE(shows(saved));
    end_on_f4();
}

TEST_F(ReaderTest, FolderArgumentShowsThatMagazineFromAnywhere) {
    start_reader(true);
    expect_first_page_then_end_on_f4();
}

// The window's icon and the installed icons are one drawing: the window's
// _NET_WM_ICON holds exactly the pixels of the 64 x 64 PNG the build drew
// for installation.
TEST_F(ReaderTest, WindowIconIsTheInstalledIcon) {
    start_reader();
    std::istringstream property(run_output("DISPLAY=" + display + " xprop -id " + window +
                                           " -f _NET_WM_ICON 32c _NET_WM_ICON"));
    std::string text;
    std::getline(property, text, '=');
    std::vector<uint32_t> values;
    for (std::string number; std::getline(property, number, ',');) values.push_back(uint32_t(std::stoul(number)));
    Picture installed;
    ASSERT_EQ(load_picture(installed, ZINBREL_ICON_64_PATH), 0);
    ASSERT_EQ(values.size(), 2 + size_t(installed.width) * size_t(installed.height)) << text;
    EXPECT_EQ(values[0], uint32_t(installed.width));
    EXPECT_EQ(values[1], uint32_t(installed.height));
    size_t differing = 0;
    for (size_t i = 0; i + 2 < values.size(); ++i) differing += values[i + 2] != installed.pixels[i];
    EXPECT_EQ(differing, 0u);
    end_on_f4();
}

TEST_F(ReaderTest, ClickOnLinkFollowsIt) {
    int x = -1, y = -1;
    ASSERT_NO_FATAL_FAILURE(find_first_link(x, y));

    start_reader();
    xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    xdotool("click --window " + window + " 1");
    Picture expected;
    ASSERT_TRUE(render("--page two.htm --pointer " + std::to_string(x) + "," + std::to_string(y), expected));
    EXPECT_TRUE(shows(expected));
    xdotool("windowfocus --sync " + window);
    end_on("alt+F4");
}

// An author edits the page on screen and presses F5: the window shows the
// edited page as the preview tool renders it.
TEST_F(ReaderTest, F5ShowsThePageAsChangedOnDisk) {
    start_reader();
    Picture before;
    ASSERT_TRUE(render("--pointer 0,0", before));
    ASSERT_TRUE(shows(before));
    dir.write("data/index.htm",
              "<HTML><TITLE>Edited</TITLE><BODY>\r\nA new first line<BR>\r\n<B>and a bold one</B>\r\n</BODY></HTML>\r\n");
    Picture after;
    ASSERT_TRUE(render("--pointer 0,0", after));
    ASSERT_FALSE(first_difference(before, after).empty()) << "the edit must change the picture";
    xdotool("windowfocus --sync " + window);
    xdotool("key F5");
    EXPECT_TRUE(shows(after));
    end_on("F4");
}

class FullScreenTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        if (IsSkipped()) return;
        dir.write("zinbrel.ini", "1\r\n800\r\n1\r\n0\r\n1\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
        Picture root;
        ASSERT_TRUE(capture(root, "root"));
        screen_width = root.width;
        screen_height = root.height;
        // The 64 x 48 frame fills the width when width / 64 <= height / 48;
        // the test screen's 1280 x 1024 gives 20, a whole factor.
        if (int64_t(screen_width) * 48 > int64_t(screen_height) * 64 || screen_width % 64 != 0)
            GTEST_SKIP() << "the test screen gives no whole factor on its width";
        factor = screen_width / 64;
        top = (screen_height - 48 * factor) / 2;
    }

    // Where frame pixel (x, y) lies on the screen: the middle of its block.
    std::string screen_point(int x, int y) const {
        return std::to_string(x * factor + factor / 2) + " " + std::to_string(top + y * factor + factor / 2);
    }

    int screen_width = 0, screen_height = 0, factor = 1, top = 0;
};

TEST_F(FullScreenTest, ShowsTheWholeFrameScaledBetweenBars) {
    start_reader();
    xdotool("mousemove 0 0");  // on the top bar: the pointer at frame pixel (0, 0)
    Picture frame;
    ASSERT_TRUE(render("--pointer 0,0", frame));
    Picture expected;
    scaled_with_bars(frame, screen_width, screen_height, factor, 0, top, expected);
    EXPECT_TRUE(shows(expected, "root"));
    end_on("F4");
}

TEST_F(FullScreenTest, ClickLandsOnTheLinkUnderThePointer) {
    int x = -1, y = -1;
    ASSERT_NO_FATAL_FAILURE(find_first_link(x, y));

    start_reader();
    xdotool("mousemove " + screen_point(x, y));
    xdotool("click 1");
    Picture frame;
    ASSERT_TRUE(render("--page two.htm --pointer " + std::to_string(x) + "," + std::to_string(y), frame));
    Picture expected;
    scaled_with_bars(frame, screen_width, screen_height, factor, 0, top, expected);
    EXPECT_TRUE(shows(expected, "root"));
    end_on("F4");
}

TEST_F(FullScreenTest, F11SwitchesBetweenWindowAndFullScreen) {
    dir.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
    start_reader();
    xdotool("windowfocus --sync " + window);
    xdotool("key F11");
    xdotool("mousemove 0 0");
    Picture frame;
    ASSERT_TRUE(render("--pointer 0,0", frame));
    Picture expected;
    scaled_with_bars(frame, screen_width, screen_height, factor, 0, top, expected);
    EXPECT_TRUE(shows(expected, "root"));
    xdotool("key F11");
    std::string size;
    wait_until(4, [&] {
        size = run_output("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + window +
                          " | awk -F= '/WIDTH|HEIGHT/ {printf \"%s \", $2}' | sed 's/ $//'");
        return size == "64 48";
    });
    EXPECT_EQ(size, "64 48") << "back in a window of the frame's size";
    end_on("F4");
}

// Back from full screen, the window has the size and place it had: here
// after a resize to 600 x 400 and a move to (100, 50).
TEST_F(FullScreenTest, F11BackRestoresTheWindowsSizeAndPlace) {
    dir.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
    start_reader();
    xdotool("windowsize " + window + " 600 400");
    xdotool("windowmove " + window + " 100 50");
    std::string place = "100 50 600 400";
    ASSERT_TRUE(geometry_becomes(place));
    xdotool("windowfocus --sync " + window);
    xdotool("key F11");
    EXPECT_TRUE(geometry_becomes("0 0 " + std::to_string(screen_width) + " " + std::to_string(screen_height)));
    xdotool("key F11");
    EXPECT_TRUE(geometry_becomes(place));
    end_on("F4");
}

// A key that is down when the window maps (Page Down here) does nothing
// until it is released and pressed again; then it scrolls one page (the text
// window's 28 rows less a line of 6). Under a window manager, which gives the
// new window the focus, and without one.
class KeyHeldTest : public ReaderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KeyHeldTest, KeyHeldWhileTheWindowMapsIsNotActedOn) {
    std::unique_ptr<WindowManager> manager;
    if (GetParam()) {
        manager = std::make_unique<WindowManager>(display);
        ASSERT_TRUE(manager->running()) << "openbox did not start";
    }
    std::string page = "<HTML><TITLE>Long</TITLE><BODY>\r\n";
    for (int line = 1; line <= 24; ++line) page += "Line " + std::to_string(line) + "<BR>\r\n";
    dir.write("data/index.htm", page + "</BODY></HTML>\r\n");
    Picture top, one_page;
    ASSERT_TRUE(render("--pointer 0,0", top));
    ASSERT_TRUE(render("--scroll 22 --pointer 0,0", one_page));
    // Repeats from 100 ms on, so that the held key's repeats reach the window
    // soon after it maps; the server's defaults again at the end.
    ASSERT_EQ(std::system(("DISPLAY=" + display + " xset r rate 100 25").c_str()), 0);
    struct RepeatDefaults {
        std::string display;
        ~RepeatDefaults() { (void)std::system(("DISPLAY=" + display + " xset r rate").c_str()); }
    } defaults{display};
    xdotool("keydown Next");
    start_reader();
    xdotool("mousemove --window " + window + " 0 0");
    EXPECT_TRUE(shows(top));
    xdotool("keyup Next");
    xdotool("key Next");
    EXPECT_TRUE(shows(one_page)) << "one page down from the top";
    end_on("F4");
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyHeldTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "openbox" : "no_window_manager"); });

// The window resized by hand: the frame at the largest whole multiple that
// fits, between black bars, also after shrinking (which the X server
// announces without an expose).
TEST_F(ReaderTest, ResizedWindowShowsTheFrameAtAWholeMultiple) {
    start_reader();
    Picture frame;
    ASSERT_TRUE(render("--pointer 0,0", frame));
    struct Size {
        int width, height;
    };
    for (Size size : {Size{200, 100}, Size{128, 96}}) {
        xdotool("windowsize " + window + " " + std::to_string(size.width) + " " + std::to_string(size.height));
        xdotool("mousemove --window " + window + " 0 0");
        int left = (size.width - 128) / 2, top = (size.height - 96) / 2;
        Picture expected;
        scaled_with_bars(frame, size.width, size.height, 2, left, top, expected);
        EXPECT_TRUE(shows(expected)) << size.width << " x " << size.height;
    }
    end_on_f4();
}

// "Cannot load music": while the sound system is off, by the setting or
// because it could not start, only the run's first failed load shows the
// box, and later ones say it on standard error alone; with sound running,
// every failed load shows it. The play list's one module does not load.
struct MusicBoxCase {
    const char* name;
    const char* sound;         // zinbrel.ini's no_sound
    const char* audio_driver;  // SDL's
    int boxes_at_start;        // the sound system's failure, or the first module's
    bool second_press_box;
    int said;                  // "Cannot load music" lines on standard error
};

class MusicBoxTest : public ReaderTest, public ::testing::WithParamInterface<MusicBoxCase> {
protected:
    std::string find_box() { return find_error_box(display); }

    // Return on the box's OK button; waits until the box has gone.
    ::testing::AssertionResult close_box(const std::string& box) {
        xdotool("key --window " + box + " Return");
        bool gone = wait_until(20, [&] {
            std::string tree = run_output("DISPLAY=" + display + " xwininfo -root -tree 2>/dev/null");
            return tree.find(box + " \"Error\"") == std::string::npos;
        });
        if (gone) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the box stays";
    }

    // Digit 1 in the reader's window: play-list entry 0 loaded again.
    void press_digit() {
        xdotool("windowfocus --sync " + window);
        xdotool("key 1");
    }
};

TEST_P(MusicBoxTest, TellsOnceWhileTheSoundIsOff) {
    const MusicBoxCase& c = GetParam();
    std::ifstream skin_in(dir.file("skins/fixture.skn"));
    std::stringstream skin;
    skin << skin_in.rdbuf() << "<S_MUSIC PL=bad.mod>\n";
    dir.write("skins/fixture.skn", skin.str());
    dir.write("skins/bad.mod", "not a module");
    dir.write("zinbrel.ini", std::string("1\r\n800\r\n0\r\n0\r\n") + c.sound + "\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
    stderr_file = dir.file("stderr.txt");
    start_reader(false, nullptr, c.audio_driver);
    for (int i = 0; i < c.boxes_at_start; ++i) {
        std::string box = find_box();
        ASSERT_FALSE(box.empty()) << "no box at start";
        ASSERT_TRUE(close_box(box));
    }
    press_digit();
    std::string box = find_box();
    ASSERT_FALSE(box.empty()) << "the first failed load shows the box";
    ASSERT_TRUE(close_box(box));
    press_digit();
    if (c.second_press_box) {
        box = find_box();
        ASSERT_FALSE(box.empty()) << "with sound running, each failed load shows the box";
        ASSERT_TRUE(close_box(box));
    }
    // A box left open would hold the reader, and F4 would not end it.
    end_on_f4();
    std::ifstream in(stderr_file);
    int said = 0;
    for (std::string line; std::getline(in, line);) said += line == "Error: Cannot load music";
    EXPECT_EQ(said, c.said);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MusicBoxTest,
    ::testing::Values(MusicBoxCase{"sound_off_by_the_setting", "1", "dummy", 0, false, 2},
                      MusicBoxCase{"sound_did_not_start", "0", "zinbrel-no-such-driver", 1, false, 2},
                      MusicBoxCase{"sound_running", "0", "dummy", 1, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The intro with title.jpg alone: it is shown at once, exactly as decoded,
// and the final wait keeps it on screen; after 5 s the window shows the
// first page.
class IntroTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        if (IsSkipped()) return;
        FixtureBytes red;
        for (int i = 0; i < 64 * 48; ++i) red.insert(red.end(), {200, 20, 20});
        ASSERT_TRUE(write_jpeg_file(dir.file("data/title.jpg"), 64, 48, red));
        ASSERT_EQ(load_picture(title, dir.file("data/title.jpg").c_str()), 0);
        // Effects on: the intro and the final wait.
        dir.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n");
    }

    Picture title;
};

TEST_F(IntroTest, ShowsTheTitleThenTheFirstPage) {
    start_reader();
    EXPECT_TRUE(shows(title));
    expect_first_page_then_end_on_f4();
}

// A Page Down during the final wait ends it and is dropped: the first page
// shows unscrolled. Taken by the reading state, the same key scrolls it.
TEST_F(IntroTest, PageDownEndsTheFinalWaitWithoutScrolling) {
    start_reader();
    xdotool("windowfocus --sync " + window);
    xdotool("key Next");
    Picture first_page;
    ASSERT_TRUE(render("--pointer 0,0", first_page));
    EXPECT_TRUE(shows(first_page));
    xdotool("key Next");
    std::string difference;
    wait_until(10, [&] {
        Picture shot;
        if (capture(shot)) difference = first_difference(shot, first_page);
        return !difference.empty();
    });
    EXPECT_FALSE(difference.empty()) << "the second Page Down scrolls";
    end_on_f4();
}

// A signal while the intro holds its first picture ends the reader at once
// with exit code 0.
class IntroSignalTest : public ReaderTest, public ::testing::WithParamInterface<int> {
protected:
    // Polls the window until every pixel of it is within a JPEG's error of
    // `rgb`, for at most ten seconds.
    ::testing::AssertionResult shows_colour(uint32_t rgb) {
        std::string seen = "no capture";
        bool shown = wait_until(10, [&] {
            Picture shot;
            if (!capture(shot)) return false;
            int off = 0;
            for (int p = 0; p < shot.width * shot.height; ++p) off += !near(shot.pixels[p], rgb);
            if (off == 0 && shot.width * shot.height > 0) return true;
            char text[96];
            std::snprintf(text, sizeof text, "not %06X: %d of %d pixels, the first %06X", rgb, off,
                          shot.width * shot.height, shot.pixels[0] & 0xFFFFFF);
            seen = text;
            return false;
        });
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << seen;
    }

    static bool near(uint32_t pixel, uint32_t rgb) {
        for (int shift : {0, 8, 16}) {
            int a = int((pixel >> shift) & 0xFF), b = int((rgb >> shift) & 0xFF);
            if (a - b > 8 || b - a > 8) return false;
        }
        return true;
    }
};

TEST_P(IntroSignalTest, EndsTheReaderAtOnce) {
    FixtureBytes red, blue;
    for (int i = 0; i < 64 * 48; ++i) {
        red.insert(red.end(), {200, 20, 20});
        blue.insert(blue.end(), {20, 20, 200});
    }
    ASSERT_TRUE(write_jpeg_file(dir.file("data/title.jpg"), 64, 48, red));
    ASSERT_TRUE(write_jpeg_file(dir.file("data/titlea.jpg"), 64, 48, blue));
    // Effects on: the intro holds title.jpg for 5 s.
    dir.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n");
    start_reader();
    ASSERT_TRUE(shows_colour(0xC81414)) << "the intro's first picture, title.jpg";
    kill(pid, GetParam());
    EXPECT_EQ(wait_for_exit(1.0), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, IntroSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "sigterm" : "sigint");
                         });

// A quit signal that came before the window (here already waiting as the
// reader starts, as one sent during its start-up waits) ends the reader once
// its window is open, with exit code 0.
TEST_F(ReaderTest, EndsOnAQuitSignalThatCameBeforeTheWindow) {
    pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(dir.path().c_str()) != 0) _exit(120);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigprocmask(SIG_BLOCK, &set, nullptr);
        raise(SIGTERM);
        execl(ZINBREL_READER_PATH, ZINBREL_READER_PATH, static_cast<char*>(nullptr));
        _exit(121);
    }
    EXPECT_EQ(wait_for_exit(20.0), 0);
}

// The reader started without a usable display, or before its window (a
// fatal start-up error), with standard error kept: its exit code and what it
// said itself. `environment` goes in front of the command (env arguments).
int run_without_window(const TempDir& dir, const std::string& environment, std::string& said) {
    std::string err = dir.file("stderr.txt");
    std::string command = "cd " + shell_quote(dir.path()) + " && env -u WAYLAND_DISPLAY " + environment +
                          " SDL_AUDIODRIVER=dummy timeout 10 " + shell_quote(ZINBREL_READER_PATH) + " >/dev/null 2>" +
                          shell_quote(err);
    int status = std::system(command.c_str());
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    said = program_lines(text.str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A display number no server listens on.
std::string unused_display() {
    for (int n = 200; n < 400; ++n) {
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!std::ifstream(socket).good() && access(socket.c_str(), F_OK) != 0) return ":" + std::to_string(n);
    }
    return ":399";
}

struct NoDisplayCase {
    const char* name;
    bool unset;  // DISPLAY unset, or naming a server that does not exist
};

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, EndsWithThreeAndTheMessage) {
    TempDir dir;
    write_fixture_magazine(dir);
    dir.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
    std::string said;
    std::string environment = GetParam().unset ? "-u DISPLAY" : "DISPLAY=" + unused_display();
    EXPECT_EQ(run_without_window(dir, environment, said), 3);
    EXPECT_EQ(said, "Error: Cannot open the display\n") << "the message and nothing else";
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplayTest,
                         ::testing::Values(NoDisplayCase{"unset", true}, NoDisplayCase{"unreachable", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FatalCase {
    const char* name;
    const char* remove;  // the fixture file taken away
    int exit_code;
    const char* message;
};

class ReaderFatalTest : public ::testing::TestWithParam<FatalCase> {};

// Without a display the message box cannot open and standard error carries
// the message alone.
TEST_P(ReaderFatalTest, SaysWhichFileAndKeepsTheExitCode) {
    TempDir dir;
    write_fixture_magazine(dir);
    dir.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
    std::remove(dir.file(GetParam().remove).c_str());
    std::string said;
    EXPECT_EQ(run_without_window(dir, "-u DISPLAY", said), GetParam().exit_code);
    EXPECT_NE(said.find(GetParam().message), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderFatalTest,
    ::testing::Values(FatalCase{"skin_file", "skins/fixture.skn", 1, "Error: Cannot load skin file \"fixture.skn\""},
                      FatalCase{"pointer", "skins/pointer.tga", 2, "Error: Cannot load pointer picture \"pointer.tga\""},
                      FatalCase{"font", "skins/font.tga", 1, "Error: Cannot load font file \"font.tga\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The first page is looked for before the window opens and before the
// intro: without a display, a magazine whose "index.htm" cannot be loaded
// ends with its own message and code, not with the display's (3), which
// only a first page that is found gets to.
enum class FirstPageChange { REMOVED, EMPTIED, A_FOLDER, TOO_LONG, UPPER_CASE, NO_DATA_FOLDER };

struct FirstPageCase {
    const char* name;
    FirstPageChange change;
    int exit_code;
    const char* said;
};

class FirstPageTest : public ::testing::TestWithParam<FirstPageCase> {};

TEST_P(FirstPageTest, IsFoundBeforeTheWindowOrTheIntro) {
    TempDir dir;
    write_fixture_magazine(dir);
    // Effects on, and an intro picture: the first page is looked for first.
    dir.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n");
    FixtureBytes red;
    for (int i = 0; i < 64 * 48; ++i) red.insert(red.end(), {200, 20, 20});
    ASSERT_TRUE(write_jpeg_file(dir.file("data/title.jpg"), 64, 48, red));
    std::string index = dir.file("data/index.htm");
    switch (GetParam().change) {
        case FirstPageChange::REMOVED: std::remove(index.c_str()); break;
        case FirstPageChange::EMPTIED: dir.write("data/index.htm", ""); break;
        case FirstPageChange::A_FOLDER:
            std::remove(index.c_str());
            ASSERT_EQ(mkdir(index.c_str(), 0755), 0);
            break;
        case FirstPageChange::TOO_LONG:
            // Longer than a page buffer holds (sparse: no disk is used).
            ASSERT_EQ(truncate(index.c_str(), int64_t(INT32_MAX) + 2), 0);
            break;
        case FirstPageChange::UPPER_CASE:
            ASSERT_EQ(std::rename(index.c_str(), dir.file("data/INDEX.HTM").c_str()), 0);
            break;
        case FirstPageChange::NO_DATA_FOLDER:
            dir.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n0\r\nfixture.skn\r\nnodata\r\n0\r\n");
            break;
    }
    std::string said;
    EXPECT_EQ(run_without_window(dir, "-u DISPLAY", said), GetParam().exit_code);
    EXPECT_EQ(said, GetParam().said) << "the message and nothing else";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstPageTest,
    ::testing::Values(
        FirstPageCase{"missing", FirstPageChange::REMOVED, 4, "Error: Cannot load \"index.htm\"\n"},
        FirstPageCase{"empty", FirstPageChange::EMPTIED, 4, "Error: Cannot load \"index.htm\"\n"},
        FirstPageCase{"a_folder", FirstPageChange::A_FOLDER, 4, "Error: Cannot load \"index.htm\"\n"},
        FirstPageCase{"longer_than_a_page_holds", FirstPageChange::TOO_LONG, 4, "Error: Cannot load \"index.htm\"\n"},
        FirstPageCase{"upper_case_name_is_found", FirstPageChange::UPPER_CASE, 3,
                      "Error: Cannot open the display\n"},
        FirstPageCase{"no_data_folder", FirstPageChange::NO_DATA_FOLDER, 1, "Error: Cannot find data directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
