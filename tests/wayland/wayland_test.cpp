// The real reader as a native Wayland client, under sway's headless backend
// (pixman rendering, no GPU, no input devices): the first page is what the
// preview tool renders, a click follows a link, F11 switches both ways, F4
// and SIGTERM end the reader with exit code 0. Pictures come from grim, the
// pointer and the keys from the compositor's virtual devices (wayland_input).
//
// sway refuses to run as root; as root the session and everything in it run
// as the user "nobody". Without sway or grim the tests are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "image/image.h"
#include "tests/support/child_runs.h"
#include "tests/support/fixture_magazine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

constexpr int OUTPUT_WIDTH = 1280;
constexpr int OUTPUT_HEIGHT = 1024;

bool on_path(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Everything readable and the folders enterable by anyone, so that the
// session's user reads the magazine and writes its pictures.
void open_to_everyone(const std::string& path) {
    chmod(path.c_str(), 0777);
    for (const auto& entry : fs::recursive_directory_iterator(path))
        chmod(entry.path().c_str(), entry.is_directory() ? 0777 : 0666);
}

class WaylandTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"sway", "grim", "swaymsg", "python3"}) {
            if (!on_path(program)) GTEST_SKIP() << program << " is not installed";
        }
        as_root = geteuid() == 0;
        write_fixture_magazine(magazine);
        magazine.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
        open_to_everyone(magazine.path());
        // The session's user may not reach the build folder (CI's clone may
        // lie below root's home): it runs copies of the two programs.
        reader_program = files.file("Zinbrel");
        pointer_program = files.file("wayland_input");
        fs::copy_file(ZINBREL_READER_PATH, reader_program);
        fs::copy_file(ZINBREL_WAYLAND_INPUT_PATH, pointer_program);
        open_to_everyone(files.path());
        chmod(reader_program.c_str(), 0755);
        chmod(pointer_program.c_str(), 0755);
        runtime = session.path();
        if (as_root) {
            ASSERT_EQ(chown(runtime.c_str(), nobody_uid(), nobody_gid()), 0);
        }
        chmod(runtime.c_str(), 0700);
        write_config();
        write_tree_script();
        sway = spawn({"sway", "-c", config}, files.file("sway.log"));
        ASSERT_TRUE(wait_until(20, [&] { return !socket_named("wayland-").empty() && !socket_named("sway-ipc.").empty(); }))
            << "sway did not start";
        wayland_display = socket_named("wayland-");
        sway_socket = runtime + "/" + socket_named("sway-ipc.");
        start_pointer();
    }

    void TearDown() override {
        if (pointer_in) std::fclose(pointer_in);
        if (pointer_out) std::fclose(pointer_out);
        for (pid_t* process : {&reader, &pointer, &sway}) {
            if (*process <= 0) continue;
            kill(*process, SIGTERM);
            waitpid(*process, nullptr, 0);
            *process = -1;
        }
    }

    // Floating windows without borders, at the size they ask for; one output
    // of 1280 x 1024 logical pixels, at output_scale device pixels each.
    void write_config() {
        config = files.file("sway.config");
        files.write("sway.config",
                    "output HEADLESS-1 resolution " + std::to_string(OUTPUT_WIDTH * output_scale) + "x" +
                        std::to_string(OUTPUT_HEIGHT * output_scale) + " scale " + std::to_string(output_scale) +
                        " position 0 0\n"
                        "default_border none\n"
                        "default_floating_border none\n"
                        "floating_minimum_size -1 x -1\n"
                        "for_window [title=\".*\"] floating enable\n");
        chmod(config.c_str(), 0644);
    }

    // Prints "X Y WIDTH HEIGHT FULLSCREEN" of the window titled Zinbrel from
    // swaymsg's tree on standard input, nothing without one.
    void write_tree_script() {
        tree_script = files.file("window.py");
        files.write("window.py",
                    "import json, sys\n"
                    "def walk(node):\n"
                    "    if node.get('name') == 'Zinbrel' and node.get('pid'):\n"
                    "        r = node['rect']\n"
                    "        print(r['x'], r['y'], r['width'], r['height'], node.get('fullscreen_mode', 0))\n"
                    "        sys.exit(0)\n"
                    "    for child in node.get('nodes', []) + node.get('floating_nodes', []):\n"
                    "        walk(child)\n"
                    "walk(json.load(sys.stdin))\n");
        chmod(tree_script.c_str(), 0644);
    }

    std::string socket_named(const std::string& prefix) const {
        for (const auto& entry : fs::directory_iterator(runtime)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && entry.is_socket()) return name;
        }
        return "";
    }

    // The session's environment, for a program run in it.
    std::vector<std::string> environment() const {
        std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + runtime,
                                        "XDG_RUNTIME_DIR=" + runtime, "WLR_BACKENDS=headless",
                                        "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                                        "SDL_AUDIODRIVER=dummy"};
        if (!wayland_display.empty()) env.push_back("WAYLAND_DISPLAY=" + wayland_display);
        if (!sway_socket.empty()) env.push_back("SWAYSOCK=" + sway_socket);
        // Under the sanitizers: their settings, without the leak check, whose
        // suppressions file the session's user may not reach.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=detect_leaks=0") + (asan && *asan ? std::string(":") + asan : ""));
        if (const char* ubsan = std::getenv("UBSAN_OPTIONS")) env.push_back(std::string("UBSAN_OPTIONS=") + ubsan);
        env.insert(env.end(), extra_environment.begin(), extra_environment.end());
        return env;
    }

    // Starts a program in the session, as its user, standard output and
    // error to `log` (or to pipes with `in`/`out`).
    pid_t spawn(const std::vector<std::string>& argv, const std::string& log, FILE** in = nullptr,
                FILE** out = nullptr, const std::string& directory = "") {
        int to_child[2] = {-1, -1}, from_child[2] = {-1, -1};
        if (in && pipe(to_child) != 0) return -1;
        if (out && pipe(from_child) != 0) return -1;
        std::vector<std::string> env = environment();
        pid_t child = fork();
        if (child == 0) {
            int sink = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
            if (in) dup2(to_child[0], 0);
            dup2(out ? from_child[1] : sink, 1);
            dup2(sink, 2);
            if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(120);
            if (as_root && (setgroups(0, nullptr) != 0 || setgid(nobody_gid()) != 0 || setuid(nobody_uid()) != 0))
                _exit(122);
            std::vector<char*> args, envp;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            execvpe(args[0], args.data(), envp.data());
            _exit(121);
        }
        if (in) {
            close(to_child[0]);
            *in = fdopen(to_child[1], "w");
        }
        if (out) {
            close(from_child[1]);
            *out = fdopen(from_child[0], "r");
        }
        return child;
    }

    // Runs a command line in the session and returns its standard output.
    std::string run(const std::string& command) {
        std::string out = files.file("run.out");
        std::remove(out.c_str());
        pid_t child = spawn({"sh", "-c", command + " >" + shell_quote(out)}, files.file("run.log"));
        int status = 0;
        waitpid(child, &status, 0);
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        std::string result = text.str();
        while (!result.empty() && result.back() == '\n') result.pop_back();
        return result;
    }

    void start_pointer() {
        pointer = spawn({pointer_program}, files.file("pointer.log"), &pointer_in, &pointer_out);
        ASSERT_GT(pointer, 0);
    }

    // Sends one command to the pointer and waits for the compositor to take it.
    void pointer_command(const std::string& command) {
        ASSERT_NE(pointer_in, nullptr);
        std::fprintf(pointer_in, "%s\n", command.c_str());
        std::fflush(pointer_in);
        char answer[16] = {};
        ASSERT_NE(std::fgets(answer, sizeof answer, pointer_out), nullptr) << "the pointer client ended";
        ASSERT_STREQ(answer, "ok\n");
    }

    void move_pointer(int x, int y) {
        pointer_command("move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(OUTPUT_WIDTH) +
                        " " + std::to_string(OUTPUT_HEIGHT));
    }

    void start_reader() {
        reader = spawn({reader_program}, files.file("reader.log"), nullptr, nullptr, magazine.path());
        ASSERT_TRUE(wait_until(20, [&] { return window_place(place); })) << "the reader's window did not appear";
    }

    // The window's place on the output; false while there is none.
    struct Place {
        int x = 0, y = 0, width = 0, height = 0, full_screen = 0;
    };
    bool window_place(Place& out) {
        std::istringstream line(run("swaymsg -t get_tree -r | python3 " + shell_quote(tree_script)));
        return bool(line >> out.x >> out.y >> out.width >> out.height >> out.full_screen);
    }

    ::testing::AssertionResult place_becomes(int width, int height, int full_screen, double seconds = 10) {
        Place now;
        bool reached = wait_until(seconds, [&] {
            return window_place(now) && now.width == width && now.height == height && now.full_screen == full_screen;
        });
        if (reached) {
            place = now;
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "window " << now.width << " x " << now.height << " full screen "
                                             << now.full_screen;
    }

    bool capture(Picture& picture, int x, int y, int width, int height) {
        std::string file = runtime + "/shot.png";
        std::remove(file.c_str());
        run("grim -g " + shell_quote(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                                     std::to_string(height)) +
            " " + shell_quote(file));
        picture.release();
        return load_picture(picture, file.c_str()) == 0;
    }

    bool render(const std::string& arguments, Picture& picture) {
        std::string file = files.file("render.png");
        std::string command = shell_quote(ZINBREL_RENDER_PATH) + " " + arguments + " " +
                              shell_quote(magazine.path()) + " " + shell_quote(file) + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
        picture.release();
        return load_picture(picture, file.c_str()) == 0;
    }

    static std::string first_difference(const Picture& a, const Picture& b) {
        return first_colour_difference(a, b, "screen");
    }

    // Polls the output's rectangle until it shows `expected`, for at most
    // ten seconds, doing `again` before each look.
    template <typename Again>
    ::testing::AssertionResult shows(const Picture& expected, int x, int y, Again again) {
        std::string difference = "no capture";
        bool same = wait_until(10, [&] {
            again();
            Picture shot;
            if (!capture(shot, x, y, expected.width, expected.height)) return false;
            difference = first_difference(shot, expected);
            return difference.empty();
        });
        if (same) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << difference;
    }

    ::testing::AssertionResult shows(const Picture& expected, int x, int y) {
        return shows(expected, x, y, [] {});
    }

    int wait_for_exit(double seconds) { return wait_for_child_exit(reader, seconds); }

    // Linux key codes: F4, F11 and Page Down.
    static constexpr int KEY_F4_CODE = 62;
    static constexpr int KEY_F11_CODE = 87;
    static constexpr int KEY_PAGE_DOWN_CODE = 109;

    void press(int code) { pointer_command("key " + std::to_string(code)); }

    void end_on_f4() {
        press(KEY_F4_CODE);
        EXPECT_EQ(wait_for_exit(10), 0);
    }

    // SIGTERM ends the reader in order, with exit code 0.
    void end_on_sigterm() {
        kill(reader, SIGTERM);
        EXPECT_EQ(wait_for_exit(10), 0);
    }

    TempDir magazine, files, session;
    std::string runtime, config, tree_script, wayland_display, sway_socket, reader_program, pointer_program;
    bool as_root = false;
    pid_t sway = -1, pointer = -1, reader = -1;
    FILE* pointer_in = nullptr;
    FILE* pointer_out = nullptr;
    Place place;
    std::vector<std::string> extra_environment;
    int output_scale = 1;
};

TEST_F(WaylandTest, ShowsWhatThePreviewRendersAndEndsOnF4) {
    start_reader();
    ASSERT_TRUE(place_becomes(FIXTURE_WIDTH, FIXTURE_HEIGHT, 0));
    move_pointer(place.x, place.y);
    Picture expected;
    ASSERT_TRUE(render("--pointer 0,0", expected));
    EXPECT_TRUE(shows(expected, place.x, place.y));
    end_on_f4();
}

TEST_F(WaylandTest, SigtermEndsTheReader) {
    start_reader();
    ASSERT_TRUE(place_becomes(FIXTURE_WIDTH, FIXTURE_HEIGHT, 0));
    end_on_sigterm();
}

// Full screen: the 64 x 48 frame 20 times on the 1280 x 1024 output, between
// bars of 32 rows; back in the window at its size.
TEST_F(WaylandTest, F11SwitchesBetweenWindowAndFullScreen) {
    start_reader();
    ASSERT_TRUE(place_becomes(FIXTURE_WIDTH, FIXTURE_HEIGHT, 0));
    press(KEY_F11_CODE);
    ASSERT_TRUE(place_becomes(OUTPUT_WIDTH, OUTPUT_HEIGHT, 1));
    constexpr int factor = OUTPUT_WIDTH / FIXTURE_WIDTH, top = (OUTPUT_HEIGHT - FIXTURE_HEIGHT * factor) / 2;
    Picture frame;
    ASSERT_TRUE(render("--pointer 0,0", frame));
    Picture expected;
    expected.allocate(OUTPUT_WIDTH, OUTPUT_HEIGHT);
    expected.width = OUTPUT_WIDTH;
    expected.height = OUTPUT_HEIGHT;
    for (int y = 0; y < OUTPUT_HEIGHT; ++y)
        for (int x = 0; x < OUTPUT_WIDTH; ++x) {
            int fy = y - top;
            expected.pixels[y * OUTPUT_WIDTH + x] =
                fy < 0 || fy >= FIXTURE_HEIGHT * factor ? 0 : frame.pixels[(fy / factor) * FIXTURE_WIDTH + x / factor];
        }
    // The window may take the move before it has its full-screen size: the
    // pointer goes to the frame's top-left pixel until the picture shows it.
    EXPECT_TRUE(shows(expected, 0, 0, [&] {
        move_pointer(1, top + 1);
        move_pointer(0, top);
    }));
    press(KEY_F11_CODE);
    EXPECT_TRUE(place_becomes(FIXTURE_WIDTH, FIXTURE_HEIGHT, 0)) << "back in a window of the frame's size";
    end_on_f4();
}

// With an X display beside the Wayland session the reader still opens its
// window on Wayland: the compositor's tree has it.
TEST_F(WaylandTest, PrefersWaylandToAnXDisplay) {
    const char* x_display = std::getenv("ZINBREL_TEST_DISPLAY");
    if (!x_display || !*x_display) GTEST_SKIP() << "no test display (ZINBREL_TEST_DISPLAY)";
    extra_environment.push_back(std::string("DISPLAY=") + x_display);
    start_reader();
    EXPECT_TRUE(place_becomes(FIXTURE_WIDTH, FIXTURE_HEIGHT, 0));
    end_on_sigterm();
}

TEST_F(WaylandTest, ClickOnLinkFollowsIt) {
    std::string ids = files.file("ids.png");
    Picture unused;
    ASSERT_TRUE(render("--ids " + shell_quote(ids), unused));
    Picture id_picture;
    ASSERT_EQ(load_picture(id_picture, ids.c_str()), 0);
    int x = 0, y = 0;
    ASSERT_TRUE(first_pixel_of_target(id_picture, 12, x, y)) << "the first page's link is not on screen";

    start_reader();
    ASSERT_TRUE(place_becomes(FIXTURE_WIDTH, FIXTURE_HEIGHT, 0));
    move_pointer(place.x + x, place.y + y);
    Picture hover;
    ASSERT_TRUE(render("--pointer " + std::to_string(x) + "," + std::to_string(y), hover));
    ASSERT_TRUE(shows(hover, place.x, place.y)) << "the pointer on the link";
    pointer_command("click");
    Picture expected;
    ASSERT_TRUE(render("--page two.htm --pointer " + std::to_string(x) + "," + std::to_string(y), expected));
    EXPECT_TRUE(shows(expected, place.x, place.y));
    end_on_sigterm();
}

// The pointer moved from place to place, each shown before the next: the
// frames, drawn into the two buffers in turn with only the pointer's
// rectangles damaged, leave no old pointer on the output.
TEST_F(WaylandTest, PointerMovesLeaveNoTrail) {
    start_reader();
    ASSERT_TRUE(place_becomes(FIXTURE_WIDTH, FIXTURE_HEIGHT, 0));
    const int spots[][2] = {{2, 2}, {40, 6}, {50, 30}, {8, 36}, {30, 20}, {31, 21}};
    for (const auto& spot : spots) {
        std::string at = std::to_string(spot[0]) + "," + std::to_string(spot[1]);
        Picture expected;
        ASSERT_TRUE(render("--pointer " + at, expected));
        move_pointer(place.x + spot[0], place.y + spot[1]);
        EXPECT_TRUE(shows(expected, place.x, place.y)) << "the pointer at " << at;
    }
    end_on_f4();
}

// A key that is down when the window maps and takes the focus (Page Down
// here) does nothing until it is released and pressed again; then it
// scrolls one page (the text window's 28 rows less a line of 6), not two.
TEST_F(WaylandTest, KeyHeldWhileTheWindowMapsIsNotActedOn) {
    std::string page = "<HTML><TITLE>Long</TITLE><BODY>\r\n";
    for (int line = 1; line <= 24; ++line) page += "Line " + std::to_string(line) + "<BR>\r\n";
    magazine.write("data/index.htm", page + "</BODY></HTML>\r\n");
    open_to_everyone(magazine.path());
    Picture top, one_page;
    ASSERT_TRUE(render("--pointer 0,0", top));
    ASSERT_TRUE(render("--scroll 22 --pointer 0,0", one_page));
    pointer_command("down " + std::to_string(KEY_PAGE_DOWN_CODE));
    start_reader();
    ASSERT_TRUE(place_becomes(FIXTURE_WIDTH, FIXTURE_HEIGHT, 0));
    move_pointer(place.x, place.y);
    EXPECT_TRUE(shows(top, place.x, place.y)) << "the page at its top while the key is held";
    pointer_command("up " + std::to_string(KEY_PAGE_DOWN_CODE));
    press(KEY_PAGE_DOWN_CODE);
    EXPECT_TRUE(shows(one_page, place.x, place.y)) << "one page down from the top";
    end_on_f4();
}

// On an output of scale 2 the window has the frame's size in logical pixels
// and twice that in device pixels, the frame drawn sharp at twice its size.
// GDK_SCALE, an X11 setting, changes nothing here.
class WaylandScaledTest : public WaylandTest {
protected:
    WaylandScaledTest() { output_scale = 2; }
};

TEST_F(WaylandScaledTest, WindowIsSharpAtTheOutputsScale) {
    extra_environment.push_back("GDK_SCALE=2");
    start_reader();
    ASSERT_TRUE(place_becomes(FIXTURE_WIDTH, FIXTURE_HEIGHT, 0));
    move_pointer(place.x, place.y);
    Picture frame;
    ASSERT_TRUE(render("--pointer 0,0", frame));
    Picture expected;
    expected.allocate(FIXTURE_WIDTH * 2, FIXTURE_HEIGHT * 2);
    expected.width = FIXTURE_WIDTH * 2;
    expected.height = FIXTURE_HEIGHT * 2;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            expected.pixels[y * expected.width + x] = frame.pixels[(y / 2) * FIXTURE_WIDTH + x / 2];
    // grim takes the logical rectangle at the output's scale.
    std::string difference = "no capture";
    bool same = wait_until(10, [&] {
        Picture shot;
        if (!capture(shot, place.x, place.y, FIXTURE_WIDTH, FIXTURE_HEIGHT)) return false;
        difference = first_difference(shot, expected);
        return difference.empty();
    });
    EXPECT_TRUE(same) << difference;
    end_on_f4();
}

// A compositor that offers no seat (weston's headless backend), where SDL
// 2.26 would crash making its window: the reader takes X11 instead, and
// without an X display says "Cannot open the display", exit 3, not signal 11.
TEST(WaylandWithoutSeat, ReaderTakesX11Instead) {
    if (!on_path("weston")) GTEST_SKIP() << "weston is not installed";
    TempDir runtime, magazine;
    chmod(runtime.path().c_str(), 0700);
    write_fixture_magazine(magazine);
    magazine.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n1\r\n1\r\nfixture.skn\r\ndata\r\n0\r\n");
    pid_t weston = fork();
    if (weston == 0) {
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        if (!freopen(magazine.file("weston.log").c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(120);
        execlp("weston", "weston", "--backend=headless-backend.so", "--socket=zinbrel-test", "--idle-time=0",
               static_cast<char*>(nullptr));
        _exit(121);
    }
    ASSERT_TRUE(wait_until(20, [&] { return fs::exists(runtime.file("zinbrel-test")); })) << "weston did not start";
    const std::string err = magazine.file("reader.err");
    std::string command = "cd " + shell_quote(magazine.path()) + " && env -u DISPLAY XDG_RUNTIME_DIR=" +
                          shell_quote(runtime.path()) + " WAYLAND_DISPLAY=zinbrel-test SDL_AUDIODRIVER=dummy timeout 20 " +
                          shell_quote(ZINBREL_READER_PATH) + " >/dev/null 2>" + shell_quote(err);
    int status = std::system(command.c_str());
    kill(weston, SIGTERM);
    waitpid(weston, nullptr, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader died on a signal";
    EXPECT_EQ(WEXITSTATUS(status), 3);
    std::ifstream in(err);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Cannot open the display"), std::string::npos) << text;
}

}  // namespace
