// The reader as a native Wayland client of weston's X11 backend, on an X
// server of the test's own: weston offers no server-side decorations, so the
// title bar comes from libdecor's plug-in. Found in a picture of the X root,
// the reader's frame (what the preview tool renders) has the title bar right
// above it; with the plug-in kept away (LIBDECOR_PLUGIN_DIR naming an empty
// folder) the compositor's background is there instead.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "image/image.h"
#include "tests/support/child_runs.h"
#include "tests/support/fixture_magazine.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// weston's background, a colour neither the fixture nor the title bar has.
constexpr uint32_t BACKGROUND = 0x20A040;
// The rows right above the frame that a title bar covers: libdecor's is
// taller than this.
constexpr int BAR_ROWS = 16;

bool on_path(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

uint32_t colour(const Picture& picture, int x, int y) { return picture.pixels[y * picture.width + x] & 0xFFFFFF; }

// Where `frame` appears whole in `screen`, false when nowhere.
bool find_frame(const Picture& screen, const Picture& frame, int& at_x, int& at_y) {
    for (int y = 0; y + frame.height <= screen.height; ++y)
        for (int x = 0; x + frame.width <= screen.width; ++x) {
            bool same = true;
            for (int fy = 0; fy < frame.height && same; ++fy)
                for (int fx = 0; fx < frame.width && same; ++fx)
                    same = colour(screen, x + fx, y + fy) == colour(frame, fx, fy);
            if (same) {
                at_x = x;
                at_y = y;
                return true;
            }
        }
    return false;
}

// How many of the BAR_ROWS rows right above the frame, across its width,
// hold no pixel of the background.
int covered_rows_above(const Picture& screen, const Picture& frame, int x, int y) {
    int covered = 0;
    for (int row = y - BAR_ROWS; row < y; ++row) {
        if (row < 0) continue;
        bool any_background = false;
        for (int fx = 0; fx < frame.width; ++fx) any_background = any_background || colour(screen, x + fx, row) == BACKGROUND;
        if (!any_background) ++covered;
    }
    return covered;
}

class WestonDecorationTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"weston", "Xvfb", "import"})
            if (!on_path(program)) GTEST_SKIP() << program << " is not installed";
        start_x_server();
        if (HasFatalFailure()) return;
        write_fixture_magazine(magazine);
        magazine.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
        chmod(runtime.path().c_str(), 0700);
        files.write("weston.ini", "[shell]\nbackground-color=0xff20a040\npanel-position=none\nlocking=false\n"
                                  "animation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n");
        start_weston();
    }

    void TearDown() override {
        for (pid_t* process : {&reader, &weston, &server}) {
            if (*process <= 0) continue;
            kill(*process, SIGTERM);
            waitpid(*process, nullptr, 0);
            *process = -1;
        }
    }

    void start_x_server() {
        display = start_own_x_server("1280x1024x24", false, server);
        ASSERT_FALSE(display.empty()) << "no X server";
    }

    // weston in a window of 640 x 480 on the X server, drawing with pixman
    // so that the frame's pixels reach the X server unchanged.
    void start_weston() {
        std::string config = "--config=" + files.file("weston.ini");
        std::string log = files.file("weston.log");
        weston = fork();
        if (weston == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
            int sink = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(sink, 1);
            dup2(sink, 2);
            execlp("weston", "weston", "--backend=x11-backend.so", "--use-pixman", "--width=640", "--height=480",
                   "--socket=zinbrel-test", "--idle-time=0", config.c_str(), static_cast<char*>(nullptr));
            _exit(121);
        }
        ASSERT_TRUE(wait_until(20, [&] { return fs::exists(runtime.file("zinbrel-test")); }))
            << "weston did not start: " << log_text(log);
    }

    static std::string log_text(const std::string& file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The reader asked for Wayland alone, with `plugins` as libdecor's
    // plug-in folder when given.
    void start_reader(const std::string& plugins) {
        std::string log = files.file("reader.log");
        reader = fork();
        if (reader == 0) {
            if (chdir(magazine.path().c_str()) != 0) _exit(120);
            unsetenv("DISPLAY");
            setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
            setenv("WAYLAND_DISPLAY", "zinbrel-test", 1);
            setenv("SDL_VIDEODRIVER", "wayland", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (!plugins.empty()) setenv("LIBDECOR_PLUGIN_DIR", plugins.c_str(), 1);
            // Under the sanitizers no leak check: SDL's Wayland window starts
            // mesa's EGL, which keeps its display for the life of the
            // process, and SDL unloads the library at exit, so the leak
            // report cannot name it for a suppression.
            const char* asan = std::getenv("ASAN_OPTIONS");
            std::string options = std::string("detect_leaks=0") + (asan && *asan ? std::string(":") + asan : "");
            setenv("ASAN_OPTIONS", options.c_str(), 1);
            int sink = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(sink, 1);
            dup2(sink, 2);
            execl(ZINBREL_READER_PATH, ZINBREL_READER_PATH, static_cast<char*>(nullptr));
            _exit(121);
        }
    }

    bool grab(Picture& screen) {
        std::string file = files.file("root.png");
        std::remove(file.c_str());
        if (!capture_x_window(display, "root", file)) return false;
        screen.release();
        return load_picture(screen, file.c_str()) == PICTURE_OK;
    }

    bool render(Picture& frame, const std::string& arguments) {
        std::string file = files.file("render.png");
        std::string command = shell_quote(ZINBREL_RENDER_PATH) + " " + arguments + " " + shell_quote(magazine.path()) + " " +
                              shell_quote(file) + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 && load_picture(frame, file.c_str()) == PICTURE_OK;
    }

    // Starts the reader until weston places its frame at least BAR_ROWS
    // below the output's top (weston places a new window at random, and
    // its cursor may hide part of one) and the root shows it whole.
    ::testing::AssertionResult start_placed_reader(const std::string& plugins, const Picture& frame) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            start_reader(plugins);
            bool shown = wait_until(20, [&] { return grab(screen) && find_frame(screen, frame, frame_x, frame_y); });
            if (shown && frame_y >= BAR_ROWS) return ::testing::AssertionSuccess();
            kill(reader, SIGTERM);
            if (wait_for_child_exit(reader, 10) != 0) return ::testing::AssertionFailure() << "the reader did not end";
        }
        return ::testing::AssertionFailure() << "no frame shown whole with room above; reader: "
                                             << log_text(files.file("reader.log"));
    }

    // Waits until the rows above the frame satisfy `covered(rows)`, grabbing
    // the root again; `rows` is what was seen last.
    template <typename Covered>
    ::testing::AssertionResult rows_above(const Picture& frame, Covered covered, int& rows) {
        rows = covered_rows_above(screen, frame, frame_x, frame_y);
        bool reached = wait_until(10, [&] {
            if (covered(rows)) return true;
            if (!grab(screen) || !find_frame(screen, frame, frame_x, frame_y)) return false;
            rows = covered_rows_above(screen, frame, frame_x, frame_y);
            return covered(rows);
        });
        if (reached) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << rows << " of the " << BAR_ROWS << " rows above the frame covered";
    }

    void end_reader() {
        kill(reader, SIGTERM);
        EXPECT_EQ(wait_for_child_exit(reader, 10), 0) << log_text(files.file("reader.log"));
    }

    Picture screen;
    int frame_x = 0, frame_y = 0;
    TempDir magazine, files, runtime, no_plugins;
    std::string display;
    pid_t server = -1, weston = -1, reader = -1;
};

// The frame as the preview renders it, the reader's pointer at its start
// (weston's cursor is elsewhere), and the title bar's rows right above it.
TEST_F(WestonDecorationTest, TitleBarFromLibdecorsPlugin) {
    Picture frame;
    ASSERT_TRUE(render(frame, "--pointer 0,0"));
    ASSERT_TRUE(start_placed_reader("", frame));
    int rows = 0;
    EXPECT_TRUE(rows_above(frame, [](int covered) { return covered == BAR_ROWS; }, rows));
    end_reader();
}

TEST_F(WestonDecorationTest, NoTitleBarWithoutThePlugin) {
    Picture frame;
    ASSERT_TRUE(render(frame, "--pointer 0,0"));
    ASSERT_TRUE(start_placed_reader(no_plugins.path(), frame));
    EXPECT_EQ(covered_rows_above(screen, frame, frame_x, frame_y), 0);
    EXPECT_NE(log_text(files.file("reader.log")).find("No plugins found"), std::string::npos);
    end_reader();
}

}  // namespace
