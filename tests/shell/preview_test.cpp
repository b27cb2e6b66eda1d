// The preview tool on a small fixture magazine that the test writes: the
// whole start-up of the reader, the page, scroll and pointer actions, the
// line and target dumps, and the fatal exits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/wait.h>
#endif

#include "image/image.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace {

// The backgrounds have this size, and the rectangles in FIXTURE_SKIN are written for it: they
// reach x 62 and y 46 at most. A change here must be carried into the skin text, the button test
// in write_backgrounds and the golden pictures.
constexpr int FIXTURE_WIDTH = 64;
constexpr int FIXTURE_HEIGHT = 48;

// A font of 256 cells, each 3 columns wide with a separator column, glyph
// height 5: the glyph of code c shows the bits of c, so different letters
// look different in the golden pictures.
void write_font(const std::string& path) {
    Picture font;
    // Each code takes 4 columns, so code c starts at x = c * 4. Of the 6 rows, row 0 carries the
    // cell marks and rows 1 to 5 the glyph.
    font.width = 256 * 4;
    font.height = 6;
    font.allocate(font.width, font.height);
    // The mark row is white over the three glyph columns and black over the separator, x % 4 == 3.
    for (int x = 0; x < font.width; ++x) font.pixels[x] = (x % 4 == 3) ? 0x000000 : 0xFFFFFF;
    for (int code = 0; code < 256; ++code) {
        for (int row = 1; row < 6; ++row) {
            for (int col = 0; col < 4; ++col) {
                // The 15 glyph cells are counted row by row and take bits 0 to 7 in turn, so all
                // but bit 7 show twice. For 'A' (65, bits 0 and 6) the lit cells are 0, 6, 8 and
                // 14: the first column of rows 1 and 3 and the last column of rows 3 and 5.
                int bit = ((row - 1) * 3 + col) % 8;
                // Codes up to 32, the space among them, stay blank, as does the separator column
                // in every cell.
                bool on = col < 3 && code >= 33 && ((code >> bit) & 1);
                font.pixels[row * font.width + code * 4 + col] = on ? 0xFF : 0x00;
            }
        }
    }
    write_picture_tga(path, font);
}

// Background: a blue gradient; the activated picture is brighter and has
// alpha 0 exactly on the button pixels.
void write_backgrounds(const std::string& dir) {
    Picture normal, active;
    normal.width = active.width = FIXTURE_WIDTH;
    normal.height = active.height = FIXTURE_HEIGHT;
    normal.allocate(FIXTURE_WIDTH, FIXTURE_HEIGHT);
    active.allocate(FIXTURE_WIDTH, FIXTURE_HEIGHT);
    for (int y = 0; y < FIXTURE_HEIGHT; ++y) {
        for (int x = 0; x < FIXTURE_WIDTH; ++x) {
            // Green is at most 47 * 3 = 141 and blue at most 40 + 63 * 2 = 166, so neither runs
            // over into the next byte and the top byte stays 0.
            Pixel base = (uint32_t(y * 3) << 8) | uint32_t(40 + x * 2);
            // Both ends are inclusive, which makes 7 x 7 pixels. They are the B_END rectangle of
            // FIXTURE_SKIN and must move with it.
            bool button = x >= 56 && y >= 40 && x <= 62 && y <= 46;
            normal.pixels[y * FIXTURE_WIDTH + x] = base;
            // Outside the button both pictures have the same colours; only the top byte differs.
            active.pixels[y * FIXTURE_WIDTH + x] = button ? 0x00FFC040 : (0xFF000000u | base);
        }
    }
    write_picture_tga(dir + "/back.tga", normal);
    write_picture_tga(dir + "/act.tga", active);
}

// A 3 x 3 pointer: a cross with its hot spot in the middle (top byte 0xFF),
// transparent corners (0x40).
void write_pointer(const std::string& path) {
    Picture pointer;
    pointer.width = pointer.height = 3;
    pointer.allocate(3, 3);
    // Counted row by row, the odd cells 1, 3, 5 and 7 are the arms of the cross. The even ones are
    // the corners and the middle, so the middle has to be set after this loop.
    for (int i = 0; i < 9; ++i) pointer.pixels[i] = (i % 2 == 1) ? 0x00FF00FF : 0x40000000;
    pointer.pixels[4] = 0xFFFFFFFF;
    write_picture_tga(path, pointer);
}

// The picture names are those SetUp writes into skins/. B_END is the only button given a rectangle
// and a help text, which is why the other buttons in the target dump have an empty last column.
const char* FIXTURE_SKIN =
    "A tiny skin for the preview tests.\n"
    "<S_BACK DEFAULT=back.tga ACTIVATED=act.tga>\n"
    "<S_FONT DEFAULT=font.tga TT=font.tga UNDERLINE=0>\n"
    "<S_COLOR DEFAULT=#FFFFFF LINK=#40FF40 SCROLL=#FF8000 TITLE=#FFFF00 URL=#00FFFF>\n"
    "<S_MOUSE DEFAULT=pointer.tga>\n"
    "<W_TEXT X1=2 Y1=10 X2=50 Y2=38>\n"
    "<W_SCROLL X1=53 Y1=10 X2=56 Y2=38>\n"
    "<W_TITLE X1=2 Y1=2 X2=62 Y2=8 ALIGN=CENTER>\n"
    "<W_URL X1=2 Y1=40 X2=54 Y2=46>\n"
    "<B_END X1=56 Y1=40 X2=62 Y2=46 HELP=\"Quit\">\n";

// The link to two.htm is the only entry this page adds to the target dump, with its ALT text as
// the last column; the NAME anchor does not appear there.
const char* FIXTURE_INDEX =
    "<HTML><TITLE>Home</TITLE><BODY>\r\n"
    "Zinbrel <B>bold</B> <A HREF=\"two.htm\" ALT=\"Two\">next</A><BR>\r\n"
    "<I>slanted</I> <U>under</U> and more words to wrap over lines.<BR>\r\n"
    "<A NAME=\"end\">End</A> of the first page, line after line, line after line.\r\n"
    "</BODY></HTML>\r\n";

const char* FIXTURE_TWO =
    "<HTML><TITLE>Two</TITLE><BODY><CENTER>Second</CENTER><P ALIGN=RIGHT>page<BR>"
    "<A HREF=\"index.htm\">back</A></BODY></HTML>";

// Googletest builds a new object for each test and calls SetUp on it, so a test may delete parts
// of the magazine without harm to the next one.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = dir.path();
        // The seventh line names the skin file and the eighth the data folder; both must agree
        // with the paths written below.
        dir.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n");
        dir.write("skins/fixture.skn", FIXTURE_SKIN);
        write_backgrounds(base + "/skins");
        write_font(base + "/skins/font.tga");
        write_pointer(base + "/skins/pointer.tga");
        dir.write("data/index.htm", FIXTURE_INDEX);
        dir.write("data/two.htm", FIXTURE_TWO);
    }

    // Runs the tool; returns its exit status, with standard output and error
    // kept in out_text and err_text.
    int run(const std::string& arguments) {
        std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
        // Only the program and the two capture files are quoted here. The arguments go to the
        // shell as they are, so callers put their own quotes around paths.
        std::string command = std::string("'") + ZINBREL_RENDER_PATH + "' " + arguments + " >'" + out +
                              "' 2>'" + err + "'";
        int status = std::system(command.c_str());
        out_text = slurp(out);
        err_text = slurp(err);
#if defined(WIFEXITED)
        // On these systems std::system returns a wait status, not the exit code itself. A run that
        // did not exit normally becomes -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
        return status;
#endif
    }

    static std::string slurp(const std::string& path) {
        // Binary mode keeps line ends as the tool wrote them. A file that cannot be opened gives
        // an empty string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ::testing::AssertionResult matches(const std::string& png, const std::string& golden,
                                       GoldenChannels channels = GOLDEN_RGB) {
        Picture picture;
        int result = load_picture(picture, png.c_str());
        if (result != 0) return ::testing::AssertionFailure() << "cannot load " << png << ": " << result;
        // The ids picture holds each id in the lowest byte, while the comparison is given it in
        // the top byte: 0x00000001 becomes 0x01000000. The shift also drops whatever the upper
        // bytes held.
        if (channels == GOLDEN_TARGET_IDS)
            for (int i = 0; i < picture.width * picture.height; ++i) picture.pixels[i] <<= 24;
        return match_golden(golden_path(golden), picture.pixels, picture.width, picture.height, channels);
    }

    TempDir dir;
    std::string base;
    std::string out_text;
    std::string err_text;
};

TEST_F(PreviewTest, FirstPageMatchesGolden) {
    // ASSERT rather than EXPECT, since without a successful run there is no picture to compare;
    // the tool's own error text is then shown.
    ASSERT_EQ(run("'" + base + "' '" + dir.file("index.png") + "'"), 0) << err_text;
    EXPECT_TRUE(matches(dir.file("index.png"), "shell/golden/index.png"));
}

TEST_F(PreviewTest, PageScrollAndPointerMatchGolden) {
    // The point 58,42 lies inside the B_END rectangle, so the pointer is drawn over a button. The
    // ids go to a second picture from the same run.
    std::string args = "--page two.htm --pointer 58,42 --ids '" + dir.file("ids.png") + "' '" + base + "' '" +
                       dir.file("two.png") + "'";
    ASSERT_EQ(run(args), 0) << err_text;
    EXPECT_TRUE(matches(dir.file("two.png"), "shell/golden/two_pointer.png"));
    EXPECT_TRUE(matches(dir.file("ids.png"), "shell/golden/two_ids.png", GOLDEN_TARGET_IDS));
}

TEST_F(PreviewTest, ScrolledFirstPageMatchesGolden) {
    ASSERT_EQ(run("--scroll 12 '" + base + "' '" + dir.file("scrolled.png") + "'"), 0) << err_text;
    EXPECT_TRUE(matches(dir.file("scrolled.png"), "shell/golden/index_scrolled.png"));
}

TEST_F(PreviewTest, TargetsListButtonsThenLinks) {
    ASSERT_EQ(run("--targets '" + base + "' '" + dir.file("t.png") + "'"), 0) << err_text;
    // The first column counts from 1 through the buttons and then on through the links, so the
    // page's only link is 12 after 11 buttons. Rows with no help text still end in a space.
    const char* expected =
        "1 3 B_END Quit\n"
        "2 3 B_HELP \n"
        "3 3 B_LINE_PREV \n"
        "4 3 B_LINE_NEXT \n"
        "5 3 B_PAGE_PREV \n"
        "6 3 B_PAGE_NEXT \n"
        "7 3 B_HISTORY_PREV \n"
        "8 3 B_HISTORY_NEXT \n"
        "9 3 B_M_PLAY \n"
        "10 3 B_M_NEXT \n"
        "11 3 B_M_CD \n"
        "12 1 two.htm Two\n";
    EXPECT_EQ(out_text, expected);
}

TEST_F(PreviewTest, LinesOfSecondPage) {
    ASSERT_EQ(run("--page two.htm --lines '" + base + "' '" + dir.file("l.png") + "'"), 0) << err_text;
    // The whole output is compared, so a change to FIXTURE_TWO, the font or the text window can
    // require new numbers here.
    EXPECT_EQ(out_text, "0 1 0 0 0.00 -\n"
                        "1 7 4 14 0.00 -\n"
                        "7 11 9 25 0.00 -\n"
                        "12 16 14 0 0.00 -\n");
}

struct FatalCase {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    const char* damage;  // what the test breaks in the fixture
    int exit_code;
    const char* message;  // expected on standard error, or "" for none
};

// PreviewTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PreviewFatalTest : public PreviewTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(PreviewFatalTest, ExitsWithTheReadersCode) {
    const FatalCase& c = GetParam();
    std::string damage = c.damage;
    // The strings must match the table below exactly. Anything not listed, "no index" included,
    // falls through to data/index.htm.
    const char* victim = damage == "no skins"        ? "skins"
                         : damage == "no background" ? "skins/back.tga"
                         : damage == "no activated"  ? "skins/act.tga"
                         : damage == "no pointer"    ? "skins/pointer.tga"
                         : damage == "no font"       ? "skins/font.tga"
                         : damage == "no data"       ? "data"
                                                     : "data/index.htm";
    // Removes a single file as well as a whole folder, and does not fail if the path is absent; a
    // wrong path would show up as an unexpected exit code below.
    std::filesystem::remove_all(base + "/" + victim);
    EXPECT_EQ(run("'" + base + "' '" + dir.file("x.png") + "'"), c.exit_code);
    if (*c.message) EXPECT_NE(err_text.find(c.message), std::string::npos) << err_text;
    EXPECT_FALSE(std::ifstream(dir.file("x.png")).good()) << "no picture after a fatal error";
}

// The messages are searched for as parts of standard error. The "!" in the background case
// matters: it tells that message from the activated one, which goes on with "(with activated
// buttons)".
INSTANTIATE_TEST_SUITE_P(
    Fatal, PreviewFatalTest,
    ::testing::Values(FatalCase{"skins", "no skins", 1, "Error: Skin directory (\"skins\") not found!"},
                      FatalCase{"background", "no background", 1, "Error: Cannot load background image!"},
                      FatalCase{"activated", "no activated", 1,
                                "Error: Cannot load background image (with activated buttons)"},
                      FatalCase{"pointer", "no pointer", 2, ""}, FatalCase{"font", "no font", 1, ""},
                      FatalCase{"data", "no data", 1, "Error: Cannot find data directory"},
                      FatalCase{"index", "no index", 4, "Error: Cannot load \"index.htm\""}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, MissingSettingsFileWarnsAndUsesDefaults) {
    std::remove((base + "/zinbrel.ini").c_str());
    // The defaults name "psychedelic.skn", which this fixture does not have:
    // start-up then stops at the background.
    EXPECT_EQ(run("'" + base + "' '" + dir.file("x.png") + "'"), 1);
    // Exit code 1 is shared by several start-up failures, so this text is what shows that the
    // missing settings file was noticed and start-up went on past it.
    EXPECT_NE(err_text.find("Error: Cannot open config file, using default values..."), std::string::npos);
}

}  // namespace
