// Font pictures: cutting the marker row into cells, loading font files, and
// the process exit of a font that cannot be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image.h"
#include "render/screen.h"
#include "tests/render/render_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// A font picture two rows high whose marker row is `marker` ('W' white, any
// other character black).
void set_marker_row(Font& font, const std::string& marker) {
    int w = int(marker.size());
    fill_picture(font.picture, w, 2, [&](int x, int y) -> Pixel {
        if (y != 0) return 0;
        return marker[size_t(x)] == 'W' ? 0xFFFFFFFFu : 0x00FFFFFEu;
    });
}

// n runs of two white pixels, separated by one black pixel each.
std::string runs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "WW.";
    return s;
}

TEST(CutFontCells, MarkerRowExampleGivesCellsForTheFirstCodes) {
    Font font;
    // Three white, one black, two white, two black, four white; then enough
    // runs for a usable font. The top byte of a marker pixel is ignored.
    set_marker_row(font, "WWW.WW..WWWW." + runs(29));
    ASSERT_EQ(cut_font_cells(font), 0);
    EXPECT_EQ(font.cells[0].start, 0);
    EXPECT_EQ(font.cells[0].width, 3);
    EXPECT_EQ(font.cells[1].start, 4);
    EXPECT_EQ(font.cells[1].width, 2);
    EXPECT_EQ(font.cells[2].start, 8);
    EXPECT_EQ(font.cells[2].width, 4);
    EXPECT_EQ(font.cells[3].start, 13);
    EXPECT_EQ(font.cells[31].width, 2);
    EXPECT_EQ(font.cells[32].width, 0);  // no cell: an empty cell of width 0
}

struct CountCase {
    int runs;
    int result;
    int cells;  // cells with a width after cutting
};

class CutFontCellsCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(CutFontCellsCount, CountsRunsUpTo256) {
    Font font;
    set_marker_row(font, runs(GetParam().runs));
    EXPECT_EQ(cut_font_cells(font), GetParam().result);
    int with_width = 0;
    for (const GlyphCell& cell : font.cells) with_width += cell.width > 0;
    EXPECT_EQ(with_width, GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Runs, CutFontCellsCount,
                         ::testing::Values(CountCase{300, 0, 256}, CountCase{256, 0, 256}, CountCase{32, 0, 32},
                                           CountCase{31, -2, 31}, CountCase{1, -2, 1}));

TEST(CutFontCells, EmptyPictureFails) {
    Font font;
    EXPECT_EQ(cut_font_cells(font), -1);
}

TEST(CutFontCells, RunAtTheEndOfTheRowIsACell) {
    Font font;
    set_marker_row(font, runs(31) + "WWWWW");
    ASSERT_EQ(cut_font_cells(font), 0);
    EXPECT_EQ(font.cells[31].start, 93);
    EXPECT_EQ(font.cells[31].width, 5);
}

// Writes a font picture with `n` two-pixel cells as a PNG.
std::string write_font_file(const TempDir& dir, const std::string& name, int n) {
    Font font;
    set_marker_row(font, runs(n));
    std::string path = dir.file(name);
    EXPECT_EQ(write_png_rgb(path.c_str(), font.picture.pixels, font.picture.width, font.picture.height), 0);
    return path;
}

TEST(BuildFont, LoadsAFontFile) {
    TempDir dir;
    std::string path = write_font_file(dir, "font.png", 40);
    Font font;
    ASSERT_EQ(build_font(font, path.c_str()), 0);
    EXPECT_EQ(font.picture.height, 2);
    EXPECT_EQ(font.cells[39].start, 117);
    EXPECT_EQ(font.cells[39].width, 2);
}

TEST(BuildFont, ReportsLoadAndCellFailures) {
    TempDir dir;
    Font font;
    EXPECT_EQ(build_font(font, dir.file("missing.png").c_str()), PICTURE_CANNOT_OPEN);
    std::string few = write_font_file(dir, "few.png", 31);
    EXPECT_EQ(build_font(font, few.c_str()), -2);
}

TEST(ScreenFonts, LoadFontsLoadsBothFonts) {
    TempDir dir;
    std::string a = write_font_file(dir, "a.png", 32);
    std::string b = write_font_file(dir, "b.png", 50);
    Screen screen;
    ASSERT_EQ(screen.load_fonts(a.c_str(), b.c_str()), FONT_OK);
    EXPECT_EQ(screen.font(0).cells[31].width, 2);
    EXPECT_EQ(screen.font(0).cells[32].width, 0);
    EXPECT_EQ(screen.font(1).cells[49].width, 2);
    EXPECT_EQ(screen.history_index(), -1);
}

// The process goes on: the programs turn the result into their exit code
// (the preview tool's fatal cases check that code and the empty message).
TEST(ScreenFonts, UnusableFontIsReportedByItsResult) {
    TempDir dir;
    std::string good = write_font_file(dir, "good.png", 40);
    std::string few = write_font_file(dir, "few.png", 31);
    std::string missing = dir.file("missing.png");
    Screen screen;
    EXPECT_EQ(screen.load_fonts(missing.c_str(), good.c_str()), PICTURE_CANNOT_OPEN);
    EXPECT_EQ(screen.font(1).cells[0].width, 0) << "the second font is not tried after the first failed";
    EXPECT_EQ(screen.load_fonts(good.c_str(), few.c_str()), -2);
    EXPECT_EQ(screen.font(0).cells[39].width, 2);
    EXPECT_EQ(screen.load_font(2, good.c_str()), FONT_NO_SLOT);
    EXPECT_EQ(screen.load_font(-1, good.c_str()), FONT_NO_SLOT);
}

}  // namespace
