// The markup parser as text dumps of cells and source lines.
#include <gtest/gtest.h>

#include "image/image.h"
#include "platform/files.h"
#include "tests/document/document_fixture.h"
#include "tests/support/page_cells.h"
#include "tests/support/temp_dir.h"

namespace {

// Pages given as text run through the markup parser, and what it stores in a Screen is compared
// with text dumps of the cells and the source lines. ParseTable does this for whole pages.
// TokenizerTable adds the notes of a PageReport, joined into one string through printable_text.
// The single tests after them read titles, link targets and styles from the Screen, and
// PictureTest uses real image files. Setup comes before parsing, because 11 targets are already
// taken by then and a page's first link therefore gets id 12.
struct ParseCase {
    const char* name;
    std::string page;
    // The expected cells in page order, separated by spaces. A style stands in brackets before the
    // character, a colour in braces and a link id after @ follow it, and a blank shows as _:
    // [U]x{2222ff}@12 is an underlined x in colour 2222ff with target 12.
    const char* cells;
    // For each source line the index of its first cell and its alignment letter, then its anchor
    // in upper case if it has one. The last entry ends at the cell count: 0:L 1:L 2:L is two lines
    // of one cell each.
    const char* lines;
};

// Some rows only make sense together. A second br with no cell since the first adds no line, but a
// carriage return and line feed between them store a blank, so the next br counts: a, two blanks
// and b give lines at 0, 1 and 2 and the end at 4. Styles are switched on and off rather than
// counted, so closing a also clears the underline that u set, and one closing b ends a bold opened
// twice.
const ParseCase PARSE_CASES[] = {
    {"second blank collapsed", "<html><body>a  b</body>", "a _ b", "0:L 3:L"},
    {"blanks after body store nothing", "<html><body>   ab</body>", "a b", "0:L 2:L"},
    {"carriage return after body is one blank", "<html><body>\r\nab</body>", "_ a b", "0:L 3:L"},
    {"return, line feed and indentation give one blank", "<html><body>a\r\n    b</body>", "a _ b", "0:L 3:L"},
    {"two tabs give two blanks", "<html><body>a\t\tb</body>", "a _ _ b", "0:L 4:L"},
    {"last byte stored starts a source line", "<html><body>ab", "a b", "0:L 1:L 2:L"},
    {"bold", "<html><body>a<b>bc</b>d</body>", "a [B]b [B]c d", "0:L 4:L"},
    {"italic underline tt", "<html><body><i>a</i><u>b</u><tt>c</tt></body>", "[I]a [U]b [T]c", "0:L 3:L"},
    {"styles do not nest", "<html><body><b><b>a</b>b</body>", "[B]a b", "0:L 2:L"},
    {"pre keeps blanks and tabs", "<html><body><pre>a  \tb</pre></body>",
     "[PT]a [PT]_ [PT]_ [PT]\\x09 [PT]b", "0:L 5:L"},
    {"pre carriage return breaks", "<html><body><pre>a\r\nb</pre></body>", "[PT]a [PT]\\x0D [PT]b",
     "0:L 1:L 3:L"},
    {"strong colour", "<html><body><strong>a</strong>b</body>", "[B]a{aa4444} b", "0:L 2:L"},
    {"em colour differs from default", "<html><body><em>a</em>b</body>", "a{33aa33} b", "0:L 2:L"},
    {"font colour", "<html><body><font color=#3f3fff>a</font>b</body>", "a{3f3fff} b", "0:L 2:L"},
    {"font without colour keeps it", "<html><body><font color=#123456>a<font>b</font>c</body>",
     "a{123456} b{123456} c", "0:L 3:L"},
    {"page link", "<html><body><a href=\"next.htm\">xy</a>z</body>", "[U]x{2222ff}@12 [U]y{2222ff}@12 z",
     "0:L 3:L"},
    {"empty quoted href registers nothing", "<html><body><a href=\"\">xy</a>z</body>", "x y z", "0:L 3:L"},
    {"name only sets the anchor", "<html><body>ab<a name=part2></a>c</body>", "a b c", "0:L:PART2 3:L"},
    {"the last name of a line counts", "<html><body>a<a name=one></a>b<a name=two></a><br>c<a name=3></a></body>",
     "a b c", "0:L:TWO 2:L:3 3:L"},
    {"closing a removes an underline of u", "<html><body><u>a<a href=x.htm>b</a>c</body>",
     "[U]a [U]b{2222ff}@12 c", "0:L 3:L"},
    {"p align after visible text", "<html><body>ab<p align=center>cd</body>", "a b c d", "0:L 2:C 4:L"},
    {"p align first centres line 0", "<html><body><p align=RIGHT>ab</body>", "a b", "0:R 2:L"},
    {"p other align keeps pending", "<html><body>a<p align=justify>b<p align=middle>c</body>", "a b c",
     "0:L 1:J 2:J 3:L"},
    {"closing p returns left", "<html><body><p align=center>a</p>b</body>", "a b", "0:C 1:L 2:L"},
    {"center first gives an empty line 0", "<html><body><center>ab</center>cd</body>", "a b c d",
     "0:L 0:C 2:L 4:L"},
    {"two br give one break", "<html><body>a<br><br>b</body>", "a b", "0:L 1:L 2:L"},
    {"br crlf br crlf give two", "<html><body>a<br>\r\n<br>\r\nb</body>", "a _ _ b", "0:L 1:L 2:L 4:L"},
    {"br with carriage return matches nothing", "<html><body>a<br\r>b</body>", "a b", "0:L 2:L"},
    {"br with a blank and a slash breaks", "<html><body>a<br />b</body>", "a b", "0:L 1:L 2:L"},
    {"br with a slash alone matches nothing", "<html><body>a<br/>b</body>", "a b", "0:L 2:L"},
    {"empty tag stores >", "<html><body>a<>b</body>", "a > b", "0:L 3:L"},
    {"blank after < leaves the name empty", "<html><body>a< br>b</body>", "a > b", "0:L 3:L"},
    {"entities", "<html><body>&lt;b&gt; &AMP;&nbsp;x</body>", "< b > _ & _ x", "0:L 7:L"},
    {"too long entity read again", "<html><body>&abcdefghi;</body>", "& a b c d e f g h i ;", "0:L 11:L"},
    {"greater-than ends a quoted value", "<html><body><a href=\"a>b\">x</a></body>",
     "[U]b{2222ff}@12 [U]\"{2222ff}@12 [U]>{2222ff}@12 [U]x{2222ff}@12", "0:L 4:L"},
    {"closing body stores one more", "<html><body>ab</body>\r\ncd", "a b _", "0:L 2:L 3:L"},
    {"text outside body is dropped", "<html>ab<head>cd</head>", "", "0:L 0:L"},
    {"file ends inside a tag", "<html><body>a<", "a", "0:L 1:L"},
    {"file ends inside a name", "<html><body>a<b", "a", "0:L 1:L"},
    {"file ends inside a value", "<html><body>a<a href=\"x.htm", "a", "0:L 1:L"},
    {"high bytes pass through", "<html><body>\xE4\xFF</body>", "\\xE4 \\xFF", "0:L 2:L"},
    {"line feed twice", "<html><body>a\n\nb</body>", "a _ b", "0:L 3:L"},
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

// EXPECT rather than ASSERT, so a failing row shows both of its dumps.
TEST_P(ParseTable, CellsAndSourceLines) {
    Screen screen;
    setup_screen(screen);
    std::vector<SourceLine> lines = parse_text(screen, GetParam().page);
    EXPECT_EQ(dump_cells(screen), GetParam().cells);
    EXPECT_EQ(dump_source(screen, lines), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Markup, ParseTable, ::testing::ValuesIn(PARSE_CASES),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants unique names, so two rows must not differ in punctuation
                             // alone.
                             std::string name;
                             // The cast matters where char is signed: isalnum is undefined for
                             // negative values other than EOF.
                             for (char c : std::string(info.param.name)) name += isalnum(uint8_t(c)) ? c : '_';
                             return name;
                         });

// The tokenizer's edge cases with what the report notes of them: each note
// as "kind@offset:text", the text's bytes below 32 or above 126 as "\xNN".
// Every page starts with "<html><body>" (12 bytes), whose unknown HTML tag
// is left out.
struct TokenizerCase {
    const char* name;
    // The test puts 12 bytes in front, so byte k of the body has offset 12 + k in the notes. It is
    // a std::string so that a row can hold a zero byte.
    std::string body;
    const char* cells;
    const char* lines;
    const char* notes;
};

// An entity in a value is read past a greater-than sign: in the row with p&x>q;r the & is byte 9
// of the body, hence the note at 21, the value becomes p;r and the tag ends at the second sign.
// Input cut off inside a tag loses its last byte, so xyz is noted as XY and x.htm as x.ht. The
// zero byte row passes its length 5, since the literal would otherwise end at that byte.
const TokenizerCase TOKENIZER_CASES[] = {
    {"cut off tag keeps its name but the last byte", "x<xyz", "x", "0:L 1:L", "1@13:XY"},
    {"cut off after one byte has no name", "x<q", "x", "0:L 1:L", ""},
    {"cut off value keeps its bytes but the last", "<a href=x.htm", "", "0:L 0:L", "7@12:x.ht"},
    {"quoted value ends at greater-than", "<a href=\"a>b\">x</a>",
     "[U]b{2222ff}@12 [U]\"{2222ff}@12 [U]>{2222ff}@12 [U]x{2222ff}@12", "0:L 4:L", "7@12:a"},
    {"entity decoded in a value", "<a href=\"a&amp;b.htm\">x</a>", "[U]x{2222ff}@12", "0:L 1:L", "7@12:a&b.htm"},
    {"entity in a value reads past greater-than", "<a href=p&x>q;r>y</a>", "[U]y{2222ff}@12", "0:L 1:L",
     "3@21:&x>q; 7@12:p;r"},
    {"entity in a value at the end of the file", "<a href=p&amp", "", "0:L 0:L", "7@12:pp"},
    {"names and values in any letter case", "<StRoNg>a</sTrOnG><A HrEf=X.htm>b</a><P ALIGN=cEnTeR>c",
     "[B]a{aa4444} [U]b{2222ff}@12 c", "0:L 2:C 3:L", "7@30:X.htm"},
    {"empty names", "<>a</>b< c>d<a =x.htm>e</a>", "> a > b > d e", "0:L 7:L", ""},
    {"name longer than any of the table", "<strongest>a<emphasis>b", "a b", "0:L 1:L 2:L",
     "1@12:STRONGEST 1@24:EMPHASIS"},
    {"bytes above 127 are no letters", "<\xE2>a<\xC2>b", "a b", "0:L 1:L 2:L", "1@12:\\xE2 1@16:\\xC2"},
    {"a zero byte is part of the name", std::string("<b\0>a", 5), "a", "0:L 0:L 1:L", "1@12:B\\x00"},
    {"tag holding line ends", "<b\r\n>a<a href=x\r\n>b", "a [U]b{2222ff}@12", "0:L 1:L 2:L",
     "2@12:B\\x0D\\x0A 1@12:B\\x0D\\x0A 2@18:A 7@18:x\\x0D\\x0A"},
};

std::string printable_text(const std::string& text) {
    std::string out;
    char buffer[8];
    for (char ch : text) {
        // Without this conversion a byte such as 0xE2 would be negative where char is signed, and
        // %02X would print it widened to FFFFFFE2, too long for the buffer.
        uint8_t c = uint8_t(ch);
        if (c >= 32 && c < 127) {
            out += ch;
        } else {
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
    }
    return out;
}

class TokenizerTable : public ::testing::TestWithParam<TokenizerCase> {};

TEST_P(TokenizerTable, CellsAndNotes) {
    Screen screen;
    setup_screen(screen);
    std::string page = "<html><body>" + GetParam().body;
    FileBuffer file;
    // The size is passed along, so a zero byte in the body does not end the page early.
    file.assign(reinterpret_cast<const uint8_t*>(page.data()), page.size());
    screen.page_to_fill().page_name = "page.htm";
    std::vector<SourceLine> lines(1);
    PageReport report;
    parse_page(file, screen, lines, &report);
    // ASSERT leaves the test here, before notes[0] is read from an empty vector.
    ASSERT_FALSE(report.notes.empty());
    EXPECT_EQ(report.notes[0].text, "HTML");
    std::string notes;
    // Starts at 1 because notes[0] belongs to the html tag at the front of the page.
    for (size_t k = 1; k < report.notes.size(); ++k) {
        const PageNote& note = report.notes[k];
        if (!notes.empty()) notes += " ";
        notes += std::to_string(note.kind) + "@" + std::to_string(note.offset) + ":" + printable_text(note.text);
    }
    EXPECT_EQ(dump_cells(screen), GetParam().cells);
    EXPECT_EQ(dump_source(screen, lines), GetParam().lines);
    EXPECT_EQ(notes, GetParam().notes);
}

INSTANTIATE_TEST_SUITE_P(Markup, TokenizerTable, ::testing::ValuesIn(TOKENIZER_CASES),
                         [](const ::testing::TestParamInfo<TokenizerCase>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name)) name += isalnum(uint8_t(c)) ? c : '_';
                             return name;
                         });

// The marker is found in any letter case, and looking for it leaves the read position at the
// start, so parsing can begin from there.
TEST(Parser, MarkerInLowerCaseIsMarkup) {
    FileBuffer file;
    const std::string page = "<hTmL>";
    file.assign(reinterpret_cast<const uint8_t*>(page.data()), page.size());
    EXPECT_EQ(markup_start(file), 0);
    EXPECT_EQ(file.position(), 0);
}

// Only a file that starts with the exact html tag is markup. Text before it, a longer name such as
// htmlx or a doctype in front turns the whole file into plain text.
TEST(Parser, PlainTextIsPreformattedWithTheFileNameAsTitle) {
    const char* pages[] = {"x <html><body>x", "<htmlx><body>x", "<!DOCTYPE html><body>x"};
    for (const char* page : pages) {
        Screen screen;
        setup_screen(screen);
        parse_text(screen, page);
        EXPECT_EQ(screen.page().title, "page.htm");
        ASSERT_FALSE(screen.page().chars.empty());
        EXPECT_EQ(screen.page().chars[0].style, STYLE_PRE | STYLE_TT);
    }
    Screen screen;
    setup_screen(screen);
    std::vector<SourceLine> lines = parse_text(screen, "hi\r\nab");
    EXPECT_EQ(dump_cells(screen), "[PT]h [PT]i [PT]\\x0D [PT]a [PT]b");
    // The carriage return is stored as cell 2 and starts a line there, the line feed stores
    // nothing, and the file's last byte starts one more line at cell 4. The end is at 5.
    EXPECT_EQ(dump_source(screen, lines), "0:L 2:L 4:L 5:L");
}

TEST(Parser, TitleDecodesEntitiesAndKeepsCarriageReturns) {
    Screen screen;
    setup_screen(screen);
    parse_text(screen, "<html><title>Fish &AmP; Chips\r\nX</title><body>a</body>");
    EXPECT_EQ(screen.page().title, "Fish & Chips\rX");
}

TEST(Parser, MarkupWithoutTitleKeepsTheTitleBefore) {
    Screen screen;
    setup_screen(screen);
    screen.page_to_fill().title = "Earlier";
    parse_text(screen, "<html><body>a</body>");
    EXPECT_EQ(screen.page().title, "Earlier");
}

TEST(Parser, LinkKinds) {
    const struct {
        const char* tag;
        int32_t kind;
        const char* address;
        const char* text;
    } cases[] = {
        {"<a href=next.htm>", TARGET_PAGE, "next.htm", ""},
        {"<a href=\"mailto:me@x.org\">", TARGET_EXTERNAL, "mailto:me@x.org", ""},
        {"<a href=\"http://x.org\" alt=\"The X\">", TARGET_EXTERNAL, "http://x.org", "The X"},
        {"<a href=MAILTO:me>", TARGET_PAGE, "MAILTO:me", ""},
        {"<a music=song.xm href=next.htm>", TARGET_MUSIC, "song.xm", ""},
        {"<a href=next.htm music=song.xm title=Tune>", TARGET_MUSIC, "song.xm", "Tune"},
        {"<a href = = \"my page.htm\" >", TARGET_PAGE, "my page.htm", ""},
    };
    for (const auto& c : cases) {
        Screen screen;
        setup_screen(screen);
        parse_text(screen, std::string("<html><body>") + c.tag + "x</a></body>");
        // ASSERT guards the index 11 used below. Ids count from 1, so entry 11 is the target with
        // id 12.
        ASSERT_EQ(screen.targets().size(), 12u) << c.tag;
        EXPECT_EQ(screen.targets()[11].kind, c.kind) << c.tag;
        EXPECT_EQ(screen.targets()[11].address, c.address) << c.tag;
        EXPECT_EQ(screen.targets()[11].text, c.text) << c.tag;
        EXPECT_EQ(cell_look(screen.page(), 0).target, 12) << c.tag;
    }
}

// With 11 ids taken, 243 of the 250 links fit. Each link shows one x, so cell k belongs to link k:
// cell 242 gets id 242 + 12 = 254, and from cell 243 on the target is 0 while the text is still
// stored.
TEST(Parser, LinksBeyond254IdsGetTargetZero) {
    Screen screen;
    setup_screen(screen);
    std::string page = "<html><body>";
    for (int k = 0; k < 250; ++k) page += "<a href=p" + std::to_string(k) + ".htm>x</a>";
    parse_text(screen, page + "</body>");
    EXPECT_EQ(screen.targets().size(), 254u);
    EXPECT_EQ(cell_look(screen.page(), 242).target, 254);
    EXPECT_EQ(cell_look(screen.page(), 243).target, 0);
    EXPECT_EQ(cell_look(screen.page(), 249).target, 0);
}

// A page link never takes over a button's entry.
TEST(Parser, LinkToButtonKeywordDoesNotTouchTheButton) {
    Screen screen;
    setup_screen(screen);
    parse_text(screen, "<html><body><a href=B_END>x</a></body>");
    EXPECT_EQ(cell_look(screen.page(), 0).target, 12);
    EXPECT_EQ(screen.targets()[0].kind, TARGET_BUTTON);
    EXPECT_EQ(screen.targets()[11].address, "B_END");
}

// Pictures need files: a 100 x 80 and a 200 x 100 PNG in a temporary
// directory that becomes the working directory.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_png("p100x80.png", 100, 80);
        write_png("p200x100.png", 200, 100);
        // The img tags below use bare file names, which are looked up from the working directory.
        ASSERT_TRUE(change_directory(dir.path()));
        setup_screen(screen);
    }
    void write_png(const char* name, int32_t w, int32_t h) {
        std::vector<Pixel> pixels(size_t(w * h), 0xFF336699);
        ASSERT_EQ(write_png_rgb(dir.file(name).c_str(), pixels.data(), w, h), 0);
    }
    TempDir dir;
    // Built before SetUp changes the directory and, as members are destroyed in reverse order,
    // gone before dir is.
    WorkingDirectoryGuard guard;
    Screen screen;
};

TEST_F(PictureTest, MissingSourceStoresNothing) {
    parse_text(screen, "<html><body>a<img src=nope.png>b</body>");
    EXPECT_EQ(dump_cells(screen), "a b");
    EXPECT_TRUE(screen.page().pictures[0].empty());
}

// A lone WIDTH leaves the height at 80; nothing is scaled in proportion.
TEST_F(PictureTest, WidthAloneDistorts) {
    parse_text(screen, "<html><body><img src=p100x80.png width=50></body>");
    EXPECT_EQ(dump_cells(screen), "[G]#0");
    EXPECT_EQ(screen.page().pictures[0].width, 50);
    EXPECT_EQ(screen.page().pictures[0].height, 80);
}

TEST_F(PictureTest, WiderThanTheWindowIsFitToWMinus2) {
    parse_text(screen, "<html><body><img src=p200x100.png><img src=p100x80.png height=10></body>");
    EXPECT_EQ(dump_cells(screen), "[G]#0 [G]#1");
    EXPECT_EQ(screen.page().pictures[0].width, 98);
    EXPECT_EQ(screen.page().pictures[0].height, 49);
    EXPECT_EQ(screen.page().pictures[1].width, 98);
    EXPECT_EQ(screen.page().pictures[1].height, 9);
}

// The text on both sides is dropped for want of a body, the picture is not.
TEST_F(PictureTest, PicturesAreStoredOutsideTheBody) {
    parse_text(screen, "<html>ab<img src=p100x80.png width=20>cd");
    EXPECT_EQ(dump_cells(screen), "[G]#0");
}

// The first two tags are refused and take no slot, so the third lands in slot 0. Its width of -1
// counts as not given: 100 x 20 is fitted to 98 wide, and 98 * 20 / 100 = 19.6 gives 19.
TEST_F(PictureTest, HugeOrNegativeSizesStoreNothingAndKeepTheSlotFree) {
    parse_text(screen,
               "<html><body><img src=p100x80.png width=2000000000>"
               "<img src=p100x80.png height=-5><img src=p100x80.png width=-1 height=20>x</body>");
    EXPECT_EQ(dump_cells(screen), "[G]#0 x");
    EXPECT_EQ(screen.page().pictures[0].width, 98);
    EXPECT_EQ(screen.page().pictures[0].height, 19);
    EXPECT_TRUE(screen.page().pictures[1].empty());
}

// A size of 0 leaves a picture of width or height 0, which draws nothing;
// the loaded picture is still stored and holds its slot, and its height
// still counts in the layout.
TEST_F(PictureTest, ZeroWidthOrHeightIsStillStored) {
    std::vector<SourceLine> lines = parse_text(
        screen, "<html><body><img src=p100x80.png width=0>x<br>y<img src=p100x80.png width=20 height=0>z</body>");
    EXPECT_EQ(dump_cells(screen), "[G]#0 x y [G]#1 z");
    EXPECT_FALSE(screen.page().pictures[0].empty());
    EXPECT_EQ(screen.page().pictures[0].width, 0);
    EXPECT_EQ(screen.page().pictures[0].height, 80);
    EXPECT_FALSE(screen.page().pictures[1].empty());
    EXPECT_EQ(screen.page().pictures[1].width, 20);
    EXPECT_EQ(screen.page().pictures[1].height, 0);
    layout_page(screen, lines);
    // Cells 0 to 1 form the first line and 2 to 4 the second. The 80 in the second line comes from
    // picture 0, which keeps its full height at width 0.
    EXPECT_EQ(dump_lines(screen), "0 2 0 0 0 | 2 5 80 0 0");
}

TEST_F(PictureTest, AllSlotsInUseMeansNoEffect) {
    // Filled by hand before parsing, so the img tag finds no empty slot and is passed over like a
    // missing file.
    for (Picture& picture : screen.page_to_fill().pictures) {
        picture.allocate(1, 1);
        picture.width = 1;
        picture.height = 1;
    }
    parse_text(screen, "<html><body>a<img src=p100x80.png>b</body>");
    EXPECT_EQ(dump_cells(screen), "a b");
}

}  // namespace
