// Page loading with real files, the history and anchor jumps.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "tests/document/document_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Six lines of 16 pixels: tops 0, 16, ... 80. Source line 1 carries TOP,
// which lands on line 2 (top 32); ANCHORS.htm also marks line 4 (top 64).
const char* const PAGE_ONE_ANCHOR =
    "<html><title>One</title><body>aa<br>bb<a name=top></a><br>cc<br>dd<br>ee<br>ff</body>";
const char* const PAGE_TWO_ANCHORS =
    "<html><body>aa<br>bb<a name=top></a><br>cc<br>dd<a name=Top></a><br>ee<br>ff</body>";

class PageLoading : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("index.htm", PAGE_ONE_ANCHOR);
        dir.write("anchors.htm", PAGE_TWO_ANCHORS);
        dir.write("a.htm", "<html><title>A</title><body>aa<br>bb<br>cc<br>dd<br>ee<br>ff</body>");
        dir.write("b.htm", "<html><title>B</title><body>bb bb</body>");
        dir.write("c.htm", "<html><body>cc cc</body>");
        dir.write("d.htm", "<html><body>dd dd</body>");
        dir.write("sub/s.htm", "<html><title>S</title><body>ss ss</body>");
        ASSERT_TRUE(change_directory(dir.path()));
        // Read back after the change instead of taken from dir.path(), so that the expected
        // history paths are spelled the way the working directory is reported.
        home = current_directory();
        setup_screen(screen);
    }
    // One path for each history entry, repeats included. Screen::history_paths() is different: it
    // lists each stored path once, as RepeatedVisitsShareTheirPath shows.
    std::vector<std::string> history_paths() const {
        std::vector<std::string> paths;
        for (size_t i = 0; i < screen.history_entries().size(); ++i) paths.push_back(screen.history_path(i));
        return paths;
    }
    TempDir dir;
    WorkingDirectoryGuard guard;
    Screen screen;
    std::string home;
};

// The position and the autoscroll are set to something other than 0 first, otherwise the checks
// that loading resets them would pass without any reset.
TEST_F(PageLoading, LoadsParsesLaysOutAndRecords) {
    screen.scroll_to_position(7.0f);  // held to the empty page's height, 1
    ASSERT_GT(screen.scroll_position(), 0.0f);
    screen.set_autoscroll(1);
    ASSERT_EQ(load_page(screen, "index.htm", nullptr), 0);
    EXPECT_EQ(screen.page().page_name, "index.htm");
    EXPECT_EQ(screen.page().title, "One");
    EXPECT_EQ(screen.page().lines.size(), 6u);
    EXPECT_EQ(screen.autoscroll_direction(), 0);
    EXPECT_TRUE(screen.has_changed());
    EXPECT_EQ(screen.scroll_position(), 0.0f);
    EXPECT_EQ(history_paths(), std::vector<std::string>{home + "/index.htm"});
    EXPECT_EQ(screen.history_index(), 0);
}

TEST_F(PageLoading, DrawsTheTitleIntoAFrame) {
    // Must come before the frame is allocated, because the frame's size is computed from
    // ScreenWidth and ScreenHeight.
    set_screen_size(320);
    std::vector<Pixel> frame(size_t(ScreenWidth) * size_t(ScreenHeight), 0);
    screen.set_window(WINDOW_TITLE, 0, 0, 100, 20, 0);
    EXPECT_EQ(load_page(screen, "index.htm", frame.data()), 0);
}

TEST_F(PageLoading, AnchorOnTheSamePageAddsHistoryWithoutReload) {
    ASSERT_EQ(load_page(screen, "index.htm", nullptr), 0);
    // Changes the file behind the loaded page. If the anchor jump read it again, the title would
    // no longer be One and there would be no anchor to reach 32.
    dir.write("index.htm", "<html><body>changed</body>");
    EXPECT_EQ(load_page(screen, "#top", nullptr), 0);
    EXPECT_EQ(screen.scroll_position(), 32.0f);
    EXPECT_EQ(screen.page().title, "One");
    EXPECT_EQ(history_paths(), (std::vector<std::string>{home + "/index.htm", home + "/index.htm#top"}));
    // An unknown anchor still returns 0 and leaves the position alone.
    EXPECT_EQ(load_page(screen, "#nowhere", nullptr), 0);
    EXPECT_EQ(screen.scroll_position(), 32.0f);
}

// The anchor matches name=top without regard to case, yet the history keeps it as it was typed.
// Loading and jumping make one entry, not two.
TEST_F(PageLoading, AnchorInThePathJumpsAfterLoading) {
    ASSERT_EQ(load_page(screen, "index.htm#TOP", nullptr), 0);
    EXPECT_EQ(screen.scroll_position(), 32.0f);
    EXPECT_EQ(history_paths(), std::vector<std::string>{home + "/index.htm#TOP"});
}

TEST_F(PageLoading, ReloadingTheSamePageDoesNotGrowTheHistory) {
    ASSERT_EQ(load_page(screen, "a.htm", nullptr), 0);
    ASSERT_EQ(load_page(screen, "a.htm", nullptr), 0);
    EXPECT_EQ(screen.history_entries().size(), 1u);
}

// After a, b and c the current entry is 2. Two steps back reach a, and a third returns -2 and
// moves nothing, since one step forward and one back end on a again. Loading d from there drops b
// and c and leaves a and d, with d current at index 1.
TEST_F(PageLoading, BackTwiceThenALinkDropsTheForwardPart) {
    for (const char* page : {"a.htm", "b.htm", "c.htm"}) ASSERT_EQ(load_page(screen, page, nullptr), 0);
    EXPECT_EQ(history_back(screen, nullptr), 0);
    EXPECT_EQ(screen.page().page_name, "b.htm");
    EXPECT_EQ(history_back(screen, nullptr), 0);
    EXPECT_EQ(history_back(screen, nullptr), -2);
    EXPECT_EQ(history_forward(screen, nullptr), 0);
    EXPECT_EQ(history_back(screen, nullptr), 0);
    ASSERT_EQ(load_page(screen, "d.htm", nullptr), 0);
    EXPECT_EQ(history_paths(), (std::vector<std::string>{home + "/a.htm", home + "/d.htm"}));
    EXPECT_EQ(screen.history_index(), 1);
    EXPECT_EQ(history_forward(screen, nullptr), -2);
}

TEST_F(PageLoading, EmptyHistoryGoesNowhere) {
    EXPECT_EQ(history_back(screen, nullptr), -2);
    EXPECT_EQ(history_forward(screen, nullptr), -2);
}

// The anchor puts the page at 32 and the scroll moves it to 48 before it is left. Going back must
// give 48; jumping to the anchor again would give 32.
TEST_F(PageLoading, BackRestoresThePositionNotTheAnchor) {
    ASSERT_EQ(load_page(screen, "index.htm#top", nullptr), 0);
    screen.scroll_to_position(48.0f);
    ASSERT_EQ(load_page(screen, "b.htm", nullptr), 0);
    EXPECT_EQ(screen.scroll_position(), 0.0f);
    ASSERT_EQ(history_back(screen, nullptr), 0);
    EXPECT_EQ(screen.page().page_name, "index.htm");
    EXPECT_EQ(screen.scroll_position(), 48.0f);
    EXPECT_EQ(screen.history_entries().size(), 2u);
}

// The history has no limit, so each path is stored once however often it is
// visited, and the entries after the current one stay named after a reload.
TEST_F(PageLoading, RepeatedVisitsShareTheirPath) {
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(load_page(screen, "a.htm", nullptr), 0);
        ASSERT_EQ(load_page(screen, "b.htm#top", nullptr), 0);
    }
    EXPECT_EQ(screen.history_entries().size(), 200u);
    EXPECT_EQ(screen.history_paths(), (std::vector<std::string>{home + "/a.htm", home + "/b.htm#top"}));
    // From entry 199 back to 198, which is a.htm. The reload must replace that entry in place:
    // treated as a new visit it would cut off entry 199, and the step forward below would have
    // nowhere to go.
    ASSERT_EQ(history_back(screen, nullptr), 0);
    ASSERT_EQ(reload_page(screen, nullptr), 0);
    EXPECT_EQ(screen.history_entries().size(), 200u);
    EXPECT_EQ(screen.history_path(199), home + "/b.htm#top");
    ASSERT_EQ(history_forward(screen, nullptr), 0);
    EXPECT_EQ(screen.page().page_name, "b.htm");
}

// Loading from sub makes it the working directory, where a plain a.htm would not be found. Going
// back works because the entries hold full paths, and it moves the directory back as well.
TEST_F(PageLoading, HistoryWorksAcrossDirectories) {
    ASSERT_EQ(load_page(screen, "a.htm", nullptr), 0);
    ASSERT_EQ(load_page(screen, "sub/s.htm", nullptr), 0);
    EXPECT_EQ(current_directory(), home + "/sub");
    EXPECT_EQ(screen.history_path(screen.history_entries().size() - 1), home + "/sub/s.htm");
    ASSERT_EQ(history_back(screen, nullptr), 0);
    EXPECT_EQ(current_directory(), home);
    ASSERT_EQ(history_forward(screen, nullptr), 0);
    EXPECT_EQ(screen.page().title, "S");
}

TEST_F(PageLoading, DirectoryNamesAreResolvedWithoutRegardToCase) {
    EXPECT_EQ(load_page(screen, "SUB/s.htm", nullptr), 0);
    EXPECT_EQ(current_directory(), home + "/sub");
}

// The directory is resolved before anything is touched, so even the page name stays b.htm, unlike
// in the next test.
TEST_F(PageLoading, MissingDirectoryChangesNothing) {
    ASSERT_EQ(load_page(screen, "b.htm", nullptr), 0);
    std::string cells = dump_cells(screen);
    EXPECT_EQ(load_page(screen, "nodir/x.htm", nullptr), -1);
    EXPECT_EQ(current_directory(), home);
    EXPECT_EQ(screen.page().page_name, "b.htm");
    EXPECT_EQ(dump_cells(screen), cells);
    EXPECT_EQ(screen.history_entries().size(), 1u);
}

// Here the directory exists, so it and the page name have changed by the time the file turns out
// to be missing. Cells, lines, targets and history still belong to b.htm, hence the copies taken
// beforehand.
TEST_F(PageLoading, MissingFileLeavesThePageButMovesTheDirectory) {
    ASSERT_EQ(load_page(screen, "b.htm", nullptr), 0);
    std::string cells = dump_cells(screen);
    std::string lines = dump_lines(screen);
    size_t targets = screen.targets().size();
    EXPECT_EQ(load_page(screen, "sub/none.htm#x", nullptr), -1);
    EXPECT_EQ(current_directory(), home + "/sub");
    EXPECT_EQ(screen.page().page_name, "none.htm");
    EXPECT_EQ(screen.page().title, "B");
    EXPECT_EQ(dump_cells(screen), cells);
    EXPECT_EQ(dump_lines(screen), lines);
    EXPECT_EQ(screen.targets().size(), targets);
    EXPECT_EQ(screen.history_entries().size(), 1u);
}

TEST_F(PageLoading, SecondPageFreesTheFirstPagesLinks) {
    dir.write("links.htm", "<html><body><a href=x.htm>x</a><a href=y.htm>y</a></body>");
    ASSERT_EQ(load_page(screen, "links.htm", nullptr), 0);
    ASSERT_EQ(load_page(screen, "b.htm", nullptr), 0);
    // The link's entry is freed but stays in the list, and the buttons keep theirs. That is why
    // loading the links again below gives ids 12 and 13 once more instead of higher ones.
    EXPECT_EQ(screen.targets()[11].kind, TARGET_FREE);
    EXPECT_EQ(screen.targets()[0].kind, TARGET_BUTTON);
    ASSERT_EQ(load_page(screen, "links.htm", nullptr), 0);
    EXPECT_EQ(dump_cells(screen), "[U]x{2222ff}@12 [U]y{2222ff}@13");
}

// Building a page clears the previous one on every load but the first, also
// after a page that stored no cells (its links were still registered).
TEST_F(PageLoading, PageWithoutCellsIsClearedByTheNextLoad) {
    dir.write("nocells.htm", "<html><a href=x.htm></a>");
    ASSERT_EQ(load_page(screen, "nocells.htm", nullptr), 0);
    EXPECT_TRUE(screen.page().chars.empty());
    // Guards the index 11 read next: the link is registered although it has no text and stands
    // outside a body.
    ASSERT_EQ(screen.targets().size(), 12u);
    EXPECT_EQ(screen.targets()[11].kind, TARGET_PAGE);
    ASSERT_EQ(load_page(screen, "b.htm", nullptr), 0);
    EXPECT_EQ(screen.targets()[11].kind, TARGET_FREE);
}

TEST_F(PageLoading, JumpCases) {
    ASSERT_EQ(load_page(screen, "anchors.htm", nullptr), 0);
    jump_to_anchor(screen, "#top");
    EXPECT_EQ(screen.scroll_position(), 64.0f);  // the second of two lines wins
    jump_to_anchor(screen, "#");
    EXPECT_EQ(screen.scroll_position(), 80.0f);  // the last line without an anchor
    // Asked from 80 rather than from the top, so a jump that fell back to 0 would show.
    jump_to_anchor(screen, "#missing");
    EXPECT_EQ(screen.scroll_position(), 80.0f);
}

// Reloading replaces the current entry: an anchor entry keeps its anchor and
// the entries after it stay; a page deleted meanwhile leaves the page shown.
TEST_F(PageLoading, ReloadReadsTheFileAgainAndKeepsTheHistory) {
    ASSERT_EQ(load_page(screen, "a.htm", nullptr), PAGE_OK);
    ASSERT_EQ(load_page(screen, "index.htm#top", nullptr), PAGE_OK);
    ASSERT_EQ(load_page(screen, "b.htm", nullptr), PAGE_OK);
    ASSERT_EQ(history_back(screen, nullptr), PAGE_OK);
    std::vector<std::string> before = history_paths();
    // Chosen apart from the anchor's 32, so the check after the reload shows that the position is
    // kept and the anchor is not jumped to again.
    screen.scroll_to_position(16.0f);
    dir.write("index.htm", "<html><title>New</title><body>aa<br>bb<a name=top></a><br>cc<br>dd<br>ee<br>ff<br>gg</body>");
    EXPECT_EQ(reload_page(screen, nullptr), PAGE_OK);
    EXPECT_EQ(screen.page().title, "New");
    EXPECT_EQ(screen.page().lines.size(), 7u);
    EXPECT_EQ(screen.scroll_position(), 16.0f);
    EXPECT_EQ(history_paths(), before);
    EXPECT_EQ(screen.history_index(), 1);

    // With the file gone the reload reports PAGE_NOT_FOUND, while the title, the paths and the
    // index stay as the successful reload left them.
    std::filesystem::remove(dir.file("index.htm"));
    EXPECT_EQ(reload_page(screen, nullptr), PAGE_NOT_FOUND);
    EXPECT_EQ(screen.page().title, "New");
    EXPECT_EQ(history_paths(), before);
    EXPECT_EQ(screen.history_index(), 1);
}

// Uses a bare Screen without the fixture, as an empty history needs neither files nor setup.
TEST(PageReloading, WithoutAPageThereIsNothingToReload) {
    Screen screen;
    EXPECT_EQ(reload_page(screen, nullptr), HISTORY_AT_END);
}

}  // namespace
