// The demo's configuration and skins: zinbrel.ini, both skin files, their
// fonts, backgrounds (the button rule) and pointers, through the real code.
#include <gtest/gtest.h>

#include <cstring>

#include "config/settings.h"
#include "skin/skin.h"
#include "document/document.h"
#include "platform/files.h"
#include "tests/demo/demo_files.h"
#include "tests/support/temp_dir.h"

// Checks the demo's settings file and its two skins, from the parsed values up to the drawn
// pixels. Tests that need only parsed values call read_demo_skin; those that look at fonts,
// backgrounds or the frame call open_demo_screen, which loads and draws as well. Checks that hold
// for both skins sit in expect_complete_skin or in the parameterized DemoSkins tests. The last
// test ties the authors' article to the skin file, so a change to either must be made in both.
TEST(DemoConfig, NineLinesEndedByCrLf) {
    EXPECT_EQ(read_bytes(demo_path("zinbrel.ini")),
              "1\r\n800\r\n0\r\n0\r\n0\r\n0\r\npsychedelic.skn\r\ndata\r\n0\r\n");
    Settings settings;
    // Set to the opposite of what is expected, so that false afterwards can only come from the
    // file and not from a default.
    settings.fullscreen = true;
    ASSERT_TRUE(read_settings_from(demo_path("zinbrel.ini"), settings));
    EXPECT_TRUE(settings.use_skin_size);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_EQ(settings.skin_file, "psychedelic.skn");
    EXPECT_EQ(settings.data_dir, "data");
}

static void expect_complete_skin(const Skin& skin) {
    EXPECT_FALSE(skin.background_file.empty());
    EXPECT_NE(skin.activated_file, skin.background_file);
    EXPECT_FALSE(skin.font_file.empty());
    EXPECT_FALSE(skin.tt_font_file.empty());
    // An index below zero would mean that the skin names no such pointer.
    EXPECT_GE(skin.pointer_default, 0);
    EXPECT_GE(skin.pointer_link, 0);
    EXPECT_NE(skin.pointer_link, skin.pointer_default);
    EXPECT_NE(skin.scroll_color, 0u);
    for (const SkinRect* w : {&skin.text_window, &skin.scroll_window, &skin.title_window,
                              &skin.url_window, &skin.time_window}) {
        EXPECT_LT(w->x1, w->x2);
        EXPECT_LT(w->y1, w->y2);
    }
    // The scroll window must be taller than it is wide.
    EXPECT_GT(skin.scroll_window.y2 - skin.scroll_window.y1,
              skin.scroll_window.x2 - skin.scroll_window.x1);
    EXPECT_EQ(skin.title_align, 2);
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        EXPECT_LT(skin.buttons[k].x1, skin.buttons[k].x2) << k;
        // A value without quotes ends at its first blank, so a help text that contains a blank was
        // read whole.
        EXPECT_NE(skin.buttons[k].help.find(' '), std::string::npos) << "unquoted help " << k;
    }
    int modules = 0;
    // Unused places in the play list are empty strings, so the filled ones are counted instead of
    // taking the list's size.
    for (const std::string& entry : skin.play_list) modules += entry.empty() ? 0 : 1;
    EXPECT_GE(modules, 3);
}

TEST(DemoSkin, PsychedelicHasEveryElement) {
    auto demo = read_demo_skin("psychedelic.skn");
    // Stops here on a failed read, because the checks on single elements would then only report a
    // half-filled skin.
    ASSERT_EQ(demo->result, SKIN_OK);
    EXPECT_FALSE(demo->skin.music_disk);
    expect_complete_skin(demo->skin);
}

TEST(DemoSkin, MusicDiskHasEveryElement) {
    auto demo = read_demo_skin("musicdisk.skn");
    ASSERT_EQ(demo->result, SKIN_OK);
    EXPECT_TRUE(demo->skin.music_disk);
    expect_complete_skin(demo->skin);
}

TEST(DemoSkin, EveryTagStandsOnOneLine) {
    for (const char* name : {"skins/psychedelic.skn", "skins/musicdisk.skn"}) {
        std::string text = read_bytes(demo_path(name));
        for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
            // With no closing bracket the piece reaches to the end of the file, so an unclosed tag
            // fails at the next line break.
            std::string tag = text.substr(at, text.find('>', at) - at);
            EXPECT_EQ(tag.find_first_of("\r\n"), std::string::npos) << name << ": " << tag;
        }
    }
}

TEST(DemoSkin, FontsHaveAllCellsAndOneLineHeight) {
    auto demo = open_demo_screen("psychedelic.skn");
    for (int f = 0; f < SCREEN_FONTS; ++f) {
        const Font& font = demo->screen->font(f);
        EXPECT_EQ(font.picture.height, 23);
        // Codes without a glyph need a cell of some width too, so a stray character in a page
        // still has a cell.
        for (int code = 0; code < 256; ++code) EXPECT_GT(font.cells[code].width, 0) << code;
        EXPECT_GT(font.cells[0xDF].width, 1);  // sharp s
    }
    // The DEFAULT font is proportional: letters are wider than the narrow
    // cells of codes without a glyph.
    const Font& text = demo->screen->font(0);
    // Code 1 stands for the codes without a glyph.
    EXPECT_GT(text.cells[int('M')].width, text.cells[1].width);
    EXPECT_GT(text.cells[int('M')].width, text.cells[int('i')].width);
}

// Tables in PRE and the rules of readme.txt line up only when every cell of
// the typewriter font is as wide as every other, the codes without a glyph
// included (a tab in PRE is one cell).
TEST(DemoSkin, TypewriterFontIsMonospaced) {
    auto demo = open_demo_screen("psychedelic.skn");
    const Font& tt = demo->screen->font(1);
    // The cell of the letter m is the measure, and all 256 codes are compared with it.
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(tt.cells[code].width, tt.cells[int('m')].width) << "code " << code;
    }
    // 69 characters (readme.txt's rule) fit the text window of either skin.
    for (const char* skin : {"psychedelic.skn", "musicdisk.skn"}) {
        auto read = read_demo_skin(skin);
        const SkinRect& w = read->skin.text_window;
        // Each character takes its cell plus one pixel of spacing. A cell 8 wide would need 69 * 9
        // = 621 pixels, and the window must be wider than that.
        EXPECT_LT(69 * (tt.cells[int('m')].width + 1), w.x2 - w.x1) << skin;
    }
}

// Both skins, through the same checks.
class DemoSkins : public testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(BothSkins, DemoSkins, testing::Values("psychedelic.skn", "musicdisk.skn"));

TEST_P(DemoSkins, BackgroundsOutlineTheButtons) {
    auto demo = open_demo_screen(GetParam());
    ASSERT_EQ(demo->font_result, 0);
    ASSERT_EQ(demo->background_results[0], 0);
    ASSERT_EQ(demo->background_results[1], 0);
    const Picture& normal = demo->screen->background(0);
    const Picture& pressed = demo->screen->background(1);
    // The loops below compute pixel indexes with a fixed row length of 800, so both pictures must
    // have exactly this size before a pixel is read.
    ASSERT_EQ(normal.width, 800);
    ASSERT_EQ(normal.height, 600);
    ASSERT_EQ(pressed.width, 800);
    ASSERT_EQ(pressed.height, 600);
    // Holds the number of the button each pixel belongs to, or -1 for none.
    std::vector<int> owner(800 * 600, -1);
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        const SkinRect& b = demo->skin->skin.buttons[k];
        int inside = 0;
        int changed = 0;
        for (int y = b.y1; y <= b.y2; ++y) {
            for (int x = b.x1; x <= b.x2; ++x) {
                size_t i = size_t(y) * 800 + size_t(x);
                // In the pressed picture a top byte of zero marks a pixel as part of a button;
                // other pixels in the rectangle are its cut-off corners.
                if ((pressed.pixels[i] >> 24) != 0) continue;
                // Rectangles may touch or cross as far as this test goes; what it forbids is one
                // pixel claimed by two buttons.
                EXPECT_EQ(owner[i], -1) << "buttons " << owner[i] << " and " << k << " overlap";
                owner[i] = k;
                ++inside;
                // Only the colour is compared; the top byte is masked off.
                changed += (pressed.pixels[i] & 0xFFFFFF) != (normal.pixels[i] & 0xFFFFFF);
                EXPECT_EQ(normal.pixels[i] >> 24, 0u);
            }
        }
        // Both corners belong to the rectangle, hence the + 1: x1 = 10 and x2 = 109 make 100
        // columns.
        int area = (b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1);
        // For a button of 100 by 30 pixels the area is 3000, so more than 2400 but fewer than 3000
        // pixels must belong to it, and more than half of those must change colour when pressed.
        EXPECT_GT(inside, area * 8 / 10) << "button " << k;
        EXPECT_LT(inside, area) << "button " << k << " has no rounded corners";
        EXPECT_GT(changed, inside / 2) << "button " << k << " looks the same pressed";
    }
    for (size_t i = 0; i < owner.size(); ++i) {
        // Outside the buttons the pressed picture must be marked as not belonging to one.
        // Assertions end the test at the first bad pixel, which avoids up to 480000 messages.
        if (owner[i] < 0) {
            ASSERT_NE(pressed.pixels[i] >> 24, 0u) << "pixel " << i;
        }
        ASSERT_EQ(normal.pixels[i] >> 24, 0u) << "pixel " << i;
    }
}

// The buttons lie outside the windows, and the windows inside the frame and
// apart from each other, so no click on the page lands on a button.
TEST_P(DemoSkins, WindowsAndButtonsDoNotOverlap) {
    auto demo = read_demo_skin(GetParam());
    const Skin& skin = demo->skin;
    std::vector<std::pair<std::string, SkinRect>> boxes = {
        {"W_TEXT", skin.text_window}, {"W_SCROLL", skin.scroll_window},
        {"W_TITLE", skin.title_window}, {"W_URL", skin.url_window}, {"W_TIME", skin.time_window}};
    // Buttons join the same list as the windows, so one loop over pairs compares windows with
    // windows, buttons with buttons and each with the other.
    for (int k = 0; k < SCREEN_BUTTONS; ++k) boxes.emplace_back(BUTTON_KEYWORDS[k], skin.buttons[k]);
    for (size_t a = 0; a < boxes.size(); ++a) {
        const SkinRect& r = boxes[a].second;
        EXPECT_TRUE(r.x1 >= 0 && r.y1 >= 0 && r.x2 < 800 && r.y2 < 600) << boxes[a].first;
        // Starting after a compares each pair once and never a box with itself.
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            const SkinRect& s = boxes[b].second;
            // A gap along one axis is enough. Corners are inclusive, so the comparison is strict:
            // a box ending at column 99 is apart from one starting at 100, but not from one
            // starting at 99.
            bool apart = r.x2 < s.x1 || s.x2 < r.x1 || r.y2 < s.y1 || s.y2 < r.y1;
            EXPECT_TRUE(apart) << boxes[a].first << " overlaps " << boxes[b].first;
        }
    }
}

// The normal pointer points with its top-left pixel; the link pointer's hot
// spot is the pixel given in the table (the hand's finger tip, the record's
// centre hole).
TEST(DemoSkin, PointersHaveTheirHotSpots) {
    struct Case {
        const char* skin;
        int link_x;
        int link_y;
    };
    for (const Case& c : {Case{"psychedelic.skn", 5, 0}, Case{"musicdisk.skn", 8, 8}}) {
        auto demo = read_demo_skin(c.skin);
        const PointerSet& pointers = demo->pointers;
        // The slot is indexed just below, so the list must reach past the link pointer's number.
        ASSERT_GT(int(pointers.slots.size()), demo->skin.pointer_link) << c.skin;
        const PointerImage& arrow = *pointers.slots[size_t(demo->skin.pointer_default)];
        const PointerImage& link = *pointers.slots[size_t(demo->skin.pointer_link)];
        EXPECT_EQ(arrow.hot_x, 0) << c.skin;
        EXPECT_EQ(arrow.hot_y, 0) << c.skin;
        EXPECT_EQ(link.hot_x, c.link_x) << c.skin;
        EXPECT_EQ(link.hot_y, c.link_y) << c.skin;
        for (const PointerImage* p : {&arrow, &link}) {
            int transparent = 0;
            for (int i = 0; i < p->picture.width * p->picture.height; ++i) {
                // A pixel counts as transparent when its top byte is 0x40. The picture must have
                // some of these but not consist of them, so the pointer has both a shape and a
                // surround.
                transparent += (p->picture.pixels[i] >> 24) == 0x40;
            }
            EXPECT_GT(transparent, 0) << c.skin;
            EXPECT_LT(transparent, p->picture.width * p->picture.height) << c.skin;
        }
    }
}

// The music-disk skin is a skin of its own: other pictures, pointers,
// colours and window places, and a first page that looks different in
// most of its pixels.
TEST(DemoSkin, TheTwoSkinsLookDifferent) {
    auto psy = open_demo_screen("psychedelic.skn");
    auto disk = open_demo_screen("musicdisk.skn");
    const Skin& a = psy->skin->skin;
    const Skin& b = disk->skin->skin;
    EXPECT_NE(a.background_file, b.background_file);
    EXPECT_NE(a.activated_file, b.activated_file);
    EXPECT_NE(a.text_color, b.text_color);
    EXPECT_NE(a.link_color, b.link_color);
    EXPECT_NE(a.title_color, b.title_color);
    EXPECT_NE(a.text_window.x1, b.text_window.x1);
    EXPECT_NE(a.buttons[BUTTON_HELP].x1, b.buttons[BUTTON_HELP].x1);
    // Returns the tag from its opening bracket up to, but not including, the closing one, or an
    // empty string when the skin has none.
    auto mouse_tag = [](const char* file) {
        std::string text = read_bytes(demo_path(file));
        size_t at = text.find("<S_MOUSE ");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('>', at) - at);
    };
    // Without this, a music-disk skin that lacks the tag would pass the comparison below, since an
    // empty string differs from the other skin's tag.
    EXPECT_FALSE(mouse_tag("skins/musicdisk.skn").empty());
    EXPECT_NE(mouse_tag("skins/psychedelic.skn"), mouse_tag("skins/musicdisk.skn"));

    WorkingDirectoryGuard guard;
    for (DemoScreen* demo : {psy.get(), disk.get()}) {
        ASSERT_TRUE(change_directory(demo_path("data")));
        ASSERT_EQ(load_page(*demo->screen, "index.htm", demo->frame.data()), 0);
        demo->screen->draw_page(demo->frame.data());
    }
    // The pixels are compared index by index, which is meaningful only for frames of equal size.
    ASSERT_EQ(psy->frame.size(), disk->frame.size());
    size_t differing = 0;
    for (size_t i = 0; i < psy->frame.size(); ++i) {
        differing += (psy->frame[i] & 0xFFFFFF) != (disk->frame[i] & 0xFFFFFF);
    }
    // More than eight tenths must differ in colour: for 800 by 600 pixels that is more than 384000
    // of 480000.
    EXPECT_GT(differing, psy->frame.size() * 8 / 10);
}

// The authors' article quotes psychedelic.skn line for line, entities
// decoded and each line indented by two blanks, with the button tags after
// the first one left out and one remark line in their place.
TEST(DemoSkin, TheAuthorsArticleQuotesTheRealSkinFile) {
    std::string page = read_bytes(demo_path("data/authors.htm"));
    size_t open = page.find("<A NAME=SKINFILE></A><PRE>\r\n");
    ASSERT_NE(open, std::string::npos);
    // Moves past the line end of the marker, so the quotation begins with its first full line.
    open = page.find('\n', open) + 1;
    size_t close = page.find("</PRE>", open);
    ASSERT_NE(close, std::string::npos);
    auto lines_of = [](const std::string& text) {
        std::vector<std::string> lines;
        // Blank lines are kept as empty strings. A line end at the very end adds no further line,
        // while a last line without one is still taken.
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return lines;
    };
    auto decoded = [](std::string line) {
        // The ampersand must come last. Decoded first, a quoted &amp;lt; would turn into &lt; and
        // then into a bracket that the skin file does not have.
        for (auto [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
            for (size_t at; (at = line.find(entity)) != std::string::npos;) line.replace(at, std::strlen(entity), c);
        }
        // Exactly two blanks are removed, so deeper indentation that belongs to the skin file
        // survives.
        return line.rfind("  ", 0) == 0 ? line.substr(2) : line;
    };
    std::vector<std::string> quoted;
    for (const std::string& line : lines_of(page.substr(open, close - open))) {
        // A line that begins with two blanks and a parenthesis is the article's own remark, not
        // part of the skin file.
        if (line.rfind("  (", 0) != 0) quoted.push_back(decoded(line));
    }
    std::vector<std::string> expected;
    int buttons = 0;
    for (const std::string& line : lines_of(read_bytes(demo_path("skins/psychedelic.skn")))) {
        // The first button line raises the count to 1 and stays; from the second on the count is
        // above 1 and the line is dropped, as in the article.
        if (line.rfind("<B_", 0) == 0 && ++buttons > 1) continue;
        expected.push_back(line);
    }
    // Compares whole lists, so a missing, added or reordered line fails just like a changed one.
    EXPECT_EQ(quoted, expected);
}
