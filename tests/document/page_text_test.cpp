// Reading page files as editors save them: line ends of every kind, UTF-8
// with and without a byte-order mark, and the ways a page may begin.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/document/document_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks what a page's saved bytes become before and during parsing. Bytes go into a FileBuffer,
// prepare_page_text rewrites them in place, and parse_text and layout_page turn the result into
// cells, lines and a title, which the tests compare as dumped strings. Tables of cases drive the
// tests for line ends, encodings and page starts; the last test takes the whole path through
// load_page with files on disk. The page start tests skip preparation and hand over the bytes as
// saved. Byte counts travel with the data, so the text needs no terminating zero.
std::string prepared(const std::string& bytes, PageText* info = nullptr) {
    FileBuffer file;
    file.assign(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    prepare_page_text(file, info);
    // Preparation has to leave the buffer at its first byte, or a reader that continues from the
    // position would miss the start of the page.
    EXPECT_EQ(file.position(), 0);
    return std::string(reinterpret_cast<const char*>(file.data()), size_t(file.size()));
}

// Cells, source lines, laid-out lines and title of a page read as load_page
// reads it.
std::string read_and_lay_out(const std::string& bytes) {
    // A new Screen for each call keeps cells, targets and title of one variant out of the next, so
    // two results differ only through their bytes.
    Screen screen;
    setup_screen(screen);
    std::vector<SourceLine> lines = parse_text(screen, prepared(bytes));
    layout_page(screen, lines);
    return dump_cells(screen) + " / " + dump_source(screen, lines) + " / " + dump_lines(screen) + " / " + screen.page().title;
}

// Writes every "\n" of a page with CR LF line ends as another line end.
std::string with_line_ends(const std::string& crlf_page, const std::string& end) {
    std::string out;
    for (size_t k = 0; k < crlf_page.size(); ++k) {
        // At the last character compare sees just one byte, so a CR or LF standing there alone is
        // copied and nothing past the end is read.
        if (crlf_page.compare(k, 2, "\r\n") == 0) {
            out += end;
            ++k;
        } else {
            out += crlf_page[k];
        }
    }
    return out;
}

// Alternates LF, CR LF and CR.
std::string with_mixed_line_ends(const std::string& crlf_page) {
    // The counter n runs over the whole page, so "first line", "second", a blank line and "last"
    // end in LF, CR LF, CR and LF. In a new case the third and fourth line ends must not touch,
    // nor the sixth and seventh: CR followed directly by LF would read as one CR LF and a line
    // would be lost.
    static const char* const ENDS[] = {"\n", "\r\n", "\r"};
    std::string out;
    int n = 0;
    for (size_t k = 0; k < crlf_page.size(); ++k) {
        if (crlf_page.compare(k, 2, "\r\n") == 0) {
            out += ENDS[n++ % 3];
            ++k;
        } else {
            out += crlf_page[k];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Line ends
// ---------------------------------------------------------------------------

struct LineEndCase {
    const char* name;
    // Each line end here must be CR LF, because the two converters replace only that pair and copy
    // a lone CR or LF as it is.
    std::string crlf_page;
    const char* cells;  // the cells of the CR LF page, to show what is compared
};

// In the dumps "_" is a blank and "[PT]" marks preformatted cells. In ordinary text a line end
// becomes a blank; in preformatted text each CR LF becomes a single \x0D cell, so the blank line
// after "cd" shows as two of them in a row. The title case has only "x" as cells; its title is
// compared through read_and_lay_out.
const LineEndCase LINE_END_CASES[] = {
    {"words wrapped across source lines", "<html><body>wrapped\r\nacross\r\nlines</body>",
     "w r a p p e d _ a c r o s s _ l i n e s"},
    {"blank lines between paragraphs", "<html><body>one\r\n\r\ntwo<br>\r\nthree</body>\r\n",
     "o n e _ _ t w o _ t h r e e _"},
    {"indented source", "<html>\r\n<body>\r\n  <p>a\r\n    b\r\n</body>\r\n</html>\r\n", "_ a _ b _ _"},
    {"inside pre", "<html><body><pre>a  b\r\ncd\r\n\r\ne</pre></body>",
     "[PT]a [PT]_ [PT]_ [PT]b [PT]\\x0D [PT]c [PT]d [PT]\\x0D [PT]\\x0D [PT]e"},
    {"title across lines", "<html><title>Two\r\nlines</title><body>x</body>", "x"},
    {"plain text", "first line\r\nsecond\r\n\r\nlast\r\n",
     "[PT]f [PT]i [PT]r [PT]s [PT]t [PT]_ [PT]l [PT]i [PT]n [PT]e [PT]\\x0D [PT]s [PT]e [PT]c [PT]o [PT]n "
     "[PT]d [PT]\\x0D [PT]\\x0D [PT]l [PT]a [PT]s [PT]t [PT]\\x0D"},
};

// The plain TEST below uses the same suite name. The prefix given at instantiation makes this one
// "Pages/LineEnds", so googletest does not find two fixture classes in one suite.
class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, EveryKindReadsLikeCarriageReturnAndLineFeed) {
    const LineEndCase& c = GetParam();
    {
        // Compares the CR LF page with cells written by hand. Without this, all variants could
        // agree with each other on a wrong result.
        Screen screen;
        setup_screen(screen);
        parse_text(screen, prepared(c.crlf_page));
        EXPECT_EQ(dump_cells(screen), c.cells);
    }
    std::string expected = read_and_lay_out(c.crlf_page);
    EXPECT_EQ(prepared(c.crlf_page), c.crlf_page) << "CR LF files are unchanged";
    EXPECT_EQ(read_and_lay_out(with_line_ends(c.crlf_page, "\n")), expected) << "LF";
    // A lone CR passes through preparation unchanged, so here parsing and layout themselves must
    // treat it like CR LF.
    EXPECT_EQ(read_and_lay_out(with_line_ends(c.crlf_page, "\r")), expected) << "CR";
    EXPECT_EQ(read_and_lay_out(with_mixed_line_ends(c.crlf_page)), expected) << "mixed";
}

INSTANTIATE_TEST_SUITE_P(Pages, LineEnds, ::testing::ValuesIn(LINE_END_CASES),
                         [](const ::testing::TestParamInfo<LineEndCase>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so "plain
                             // text" becomes "plain_text"; two cases must still differ after this.
                             // The cast is needed because isalnum is undefined for negative char
                             // values.
                             for (char c : std::string(info.param.name)) name += isalnum(uint8_t(c)) ? c : '_';
                             return name;
                         });

TEST(LineEnds, OnlyLoneLineFeedsChange) {
    PageText info;
    EXPECT_EQ(prepared("a\nb\r\nc\rd\n\ne", &info), "a\r\nb\r\nc\rd\r\n\r\ne");
    EXPECT_TRUE(info.line_feeds);
    EXPECT_EQ(prepared("\n", &info), "\r\n");
    // The same info was used for pages with lone line feeds, so this also shows that each call
    // resets the flag.
    EXPECT_EQ(prepared("a\r\nb\r", &info), "a\r\nb\r");
    EXPECT_FALSE(info.line_feeds);
}

// ---------------------------------------------------------------------------
// UTF-8
// ---------------------------------------------------------------------------

struct EncodingCase {
    const char* name;
    std::string saved;
    std::string read;
    // True only if the page held characters beyond ASCII and all were valid UTF-8; a byte-order
    // mark before plain ASCII leaves it false.
    bool utf8;
    bool bom;
    size_t replaced;
};

// Conversion is all or nothing: one broken, overlong or surrogate sequence leaves the whole page
// as it was, even its valid "\xC3\xBC". Characters ISO 8859-1 has are not counted as replaced; the
// others become a similar ASCII text or one "?", however many bytes they took. Literals are split
// before letters such as "e" because a \x escape would otherwise take them in as hex digits.
const EncodingCase ENCODING_CASES[] = {
    {"umlauts in utf-8", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xFC\xDF" "e", true, false, 0},
    {"with byte-order mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e", "Gr\xFC\xDF" "e", true, true, 0},
    {"byte-order mark and ascii", "\xEF\xBB\xBF<html>", "<html>", false, true, 0},
    {"latin-1 stays byte for byte", "Gr\xFC\xDF" "e \xE4", "Gr\xFC\xDF" "e \xE4", false, false, 0},
    {"ascii only", "plain & simple", "plain & simple", false, false, 0},
    {"quotes and dashes", "\xE2\x80\x9C" "a\xE2\x80\x9D \xE2\x80\x98" "b\xE2\x80\x99 \xE2\x80\x9E" "c "
                          "\xE2\x80\x94 \xE2\x80\x93 \xE2\x88\x92 \xE2\x80\xB2\xE2\x80\xB3 \xE2\x80\x9A",
     "\"a\" 'b' \"c - - - '\" '", true, false, 11},
    {"ellipsis", "wait\xE2\x80\xA6", "wait...", true, false, 1},
    {"characters without a fallback", "\xE2\x82\xAC 5, \xF0\x9F\x98\x80, \xE4\xB8\xAD", "? 5, ?, ?", true, false, 3},
    {"non-breaking space and signs", "\xC2\xA0\xC2\xA9\xC2\xB0", "\xA0\xA9\xB0", true, false, 0},
    {"one broken sequence keeps all bytes", "\xC3\xBC \xC3", "\xC3\xBC \xC3", false, false, 0},
    {"overlong form is not utf-8", "\xC3\xBC\xC0\xAF", "\xC3\xBC\xC0\xAF", false, false, 0},
    {"surrogate is not utf-8", "\xC3\xBC\xED\xA0\x80", "\xC3\xBC\xED\xA0\x80", false, false, 0},
    {"utf-8 with line feeds", "a\xC3\xA4\nb\n", "a\xE4\r\nb\r\n", true, false, 0},
};

class Encodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, ReadAsIso8859_1) {
    const EncodingCase& c = GetParam();
    PageText info;
    EXPECT_EQ(prepared(c.saved, &info), c.read);
    EXPECT_EQ(info.utf8, c.utf8);
    EXPECT_EQ(info.byte_order_mark, c.bom);
    EXPECT_EQ(info.replaced.size(), c.replaced);
}

INSTANTIATE_TEST_SUITE_P(Pages, Encodings, ::testing::ValuesIn(ENCODING_CASES),
                         [](const ::testing::TestParamInfo<EncodingCase>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name)) name += isalnum(uint8_t(c)) ? c : '_';
                             return name;
                         });

TEST(Encodings, ReplacedCharactersAreFoundWhereTheyStand) {
    PageText info;
    EXPECT_EQ(prepared("ab\xE2\x80\xA6" "c\xE2\x82\xAC", &info), "ab...c?");
    // Stops the test here if the count is wrong, since the lines below index both entries.
    ASSERT_EQ(info.replaced.size(), 2u);
    EXPECT_EQ(info.replaced[0].offset, 2);
    EXPECT_EQ(info.replaced[0].code_point, 0x2026u);
    // Offsets count bytes from 0: "ab" fills 0 and 1, the ellipsis 2 to 4, "c" 5. The ellipsis
    // takes three bytes both as saved and as read, so 6 holds in either text.
    EXPECT_EQ(info.replaced[1].offset, 6);
    EXPECT_EQ(info.replaced[1].code_point, 0x20ACu);
}

// Link addresses and picture names are converted with the page, so a link
// written in UTF-8 names the same file as one written in ISO 8859-1.
TEST(Encodings, NamesInTagsAreConvertedToo) {
    Screen screen;
    setup_screen(screen);
    parse_text(screen, prepared("<html><body><a href=\"b\xC3\xBC" "cher.htm\">x</a></body>"));
    // The buttons fill the first SCREEN_BUTTONS entries, so the page's first link stands at
    // exactly that index.
    ASSERT_GT(screen.targets().size(), size_t(SCREEN_BUTTONS));
    EXPECT_EQ(screen.targets()[SCREEN_BUTTONS].address, "b\xFC" "cher.htm");
}

// ---------------------------------------------------------------------------
// Page starts
// ---------------------------------------------------------------------------

struct StartCase {
    const char* name;
    std::string page;
    // Byte offset of the marker in the page as saved, with everything before it counted.
    int32_t start;  // -1: plain text
};

// In "everything" the mark takes 3 bytes, the blank and CR LF 3, the doctype 15 and the blanks and
// line end after it 4, which gives 25. Only a byte-order mark, white space and a single doctype
// may precede the marker, and "<html" must be followed by ">" or a blank; a tab there makes the
// page plain text.
const StartCase START_CASES[] = {
    {"marker", "<HTML><body>x", 0},
    {"marker in lower case", "<html><body>x", 0},
    {"marker with attributes", "<html lang=\"en\"><body>x", 0},
    {"byte-order mark", "\xEF\xBB\xBF<html><body>x", 3},
    {"blank line first", "\r\n<html><body>x", 2},
    {"blanks and tabs first", " \t <HtMl><body>x", 3},
    {"doctype", "<!DOCTYPE html><html><body>x", 15},
    {"doctype in lower case on its own line", "<!doctype html>\r\n<html lang=en><body>x", 17},
    {"old doctype", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<HTML><body>x", 50},
    {"everything", "\xEF\xBB\xBF \r\n<!DOCTYPE html> \r\n <html ><body>x", 25},
    {"text first", "x<html><body>x", -1},
    {"other tag first", "<body><html>x", -1},
    {"longer tag name", "<htmlx><body>x", -1},
    {"marker and a tab", "<html\tlang=en><body>x", -1},
    {"marker cut off", "<html", -1},
    {"doctype without end", "<!DOCTYPE html <html><body>x", -1},
    {"two doctypes", "<!DOCTYPE html><!DOCTYPE html><html><body>x", -1},
    {"comment first", "<!-- made by hand --><html><body>x", -1},
    {"empty file", "", -1},
};

class PageStarts : public ::testing::TestWithParam<StartCase> {};

TEST_P(PageStarts, MarkupOrPlainText) {
    const StartCase& c = GetParam();
    FileBuffer file;
    file.assign(reinterpret_cast<const uint8_t*>(c.page.data()), c.page.size());
    EXPECT_EQ(markup_start(file), c.start);
    Screen screen;
    setup_screen(screen);
    // A title set beforehand tells the two ways apart: markup without a title tag leaves it alone,
    // plain text replaces it.
    screen.page_to_fill().title = "Before";
    parse_text(screen, c.page);
    if (c.start >= 0) {
        // The parser begins at the marker: only the body's "x" is stored.
        EXPECT_EQ(dump_cells(screen), "x");
        EXPECT_EQ(screen.page().title, "Before");
    } else {
        EXPECT_EQ(screen.page().title, "page.htm");
        // The empty file has no cells to check here, so its title alone shows that it was taken as
        // plain text.
        for (const CharCell& cell : screen.page().chars) EXPECT_EQ(cell.style, STYLE_PRE | STYLE_TT);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageStarts, ::testing::ValuesIn(START_CASES),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             std::string name;
                             for (char c : std::string(info.param.name)) name += isalnum(uint8_t(c)) ? c : '_';
                             return name;
                         });

// ---------------------------------------------------------------------------
// Through load_page, from files on disk
// ---------------------------------------------------------------------------

class SavedPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(change_directory(dir.path()));
        setup_screen(screen);
    }
    TempDir dir;
    // Members are built before SetUp changes the directory and destroyed in reverse order, so the
    // guard goes while dir still exists. Keep it declared after dir.
    WorkingDirectoryGuard guard;
    Screen screen;
};

TEST_F(SavedPages, ALinuxPageShowsLikeTheSameWindowsPage) {
    dir.write("windows.htm",
              "<HTML><TITLE>Gr\xFC\xDF" "e</TITLE><BODY>one\r\ntwo<PRE>a\r\nb</PRE>\r\n</BODY></HTML>\r\n");
    dir.write("linux.htm",
              "\xEF\xBB\xBF<!DOCTYPE html>\n<html lang=\"de\">\n<title>Gr\xC3\xBC\xC3\x9F" "e</title><body>one\n"
              "two<pre>a\nb</pre>\n</body></html>\n");
    ASSERT_EQ(load_page(screen, "windows.htm", nullptr), 0);
    // Taken before the second load, which fills the same screen. Source lines are left out of the
    // comparison because the Linux file has two more of them, for the doctype and the html tag.
    std::string windows = dump_cells(screen) + " / " + dump_lines(screen) + " / " + screen.page().title;
    ASSERT_EQ(load_page(screen, "linux.htm", nullptr), 0);
    std::string linux_page = dump_cells(screen) + " / " + dump_lines(screen) + " / " + screen.page().title;
    EXPECT_EQ(linux_page, windows);
    // Equal strings alone would not show that the umlauts are right, so the title is also compared
    // with its ISO 8859-1 bytes.
    EXPECT_EQ(screen.page().title, "Gr\xFC\xDF" "e");
}

}  // namespace
