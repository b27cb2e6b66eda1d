// The preview tool on a small fixture magazine that the test writes: the
// whole start-up of the reader, the page, scroll and pointer actions, the
// line and target dumps, and the fatal exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/wait.h>
#endif

#include "base/exit_codes.h"
#include "image/image.h"
#include "tests/support/fixture_magazine.h"
#include "tests/support/golden.h"
#include "tests/support/temp_dir.h"

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = dir.path();
        write_fixture_magazine(dir);
    }

    // Runs the tool; returns its exit status, with standard output and error
    // kept in out_text and err_text.
    // With `memory_kib`, the tool runs with that much address space.
    int run(const std::string& arguments, long memory_kib = 0) {
        std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
        std::string command = std::string("'") + ZINBREL_RENDER_PATH + "' " + arguments + " >'" + out +
                              "' 2>'" + err + "'";
        if (memory_kib > 0) command = "ulimit -v " + std::to_string(memory_kib) + " && exec " + command;
        int status = std::system(command.c_str());
        out_text = slurp(out);
        err_text = slurp(err);
#if defined(WIFEXITED)
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
        return status;
#endif
    }

    static std::string slurp(const std::string& path) {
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
    ASSERT_EQ(run("'" + base + "' '" + dir.file("index.png") + "'"), 0) << err_text;
    EXPECT_TRUE(matches(dir.file("index.png"), "authoring/golden/index.png"));
}

TEST_F(PreviewTest, PageScrollAndPointerMatchGolden) {
    std::string args = "--page two.htm --pointer 58,42 --ids '" + dir.file("ids.png") + "' '" + base + "' '" +
                       dir.file("two.png") + "'";
    ASSERT_EQ(run(args), 0) << err_text;
    EXPECT_TRUE(matches(dir.file("two.png"), "authoring/golden/two_pointer.png"));
    EXPECT_TRUE(matches(dir.file("ids.png"), "authoring/golden/two_ids.png", GOLDEN_TARGET_IDS));
}

TEST_F(PreviewTest, ScrolledFirstPageMatchesGolden) {
    ASSERT_EQ(run("--scroll 12 '" + base + "' '" + dir.file("scrolled.png") + "'"), 0) << err_text;
    EXPECT_TRUE(matches(dir.file("scrolled.png"), "authoring/golden/index_scrolled.png"));
}

// The first page saved as an editor on Linux saves it (a byte-order mark, a
// DOCTYPE, line feeds alone) shows pixel for pixel as the Windows-made page
// of the golden picture.
TEST_F(PreviewTest, FirstPageSavedOnLinuxMatchesGolden) {
    std::string page = slurp(base + "/data/index.htm");
    std::string linux_page = "\xEF\xBB\xBF<!DOCTYPE html>\n";
    for (size_t k = 0; k < page.size(); ++k)
        if (!(page[k] == '\r' && k + 1 < page.size() && page[k + 1] == '\n')) linux_page += page[k];
    ASSERT_NE(linux_page.find("\n"), std::string::npos);
    ASSERT_EQ(linux_page.find("\r"), std::string::npos);
    dir.write("data/index.htm", linux_page);
    ASSERT_EQ(run("'" + base + "' '" + dir.file("linux.png") + "'"), 0) << err_text;
    EXPECT_TRUE(matches(dir.file("linux.png"), "authoring/golden/index.png"));
}

TEST_F(PreviewTest, TargetsListButtonsThenLinks) {
    ASSERT_EQ(run("--targets '" + base + "' '" + dir.file("t.png") + "'"), 0) << err_text;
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
    // CENTER first gives an empty source line 0; "Second" (6 cells of advance
    // 4) centred in 48 pixels gets (48 - 24) / 2 = 12; the right-aligned lines
    // get 48 - 16 - 1 = 31.
    EXPECT_EQ(out_text, "0 0 0 0 0.00 -\n"
                        "0 6 5 12 0.00 -\n"
                        "6 10 10 31 0.00 -\n"
                        "10 14 15 31 0.00 -\n");
}

// Printed text alone: without OUT.png the tool prints byte for byte what it
// prints beside the picture, and writes no file.
struct TextAloneCase {
    const char* name;
    const char* options;
};

class PreviewTextAloneTest : public PreviewTest, public ::testing::WithParamInterface<TextAloneCase> {
protected:
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) names.insert(entry.path());
        return names;
    }
};

TEST_P(PreviewTextAloneTest, PrintsWhatItPrintsBesideThePicture) {
    const std::string options = GetParam().options;
    ASSERT_EQ(run(options + " '" + base + "' '" + dir.file("beside.png") + "'"), 0) << err_text;
    const std::string beside = out_text;
    ASSERT_FALSE(beside.empty());
    const std::set<std::string> before = files();
    ASSERT_EQ(run(options + " '" + base + "'"), 0) << err_text;
    EXPECT_EQ(out_text, beside);
    EXPECT_EQ(err_text, "");
    EXPECT_EQ(files(), before) << "a file was written without OUT.png";
}

INSTANTIATE_TEST_SUITE_P(
    Options, PreviewTextAloneTest,
    ::testing::Values(TextAloneCase{"lines", "--lines"}, TextAloneCase{"targets", "--targets"},
                      TextAloneCase{"both_of_the_second_page", "--page two.htm --lines --targets"},
                      TextAloneCase{"scrolled_under_the_pointer", "--scroll 12 --pointer 58,42 --targets --lines"}),
    [](const ::testing::TestParamInfo<TextAloneCase>& info) { return std::string(info.param.name); });

// Printed text alone fails as the picture does: a first page or a --page
// that does not load ends with status 4 and the same message.
TEST_F(PreviewTest, TextAloneFailsAsThePictureDoes) {
    EXPECT_EQ(run("--lines --page missing.htm '" + base + "'"), 4);
    EXPECT_NE(err_text.find("zinbrel-render: cannot load page missing.htm"), std::string::npos) << err_text;
    EXPECT_EQ(out_text, "");
    std::ofstream(base + "/data/index.htm", std::ios::binary | std::ios::trunc).flush();
    EXPECT_EQ(run("--targets '" + base + "'"), 4);
    EXPECT_NE(err_text.find("Error: Cannot load \"index.htm\""), std::string::npos) << err_text;
}

// --ids still writes the ids picture it names, the same as beside OUT.png.
TEST_F(PreviewTest, IdsWithoutThePictureAreTheIdsBesideIt) {
    const std::string options = "--page two.htm --pointer 58,42 --lines --ids ";
    ASSERT_EQ(run(options + "'" + dir.file("ids_beside.png") + "' '" + base + "' '" + dir.file("two.png") + "'"), 0)
        << err_text;
    ASSERT_EQ(run(options + "'" + dir.file("ids_alone.png") + "' '" + base + "'"), 0) << err_text;
    EXPECT_EQ(slurp(dir.file("ids_alone.png")), slurp(dir.file("ids_beside.png")));
    EXPECT_TRUE(matches(dir.file("ids_alone.png"), "authoring/golden/two_ids.png", GOLDEN_TARGET_IDS));
}

// Without --pointer, --ids or --all the tool decodes the activated picture
// only where a window meets a button (the button's normal look is stamped
// over the window's text there); either way the picture is the one a run
// with --ids, which decodes it, writes.
struct PressedLookCase {
    const char* name;
    const char* skin_from;  // a line of the fixture skin replaced, or ""
    const char* skin_to;
    const char* settings;   // zinbrel.ini, or "" for the fixture's
    const char* arguments;
};

class PreviewPressedLookTest : public PreviewTest, public ::testing::WithParamInterface<PressedLookCase> {};

TEST_P(PreviewPressedLookTest, PictureIsTheSameAsWithIds) {
    const PressedLookCase& c = GetParam();
    if (*c.skin_from) {
        std::string skin = slurp(base + "/skins/fixture.skn");
        size_t at = skin.find(c.skin_from);
        ASSERT_NE(at, std::string::npos);
        skin.replace(at, std::string(c.skin_from).size(), c.skin_to);
        dir.write("skins/fixture.skn", skin);
    }
    if (*c.settings) dir.write("zinbrel.ini", c.settings);
    std::string tail = std::string(c.arguments) + " '" + base + "' '";
    ASSERT_EQ(run("--ids '" + dir.file("ids.png") + "' " + tail + dir.file("with.png") + "'"), 0) << err_text;
    ASSERT_EQ(run(tail + dir.file("without.png") + "'"), 0) << err_text;
    std::string with = slurp(dir.file("with.png")), without = slurp(dir.file("without.png"));
    ASSERT_FALSE(with.empty());
    EXPECT_TRUE(with == without);
}

INSTANTIATE_TEST_SUITE_P(
    Skins, PreviewPressedLookTest,
    ::testing::Values(
        PressedLookCase{"apart", "", "", "", ""},
        PressedLookCase{"apart_second_page", "", "", "", "--page two.htm --scroll 3"},
        PressedLookCase{"title_over_the_button", "<W_TITLE X1=2 Y1=2 X2=62 Y2=8 ALIGN=CENTER>",
                        "<W_TITLE X1=2 Y1=40 X2=62 Y2=46 ALIGN=RIGHT>", "", ""},
        PressedLookCase{"text_over_the_button", "<W_TEXT X1=2 Y1=10 X2=50 Y2=38>", "<W_TEXT X1=2 Y1=10 X2=62 Y2=47>",
                        "", ""},
        PressedLookCase{"scaled_title_over_the_button", "<W_TITLE X1=2 Y1=2 X2=62 Y2=8 ALIGN=CENTER>",
                        "<W_TITLE X1=2 Y1=40 X2=62 Y2=46 ALIGN=RIGHT>",
                        "0\r\n200\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n", ""},
        PressedLookCase{"scaled_apart", "", "", "0\r\n200\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n",
                        ""}),
    [](const ::testing::TestParamInfo<PressedLookCase>& info) { return std::string(info.param.name); });

struct FatalCase {
    const char* name;
    const char* damage;  // what the test breaks in the fixture
    int exit_code;
    const char* message;  // expected on standard error, or "" for none
};

class PreviewFatalTest : public PreviewTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(PreviewFatalTest, ExitsWithTheReadersCode) {
    const FatalCase& c = GetParam();
    std::string damage = c.damage;
    const char* victim = damage == "no skins"        ? "skins"
                         : damage == "no skin file"  ? "skins/fixture.skn"
                         : damage == "no background" ? "skins/back.tga"
                         : damage == "no activated"  ? "skins/act.tga"
                         : damage == "no pointer"    ? "skins/pointer.tga"
                         : damage == "no font"       ? "skins/font.tga"
                         : damage == "no data"       ? "data"
                                                     : "data/index.htm";
    std::filesystem::remove_all(base + "/" + victim);
    if (damage == "empty index") std::ofstream(base + "/" + victim, std::ios::binary).flush();
    EXPECT_EQ(run("'" + base + "' '" + dir.file("x.png") + "'"), c.exit_code);
    if (*c.message) {
        EXPECT_NE(err_text.find(c.message), std::string::npos) << err_text;
    }
    EXPECT_FALSE(std::ifstream(dir.file("x.png")).good()) << "no picture after a fatal error";
}

INSTANTIATE_TEST_SUITE_P(
    Fatal, PreviewFatalTest,
    ::testing::Values(FatalCase{"skins", "no skins", 1, "Error: Skin directory (\"skins\") not found!"},
                      FatalCase{"skin_file", "no skin file", 1, "Error: Cannot load skin file \"fixture.skn\""},
                      FatalCase{"background", "no background", 1, "Error: Cannot load background image!"},
                      FatalCase{"activated", "no activated", 1,
                                "Error: Cannot load background image (with activated buttons)"},
                      FatalCase{"pointer", "no pointer", 2, "Error: Cannot load pointer picture \"pointer.tga\""},
                      FatalCase{"font", "no font", 1, "Error: Cannot load font file \"font.tga\""},
                      FatalCase{"data", "no data", 1, "Error: Cannot find data directory"},
                      FatalCase{"index", "no index", 4, "Error: Cannot load \"index.htm\""},
                      FatalCase{"empty_index", "empty index", 4, "Error: Cannot load \"index.htm\""}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

// A page that cannot be loaded is not quietly replaced by index.htm.
struct MissingPageCase {
    const char* name;
    const char* page;
};

class PreviewMissingPageTest : public PreviewTest, public ::testing::WithParamInterface<MissingPageCase> {};

TEST_P(PreviewMissingPageTest, IsAnErrorWithoutAPicture) {
    const MissingPageCase& c = GetParam();
    EXPECT_EQ(run(std::string("--page '") + c.page + "' '" + base + "' '" + dir.file("x.png") + "'"), 4);
    EXPECT_NE(err_text.find(std::string("zinbrel-render: cannot load page ") + c.page), std::string::npos)
        << err_text;
    EXPECT_FALSE(std::ifstream(dir.file("x.png")).good());
}

INSTANTIATE_TEST_SUITE_P(Pages, PreviewMissingPageTest,
                         ::testing::Values(MissingPageCase{"missing_file", "missing.htm"},
                                           MissingPageCase{"missing_directory", "nowhere/two.htm"},
                                           MissingPageCase{"missing_file_with_anchor", "gone.htm#top"}),
                         [](const ::testing::TestParamInfo<MissingPageCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PreviewTest, HelpDescribesTheOutputFormats) {
    EXPECT_EQ(run("--help"), 0);
    for (const char* word : {"--lines", "FIRST END TOP INDENT EXTRA ANCHOR", "--targets", "ID KIND ADDRESS TEXT",
                             "--ids", "255 for the scroll thumb"})
        EXPECT_NE(out_text.find(word), std::string::npos) << word;
}

TEST_F(PreviewTest, MissingSettingsFileWarnsAndUsesDefaults) {
    std::remove((base + "/zinbrel.ini").c_str());
    // The defaults name "psychedelic.skn", which this fixture does not have:
    // start-up then stops at the skin file.
    EXPECT_EQ(run("'" + base + "' '" + dir.file("x.png") + "'"), 1);
    EXPECT_NE(err_text.find("Error: Cannot open config file, using default values..."), std::string::npos);
    EXPECT_NE(err_text.find("Error: Cannot load skin file \"psychedelic.skn\""), std::string::npos) << err_text;
}

// --all: every reachable page as one picture of the text window's width,
// whose rows are what --scroll shows at whole window heights (the last band
// only below the one before), so the stacked page is the page as read.
TEST_F(PreviewTest, AllStacksTheBandsThatScrollingShows) {
    ASSERT_EQ(run("--all '" + dir.file("all") + "' '" + base + "'"), 0) << err_text;
    Picture stacked;
    ASSERT_EQ(load_picture(stacked, dir.file("all/index.png").c_str()), 0);
    const int32_t x1 = 2, y1 = 10, width = 49, window = 29;  // the fixture's text window
    ASSERT_EQ(stacked.width, width);
    ASSERT_GT(stacked.height, window) << "the first page is longer than its window";
    const int32_t range = stacked.height - window;  // the largest scroll position
    for (int32_t top = 0; top < stacked.height; top += window) {
        int32_t scroll = std::min(top, range);
        const std::string band = dir.file("band.png");
        ASSERT_EQ(run("--scroll " + std::to_string(scroll) + " '" + base + "' '" + band + "'"), 0) << err_text;
        Picture frame;
        ASSERT_EQ(load_picture(frame, band.c_str()), 0);
        for (int32_t row = top - scroll; row < window; ++row)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(stacked.pixels[(scroll + row) * width + x], frame.pixels[(y1 + row) * frame.width + x1 + x])
                    << "stacked row " << scroll + row << ", x " << x;
    }
}

// The walk follows page links from index.htm and help.htm, keeps a page's
// folder in its picture's name, leaves out pages outside the data directory
// and missing ones, and writes an index.html naming every picture.
TEST_F(PreviewTest, AllWalksThePageLinksInsideTheDataDirectory) {
    dir.write("data/index.htm", "<HTML><TITLE>Home</TITLE><BODY><A HREF=\"two.htm#x\">two</A> <A "
                                "HREF=\"sub/Three.HTM\">three</A> <A HREF=\"../outside.htm\">out</A> <A "
                                "HREF=\"missing.htm\">gone</A></BODY></HTML>");
    dir.write("data/sub/three.htm", "<HTML><BODY>Three <A HREF=\"../index.htm\">home</A></BODY></HTML>");
    dir.write("data/help.htm", "<HTML><BODY>Help</BODY></HTML>");
    dir.write("outside.htm", "<HTML><BODY>Outside</BODY></HTML>");
    ASSERT_EQ(run("--all '" + dir.file("all") + "' '" + base + "'"), 0) << err_text;
    EXPECT_EQ(out_text, "index.png\nhelp.png\ntwo.png\nsub/three.png\n");
    for (const char* name : {"index.png", "help.png", "two.png", "sub/three.png"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(std::string("all/") + name))) << name;
        EXPECT_NE(slurp(dir.file("all/index.html")).find(std::string("src=\"") + name + "\""), std::string::npos)
            << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("outside.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("all/outside.png")));
}

// An output folder holding links that lead elsewhere (as one inside a
// magazine may): no link found there is written through, the files they
// lead to stay as they were, and the tool ends with EXIT_TOOL_FAILED.
TEST_F(PreviewTest, AllNeverWritesThroughALinkOfTheOutputFolder) {
    dir.write("victim/kept.txt", "kept");
    dir.write("victim.png", "victim");
    dir.write("data/sub/three.htm", "<HTML><BODY>Three</BODY></HTML>");
    dir.write("data/index.htm", "<HTML><BODY><A HREF=\"sub/three.htm\">three</A></BODY></HTML>");
    for (const char* link : {"index.png", "sub/three.png"}) {
        TempDir out;
        std::filesystem::create_directory(out.file("sub"));
        std::string at = out.file(link);
        if (std::string(link) == "sub/three.png") {
            std::filesystem::remove(out.file("sub"));
            std::filesystem::create_directory_symlink(dir.file("victim"), out.file("sub"));
        } else {
            std::filesystem::create_symlink(dir.file("victim.png"), at);
        }
        EXPECT_EQ(run("--all '" + out.path() + "' '" + base + "'"), EXIT_TOOL_FAILED) << link;
        EXPECT_NE(err_text.find(std::string("cannot write ") + out.path() + "/" + link), std::string::npos) << err_text;
        EXPECT_EQ(slurp(dir.file("victim.png")), "victim");
        EXPECT_FALSE(std::filesystem::exists(dir.file("victim/three.png")));
    }
}

TEST_F(PreviewTest, AllCutsAVeryLongPageWithANote) {
    std::string body;
    for (int i = 0; i < 8000; ++i) body += "line<BR>\r\n";
    dir.write("data/index.htm", "<HTML><BODY>\r\n" + body + "</BODY></HTML>");
    ASSERT_EQ(run("--all '" + dir.file("all") + "' '" + base + "'"), 0) << err_text;
    Picture stacked;
    ASSERT_EQ(load_picture(stacked, dir.file("all/index.png").c_str()), 0);
    EXPECT_EQ(stacked.height, 32768);
    EXPECT_NE(err_text.find("index.htm is cut at 32768 rows"), std::string::npos) << err_text;
    EXPECT_NE(slurp(dir.file("all/index.html")).find("(cut at 32768 rows)"), std::string::npos);
}

TEST_F(PreviewTest, AllTakesTheBaseDirectoryAlone) {
    EXPECT_EQ(run("--all '" + dir.file("all") + "' '" + base + "' '" + dir.file("x.png") + "'"), 64);
    EXPECT_NE(err_text.find("--all takes BASE_DIR alone"), std::string::npos) << err_text;
    EXPECT_EQ(run("'" + base + "'"), 64);
    EXPECT_NE(err_text.find("too few arguments"), std::string::npos) << err_text;
}

// AddressSanitizer reserves far more address space than any limit that
// makes a page too large, so the next test cannot run under it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZINBREL_ADDRESS_SPACE_RESERVED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZINBREL_ADDRESS_SPACE_RESERVED 1
#endif

// A first page of 1 GiB with 512 MiB of address space: the tool ends with
// the out-of-memory exit, not with an uncaught std::bad_alloc (134).
TEST_F(PreviewTest, PageTooLargeForMemoryGivesTheOutOfMemoryExit) {
#if defined(ZINBREL_ADDRESS_SPACE_RESERVED)
    GTEST_SKIP() << "the address sanitizer's shadow memory passes any such limit";
#endif
    std::filesystem::resize_file(dir.file("data/index.htm"), uintmax_t(1) << 30);
    EXPECT_EQ(run("'" + base + "' '" + dir.file("index.png") + "'", 512 * 1024), EXIT_OUT_OF_MEMORY) << err_text;
}

}  // namespace
