// The layout as text dumps of line records. Font 0 has cells 9 wide
// (advance 10) and a picture 17 rows high (lines of text are 16 high); the
// text window is 100 wide.
#include <gtest/gtest.h>

#include "tests/document/document_fixture.h"
#include "tests/support/screen_window.h"

namespace {

// One source line per text; each cell gets `style`.
struct Source {
    Source(const char* t, uint8_t a = ALIGN_LEFT, const char* name = "", uint8_t s = 0)
        : text(t), align(a), anchor(name), style(s) {}
    std::string text;
    uint8_t align = ALIGN_LEFT;
    std::string anchor;
    uint8_t style = 0;
};

std::vector<SourceLine> fill(Screen& screen, const std::vector<Source>& sources) {
    std::vector<SourceLine> lines;
    screen.page_to_fill().clear_cells();
    for (const Source& s : sources) {
        lines.push_back(SourceLine{int32_t(screen.page().chars.size()), s.align, add_anchor(screen, s.anchor)});
        for (char c : s.text) screen.page_to_fill().chars.push_back(CharCell{uint8_t(c), s.style});
    }
    lines.push_back(SourceLine{int32_t(screen.page().chars.size()), ALIGN_LEFT, ANCHOR_NONE});
    return lines;
}

std::string layout(const std::vector<Source>& sources) {
    Screen screen;
    setup_screen(screen);
    std::vector<SourceLine> lines = fill(screen, sources);
    layout_page(screen, lines);
    return dump_lines(screen);
}

struct LayoutCase {
    const char* name;
    std::vector<Source> sources;
    const char* lines;
};

const LayoutCase LAYOUT_CASES[] = {
    {"empty page", {}, "0 0 0 0 0"},
    {"three four-letter words", {{"abcd efgh ijkl"}}, "0 9 0 0 0 | 10 14 16 0 0"},
    {"over-wide word cut before the overflowing cell", {{"abcdefghijklmno"}}, "0 9 0 0 0 | 9 15 16 0 0"},
    {"right 9", {{"abcdefghi", ALIGN_RIGHT}}, "0 9 0 9 0"},
    {"centre 5", {{"abcdefghi", ALIGN_CENTER}}, "0 9 0 5 0"},
    {"justify 80 of 100", {{"abc dddd eeeeeeee", ALIGN_JUSTIFY}}, "0 8 0 0 19 | 9 17 16 0 0"},
    {"justify 60 of 100 gets none", {{"ab ddd eeeeeeeee", ALIGN_JUSTIFY}}, "0 6 0 0 0 | 7 16 16 0 0"},
    // The break rewinds to the third blank and cuts the two before it: one
    // blank is left to share (100 - 90 - 1) / 1 = 9.
    {"justify shares among the blanks left", {{"ab cdef   hij", ALIGN_JUSTIFY}}, "0 7 0 0 9 | 10 13 16 0 0"},
    {"justify last line gets none", {{"abcd efgh", ALIGN_JUSTIFY}}, "0 9 0 0 0"},
    {"forced breaks", {{"ab"}, {"cd"}, {"ef"}}, "0 2 0 0 0 | 2 4 16 0 0 | 4 6 32 0 0"},
    {"leading and wrapped blanks skipped", {{"  ab"}, {"   cd"}}, "2 4 0 0 0 | 7 9 16 0 0"},
    {"center first gives an empty line", {{""}, {"ab", ALIGN_CENTER}}, "0 0 0 0 0 | 0 2 16 40 0"},
    {"anchor carried to the next source line",
     {{"aa"}, {"bb"}, {"cc"}, {"dd", ALIGN_LEFT, "X"}, {"ee"}, {"ff"}},
     "0 2 0 0 0 | 2 4 16 0 0 | 4 6 32 0 0 | 6 8 48 0 0 | 8 10 64 0 0 X | 10 12 80 0 0"},
    // The wrapped lines of P's source line get no anchor; R, on the last
    // source line, marks none.
    {"anchors of wrapped and last source lines",
     {{"abcd efgh ijkl", ALIGN_LEFT, "P"}, {"mm", ALIGN_LEFT, "Q"}, {"nn", ALIGN_LEFT, "R"}},
     "0 9 0 0 0 | 10 14 16 0 0 | 14 16 32 0 0 P | 16 18 48 0 0 Q"},
    {"trailing empty lines keep one", {{"abc"}, {" "}, {" "}, {" "}}, "0 3 0 0 0 | 3 3 16 0 0"},
    {"para two after an empty line is kept", {{"Para one."}, {" "}, {"Para two."}},
     "0 9 0 0 0 | 9 9 16 0 0 | 10 19 32 0 0"},
    {"para two after an empty line then empty lines", {{"Para one."}, {" "}, {"Para two."}, {" "}, {" "}},
     "0 9 0 0 0 | 9 9 16 0 0 | 10 19 32 0 0 | 19 19 48 0 0"},
    {"only short lines keep line 0", {{"a"}, {"b"}}, "0 1 0 0 0"},
    {"tt font height", {{"ab", ALIGN_LEFT, "", STYLE_TT}, {"cd"}}, "0 2 0 0 0 | 2 4 12 0 0"},
    {"trailing blanks cut", {{"ab   "}, {"cd"}}, "0 2 0 0 0 | 5 7 16 0 0"},
};

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, Lines) { EXPECT_EQ(layout(GetParam().sources), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(Layout, LayoutTable, ::testing::ValuesIn(LAYOUT_CASES),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name)) name += isalnum(uint8_t(c)) ? c : '_';
                             return name;
                         });

// An italic last glyph narrows the line by 17 / 4 = 4: with "i" 7 wide the
// tenth cell ends at 97, inside W but beyond W - 4.
TEST(Layout, ItalicWrapsAtWMinus4) {
    for (uint8_t style : {uint8_t(0), STYLE_ITALIC}) {
        Screen screen;
        setup_screen(screen);
        set_built_font(screen, 0, [&](Font& f) { make_font(f, 9, 17, 'i', 6); });
        std::vector<SourceLine> lines = fill(screen, {{"aaaaaaaaaiaaa", ALIGN_LEFT, "", style}});
        layout_page(screen, lines);
        EXPECT_EQ(dump_lines(screen), style ? "0 9 0 0 0 | 9 13 16 0 0" : "0 10 0 0 0 | 10 13 16 0 0");
    }
}

// A line filled to exactly 70 % is not justified: W = 90, "aaa aai" is 63
// wide ("i" 2 wide, advance 3), and 0.7 * 90 < 63 is false in 32-bit floats
// (in doubles 0.7 * 90 is 62.99999999999999, which would give 26.0).
TEST(Layout, JustifyAtExactlySeventyPercentGetsNone) {
    Screen screen;
    setup_screen(screen);
    set_built_font(screen, 0, [&](Font& f) { make_font(f, 9, 17, 'i', 2); });
    ScreenRect text = screen.window_rect(WINDOW_TEXT);
    text.x2 = text.x1 + 90;
    set_window_in_frame(screen, WINDOW_TEXT, text);
    std::vector<SourceLine> lines = fill(screen, {{"aaa aai aaaa", ALIGN_JUSTIFY}});
    layout_page(screen, lines);
    EXPECT_EQ(dump_lines(screen), "0 7 0 0 0 | 8 12 16 0 0");
    // One pixel more (x = 64) is above 70 %: (90 - 64 - 1) / 1 = 25.
    set_built_font(screen, 0, [&](Font& f) { make_font(f, 9, 17, 'i', 3); });
    layout_page(screen, lines);
    EXPECT_EQ(dump_lines(screen), "0 7 0 0 25 | 8 12 16 0 0");
}

class PictureLayout : public ::testing::Test {
protected:
    void SetUp() override { setup_screen(screen); }
    void set_picture(int slot, int32_t w, int32_t h) {
        screen.page_to_fill().pictures[slot].allocate(w, h);
        screen.page_to_fill().pictures[slot].width = w;
        screen.page_to_fill().pictures[slot].height = h;
    }
    void add(const char* text, uint8_t style = 0) {
        for (const char* c = text; *c; ++c) screen.page_to_fill().chars.push_back(CharCell{uint8_t(*c), style});
    }
    void add_picture(uint8_t slot) { screen.page_to_fill().chars.push_back(CharCell{slot, STYLE_PICTURE}); }
    Screen screen;
};

TEST_F(PictureLayout, PictureOf120MakesTheLine120High) {
    set_picture(0, 20, 120);
    add("ab");
    add_picture(0);
    add("cdef");
    std::vector<SourceLine> lines = {{0, ALIGN_LEFT}, {4, ALIGN_LEFT}, {7, ALIGN_LEFT}};
    layout_page(screen, lines);
    EXPECT_EQ(dump_lines(screen), "0 4 0 0 0 | 4 7 120 0 0");
}

TEST_F(PictureLayout, SingleOverWideCellStandsAlone) {
    set_picture(0, 150, 10);
    add("ab");
    add_picture(0);
    add("cd");
    std::vector<SourceLine> lines = {{0, ALIGN_LEFT}, {5, ALIGN_LEFT}};
    layout_page(screen, lines);
    EXPECT_EQ(dump_lines(screen), "0 2 0 0 0 | 2 3 16 0 0 | 3 5 26 0 0");
}

// Forty lines, each one picture 0 wide and 64 Mi pixels tall: the tops
// would pass 2^31 by line 32. The page stops at PAGE_HEIGHT_MAX instead: the
// first line alone is taller than the bound, so it is the page's only line
// and the other pictures are not laid out.
TEST_F(PictureLayout, PageStopsGrowingAtTheHeightBound) {
    set_picture(0, 0, int32_t(1) << 26);
    std::vector<SourceLine> lines;
    for (int32_t k = 0; k < 40; ++k) {
        lines.push_back(SourceLine{int32_t(screen.page().chars.size()), ALIGN_LEFT, ANCHOR_NONE});
        add_picture(0);
        add("xy");
    }
    lines.push_back(SourceLine{int32_t(screen.page().chars.size()), ALIGN_LEFT, ANCHOR_NONE});
    layout_page(screen, lines);
    ASSERT_EQ(screen.page().lines.size(), 1u);
    EXPECT_EQ(dump_lines(screen), "0 3 0 0 0");
    EXPECT_LE(screen.document_height(), PAGE_HEIGHT_MAX);
}

// Text lines 16 high: the line that would start at PAGE_HEIGHT_MAX is the
// first one left out, so the last top is the bound less one line.
TEST_F(PictureLayout, TallTextPageEndsBeforeTheBound) {
    const int32_t line_count = PAGE_HEIGHT_MAX / 16 + 10;
    std::vector<SourceLine> lines;
    for (int32_t k = 0; k < line_count; ++k) {
        lines.push_back(SourceLine{int32_t(screen.page().chars.size()), ALIGN_LEFT, ANCHOR_NONE});
        add("ab");
    }
    lines.push_back(SourceLine{int32_t(screen.page().chars.size()), ALIGN_LEFT, ANCHOR_NONE});
    layout_page(screen, lines);
    ASSERT_EQ(screen.page().lines.size(), size_t(PAGE_HEIGHT_MAX / 16));
    EXPECT_EQ(screen.page().lines.back().top, PAGE_HEIGHT_MAX - 16);
    EXPECT_EQ(screen.document_height(), PAGE_HEIGHT_MAX - 15);
}

// A picture in slot 32 is no blank: it is not cut at the end of a line.
TEST_F(PictureLayout, PictureSlot32IsNotABlank) {
    set_picture(32, 10, 10);
    add("ab");
    add_picture(32);
    add("cd");
    std::vector<SourceLine> lines = {{0, ALIGN_LEFT}, {3, ALIGN_LEFT}, {5, ALIGN_LEFT}};
    layout_page(screen, lines);
    EXPECT_EQ(dump_lines(screen), "0 3 0 0 0 | 3 5 16 0 0");
}

// Nor is it skipped at the start of a line.
TEST_F(PictureLayout, PictureSlot32StartsALine) {
    set_picture(32, 10, 10);
    add("ab");
    add_picture(32);
    add("cd");
    std::vector<SourceLine> lines = {{0, ALIGN_LEFT}, {2, ALIGN_LEFT}, {5, ALIGN_LEFT}};
    layout_page(screen, lines);
    EXPECT_EQ(dump_lines(screen), "0 2 0 0 0 | 2 5 16 0 0");
}

// The usable width looks back for the nearest cell that is not a blank, and
// an italic picture in slot 32 is such a cell: at the break (cell 10, a
// blank) the nearest one is the picture at 9, so avail is W - 17 / 4 = 96
// and the right indent 96 - 95 - 1 = 0.
TEST_F(PictureLayout, ItalicPictureSlot32NarrowsTheLine) {
    set_picture(32, 5, 10);
    add("aaaaaaaaa");
    screen.page_to_fill().chars.push_back(CharCell{32, STYLE_PICTURE | STYLE_ITALIC});
    add(" b");
    std::vector<SourceLine> lines = {{0, ALIGN_RIGHT}, {10, ALIGN_LEFT}, {12, ALIGN_LEFT}};
    layout_page(screen, lines);
    EXPECT_EQ(dump_lines(screen), "0 10 0 0 0 | 11 12 16 0 0");
}

// The parser and the layout together: a break's blank stays at the start of
// the next source line and is skipped there. The right indent counts the
// blank the line ends in: 100 - 60 - 1 = 39.
TEST(Layout, ParsedParagraphs) {
    Screen screen;
    setup_screen(screen);
    std::vector<SourceLine> lines =
        parse_text(screen, "<html><body>\r\nab cd<p align=right>\r\nef gh\r\n<br>\r\n</body>\r\n");
    layout_page(screen, lines);
    EXPECT_EQ(dump_cells(screen), "_ a b _ c d _ e f _ g h _ _ _");
    EXPECT_EQ(dump_lines(screen), "1 6 0 0 0 | 7 12 16 39 0 | 13 13 32 89 0");
}

}  // namespace
