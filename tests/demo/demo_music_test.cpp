// The demo's music: every module of both play lists loads with libopenmpt,
// and every module of the music disk has its page in the data directory.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <set>

#include "document/document.h"
#include "platform/files.h"
#include "tests/demo/demo_files.h"
#include "tests/support/temp_dir.h"

// Tests the music named in the two demo skins by loading each listed module and by opening the
// page that belongs to each module of the music disk. The play lists come from the skin files
// themselves, so a module added there is checked without a change here. Page names are derived
// from module names, which ties the two sets of files together.
static std::vector<std::string> play_list_of(const std::string& skin_file) {
    auto demo = read_demo_skin(skin_file);
    std::vector<std::string> list;
    for (const std::string& entry : demo->skin.play_list) {
        if (!entry.empty()) list.push_back(entry);
    }
    return list;
}

static double module_seconds(const std::string& path) {
    std::string bytes = read_bytes(resolve_magazine_path(path));
    openmpt_module* module = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A missing or unreadable module becomes -1, which fails the caller's check for more than 20
    // seconds.
    if (!module) return -1.0;
    double seconds = openmpt_module_get_duration_seconds(module);
    openmpt_module_destroy(module);
    return seconds;
}

static std::string base_name(const std::string& path) {
    // Both separators are accepted. Without one, npos + 1 wraps to 0 and the whole path is kept.
    std::string name = path.substr(path.find_last_of("\\/") + 1);
    return name.substr(0, name.rfind('.'));
}

TEST(DemoMusic, EveryModuleOfBothPlayListsLoads) {
    std::set<std::string> formats;
    for (const char* skin : {"psychedelic.skn", "musicdisk.skn"}) {
        std::vector<std::string> list = play_list_of(skin);
        ASSERT_GE(list.size(), 3u) << skin;
        for (const std::string& path : list) {
            EXPECT_GT(module_seconds(path), 20.0) << path;
            // Keeps the extension with its dot, collected over both lists, so the final check asks
            // for at least two different ones.
            formats.insert(path.substr(path.rfind('.')));
        }
    }
    EXPECT_GE(formats.size(), 2u);
}

TEST(DemoMusic, EveryMusicDiskModuleHasItsPage) {
    WorkingDirectoryGuard guard;
    auto demo = open_demo_screen("musicdisk.skn");
    for (const std::string& path : play_list_of("musicdisk.skn")) {
        // Set again for each page, so a lookup does not depend on the directory the previous page
        // left behind.
        ASSERT_TRUE(change_directory(demo_path("data")));
        std::string page = base_name(path) + ".htm";
        EXPECT_EQ(load_page(*demo->screen, page, demo->frame.data()), 0) << page;
        demo->screen->draw_page(demo->frame.data());
    }
}
