// draw_page restores the text window band by band just ahead of the lines
// and finds the first line by a binary search. Both must give exactly the
// pixels of the plain order: the whole window restored first, the first line
// found by walking the tops from line 0, then every visible line drawn in
// turn. Pages here have lines that reach into the next ones (tall pictures,
// underlines far below or above their glyphs), equal tops and scroll
// positions on and between tops.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/screen.h"
#include "tests/render/render_fixture.h"
#include "tests/support/page_cells.h"
#include "tests/support/screen_window.h"

namespace {

constexpr int32_t FRAME_WIDTH = 96;  // 96 x 72

struct OrderCase {
    const char* name;
    std::vector<int32_t> tops;  // one line per top
    int32_t underline_offset;
    int32_t picture_height;  // of slot 3, drawn at the start of every third line; 0 for none
    float scroll_pos;
};

// Coverage with full, partial and empty pixels in every glyph.
uint8_t patterned(int code, int c, int r) {
    uint32_t v = uint32_t(code * 37 + c * 11 + r * 5) % 7;
    return v == 0 ? 255 : v < 3 ? uint8_t(40 * v) : 0;
}

Pixel background(int x, int y) { return 0x00200000u | Pixel(x << 8) | Pixel(y * 3); }

// The plain order, for draw_page's W_TEXT part.
void plain_lines(const Screen& screen_in, Pixel* frame) {
    Screen& screen = const_cast<Screen&>(screen_in);
    screen.clear_window(WINDOW_TEXT, frame);
    const ScreenRect& text = screen.window_rect(WINDOW_TEXT);
    int32_t n = int32_t(screen.page().lines.size());
    int32_t k = 0;
    int32_t y = text.y1;
    if (screen.scroll_position() > 0.0f && n > 0) {
        while (k + 1 <= n - 2 && float(screen.page().lines[k + 1].top) < screen.scroll_position()) ++k;
        y = int32_t(float(text.y1) - (screen.scroll_position() - float(screen.page().lines[k].top)));
    }
    while (y < text.y2 && k < n) {
        const LineRecord& line = screen.page().lines[k];
        float x = float(line.indent + text.x1);
        for (int32_t i = line.first; i < line.end; ++i) {
            const CharCell& cell = screen.page().chars[size_t(i)];
            bool picture = (cell.style & STYLE_PICTURE) != 0;
            if (cell.code < 32 && !picture) continue;
            float extra = cell.code == 32 && !picture ? line.space_extra + 1.0f : 1.0f;
            x += screen.draw_glyph(cell.code, WINDOW_TEXT, int32_t(x), y, cell_look(screen.page(), i).colour, cell.style,
                                   cell_look(screen.page(), i).target, extra, frame)
                     .advance;
        }
        if (k + 1 >= n) break;
        y += screen.page().lines[k + 1].top - line.top;
        ++k;
    }
}

// draw_page at the screen's scroll position gives, left of the scroll bar
// (x >= 90, not part of the plain order), the pixels of plain_lines.
void expect_plain_order(Screen& screen) {
    float scroll_pos = screen.scroll_position();
    GuardedFrame drawn(0x11111111u), expected(0x11111111u);
    screen.draw_page(drawn.data());
    ASSERT_FLOAT_EQ(screen.scroll_position(), scroll_pos) << "the case must not be clamped";
    plain_lines(screen, expected.data());
    ASSERT_TRUE(drawn.guard_intact());
    for (int32_t y = 0; y < ScreenHeight; ++y)
        for (int32_t x = 0; x < 90; ++x) ASSERT_EQ(drawn.at(x, y), expected.at(x, y)) << "pixel " << x << ", " << y;
}

// Both fonts and both backgrounds of the cases, for a frame FRAME_WIDTH wide.
void prepare_screen(Screen& screen) {
    set_built_font(screen, 0, [&](Font& f) { build_test_font(f, 9, [](int code) { return 3 + code % 3; }, patterned); });
    set_built_font(screen, 1, [&](Font& f) { build_test_font(f, 12, [](int) { return 4; }, patterned); });
    fill_background(screen, 0, FRAME_WIDTH, ScreenHeight, background);
    fill_background(screen, 1, FRAME_WIDTH, ScreenHeight, [](int, int) { return 0xFF000000u; });
}

class TextViewOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TextViewOrder, GivesThePixelsOfThePlainOrder) {
    const OrderCase& c = GetParam();
    set_screen_size(FRAME_WIDTH);
    Screen screen;
    prepare_screen(screen);
    if (c.picture_height > 0)
        fill_picture(screen.page_to_fill().pictures[3], 5, c.picture_height, [](int x, int y) { return 0x00AA0000u | Pixel(x * 40 + y); });
    screen.set_window(WINDOW_TEXT, 4, 6, 80, 60, 0);
    screen.set_window(WINDOW_SCROLL, 90, 0, 95, 71, 0);
    screen.set_underline_offset(c.underline_offset);
    for (size_t i = 0; i < c.tops.size(); ++i) {
        LineRecord line;
        line.first = int32_t(screen.page().chars.size());
        line.top = c.tops[i];
        if (c.picture_height > 0 && i % 3 == 0) screen.page_to_fill().append_cell(0, 0, CharCell{3, STYLE_PICTURE});
        for (int j = 0; j < 14; ++j) {
            uint8_t style = uint8_t((i + j) % 4 == 0 ? STYLE_UNDERLINE : (i + j) % 4 == 1 ? STYLE_TT : 0);
            if (j % 5 == 4) style = uint8_t(style | STYLE_ITALIC);
            screen.page_to_fill().append_cell(0x00E0C0A0u, uint8_t(j % 3 == 0 ? i + 1 : 0),
                               CharCell{uint8_t(j % 6 == 5 ? ' ' : 'A' + (i * 7 + j) % 26), style});
        }
        line.end = int32_t(screen.page().chars.size());
        screen.page_to_fill().lines.push_back(line);
    }
    screen.scroll_to_position(c.scroll_pos);

    expect_plain_order(screen);
}

// Lines whose cells mix every style with plain ones, run across the
// window's right edge and the frame's right and bottom edges, start left of
// the window, and widen their spaces by fractions: the glyphs the text view
// draws from the fonts' ink must give the pixels draw_glyph gives, cell by
// cell.
struct EdgeCase {
    const char* name;
    int32_t x1, y1, x2, y2;  // W_TEXT, set by hand
    float scroll_pos;
};

class TextViewEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(TextViewEdges, DirectGlyphsGiveThePixelsOfDrawGlyph) {
    const EdgeCase& c = GetParam();
    set_screen_size(FRAME_WIDTH);
    Screen screen;
    prepare_screen(screen);
    with_frame_reaching(c.x2, c.y2, [&] { screen.set_window(WINDOW_TEXT, c.x1, c.y1, c.x2, c.y2, 0); });
    screen.set_window(WINDOW_SCROLL, 90, 0, 95, 71, 0);
    screen.set_underline_offset(1);
    const uint8_t styles[] = {0, 0, STYLE_BOLD, 0, STYLE_ITALIC, STYLE_TT, 0, STYLE_UNDERLINE, 0,
                              STYLE_BOLD | STYLE_ITALIC, STYLE_TT | STYLE_BOLD, 0, 0x08};
    for (int i = 0; i < 16; ++i) {
        LineRecord line;
        line.first = int32_t(screen.page().chars.size());
        line.top = i * 10;
        line.indent = (i % 4) * 9 - 8;
        line.space_extra = float(i % 3) * 0.375f;
        for (int j = 0; j < 30; ++j) {
            uint8_t style = styles[(i * 5 + j) % 13];
            uint32_t colour = j % 7 < 3 ? 0x00E0C0A0u : 0x00103050u;
            uint8_t target = j % 5 == 2 ? uint8_t(i + 1) : 0;
            uint8_t code = j % 4 == 3 ? ' ' : uint8_t('A' + (i * 7 + j) % 26);
            screen.page_to_fill().append_cell(colour, target, CharCell{code, style});
        }
        line.end = int32_t(screen.page().chars.size());
        screen.page_to_fill().lines.push_back(line);
    }
    screen.scroll_to_position(c.scroll_pos);

    expect_plain_order(screen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextViewEdges,
    ::testing::Values(EdgeCase{"inside_the_frame", 4, 6, 60, 50, 0.0f},
                      EdgeCase{"scrolled_between_tops", 4, 6, 60, 50, 13.5f},
                      EdgeCase{"right_edge_57", 4, 6, 57, 50, 0.0f},
                      EdgeCase{"right_edge_58", 4, 6, 58, 50, 0.0f},
                      EdgeCase{"right_edge_59", 4, 6, 59, 50, 0.0f},
                      EdgeCase{"right_edge_61", 4, 6, 61, 50, 0.0f},
                      EdgeCase{"to_the_frame_edges", 0, 0, 95, 72, 0.0f},
                      EdgeCase{"past_the_frame_edges", 2, 3, 120, 90, 7.0f}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

std::vector<int32_t> tops_every(int32_t step, int count) {
    std::vector<int32_t> tops;
    for (int i = 0; i < count; ++i) tops.push_back(i * step);
    return tops;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextViewOrder,
    ::testing::Values(OrderCase{"plain_lines", tops_every(11, 20), 0, 0, 0.0f},
                      OrderCase{"between_tops", tops_every(11, 20), 0, 0, 37.5f},
                      OrderCase{"on_a_top", tops_every(11, 20), 0, 0, 44.0f},
                      OrderCase{"underline_far_below", tops_every(11, 20), 9, 0, 12.25f},
                      OrderCase{"underline_above_the_glyph", tops_every(11, 20), -14, 0, 12.25f},
                      OrderCase{"tall_pictures", tops_every(11, 20), 0, 30, 20.0f},
                      OrderCase{"lines_closer_than_glyphs", tops_every(4, 40), 2, 0, 9.5f},
                      OrderCase{"equal_tops", {0, 11, 11, 11, 22, 22, 33, 44, 55, 66, 77, 88, 99}, 0, 0, 11.0f},
                      OrderCase{"equal_tops_after", {0, 11, 11, 11, 22, 22, 33, 44, 55, 66, 77, 88, 99}, 0, 0,
                                11.5f},
                      OrderCase{"two_lines_searched", {0, 10, 80}, 0, 0, 25.0f}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}  // namespace
