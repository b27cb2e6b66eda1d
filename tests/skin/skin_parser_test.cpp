// The skin file parser: lexical rules, the keyword table and its defaults,
// the fall-backs after parsing, and pointers loaded from "S_MOUSE".
#include <gtest/gtest.h>

#include <functional>

#include "document/document.h"
#include "render/screen.h"
#include "skin/skin.h"
#include "tests/skin/skin_fixture.h"

namespace {

// 64 bits take the signed coordinates, the unsigned colours and the flags alike, so every field
// can be compared as text.
std::string number(int64_t v) { return std::to_string(v); }

// One row reads one field of the skin as text, so that numbers and strings fit the same table. A
// text whose effect shows in several fields appears in several rows.
struct LexCase {
    const char* name;
    std::string text;
    std::function<std::string(const Skin&)> field;
    std::string expected;
};

// These getters are shared by many rows; a field needed just once has its lambda in the row.
auto text_x1 = [](const Skin& s) { return number(s.text_window.x1); };
auto text_y1 = [](const Skin& s) { return number(s.text_window.y1); };
auto text_y2 = [](const Skin& s) { return number(s.text_window.y2); };
auto end_help = [](const Skin& s) { return s.buttons[BUTTON_END].help; };

// Shows the case name in failure output, where the std::function member would have no readable
// form.
void PrintTo(const LexCase& c, std::ostream* os) { *os << c.name; }

class SkinLexing : public ::testing::TestWithParam<LexCase> {};

TEST_P(SkinLexing, GivesTheValue) {
    const LexCase& c = GetParam();
    TempDir dir;
    Skin skin;
    PointerSet pointers;
    // Even the malformed texts must return SKIN_OK: bad syntax is skipped or read in some way, and
    // it never fails the file.
    ASSERT_EQ(read_skin_text(dir, c.text, skin, pointers), SKIN_OK);
    EXPECT_EQ(c.field(skin), c.expected) << c.name;
}

// Where 0 is expected after an explicit value, an earlier X1=9 proves that it was stored and is
// not the default. In X1=5"Y1=7 X2=8 the quote ends the 5 and the next byte, Y, is swallowed; the
// name left is 1, so Y1 stays 0 while X2 becomes 8. A line feed does not separate, so X2 takes
// "630\nY2=470" whole and Y2 stays 0. "00" is two alignments printed side by side. 12x gives 153 =
// 12 * 10 + 33, with x counted on from a = 10.
const LexCase LEX_CASES[] = {
    {"lower-case keyword and names", "<w_text x1=10 Y1=20>", text_x1, "10"},
    {"lower-case names, second value", "<w_text x1=10 Y1=20>", text_y1, "20"},
    {"blanks around =", "<W_TEXT X1 = 10>", text_x1, "10"},
    {"blank only", "<W_TEXT X1 10>", text_x1, "10"},
    {"doubled =", "<W_TEXT X1==10>", text_x1, "10"},
    {"mixture of blanks and =", "<W_TEXT X1 = = 10>", text_x1, "10"},
    {"ALIGN center", "<W_TITLE ALIGN=center>", [](const Skin& s) { return number(s.title_align); }, "2"},
    {"ALIGN Right", "<W_URL ALIGN=Right>", [](const Skin& s) { return number(s.url_align); }, "1"},
    {"unknown ALIGN keeps", "<W_URL ALIGN=right ALIGN=middle>",
     [](const Skin& s) { return number(s.url_align); }, "1"},
    {"tag over two lines: X2", "<W_TEXT X1=10 Y1=20 X2=630\nY2=470>",
     [](const Skin& s) { return number(s.text_window.x2); }, number(parse_number("630\nY2=470"))},
    {"tag over two lines: Y2", "<W_TEXT X1=10 Y1=20 X2=630\nY2=470>", text_y2, "0"},
    {"tab is no separator", "<W_TEXT\tX1=5>", text_x1, "0"},
    {"quoted value with blanks", "<B_END X1=600 HELP=\"Close the reader\" Y1=440>", end_help,
     "Close the reader"},
    {"value after a quoted one", "<B_END X1=600 HELP=\"Close the reader\" Y1=440>",
     [](const Skin& s) { return number(s.buttons[BUTTON_END].y1); }, "440"},
    {"unquoted help ends at a blank", "<B_END HELP=Close the reader>", end_help, "Close"},
    {"words after an unquoted help are names", "<B_END HELP=Close it X1=5>",
     [](const Skin& s) { return number(s.buttons[BUTTON_END].x1); }, "0"},
    {"> ends a quoted value", "<B_END HELP=\"a>b\" X1=5>", end_help, "a"},
    {"> inside a quoted value ends the tag", "<B_END HELP=\"a>b\" X1=5>",
     [](const Skin& s) { return number(s.buttons[BUTTON_END].x1); }, "0"},
    {"quote then > ends the tag", "<B_END HELP=\"bye\"><W_TEXT X1=3>", text_x1, "3"},
    {"byte after the closing quote is consumed", "<B_END HELP=\"bye\"X1=3>",
     [](const Skin& s) { return number(s.buttons[BUTTON_END].x1); }, "0"},
    {"quote ends an unquoted value", "<W_TEXT X1=5\"Y1=7 X2=8>", text_x1, "5"},
    {"quote ends an unquoted value, next byte eaten", "<W_TEXT X1=5\"Y1=7 X2=8>", text_y1, "0"},
    {"quote ends an unquoted value, tag goes on", "<W_TEXT X1=5\"Y1=7 X2=8>",
     [](const Skin& s) { return number(s.text_window.x2); }, "8"},
    {"< and a blank ignores the tag", "< W_TEXT X1=5>", text_x1, "0"},
    {"blank before >", "<W_TEXT X1=5 ><W_TEXT Y1=6>", text_y1, "6"},
    {"blank before >, value", "<W_TEXT X1=5 >", text_x1, "5"},
    {"empty value gives 0", "<W_TEXT X1=9><W_TEXT X1=>", text_x1, "0"},
    {"name alone gives 0", "<W_TEXT X1=9><W_TEXT X1>", text_x1, "0"},
    {"later attribute wins", "<W_TEXT X1=1 X1=2>", text_x1, "2"},
    {"later tag wins", "<W_TEXT X1=1><W_TEXT X1=2>", text_x1, "2"},
    {"SCROLL=0 stores 1", "<S_COLOR SCROLL=0>", [](const Skin& s) { return number(s.scroll_color); }, "1"},
    {"no SCROLL leaves 0", "<S_COLOR LINK=5>", [](const Skin& s) { return number(s.scroll_color); }, "0"},
    {"#0000FF", "<S_COLOR LINK=#0000FF>", [](const Skin& s) { return number(s.link_color); }, "255"},
    {"-0", "<W_TEXT X1=9 X1=-0>", text_x1, "0"},
    {"negative", "<S_FONT UNDERLINE=-3>", [](const Skin& s) { return number(s.underline); }, "-3"},
    {"EOF inside a tag applies it", "<W_TEXT X1=5 Y1=6", text_y1, "6"},
    {"EOF inside a quoted value", "<W_TEXT X1=\"12", text_x1, "12"},
    {"EOF after a keyword", "<M_MUSICDISK", [](const Skin& s) { return number(s.music_disk); }, "1"},
    {"values keep their case", "<s_back default=Back.TGA>", [](const Skin& s) { return s.background_file; },
     "Back.TGA"},
    {"text between tags", "remark <S_FONT TT=tt.tga> more text > <", [](const Skin& s) { return s.tt_font_file; },
     "tt.tga"},
    {"unknown keyword", "<W_TEXTS X1=5>", text_x1, "0"},
    {"attribute not of the keyword", "<W_TEXT HELP=x>", [](const Skin& s) { return s.text_window.help; }, ""},
    {"last button", "<b_m_cd x2=77>", [](const Skin& s) { return number(s.buttons[10].x2); }, "77"},
    {"quote then > after an unquoted value ends the tag", "<W_TEXT X1=5\"><W_TEXT Y1=7>", text_y1, "7"},
    {"quote then > after an unquoted value keeps it", "<W_TEXT X1=5\"><W_TEXT Y1=7>", text_x1, "5"},
    {"<> is ignored", "<><W_TEXT X1=4>", text_x1, "4"},
    {"line feed is no separator", "<W_TEXT\nX1=5>", text_x1, "0"},
    {"= and blanks kept inside quotes", "<B_END HELP=\" a = b \">", end_help, " a = b "},
    {"empty quoted value", "<B_END HELP=\"x\" HELP=\"\" X1=3>", end_help, ""},
    {"empty quoted value, next attribute", "<B_END HELP=\"\" X1=3>",
     [](const Skin& s) { return number(s.buttons[BUTTON_END].x1); }, "3"},
    {"ALIGN of a window without alignment", "<W_TEXT ALIGN=RIGHT><W_TITLE X1=1>",
     [](const Skin& s) { return number(s.title_align) + number(s.url_align); }, "00"},
    {"ALIGN value is compared whole", "<W_TITLE ALIGN=CENTERED>",
     [](const Skin& s) { return number(s.title_align); }, "0"},
    {"letters after digits follow the number rule", "<W_TEXT X1=12x>", text_x1, "153"},
};

// No name generator is passed, because the case names contain blanks and signs that GoogleTest
// does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Table, SkinLexing, ::testing::ValuesIn(LEX_CASES));

TEST(SkinDefaults, TextWithoutTagsGivesEveryDefault) {
    TempDir dir;
    Skin skin;
    // The fields are given other values first, so the checks prove that reading resets them and
    // does not just leave a new Skin as it was.
    skin.text_color = 1;
    skin.scroll_color = 7;
    skin.buttons[3].help = "old";
    skin.url_window.x2 = 9;
    PointerSet pointers;
    // Without a "<" the signs = and > are plain text and start nothing.
    ASSERT_EQ(read_skin_text(dir, "A skin without tags.\r\nJust words = and > signs.\n", skin, pointers), SKIN_OK);
    EXPECT_FALSE(skin.music_disk);
    EXPECT_EQ(skin.background_file, "");
    EXPECT_EQ(skin.activated_file, "");
    EXPECT_EQ(skin.text_color, 0xFFFFFFu);
    EXPECT_EQ(skin.link_color, 0x3F3FFFu);
    // 0 means that no scroll colour was given. An explicit SCROLL=0 is stored as 1 to keep the two
    // apart.
    EXPECT_EQ(skin.scroll_color, 0u);
    EXPECT_EQ(skin.title_color, 0xFFFFFFu);
    EXPECT_EQ(skin.strong_color, 0xFFFFFFu);
    EXPECT_EQ(skin.underline, 0);
    // -1 stands for no pointer, as 0 is a valid slot number.
    EXPECT_EQ(skin.pointer_default, -1);
    EXPECT_EQ(skin.pointer_link, -1);
    EXPECT_EQ(skin.url_window.x2, 0);
    EXPECT_EQ(skin.buttons[3].help, "");
    EXPECT_EQ(skin.play_list[0], "");
}

TEST(SkinDefaults, FileThatDoesNotOpenChangesOnlyThePlayList) {
    TempDir dir;
    Skin skin;
    skin.background_file = "kept.tga";
    skin.text_color = 5;
    // The play list is emptied before the file is opened, so the old entry goes even though the
    // read fails. The other fields are reset only once the file is open.
    skin.play_list[0] = "old.mod";
    PointerSet pointers;
    EXPECT_EQ(read_skin(skin, pointers, dir.file("missing.skn"), false, dir.path()), SKIN_CANNOT_OPEN);
    EXPECT_EQ(skin.background_file, "kept.tga");
    EXPECT_EQ(skin.text_color, 5u);
    EXPECT_EQ(skin.play_list[0], "");
}

TEST(SkinFallbacks, ActivatedFileFollowsTheBackground) {
    TempDir dir;
    Skin skin;
    PointerSet pointers;
    // No ACTIVATED is given, so the background's name is copied once parsing is done.
    ASSERT_EQ(read_skin_text(dir, "<S_BACK DEFAULT=back.tga>", skin, pointers), SKIN_OK);
    EXPECT_EQ(skin.activated_file, "back.tga");
    // ACTIVATED comes before DEFAULT here, so a copy made as soon as DEFAULT is read would
    // overwrite it. The same skin is read again, which also shows that the name from the first
    // read does not linger.
    ASSERT_EQ(read_skin_text(dir, "<S_BACK ACTIVATED=act.tga DEFAULT=back.tga>", skin, pointers), SKIN_OK);
    EXPECT_EQ(skin.activated_file, "act.tga");
}

TEST(SkinKeywords, EveryColourGoesToItsField) {
    TempDir dir;
    Skin skin;
    PointerSet pointers;
    // Each colour has its own value from 1 to 7, so two swapped fields would be noticed.
    ASSERT_EQ(read_skin_text(dir,
                             "<S_COLOR DEFAULT=#000001 LINK=#000002 SCROLL=#000003 TITLE=#000004 URL=#000005 "
                             "EM=#000006 STRONG=#000007>",
                             skin, pointers),
              SKIN_OK);
    // The order must match the attributes in the text above, with DEFAULT meaning the text colour;
    // entry i then holds i + 1.
    const uint32_t got[] = {skin.text_color, skin.link_color, skin.scroll_color, skin.title_color,
                            skin.url_color,  skin.em_color,   skin.strong_color};
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(got[i], i + 1) << "colour " << i;
}

TEST(SkinKeywords, EveryRectangleKeywordFillsItsRectangle) {
    TempDir dir;
    // All rectangles go into one text, each with its own numbers: window i has X1 = i and Y2 = 100
    // + i, button k has X1 = 10 + k and Y2 = 200 + k. A keyword that wrote to the wrong rectangle
    // would show up at once.
    std::string text;
    const char* windows[] = {"W_TEXT", "W_SCROLL", "W_TITLE", "W_URL", "W_TIME"};
    for (int i = 0; i < 5; ++i)
        text += std::string("<") + windows[i] + " X1=" + number(i) + " Y1=1 X2=2 Y2=" + number(100 + i) + ">\n";
    // Keyword k belongs to skin.buttons[k], so the keyword table and the button numbers must keep
    // the same order.
    for (int k = 0; k < SCREEN_BUTTONS; ++k)
        text += std::string("<") + BUTTON_KEYWORDS[k] + " X1=" + number(10 + k) + " Y2=" + number(200 + k) +
                " HELP=\"help " + number(k) + "\">\n";
    Skin skin;
    PointerSet pointers;
    ASSERT_EQ(read_skin_text(dir, text, skin, pointers), SKIN_OK);
    // Same order as the names in windows, since the two arrays are matched by index.
    const SkinRect* rects[] = {&skin.text_window, &skin.scroll_window, &skin.title_window, &skin.url_window,
                               &skin.time_window};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rects[i]->x1, i) << windows[i];
        EXPECT_EQ(rects[i]->y2, 100 + i) << windows[i];
    }
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        EXPECT_EQ(skin.buttons[k].x1, 10 + k) << BUTTON_KEYWORDS[k];
        EXPECT_EQ(skin.buttons[k].y2, 200 + k) << BUTTON_KEYWORDS[k];
        EXPECT_EQ(skin.buttons[k].help, "help " + number(k)) << BUTTON_KEYWORDS[k];
    }
}

TEST(SkinKeywords, FontsUnderlineAndMusicDisk) {
    TempDir dir;
    Skin skin;
    PointerSet pointers;
    // Neither font file is written to the directory, and the read still succeeds: the names are
    // only stored, with their case kept. M_MUSICDISK needs no attribute, as the keyword alone sets
    // the flag.
    ASSERT_EQ(read_skin_text(dir, "<S_FONT DEFAULT=Font.tga TT=mono.png UNDERLINE=2><m_musicdisk>", skin, pointers),
              SKIN_OK);
    EXPECT_EQ(skin.font_file, "Font.tga");
    EXPECT_EQ(skin.tt_font_file, "mono.png");
    EXPECT_EQ(skin.underline, 2);
    EXPECT_TRUE(skin.music_disk);
}

// ---------------------------------------------------------------------------
// Pointers from S_MOUSE
// ---------------------------------------------------------------------------

class SkinMouse : public ::testing::Test {
protected:
    void SetUp() override {
        // The arrow is two pixels wide with its mark in the second, giving the hot spot (1, 0);
        // the hand is one pixel. The tests below use the width to tell which picture is in a slot.
        ASSERT_TRUE(write_pointer_tga(dir.file("arrow.tga"), 2, 1, {0x00FF0000, 0xFF00FF00}));
        ASSERT_TRUE(write_pointer_tga(dir.file("hand.tga"), 1, 1, {0x000000FF}));
    }
    TempDir dir;
    Skin skin;
    PointerSet pointers;
};

TEST_F(SkinMouse, OnlyDefaultGivesTheLinkPointerTheSameSlot) {
    // The names are full paths, as dir.file gives them.
    ASSERT_EQ(read_skin_text(dir, "<S_MOUSE DEFAULT=" + dir.file("arrow.tga") + ">", skin, pointers), SKIN_OK);
    EXPECT_EQ(skin.pointer_default, 0);
    // The link pointer takes over the slot number of the default one. The picture is not loaded a
    // second time, so the set still has a single slot.
    EXPECT_EQ(skin.pointer_link, 0);
    ASSERT_EQ(pointers.slots.size(), 1u);
    EXPECT_EQ(pointers.slots[0]->hot_x, 1);
}

TEST_F(SkinMouse, DefaultAndLinkTakeTwoSlots) {
    ASSERT_EQ(read_skin_text(dir, "<s_mouse link=" + dir.file("hand.tga") + " default=" + dir.file("arrow.tga") + ">",
                             skin, pointers),
              SKIN_OK);
    // Slots are handed out in the order of the attributes in the text, so the link pointer, named
    // first here, gets slot 0.
    EXPECT_EQ(skin.pointer_link, 0);
    EXPECT_EQ(skin.pointer_default, 1);
    EXPECT_EQ(pointers.slots[0]->picture.width, 1);
    EXPECT_EQ(pointers.slots[1]->picture.width, 2);
}

// Every attribute loads its picture when it is applied; the same pointer
// named again replaces the earlier picture in its slot, so the later one is
// the pointer and no slot is held for the first.
TEST_F(SkinMouse, ALaterAttributeReplacesTheEarlierPointer) {
    ASSERT_EQ(read_skin_text(dir,
                             "<S_MOUSE DEFAULT=" + dir.file("hand.tga") + " DEFAULT=" + dir.file("arrow.tga") +
                                 "><S_MOUSE LINK=" + dir.file("hand.tga") + ">",
                             skin, pointers),
              SKIN_OK);
    // The hand goes to slot 0 for DEFAULT and is then replaced there by the arrow. LINK loads the
    // hand afresh into slot 1 and does not share anything with the first load.
    EXPECT_EQ(skin.pointer_default, 0);
    EXPECT_EQ(skin.pointer_link, 1);
    ASSERT_EQ(pointers.slots.size(), 2u);
    EXPECT_EQ(pointers.slots[0]->picture.width, 2);
    EXPECT_EQ(pointers.slots[1]->picture.width, 1);
}

// Six lines naming both pointers in turn hold two pictures, the last ones.
TEST_F(SkinMouse, RepeatedLinesHoldTwoPointers) {
    std::string text;
    // Rounds 0 and 1 name the hand as default and the arrow as link; round 2 swaps them. The
    // widths checked at the end can therefore only come from the last round.
    for (int k = 0; k < 3; ++k)
        text += "<S_MOUSE DEFAULT=" + dir.file(k == 2 ? "arrow.tga" : "hand.tga") + ">\r\n<S_MOUSE LINK=" +
                dir.file(k == 2 ? "hand.tga" : "arrow.tga") + ">\r\n";
    ASSERT_EQ(read_skin_text(dir, text, skin, pointers), SKIN_OK);
    // Filled slots are counted, not slots.size(), because the set may also contain empty ones.
    size_t held = 0;
    for (const auto& slot : pointers.slots) held += slot ? 1 : 0;
    EXPECT_EQ(held, 2u);
    // The two pointers must sit in different slots, and which one is which is left open.
    ASSERT_NE(skin.pointer_default, skin.pointer_link);
    EXPECT_EQ(pointers.slots[size_t(skin.pointer_default)]->picture.width, 2);
    EXPECT_EQ(pointers.slots[size_t(skin.pointer_link)]->picture.width, 1);
}

TEST_F(SkinMouse, OtherAttributesLoadNothing) {
    // HAND and PL are no attributes of this keyword. Were HAND treated as a pointer, the missing
    // picture would make the read fail.
    ASSERT_EQ(read_skin_text(dir, "<S_MOUSE HAND=" + dir.file("missing.tga") + " PL=x>", skin, pointers), SKIN_OK);
    EXPECT_EQ(skin.pointer_default, -1);
    // Nothing has been loaded, yet slot 0 can be indexed: a fresh set starts with an empty slot.
    EXPECT_FALSE(pointers.slots[0]);
}

TEST_F(SkinMouse, WithoutSMouseBothAreNone) {
    ASSERT_EQ(read_skin_text(dir, "<W_TEXT X1=1>", skin, pointers), SKIN_OK);
    // With no default pointer to fall back on, the link pointer stays at -1 too.
    EXPECT_EQ(skin.pointer_default, -1);
    EXPECT_EQ(skin.pointer_link, -1);
}

TEST_F(SkinMouse, APointerThatDoesNotLoadStopsTheParse) {
    // One tag stands before the pointer that fails and one after it, to show where parsing stops.
    std::string text = "<W_TEXT X1=1><S_MOUSE DEFAULT=" + dir.file("missing.tga") + "><W_TEXT X1=2>";
    EXPECT_EQ(read_skin_text(dir, text, skin, pointers), SKIN_POINTER_FAILED);
    // The tag before the failure has been applied and the one after it has not, so on this result
    // the skin is partly filled.
    EXPECT_EQ(skin.text_window.x1, 1);
    EXPECT_EQ(skin.failed_pointer_file, dir.file("missing.tga")) << "the programs name it in their message";
}

// The process goes on: the programs turn the result into their exit code
// and a message naming the picture (the preview tool's fatal cases check both).
TEST_F(SkinMouse, ALinkPointerThatDoesNotLoadIsReportedByTheResult) {
    // The same failure through LINK: the missing picture is reported as it is for DEFAULT, with no
    // fall-back to another pointer.
    dir.write("bad.skn", "<S_MOUSE LINK=" + dir.file("missing.tga") + ">");
    EXPECT_EQ(read_skin(skin, pointers, dir.file("bad.skn"), false, dir.path()), SKIN_POINTER_FAILED);
}

}  // namespace

namespace {

TEST(ReadSkinFile, ReadsWhenEveryPointerLoads) {
    TempDir dir;
    ASSERT_TRUE(write_pointer_tga(dir.file("arrow.tga"), 1, 1, {0xFF000000}));
    // ALIGN has no meaning for W_TEXT, but it must not stop the X1 behind it from being stored.
    dir.write("good.skn", "<S_MOUSE DEFAULT=" + dir.file("arrow.tga") + "><W_TEXT ALIGN=right X1=4>");
    Skin skin;
    PointerSet pointers;
    EXPECT_EQ(read_skin(skin, pointers, dir.file("good.skn"), false, dir.path()), SKIN_OK);
    // Only DEFAULT was named, so the link pointer shares its slot 0.
    EXPECT_EQ(skin.pointer_link, 0);
    EXPECT_EQ(skin.text_window.x1, 4);
    // A skin that was read successfully before does not change the result: a file that cannot be
    // opened is reported as such.
    EXPECT_EQ(read_skin(skin, pointers, dir.file("missing.skn"), false, dir.path()), SKIN_CANNOT_OPEN);
}

}  // namespace
