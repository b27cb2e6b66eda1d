// The demo's pages: every page loads, lays out and draws through the real
// engine; every link, anchor and picture a page names exists; together the
// pages use every tag, attribute and entity of the markup.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "document/document.h"
#include "image/image.h"
#include "platform/files.h"
#include "render/screen.h"
#include "tests/demo/demo_files.h"
#include "tests/support/temp_dir.h"

// Runs the demo's pages through load_page and checks what comes out: line heights, empty lines,
// link targets and pictures. Tests that need the engine open a demo screen, make the data
// directory current and load page after page into that one Screen, so each load replaces the page
// before it. The remaining tests read the raw bytes instead, for line ends, tags, entities and
// file sizes. All of them take their page list from demo_pages, so a new page is covered without
// an edit here.
static std::string directory_of(const std::string& page) {
    size_t slash = page.rfind('/');
    return slash == std::string::npos ? "" : page.substr(0, slash + 1);
}

// Looks for the marks anywhere in the address, not just at its start. Relative page names contain
// neither.
static bool is_external(const std::string& address) {
    return address.find("://") != std::string::npos || address.find("mailto:") != std::string::npos;
}

TEST(DemoPages, TheMagazineHasItsFixedFiles) {
    for (const char* name : {"data/index.htm", "data/help.htm", "data/title.jpg", "data/titlea.jpg",
                             "data/titleb.jpg", "skins/DejaVu-LICENSE", "README"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(demo_path(name))) << name;
    }
    Picture title;
    for (const char* name : {"data/title.jpg", "data/titlea.jpg", "data/titleb.jpg"}) {
        ASSERT_EQ(load_picture(title, demo_path(name).c_str()), 0) << name;
        EXPECT_EQ(title.width, 800);
        EXPECT_EQ(title.height, 600);
        // The same Picture receives all three files, so it is released before the next load.
        title.release();
    }
}

class DemoPagesInSkin : public testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(BothSkins, DemoPagesInSkin,
                         testing::Values("psychedelic.skn", "musicdisk.skn"));

TEST_P(DemoPagesInSkin, EveryPageLoadsAndDraws) {
    WorkingDirectoryGuard guard;
    auto demo = open_demo_screen(GetParam());
    std::vector<std::string> pages = demo_pages();
    // Without a minimum count, an empty page list would let the loop below pass without testing a
    // page.
    ASSERT_GE(pages.size(), 10u);
    for (const std::string& page : pages) {
        // Page names are relative to the data directory, so it is made current again before each
        // load.
        ASSERT_TRUE(change_directory(demo_path("data")));
        ASSERT_EQ(load_page(*demo->screen, page, demo->frame.data()), 0) << page;
        demo->screen->draw_page(demo->frame.data());
        EXPECT_GT(demo->screen->page().chars.size(), 20u) << page;
        EXPECT_GT(demo->screen->page().lines.size(), 3u) << page;
        EXPECT_FALSE(demo->screen->page().title.empty()) << page;
    }
}

// A row of pictures (or a long word) wider than the text window wraps, and
// the line it leaves keeps the height of what moved on: a hole. So every
// laid-out line must be exactly as tall as the tallest of its own cells.
// A preformatted line starts with the carriage return that ended the line
// before it; one that starts otherwise was wrapped, and its columns break.
TEST_P(DemoPagesInSkin, EveryLineFitsTheTextWindow) {
    WorkingDirectoryGuard guard;
    auto demo = open_demo_screen(GetParam());
    Screen& screen = *demo->screen;
    // A line whose cells have no height is expected to be this tall: one less than the font
    // picture, so 22 for the 23 rows that FontsHaveAllCellsAndOneLineHeight demands.
    int32_t empty_height = screen.font(0).picture.height - 1;
    for (const std::string& page : demo_pages()) {
        ASSERT_TRUE(change_directory(demo_path("data")));
        ASSERT_EQ(load_page(screen, page, nullptr), 0) << page;
        const std::vector<LineRecord>& lines = screen.page().lines;
        // A line's height is the distance to the top of the next one, so the last line cannot be
        // measured and is left out.
        for (size_t k = 0; k + 1 < lines.size(); ++k) {
            int32_t tallest = 0;
            for (int32_t p = lines[k].first; p < lines[k + 1].first; ++p) {
                const CharCell& c = screen.page().chars[size_t(p)];
                // Called for the size it returns; with a null frame there is no buffer to draw
                // into.
                GlyphSize size = screen.draw_glyph(c.code, WINDOW_TEXT, -1, -1, 0, c.style, 0, 1.0f, nullptr);
                tallest = std::max(tallest, int32_t(size.height));
            }
            if (tallest == 0) tallest = empty_height;
            // If a line holds cells 22 high but the next line starts 60 lower, a taller picture
            // was moved on and left its height behind.
            EXPECT_EQ(lines[k + 1].top - lines[k].top, tallest)
                << page << ": line " << k << " leaves a hole (a wrapped row of pictures?)";
        }
        // Starts at the second line, because the first has no line before it whose carriage return
        // it could begin with.
        for (size_t k = 1; k < lines.size(); ++k) {
            // A line without cells has no first cell to inspect, and its index might lie past the
            // end of chars.
            if (lines[k].first >= lines[k].end) continue;
            const CharCell& c = screen.page().chars[size_t(lines[k].first)];
            // Pictures inside preformatted text are left out, since they do not begin with a
            // carriage return.
            bool preformatted = (c.style & STYLE_PRE) && !(c.style & STYLE_PICTURE);
            EXPECT_FALSE(preformatted && c.code != 13)
                << page << ": preformatted line " << k << " is wider than the text window";
        }
    }
}

// One empty line is a paragraph gap; two in a row are a stray BR (or filler
// that shows nothing) and look like a hole.
TEST_P(DemoPagesInSkin, NoPageHasTwoEmptyLinesInARow) {
    WorkingDirectoryGuard guard;
    auto demo = open_demo_screen(GetParam());
    Screen& screen = *demo->screen;
    for (const std::string& page : demo_pages()) {
        ASSERT_TRUE(change_directory(demo_path("data")));
        ASSERT_EQ(load_page(screen, page, nullptr), 0) << page;
        // A line is empty when it has no picture and no code above 32. Blanks and control codes
        // such as 13 therefore count as nothing, and so does a line with no cells at all.
        auto empty = [&](const LineRecord& line) {
            for (int32_t p = line.first; p < line.end; ++p) {
                const CharCell& c = screen.page().chars[size_t(p)];
                if ((c.style & STYLE_PICTURE) || c.code > 32) return false;
            }
            return true;
        };
        const std::vector<LineRecord>& lines = screen.page().lines;
        for (size_t k = 0; k + 1 < lines.size(); ++k) {
            EXPECT_FALSE(empty(lines[k]) && empty(lines[k + 1]))
                << page << ": lines " << k << " and " << k + 1 << " are both empty";
        }
    }
}

TEST(DemoPages, StoryIsLongEnoughToScroll) {
    WorkingDirectoryGuard guard;
    auto demo = open_demo_screen("psychedelic.skn");
    ASSERT_TRUE(change_directory(demo_path("data")));
    ASSERT_EQ(load_page(*demo->screen, "story.htm", demo->frame.data()), 0);
    // The page must scroll by more than 3 * 448 = 1344.
    EXPECT_GT(demo->screen->scroll_range(), 3.0f * 448.0f);
}

// Every page link and anchor through the targets the real parser made.
TEST(DemoPages, EveryLinkLeadsSomewhere) {
    WorkingDirectoryGuard guard;
    auto demo = open_demo_screen("psychedelic.skn");
    std::set<int> kinds;
    for (const std::string& page : demo_pages()) {
        ASSERT_TRUE(change_directory(demo_path("data")));
        ASSERT_EQ(load_page(*demo->screen, page, demo->frame.data()), 0) << page;
        // The targets are copied because the loads inside the loop replace those of the Screen.
        // The first SCREEN_BUTTONS entries belong to the buttons and are skipped.
        std::vector<Target> links(demo->screen->targets().begin() + SCREEN_BUTTONS,
                                  demo->screen->targets().end());
        for (const Target& link : links) {
            if (link.kind == TARGET_FREE) continue;
            // Recorded before the kinds part ways, so that music and external links count in the
            // final comparison too.
            kinds.insert(link.kind);
            // Music addresses are looked up in the skins directory, not next to the page that
            // names them.
            if (link.kind == TARGET_MUSIC) {
                EXPECT_TRUE(std::filesystem::is_regular_file(demo_path("skins/" + link.address)))
                    << page << " plays " << link.address;
                continue;
            }
            if (link.kind != TARGET_PAGE) continue;
            EXPECT_FALSE(is_external(link.address));
            ASSERT_TRUE(change_directory(demo_path("data/" + directory_of(page))));
            EXPECT_EQ(load_page(*demo->screen, link.address, demo->frame.data()), 0)
                << page << " links to " << link.address;
            size_t hash = link.address.find('#');
            if (hash != std::string::npos) {
                // For b.htm#top the anchor is top. The page just loaded is the link's target, so
                // its lines are the ones to search.
                std::string anchor = link.address.substr(hash + 1);
                bool found = false;
                for (const LineRecord& line : demo->screen->page().lines)
                    found |= demo->screen->page().anchor_name(line.anchor) == anchor;
                EXPECT_TRUE(found) << page << " links to the missing anchor " << link.address;
            }
            // The Screen now holds the linked page. Loading the original again makes each link
            // start from the page that contains it.
            ASSERT_TRUE(change_directory(demo_path("data")));
            ASSERT_EQ(load_page(*demo->screen, page, demo->frame.data()), 0) << page;
        }
    }
    // Set equality demands both that each of the three kinds occurs in the demo and that no other
    // kind does.
    EXPECT_EQ(kinds, (std::set<int>{TARGET_PAGE, TARGET_EXTERNAL, TARGET_MUSIC}));
}

TEST(DemoPages, EveryPictureLoads) {
    int wider_than_text = 0;
    std::set<std::string> formats;
    for (const std::string& page : demo_pages()) {
        for (const PageTag& tag : page_tags(read_bytes(demo_path("data/" + page)))) {
            if (tag.name != "IMG") continue;
            std::string src = tag_value(tag, "SRC");
            std::string path = demo_path("data/" + directory_of(page) + src);
            Picture picture;
            ASSERT_EQ(load_picture(picture, path.c_str()), 0) << page << ": " << src;
            wider_than_text += picture.width > 672 ? 1 : 0;
            // The last three characters serve as the format. The comparison below is
            // case-sensitive, so an extension in capitals would appear as a fourth format and
            // fail.
            formats.insert(src.substr(src.size() - 3));
            if (src.ends_with("orb.tga") || src.ends_with("glass.png")) {
                EXPECT_TRUE(picture.has_alpha) << src;
            }
        }
    }
    // At least one picture must be wider than 672 pixels, so that the demo keeps such a case.
    EXPECT_GT(wider_than_text, 0);
    EXPECT_EQ(formats, (std::set<std::string>{"jpg", "png", "tga"}));
}

TEST(DemoPages, PagesUseCrLfAndKeepTagsOnOneLine) {
    for (const std::string& page : demo_pages()) {
        std::string text = read_bytes(demo_path("data/" + page));
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                // Each line feed needs a carriage return right before it; one at the very start of
                // the file fails as well.
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << page << " at " << i;
            }
        }
        // A page must open with the HTML tag in capitals, without even a blank before it, exactly
        // when its name does not end in .txt.
        bool markup = text.rfind("<HTML>", 0) == 0;
        EXPECT_EQ(markup, !page.ends_with(".txt")) << page;
        if (!markup) continue;
        for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
            // If the closing bracket is missing, the piece runs to the end of the text, so the
            // next line break in it reveals the unclosed tag.
            std::string tag = text.substr(at, text.find('>', at) - at);
            EXPECT_EQ(tag.find_first_of("\r\n\t"), std::string::npos) << page << ": " << tag;
        }
    }
}

TEST(DemoPages, TogetherThePagesUseTheWholeMarkup) {
    std::set<std::string> tags;
    std::set<std::string> attributes;
    std::string all;
    for (const std::string& page : demo_pages()) {
        std::string text = read_bytes(demo_path("data/" + page));
        all += text;
        for (const PageTag& tag : page_tags(text)) {
            // Names arrive in upper case and without the slash of a closing tag, so the spelling
            // in the page does not matter here.
            tags.insert(tag.name);
            for (const auto& attribute : tag.attributes) attributes.insert(attribute.first);
        }
    }
    for (const char* tag : {"TITLE", "BODY", "BR", "CENTER", "P", "DIV", "STRONG", "EM", "B", "I",
                            "U", "TT", "PRE", "FONT", "IMG", "A"}) {
        EXPECT_TRUE(tags.count(tag)) << tag;
    }
    for (const char* attribute : {"ALIGN", "COLOR", "SRC", "WIDTH", "HEIGHT", "HREF", "ALT",
                                  "TITLE", "NAME", "MUSIC"}) {
        EXPECT_TRUE(attributes.count(attribute)) << attribute;
    }
    // Entities are searched in the raw text with case kept, because the small and capital umlauts
    // differ only in one letter.
    for (const char* entity : {"&auml;", "&Auml;", "&ouml;", "&Ouml;", "&uuml;", "&Uuml;",
                               "&szlig;", "&quot;", "&nbsp;", "&amp;", "&lt;", "&gt;"}) {
        EXPECT_NE(all.find(entity), std::string::npos) << entity;
    }
}

TEST(DemoPages, TheDemoStaysSmall) {
    uintmax_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo_dir())) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    // The limit is 4194304 bytes for the whole demo directory, skins and music included.
    EXPECT_LT(total, uintmax_t(4) * 1024 * 1024);
}
