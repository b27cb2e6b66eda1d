// The file watch on real files: an in-place write and an editor's atomic
// save (a new file renamed over the old one) of a watched file wake the
// watch; other files of the same folder, and files no longer watched, do not.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "platform/file_watch.h"
#include "tests/support/temp_dir.h"

namespace {

std::mutex wake_mutex;
std::condition_variable woken;
int wakes = 0;

void on_wake() {
    std::lock_guard<std::mutex> lock(wake_mutex);
    ++wakes;
    woken.notify_all();
}

// Waits until the watch has woken `count` times in all; the limit only ends
// a test that would otherwise hang.
bool wait_for_wakes(int count) {
    std::unique_lock<std::mutex> lock(wake_mutex);
    return woken.wait_for(lock, std::chrono::seconds(20), [count] { return wakes >= count; });
}

void save_in_place(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

void save_atomically(const TempDir& dir, const std::string& name, const std::string& text) {
    dir.write(name + ".tmp", text);
    ASSERT_EQ(std::rename(dir.file(name + ".tmp").c_str(), dir.file(name).c_str()), 0);
}

class FileWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<std::mutex> lock(wake_mutex);
        wakes = 0;
        dir.write("data/page.htm", "one");
        dir.write("data/pics/a.png", "png");
        dir.write("data/other.htm", "other");
    }
    TempDir dir;
};

TEST_F(FileWatchTest, SavesOfWatchedFilesWakeOthersDoNot) {
    FileWatch watch(on_wake);
    ASSERT_TRUE(watch.watch({dir.file("data/page.htm"), dir.file("data/pics/A.PNG")}));
    // Each unwatched save comes just before a watched one, whose wake shows
    // that the thread has read the earlier event too.
    const struct {
        const char* unwatched;
        const char* watched;
        bool atomic;
    } saves[] = {{"data/other.htm", "data/page.htm", false},
                 {"data/other.htm", "data/page.htm", true},
                 {"data/pics/b.png", "data/pics/a.png", true}};
    int expected = 0;
    for (const auto& s : saves) {
        save_in_place(dir.file(s.unwatched), "x");
        if (s.atomic) {
            save_atomically(dir, s.watched, "two");
        } else {
            save_in_place(dir.file(s.watched), "two");
        }
        ASSERT_TRUE(wait_for_wakes(++expected)) << s.watched;
        EXPECT_EQ(watch.saves_seen(), expected) << s.watched;
    }
    EXPECT_TRUE(watch.take_saved());
    EXPECT_FALSE(watch.take_saved());
}

TEST_F(FileWatchTest, ANewSetReplacesTheOld) {
    FileWatch watch(on_wake);
    ASSERT_TRUE(watch.watch({dir.file("data/page.htm")}));
    ASSERT_TRUE(watch.watch({dir.file("data/other.htm")}));
    save_in_place(dir.file("data/page.htm"), "no longer watched");
    save_in_place(dir.file("data/other.htm"), "watched now");
    ASSERT_TRUE(wait_for_wakes(1));
    EXPECT_EQ(watch.saves_seen(), 1);
}

TEST_F(FileWatchTest, AMissingFolderIsSkipped) {
    FileWatch watch(on_wake);
    ASSERT_TRUE(watch.watch({dir.file("gone/page.htm"), dir.file("data/page.htm")}));
    save_in_place(dir.file("data/page.htm"), "two");
    ASSERT_TRUE(wait_for_wakes(1));
}

}  // namespace
