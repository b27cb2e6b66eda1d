// zinbrel-check on the demo in each of its skins: the magazine an author
// starts from gives no finding at all, whichever skin zinbrel.ini names.
#include <gtest/gtest.h>

#include <filesystem>

#include "authoring/magazine_check.h"
#include "tests/demo/demo_files.h"
#include "tests/support/temp_dir.h"

namespace {

// The demo copied, with `skin_file` on line 7 of its zinbrel.ini.
void copy_demo_with_skin(const TempDir& dir, const std::string& skin_file) {
    std::filesystem::copy(demo_dir(), dir.path(), std::filesystem::copy_options::recursive);
    std::string ini = read_bytes(demo_path("zinbrel.ini"));
    const std::string standard = "psychedelic.skn\r\n";
    size_t at = ini.find(standard);
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, standard.size(), skin_file + "\r\n");
    dir.write("zinbrel.ini", ini);
}

}  // namespace

class DemoCheck : public testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(BothSkins, DemoCheck, testing::Values("psychedelic.skn", "musicdisk.skn"));

TEST_P(DemoCheck, FindsNothing) {
    TempDir dir;
    copy_demo_with_skin(dir, GetParam());
    CheckResult result = check_magazine(dir.path());
    EXPECT_FALSE(result.unreadable);
    EXPECT_EQ(result.pages, int32_t(demo_pages().size()));
    for (const Finding& finding : result.findings) ADD_FAILURE() << finding_line(finding);
}
