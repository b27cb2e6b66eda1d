// The reader among the desktop's other programs, on the private X server:
// message boxes that end with the reader and belong to its window under a
// window manager (openbox), a window that remembers its place, keys held
// while it maps.
//
// scripts/test starts the X server and names it in ZINBREL_TEST_DISPLAY;
// without it these tests are skipped.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "image/image.h"
#include "tests/support/child_runs.h"
#include "tests/support/fixture_magazine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_manager.h"

namespace {

// The parent process id and state of a process from /proc; false when there
// is no such process or it has ended (a zombie).
bool process_alive(pid_t pid, pid_t* parent = nullptr) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (parent) *parent = pid_t(ppid);
    return state != 'Z' && state != 'X';
}

std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (dirent* entry = readdir(proc)) {
        pid_t candidate = pid_t(std::atol(entry->d_name));
        pid_t parent = 0;
        if (candidate > 0 && process_alive(candidate, &parent) && parent == pid) found.push_back(candidate);
    }
    closedir(proc);
    return found;
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display_name = std::getenv("ZINBREL_TEST_DISPLAY");
        if (!display_name || !*display_name) GTEST_SKIP() << "no test display (ZINBREL_TEST_DISPLAY)";
        display = display_name;
        write_fixture_magazine(dir);
        write_settings(true);
        // A zenity that fails as a missing one does: SDL then draws its own box.
        write_zenity("exit 129\n");
    }

    void TearDown() override {
        if (pid > 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (pid_t box : boxes) kill(box, SIGKILL);
        window_manager.reset();
    }

    // Windowed, skin size, no effects; sound as asked.
    void write_settings(bool no_sound) {
        dir.write("zinbrel.ini", std::string("1\r\n800\r\n0\r\n0\r\n") + (no_sound ? "1" : "0") +
                                     "\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
    }

    void write_zenity(const std::string& body) {
        dir.write("bin/zenity", "#!/bin/sh\n" + body);
        chmod(dir.file("bin/zenity").c_str(), 0755);
    }

    // openbox on the test display, until the test ends.
    void start_window_manager() {
        window_manager = std::make_unique<WindowManager>(display);
        ASSERT_TRUE(window_manager->running()) << "openbox did not start";
    }

    void start_reader(const std::string& audio_driver = "dummy") {
        pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            if (chdir(dir.path().c_str()) != 0) _exit(120);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_AUDIODRIVER", audio_driver.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("GDK_SCALE");
            unsetenv("QT_SCALE_FACTOR");
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            setenv("PATH", (dir.file("bin") + ":" + std::getenv("PATH")).c_str(), 1);
            setenv("ZENITY_PID_FILE", dir.file("zenity.pid").c_str(), 1);
            execl(ZINBREL_READER_PATH, ZINBREL_READER_PATH, static_cast<char*>(nullptr));
            _exit(121);
        }
    }

    std::string find_window(const std::string& name) {
        return run_output("DISPLAY=" + display + " timeout 20 xdotool search --sync --onlyvisible --pid " +
                          std::to_string(pid) + " --name " + shell_quote(name) + " 2>/dev/null | head -n 1");
    }

    std::string find_box() { return find_error_box(display); }

    // Exit status of the reader once it ended within `seconds`: its exit
    // code, -2 when a signal killed it, -1 when it still runs.
    int wait_for_exit(double seconds) { return wait_for_child_exit(pid, seconds); }

    void xdotool(const std::string& arguments) {
        std::string command = "DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    TempDir dir;
    std::string display;
    pid_t pid = -1;
    std::unique_ptr<WindowManager> window_manager;
    std::vector<pid_t> boxes;
    std::vector<std::pair<std::string, std::string>> environment;  // for the reader
};

// ---------------------------------------------------------------------------
// Boxes that end with the reader
// ---------------------------------------------------------------------------

enum class BoxCause { NO_SETTINGS, NO_POINTER, NO_SOUND };

struct BoxCase {
    const char* name;
    BoxCause cause;
    int signal;
    bool zenity;  // a zenity on PATH (that never ends), else one that fails
    bool window_manager;
    int exit_code;  // -2: killed by the signal
};

class BoxSignalTest : public DesktopTest, public ::testing::WithParamInterface<BoxCase> {};

// The box is open; the reader's children are the box's processes. A quit
// signal ends the reader within a second with the box's code, and no process
// of the box outlives it, whatever the signal.
TEST_P(BoxSignalTest, EndsTheReaderAndTheBox) {
    const BoxCase& c = GetParam();
    if (c.cause == BoxCause::NO_SETTINGS) std::remove(dir.file("zinbrel.ini").c_str());
    if (c.cause == BoxCause::NO_POINTER) std::remove(dir.file("skins/pointer.tga").c_str());
    if (c.cause == BoxCause::NO_SOUND) write_settings(false);
    if (c.zenity) write_zenity("echo $$ > \"$ZENITY_PID_FILE\"\nexec sleep 600\n");
    if (c.window_manager) {
        ASSERT_NO_FATAL_FAILURE(start_window_manager());
    }
    start_reader(c.cause == BoxCause::NO_SOUND ? "no-such-driver" : "dummy");
    ASSERT_FALSE(find_box().empty()) << "no box";
    ASSERT_TRUE(wait_until(5, [&] { return !children_of(pid).empty(); })) << "the box has no process";
    boxes = children_of(pid);
    kill(pid, c.signal);
    EXPECT_EQ(wait_for_exit(1.0), c.exit_code);
    // A zenity started after the reader's end would be a box shown again.
    std::ifstream zenity(dir.file("zenity.pid"));
    pid_t zenity_pid = 0;
    if (zenity >> zenity_pid) boxes.push_back(zenity_pid);
    for (pid_t box : boxes)
        EXPECT_TRUE(wait_until(5, [&] { return !process_alive(box); })) << "box process " << box << " remains";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxSignalTest,
    ::testing::Values(BoxCase{"settings_sigterm", BoxCause::NO_SETTINGS, SIGTERM, false, false, 0},
                      BoxCase{"settings_sigint_zenity", BoxCause::NO_SETTINGS, SIGINT, true, false, 0},
                      BoxCase{"fatal_sigint", BoxCause::NO_POINTER, SIGINT, false, false, 2},
                      BoxCase{"fatal_sigterm_zenity", BoxCause::NO_POINTER, SIGTERM, true, false, 2},
                      BoxCase{"fatal_sigkill", BoxCause::NO_POINTER, SIGKILL, false, false, -2},
                      BoxCase{"fatal_sigkill_zenity", BoxCause::NO_POINTER, SIGKILL, true, false, -2},
                      BoxCase{"sound_sigterm", BoxCause::NO_SOUND, SIGTERM, false, false, 0},
                      BoxCase{"fatal_sigterm_openbox", BoxCause::NO_POINTER, SIGTERM, false, true, 2},
                      BoxCase{"sound_sigint_openbox", BoxCause::NO_SOUND, SIGINT, false, true, 0},
                      BoxCase{"sound_sigkill_openbox", BoxCause::NO_SOUND, SIGKILL, false, true, -2}),
    [](const auto& info) { return std::string(info.param.name); });

// A box shown after the window (sound cannot start) belongs to the reader's
// window under a window manager, and to none without one.
class BoxOwnerTest : public DesktopTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BoxOwnerTest, BoxBelongsToTheWindowUnderAWindowManager) {
    bool window_manager = GetParam();
    if (window_manager) {
        ASSERT_NO_FATAL_FAILURE(start_window_manager());
    }
    write_settings(false);
    start_reader("no-such-driver");
    std::string window = find_window("^Zinbrel$");
    ASSERT_FALSE(window.empty());
    std::string box = find_box();
    ASSERT_FALSE(box.empty()) << "no box";
    std::string owner = run_output("DISPLAY=" + display + " xprop -id " + box + " WM_TRANSIENT_FOR");
    if (window_manager) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "window id # 0x%lx", std::stoul(window));
        EXPECT_NE(owner.find(expected), std::string::npos) << owner << ", window " << window;
    } else {
        EXPECT_EQ(owner.find("window id"), std::string::npos) << owner;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxOwnerTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "openbox" : "no_window_manager"); });

// ---------------------------------------------------------------------------
// High-DPI
// ---------------------------------------------------------------------------

struct ScaleCase {
    const char* name;
    const char* resources;  // for xrdb, or none
    const char* variable;   // an environment variable set for the reader, or none
    const char* value;
    int scale;  // the whole factor the 64 x 48 window opens at
};

// A 3840 x 2160 X server of the test's own, so that its resources and size
// are the test's alone; -noreset keeps the resources xrdb sets when xrdb,
// the only client then, disconnects.
class HighDpiTest : public DesktopTest, public ::testing::WithParamInterface<ScaleCase> {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        own_display = start_own_x_server("3840x2160x24", true, server);
        ASSERT_FALSE(own_display.empty()) << "no X server";
        display = own_display;
    }

    void TearDown() override {
        DesktopTest::TearDown();
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    std::string own_display;
    pid_t server = -1;
};

// The window opens at the whole factor of the desktop's scale, reduced until
// it fits the screen, and shows the frame at that factor with sharp pixels.
TEST_P(HighDpiTest, WindowOpensAtTheDesktopsWholeScale) {
    const ScaleCase& c = GetParam();
    if (c.resources) {
        dir.write("resources", std::string(c.resources) + "\n");
        ASSERT_EQ(std::system(("DISPLAY=" + display + " xrdb -nocpp -merge " + shell_quote(dir.file("resources"))).c_str()), 0);
    }
    if (c.variable) environment.emplace_back(c.variable, c.value);
    start_reader();
    std::string window = find_window("^Zinbrel$");
    ASSERT_FALSE(window.empty()) << "no window";
    int width = FIXTURE_WIDTH * c.scale, height = FIXTURE_HEIGHT * c.scale;
    std::string size;
    wait_until(10, [&] {
        size = run_output("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + window +
                          " | awk -F= '/^(WIDTH|HEIGHT)=/ {printf \"%s \", $2}'");
        return size == std::to_string(width) + " " + std::to_string(height) + " ";
    });
    ASSERT_EQ(size, std::to_string(width) + " " + std::to_string(height) + " ");
    xdotool("mousemove --window " + window + " 0 0");
    std::string rendered = dir.file("render.png"), shot = dir.file("shot.png");
    ASSERT_EQ(std::system((shell_quote(ZINBREL_RENDER_PATH) + " --pointer 0,0 " + shell_quote(dir.path()) + " " +
                           shell_quote(rendered) + " >/dev/null 2>&1")
                              .c_str()),
              0);
    Picture frame;
    ASSERT_EQ(load_picture(frame, rendered.c_str()), 0);
    std::string difference = "no capture";
    wait_until(10, [&] {
        Picture captured;
        if (!capture_x_window(display, window, shot) || load_picture(captured, shot.c_str()) != 0) return false;
        if (captured.width != width || captured.height != height) return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Pixel want = frame.pixels[(y / c.scale) * frame.width + x / c.scale] & 0xFFFFFF;
                Pixel got = captured.pixels[y * width + x] & 0xFFFFFF;
                if (want != got) {
                    difference = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    return false;
                }
            }
        difference.clear();
        return true;
    });
    EXPECT_EQ(difference, "") << "the frame at " << c.scale << " times, sharp";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HighDpiTest,
    ::testing::Values(ScaleCase{"none", nullptr, nullptr, nullptr, 1},
                      ScaleCase{"xft_dpi_192", "Xft.dpi: 192", nullptr, nullptr, 2},
                      ScaleCase{"xft_dpi_before_gdk_scale", "Xft.dpi: 96", "GDK_SCALE", "3", 1},
                      ScaleCase{"gdk_scale_2", nullptr, "GDK_SCALE", "2", 2},
                      ScaleCase{"qt_scale_factor_3", nullptr, "QT_SCALE_FACTOR", "3", 3},
                      ScaleCase{"reduced_to_fit_the_screen", nullptr, "QT_SCALE_FACTOR", "60", 45}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A window that remembers
// ---------------------------------------------------------------------------

// Under openbox: a maximized window goes full screen on F11 and comes back
// maximized on F11 again.
TEST_F(DesktopTest, F11BackToAMaximizedWindowMaximizesIt) {
    ASSERT_NO_FATAL_FAILURE(start_window_manager());
    start_reader();
    std::string window = find_window("^Zinbrel$");
    ASSERT_FALSE(window.empty());
    auto state = [&] { return run_output("DISPLAY=" + display + " xprop -id " + window + " _NET_WM_STATE"); };
    auto maximized = [&] {
        std::string s = state();
        return s.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
               s.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos &&
               s.find("_NET_WM_STATE_FULLSCREEN") == std::string::npos;
    };
    auto full_screen = [&] { return state().find("_NET_WM_STATE_FULLSCREEN") != std::string::npos; };
    ASSERT_TRUE(maximize_window(display, std::stoul(window)));
    ASSERT_TRUE(wait_until(10, maximized)) << state();
    xdotool("windowfocus --sync " + window);
    xdotool("key F11");
    ASSERT_TRUE(wait_until(10, full_screen)) << state();
    xdotool("key F11");
    EXPECT_TRUE(wait_until(10, maximized)) << state();
}

}  // namespace
