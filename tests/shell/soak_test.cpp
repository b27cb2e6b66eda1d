// The reader in-process on a copy of the demo magazine, under a long run of
// random input and page loads: 200,000 events (keys of the key table,
// moves, clicks on links and buttons, the wheel, thumb drags, right clicks)
// and 10,000 page loads, each run from a fixed seed so that a failure
// repeats. External links go to a stub that records what it was handed.
// After every pass the reader must still be in a state it can draw from.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "shell/application.h"
#include "tests/shell/reader_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What the stub opener was handed; every entry must be a safe address.
std::vector<std::string> opened_addresses;
void record_opened(const std::string& address) { opened_addresses.push_back(address); }

// The keys of the reader's key table, and two keys outside it.
const uint32_t SOAK_KEYS[] = {KEY_BACKSPACE, KEY_RETURN, KEY_SPACE, KEY_ESCAPE, KEY_PAGE_UP,  KEY_PAGE_DOWN,
                              KEY_END,       KEY_HOME,   KEY_UP,    KEY_DOWN,   KEY_0,        KEY_1,
                              '5',           KEY_9,      KEY_ADD,   KEY_SUBTRACT, KEY_F1,     KEY_F4,
                              KEY_F5,        KEY_A,      KEY_TAB};

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reader's main sets the heap up this way before anything else.
        keep_heap_compact();
        clock_set_manual(1000.0);
        set_message_boxes_headless(true);
        fs::copy(std::string(ZINBREL_SOURCE_DIR) + "/demo", dir.path(), fs::copy_options::recursive);
        fs::current_path(dir.path());
        opened_addresses.clear();
        host.external_opener = record_opened;
        ASSERT_NO_FATAL_FAILURE(start_reader(app, host));
        app->console_width = ScreenWidth;
        app->console_height = ScreenHeight;
        data_dir = current_directory();
        for (const auto& entry : fs::recursive_directory_iterator(data_dir)) {
            std::string name = entry.path().string();
            if (entry.is_regular_file() && (entry.path().extension() == ".htm" || entry.path().extension() == ".txt"))
                pages.push_back(name);
        }
        std::sort(pages.begin(), pages.end());
        ASSERT_GE(pages.size(), 10u);
    }
    void TearDown() override {
        app.reset();
        clock_set_real();
    }

    // Hands one message to the dispatch, then every message it posted (the
    // quit chain ends at WM_QUIT, which only the main loop acts on).
    void send(uint32_t message, uint32_t wparam = 0, uint32_t lparam = 0) {
        handle_event(*app, WindowMessage{message, wparam, lparam});
        WindowMessage posted;
        while (host.next_message(posted))
            if (posted.message != WM_QUIT) handle_event(*app, posted);
    }
    void move_to(int32_t x, int32_t y) { send(WM_MOUSEMOVE, 0, (uint32_t(y) << 16) | uint32_t(x)); }
    // The frame's layers of one pass: the pointer taken off, then the page,
    // the URL window, the highlights and the pointer drawn again.
    void pass() {
        clock_advance(0.02);
        restore_pointer_background(*app);
        draw_pass(*app);
    }
    // A random frame position whose target id is `wanted` (any link or
    // button id for 0), or false after a few tries.
    bool find_target(std::mt19937& random, uint32_t wanted, int32_t& x, int32_t& y) {
        std::uniform_int_distribution<int32_t> xs(0, ScreenWidth - 1), ys(0, ScreenHeight - 1);
        for (int tries = 0; tries < 64; ++tries) {
            x = xs(random);
            y = ys(random);
            uint32_t id = app->frame[size_t(y) * size_t(ScreenWidth) + size_t(x)] >> 24;
            if (wanted == 0 ? (id != 0 && id != 255) : id == wanted) return true;
        }
        return false;
    }
    void check_state() {
        const Screen& screen = *app->screen;
        ASSERT_FALSE(screen.page().lines.empty());
        ASSERT_TRUE(std::isfinite(screen.scroll_position()));
        // scroll_end on a page shorter than the window leaves the negative
        // range until a draw brings it to 0, and a second End before the
        // next change draws nothing: the frame shows position 0 either way.
        ASSERT_GE(screen.scroll_position(), std::min(0.0f, screen.scroll_range()));
        ASSERT_LE(screen.scroll_position(), std::max(screen.scroll_range(), 0.0f) + 1.0f);
        ASSERT_GE(screen.history_index(), 0);
        ASSERT_LT(size_t(screen.history_index()), screen.history_entries().size());
        ASSERT_GE(app->pointers.x, 0);
        ASSERT_LT(app->pointers.x, ScreenWidth);
        ASSERT_GE(app->pointers.y, 0);
        ASSERT_LT(app->pointers.y, ScreenHeight);
    }

    TempDir dir;
    WorkingDirectoryGuard guard;
    WindowHost host;
    std::unique_ptr<Application> app;
    std::string data_dir;
    std::vector<std::string> pages;
};

// Each step is a key, a move, a click on a link or button, the wheel, a drag
// of the thumb, a right click, or a stray button or focus message; a frame
// is drawn after every step.
TEST_F(SoakTest, TwoHundredThousandRandomEvents) {
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<size_t> key(0, std::size(SOAK_KEYS) - 1);
    std::uniform_int_distribution<int32_t> xs(0, ScreenWidth - 1), ys(0, ScreenHeight - 1);
    std::uniform_int_distribution<int> notches(-3, 3);
    int events = 0;
    int clicks = 0;
    while (events < 200000) {
        int k = kind(random);
        int32_t x = 0, y = 0;
        if (k < 25) {
            send(WM_KEYDOWN, SOAK_KEYS[key(random)]);
            events += 1;
        } else if (k < 55) {
            move_to(xs(random), ys(random));
            events += 1;
        } else if (k < 72) {
            if (find_target(random, 0, x, y)) {
                move_to(x, y);
                send(WM_LBUTTONDOWN);
                send(WM_LBUTTONUP);
                events += 3;
                clicks += 1;
            }
        } else if (k < 82) {
            WindowMessage wheel;
            if (wheel_message(notches(random), wheel)) send(wheel.message, wheel.wparam, wheel.lparam);
            events += 1;
        } else if (k < 88) {
            if (find_target(random, TARGET_ID_THUMB, x, y)) {
                move_to(x, y);
                send(WM_LBUTTONDOWN);
                for (int m = 0; m < 4; ++m) move_to(x, ys(random));
                send(WM_LBUTTONUP);
                events += 7;
            }
        } else if (k < 96) {
            move_to(xs(random), ys(random));
            send(WM_RBUTTONUP);
            events += 2;
        } else {
            static const uint32_t OTHERS[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONUP, WM_SETFOCUS,
                                              WM_KILLFOCUS,   WM_NCMOUSEMOVE, WM_CLOSE};
            send(OTHERS[size_t(k) % std::size(OTHERS)]);
            events += 1;
        }
        pass();
        if (events % 1000 < 8) check_state();
        if (testing::Test::HasFatalFailure()) return;
    }
    check_state();
    EXPECT_GT(clicks, 10000);
    for (const std::string& address : opened_addresses) EXPECT_TRUE(external_address_allowed(address)) << address;
}

// The process's resident size in KiB, from /proc/self/statm (0 when it
// cannot be read).
long resident_kib() {
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    long size = 0, resident = 0;
    int read = std::fscanf(file, "%ld %ld", &size, &resident);
    std::fclose(file);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// 10,000 loads of the magazine's pages by their full paths, with steps back
// and forward in the history between them and a drawn frame after each. The
// resident size after the first 100 loads and after the last is printed for
// bench/soak-memory, which reports the growth against its goal (1 MB); the
// test does not judge it.
TEST_F(SoakTest, TenThousandPageLoads) {
    std::mt19937 random(18122026);
    std::uniform_int_distribution<size_t> page(0, pages.size() - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    long warm = 0;
    for (int load = 0; load < 10000; ++load) {
        int k = kind(random);
        if (k == 0) send(WM_KEYDOWN, KEY_ESCAPE);
        else if (k == 1) history_forward(*app->screen, app->frame);
        else follow_page_link(*app, pages[page(random)]);
        pass();
        if (load % 100 == 0) check_state();
        if (load == 99) warm = resident_kib();
        if (testing::Test::HasFatalFailure()) return;
    }
    check_state();
    long last = resident_kib();
    // The history keeps every visit (it has no limit), so part of the growth
    // is its entries, and each distinct path once.
    const Screen& screen = *app->screen;
    size_t history_bytes = screen.history_entries().capacity() * sizeof(HistoryEntry);
    for (const std::string& path : screen.history_paths()) history_bytes += sizeof(path) + path.capacity() + 1;
    std::printf("soak resident KiB: after 100 loads %ld, after 10000 loads %ld, growth %ld, history %zu entries %zu KiB\n",
                warm, last, last - warm, app->screen->history_entries().size(), history_bytes / 1024);
}

}  // namespace
