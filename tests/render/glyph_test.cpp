// Glyph drawing, pixel by pixel on a 40 x 30 frame: measuring, window and
// frame clipping, the italic slant, bold, the gap column, target ids,
// underlines and inline pictures.
#include <gtest/gtest.h>

#include "render/screen.h"
#include "tests/render/render_fixture.h"
#include "tests/support/screen_window.h"

namespace {

constexpr Pixel WHITE = 0x00FFFFFFu;

class GlyphTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_screen_size(40);  // 40 x 30
        screen.set_window(WINDOW_TEXT, 0, 0, 39, 29, 0);
    }
    // Font 0: cells `w` wide (code 65: 7 wide), `h` rows high.
    void font(int h, int w, const CoverageFn& coverage = full_coverage) {
        set_built_font(screen, 0, [&](Font& f) { build_test_font(f, h, [w](int code) { return code == 65 ? 7 : w; }, coverage); });
    }
    Screen screen;
};

// ---------------------------------------------------------------------------
// Measuring
// ---------------------------------------------------------------------------

struct MeasureCase {
    uint8_t code;
    uint8_t flags;
    float extra;
    float advance;
    float height;
};

class GlyphMeasure : public GlyphTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(GlyphMeasure, AdvanceAndHeight) {
    font(10, 3);
    // Font 1 has only 40 cells: code 65 has none and measures as width 0.
    set_built_font(screen, 1, [&](Font& f) { build_test_font(f, 6, [](int) { return 2; }, full_coverage, 40); });
    fill_picture(screen.page_to_fill().pictures[65], 5, 4, [](int, int) { return WHITE; });
    const MeasureCase& m = GetParam();
    GlyphSize size = screen.draw_glyph(m.code, 0, -1, -1, WHITE, m.flags, 0, m.extra, nullptr);
    EXPECT_FLOAT_EQ(size.advance, m.advance);
    EXPECT_FLOAT_EQ(size.height, m.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphMeasure,
    ::testing::Values(MeasureCase{65, 0, 1.0f, 8.0f, 9.0f}, MeasureCase{65, STYLE_BOLD, 1.0f, 9.0f, 9.0f},
                      MeasureCase{66, STYLE_ITALIC | STYLE_UNDERLINE, 2.5f, 5.5f, 9.0f},
                      MeasureCase{39, STYLE_TT, 1.0f, 3.0f, 5.0f}, MeasureCase{65, STYLE_TT, 1.0f, 1.0f, 5.0f},
                      MeasureCase{65, STYLE_TT | STYLE_BOLD, 1.0f, 2.0f, 5.0f},
                      MeasureCase{65, STYLE_PICTURE, 1.0f, 5.0f, 4.0f},
                      MeasureCase{255, STYLE_PICTURE, 1.0f, 0.0f, 0.0f}));

TEST_F(GlyphTest, MeasuringChangesNothing) {
    font(10, 3);
    fill_picture(screen.page_to_fill().pictures[1], 5, 4, [](int, int) { return WHITE; });
    GuardedFrame frame(0x11223344u);
    for (uint8_t flags : {uint8_t(0), uint8_t(STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE), STYLE_PICTURE}) {
        screen.draw_glyph(1, 0, -1, 5, WHITE, flags, 9, 1.0f, frame.data());
        screen.draw_glyph(1, 0, 5, 5, WHITE, flags, 9, 1.0f, nullptr);
    }
    EXPECT_EQ(frame.changed(0x11223344u), 0);
}

// ---------------------------------------------------------------------------
// Rows and columns
// ---------------------------------------------------------------------------

// Glyph row r has coverage 255 in column 0 only when r is odd, so rows can be
// told apart; the frame row shows which glyph rows were drawn.
uint8_t odd_rows(int, int c, int r) { return c == 0 && r % 2 == 1 ? 255 : 0; }

TEST_F(GlyphTest, RowsAreClippedToTheWindowWithoutItsBottomRow) {
    font(7, 3, odd_rows);  // glyph rows 0..5
    screen.set_window(WINDOW_TEXT, 0, 10, 39, 20, 0);
    GuardedFrame frame;
    // At y1 - 2 the first two glyph rows are lost: frame rows 10..13 are glyph rows 2..5.
    screen.draw_glyph(1, 0, 5, 8, WHITE, 0, 3, 1.0f, frame.data());
    EXPECT_EQ(frame.at(5, 9), 0u);
    EXPECT_EQ(frame.at(5, 10), 0x03000000u);  // glyph row 2: transparent, id only
    EXPECT_EQ(frame.at(5, 11), 0x03FFFFFFu);  // glyph row 3
    EXPECT_EQ(frame.at(5, 13), 0x03FFFFFFu);  // glyph row 5
    EXPECT_EQ(frame.at(5, 14), 0u);
    // A glyph whose last row falls on y2 = 20 loses that row.
    screen.draw_glyph(1, 0, 20, 15, WHITE, 0, 3, 1.0f, frame.data());
    EXPECT_EQ(frame.at(20, 14), 0u);
    EXPECT_EQ(frame.at(20, 15), 0x03000000u);
    EXPECT_EQ(frame.at(20, 19), 0x03000000u);  // glyph row 4
    EXPECT_EQ(frame.at(20, 20), 0u);            // glyph row 5 on y2
}

TEST_F(GlyphTest, ColumnsAreClippedToTheWindowWithoutItsRightColumn) {
    font(4, 5);
    screen.set_window(WINDOW_TEXT, 10, 0, 20, 29, 0);
    GuardedFrame frame;
    screen.draw_glyph(1, 0, 8, 2, WHITE, 0, 0, 1.0f, frame.data());   // columns 8, 9 cut
    screen.draw_glyph(1, 0, 17, 2, WHITE, 0, 0, 1.0f, frame.data());  // columns 20, 21 cut
    for (int x = 0; x < 40; ++x) {
        bool inside = (x >= 10 && x <= 12) || (x >= 17 && x <= 19);
        EXPECT_EQ(frame.at(x, 2), inside ? WHITE : 0u) << "x = " << x;
    }
}

TEST_F(GlyphTest, ItalicSlantPerRowForASeventeenRowFont) {
    font(17, 1);  // A = 4, B = 4/17
    const int expected[16] = {4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0};
    GuardedFrame frame;
    screen.draw_glyph(1, 0, 10, 5, WHITE, STYLE_ITALIC, 0, 1.0f, frame.data());
    for (int r = 0; r < 16; ++r) {
        for (int x = 8; x < 18; ++x) {
            EXPECT_EQ(frame.at(x, 5 + r) == WHITE, x == 10 + expected[r]) << "row " << r << " x " << x;
        }
    }
    // Clipped at the top, the remaining rows keep their slant.
    GuardedFrame clipped;
    screen.set_window(WINDOW_TEXT, 0, 5, 39, 29, 0);
    screen.draw_glyph(1, 0, 10, 2, WHITE, STYLE_ITALIC, 0, 1.0f, clipped.data());
    for (int r = 3; r < 16; ++r) EXPECT_EQ(clipped.at(10 + expected[r], 2 + r), WHITE) << "row " << r;
}

// ---------------------------------------------------------------------------
// Target ids, bold and the gap column
// ---------------------------------------------------------------------------

uint8_t rounded_corners(int, int c, int r) { return (c == 0 || c == 3) && (r == 0 || r == 3) ? 0 : 255; }

TEST_F(GlyphTest, LinkIdCoversCellBoldColumnAndGapColumn) {
    font(5, 4, rounded_corners);
    GuardedFrame frame;
    screen.draw_glyph(1, 0, 5, 5, WHITE, STYLE_BOLD, 9, 1.0f, frame.data());
    for (int y = 4; y <= 9; ++y) {
        for (int x = 4; x <= 11; ++x) {
            bool covered = y >= 5 && y <= 8 && x >= 5 && x <= 9;
            EXPECT_EQ(frame.at(x, y) >> 24, covered ? 9u : 0u) << x << ", " << y;
        }
    }
    EXPECT_EQ(frame.at(5, 5), 0x09000000u);  // transparent corner: id only
    EXPECT_EQ(frame.at(6, 5), 0x09FFFFFFu);
    EXPECT_EQ(frame.at(9, 5), 0x09000000u);  // the gap column keeps its colour
    EXPECT_EQ(frame.at(9, 6), 0x09FFFFFFu);  // bold column of the last glyph column
}

TEST_F(GlyphTest, BoldBlendsTwiceInColumnOrder) {
    font(2, 2, [](int, int, int) -> uint8_t { return 128; });
    GuardedFrame frame;
    screen.draw_glyph(1, 0, 5, 5, WHITE, STYLE_BOLD, 0, 1.0f, frame.data());
    // Column 6: the bold copy of column 0 (127), then column 1 over it:
    // (255 * 128 + 127 * 127) >> 8 = 190.
    EXPECT_EQ(frame.at(5, 5), 0x007F7F7Fu);
    EXPECT_EQ(frame.at(6, 5), 0x00BEBEBEu);
    EXPECT_EQ(frame.at(7, 5), 0x007F7F7Fu);
    EXPECT_EQ(frame.at(8, 5), 0u);
}

TEST_F(GlyphTest, GapColumnOrsTheIdIntoWhatIsThere) {
    font(2, 2, no_coverage);
    GuardedFrame frame(0x10336699u);
    screen.draw_glyph(1, 0, 5, 5, WHITE, 0, 9, 1.0f, frame.data());
    EXPECT_EQ(frame.at(5, 5), 0x09336699u);  // coverage 0 replaces the id
    EXPECT_EQ(frame.at(7, 5), 0x19336699u);  // the gap column ORs it
    EXPECT_EQ(frame.at(8, 5), 0x10336699u);
}

// ---------------------------------------------------------------------------
// Underline
// ---------------------------------------------------------------------------

struct UnderlineCase {
    int32_t y;
    int32_t offset;
    float extra;
    int32_t row;     // expected underline row, or -1 for none
    int32_t length;  // pixels
};

class GlyphUnderline : public GlyphTest, public ::testing::WithParamInterface<UnderlineCase> {};

// Font 6 rows high: u = y + 6 + offset - 2; the window's rows are 10 .. 20.
TEST_P(GlyphUnderline, DrawnOnlyStrictlyInsideTheWindowRows) {
    font(6, 3, no_coverage);
    screen.set_window(WINDOW_TEXT, 0, 10, 39, 20, 0);
    screen.set_underline_offset(GetParam().offset);
    GuardedFrame frame;
    screen.draw_glyph(1, 0, 5, GetParam().y, 0x00123456u, STYLE_UNDERLINE, 4, GetParam().extra, frame.data());
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            bool on = y == GetParam().row && x >= 5 && x < 5 + GetParam().length;
            Pixel p = on ? frame.at(x, y) : frame.at(x, y) & 0x00FFFFFFu;
            EXPECT_EQ(p, on ? 0x04123456u : 0u) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GlyphUnderline,
                         ::testing::Values(UnderlineCase{10, 0, 1.0f, 14, 4},   // the glyph's last row
                                           UnderlineCase{6, 0, 1.0f, -1, 0},    // u = y1
                                           UnderlineCase{16, 0, 1.0f, -1, 0},   // u = y2
                                           UnderlineCase{15, 0, 1.0f, 19, 4},   // u = y2 - 1
                                           UnderlineCase{10, 2, 1.5f, 16, 5},   // advance 4.5: j = 0..4
                                           UnderlineCase{2, 5, 1.0f, 11, 4}));  // every glyph row clipped

// ---------------------------------------------------------------------------
// Frame edges
// ---------------------------------------------------------------------------

// Italic, bold, the gap column and the underline may pass the window's right
// edge but never the frame's: nothing wraps into the next row and nothing is
// written after the frame.
TEST_F(GlyphTest, StylesAtTheFrameEdgeStayInsideTheFrame) {
    font(9, 5);  // A = 2
    GuardedFrame frame;
    const uint8_t all = STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE;
    screen.draw_glyph(1, 0, 36, 10, WHITE, all, 7, 10.0f, frame.data());
    screen.draw_glyph(1, 0, 38, 26, WHITE, all, 7, 10.0f, frame.data());
    screen.set_underline_offset(40);
    screen.draw_glyph(1, 0, 30, 0, WHITE, all, 7, 10.0f, frame.data());
    EXPECT_TRUE(frame.guard_intact());
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_EQ(frame.at(x, y), 0u) << x << ", " << y;
    }
    EXPECT_EQ(frame.at(39, 10), 0x07FFFFFFu);  // slanted to the last column
    EXPECT_EQ(frame.at(39, 17), 0x07FFFFFFu);  // the underline reaches it too
}

TEST_F(GlyphTest, WindowsPastTheFrameWriteNothingOutsideIt) {
    font(9, 5);
    fill_picture(screen.page_to_fill().pictures[0], 50, 50, [](int, int) { return WHITE; });
    // Set while the frame was larger: a window never starts left of or above
    // the frame, but reaches past its right and bottom edges.
    with_frame_reaching(80, 80, [&] { screen.set_window(WINDOW_TEXT, 0, 0, 80, 80, 0); });
    GuardedFrame frame;
    const uint8_t all = STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE;
    for (int32_t y : {-5, 0, 25, 29}) {
        for (int32_t x : {-6, 0, 35, 39}) {
            screen.draw_glyph(1, 0, x, y, WHITE, all, 7, 3.0f, frame.data());
            screen.draw_glyph(0, 0, x, y, WHITE, STYLE_PICTURE, 7, 1.0f, frame.data());
        }
    }
    EXPECT_TRUE(frame.guard_intact());
}

// ---------------------------------------------------------------------------
// Inline pictures
// ---------------------------------------------------------------------------

TEST_F(GlyphTest, PictureWithAlphaBlendsAndWithoutAlphaPuts) {
    const Pixel row[4] = {0x00FF0000u, 0x80FFFFFFu, 0xFF00FF00u, 0x7F0000FFu};
    fill_picture(screen.page_to_fill().pictures[2], 4, 1, [&](int x, int) { return row[x]; }, true);
    fill_picture(screen.page_to_fill().pictures[3], 4, 1, [&](int x, int) { return row[x]; }, false);
    GuardedFrame frame(0x00000000u);
    screen.draw_glyph(2, 0, 1, 1, 0, STYLE_PICTURE, 0, 1.0f, frame.data());
    screen.draw_glyph(2, 0, 1, 2, 0, STYLE_PICTURE, 5, 1.0f, frame.data());
    screen.draw_glyph(3, 0, 1, 3, 0, STYLE_PICTURE, 5, 1.0f, frame.data());
    EXPECT_EQ(frame.at(1, 1), 0x00000000u);  // alpha 0, id 0: unchanged
    EXPECT_EQ(frame.at(2, 1), 0x007F7F7Fu);
    EXPECT_EQ(frame.at(3, 1), 0x0000FF00u);
    EXPECT_EQ(frame.at(4, 1), 0x0000007Eu);  // (255 * 127) >> 8
    EXPECT_EQ(frame.at(1, 2), 0x05000000u);  // alpha 0 still takes the id
    EXPECT_EQ(frame.at(2, 2), 0x057F7F7Fu);
    EXPECT_EQ(frame.at(1, 3), 0x05FF0000u);  // without alpha the top byte is the id
    EXPECT_EQ(frame.at(2, 3), 0x05FFFFFFu);
    EXPECT_EQ(frame.at(4, 3), 0x050000FFu);
}

TEST_F(GlyphTest, PictureRowsAreClippedAndColumnsReachPastTheWindow) {
    fill_picture(screen.page_to_fill().pictures[4], 20, 4, [](int x, int y) { return Pixel(0x010000u * (y + 1) + x); });
    screen.set_window(WINDOW_TEXT, 5, 5, 15, 15, 0);
    GuardedFrame frame;
    screen.draw_glyph(4, 0, 5, 4, 0, STYLE_PICTURE, 0, 1.0f, frame.data());   // row 0 above y1
    screen.draw_glyph(4, 0, 25, 13, 0, STYLE_PICTURE, 0, 1.0f, frame.data());  // rows 2, 3 on or below y2
    EXPECT_EQ(frame.at(5, 4), 0u);
    EXPECT_EQ(frame.at(5, 5), 0x020000u);
    EXPECT_EQ(frame.at(24, 7), 0x040013u);  // the full width, far past x2 = 15
    EXPECT_EQ(frame.at(5, 8), 0u);
    EXPECT_EQ(frame.at(39, 13), 0x01000Eu);  // cut at the frame's last column
    EXPECT_EQ(frame.at(39, 14), 0x02000Eu);
    EXPECT_EQ(frame.at(39, 15), 0u);
    EXPECT_EQ(frame.at(0, 14), 0u);  // nothing wrapped into the next row
    EXPECT_EQ(frame.at(0, 15), 0u);
    EXPECT_TRUE(frame.guard_intact());
}

}  // namespace
