// The real reader in a real window on a private X server: what it shows is
// what the preview tool renders, a click follows a link, and F4 and the
// Alt+F4 end it with exit code 0.
//
// scripts/test starts the X server and names it in ZINBREL_TEST_DISPLAY;
// without it these tests are skipped.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "image/image.h"
#include "tests/support/fixture_magazine.h"
#include "tests/support/temp_dir.h"

namespace {

std::string shell_quote(const std::string& text) { return "'" + text + "'"; }

std::string run_output(const std::string& command) {
    std::string result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) result += buffer;
    pclose(pipe);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
    return result;
}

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
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Starts the reader in the magazine folder, or with `from_root` in "/"
    // with the folder as its argument.
    void start_reader(bool from_root = false) {
        pid = fork();
        if (pid == 0) {
            if (chdir(from_root ? "/" : dir.path().c_str()) != 0) _exit(120);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (from_root) execl(ZINBREL_READER_PATH, ZINBREL_READER_PATH, dir.path().c_str(), static_cast<char*>(nullptr));
            else execl(ZINBREL_READER_PATH, ZINBREL_READER_PATH, static_cast<char*>(nullptr));
            _exit(121);
        }
        window = run_output("DISPLAY=" + display + " timeout 20 xdotool search --sync --onlyvisible --pid " +
                            std::to_string(pid) + " --name '^Zinbrel$' | head -n 1");
        ASSERT_FALSE(window.empty()) << "the reader's window did not appear";
        // The X pointer starts wherever the server put it; the tests place it.
        xdotool("mousemove --window " + window + " 0 0");
    }

    // Exit status of the reader once it ended within `seconds`, -1 otherwise.
    int wait_for_exit(double seconds) {
        for (int i = 0; i < int(seconds * 20); ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    void xdotool(const std::string& arguments) {
        std::string command = "DISPLAY=" + display + " xdotool " + arguments + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The window's content as a picture (colour only).
    bool capture(Picture& picture) {
        std::string file = dir.file("capture.png");
        std::string command = "DISPLAY=" + display + " import -window " + window + " " + shell_quote(file) +
                              " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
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
        if (a.width != b.width || a.height != b.height)
            return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
                   std::to_string(b.width) + "x" + std::to_string(b.height);
        for (int i = 0; i < a.width * a.height; ++i)
            if ((a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF)) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel (%d, %d): window %06X, preview %06X", i % a.width,
                              i / a.width, a.pixels[i] & 0xFFFFFF, b.pixels[i] & 0xFFFFFF);
                return text;
            }
        return "";
    }

    // Polls the window until it shows `expected` (the reader draws on its own
    // time), for at most ten seconds.
    ::testing::AssertionResult shows(const Picture& expected) {
        std::string difference = "no capture";
        for (int i = 0; i < 40; ++i) {
            Picture shot;
            if (capture(shot)) {
                difference = first_difference(shot, expected);
                if (difference.empty()) return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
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

    void end_on_f4() {
        xdotool("windowfocus --sync " + window);
        xdotool("key F4");
        EXPECT_EQ(wait_for_exit(10), 0);
    }

    TempDir dir;
    std::string display;
    std::string window;
    pid_t pid = -1;
};

TEST_F(ReaderTest, ShowsWhatThePreviewRendersAndEndsOnF4) {
    start_reader();
    expect_first_page_then_end_on_f4();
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
    // The preview's target-id picture tells where the link lies.
    std::string ids = dir.file("ids.png");
    Picture unused;
    ASSERT_TRUE(render("--ids " + shell_quote(ids), unused));
    Picture id_picture;
    ASSERT_EQ(load_picture(id_picture, ids.c_str()), 0);
    int link = -1;
    for (int i = 0; i < id_picture.width * id_picture.height && link < 0; ++i)
        if ((id_picture.pixels[i] & 0xFF) == 12) link = i;
    ASSERT_GE(link, 0) << "the first page's link is not on screen";
    int x = link % id_picture.width, y = link / id_picture.width;

    start_reader();
    xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    xdotool("click --window " + window + " 1");
    Picture expected;
    ASSERT_TRUE(render("--page two.htm --pointer " + std::to_string(x) + "," + std::to_string(y), expected));
    EXPECT_TRUE(shows(expected));
    xdotool("windowfocus --sync " + window);
    xdotool("key alt+F4");
    EXPECT_EQ(wait_for_exit(10), 0);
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
    xdotool("key F4");
    EXPECT_EQ(wait_for_exit(10), 0);
}

}  // namespace
