// draw_glyph against a plain reading of the character rule, pixel by pixel:
// every row with its own slant, the bold blend one column right straight
// after each pixel, the gap column after the row, then the underline. The
// drawing takes shortcuts over the inked pixels of each glyph; on any frame
// content, style, target id and position the result must be the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/screen.h"
#include "tests/render/render_fixture.h"
#include "tests/support/screen_window.h"

namespace {

constexpr int FRAME_WIDTH = 48;  // 48 x 36

// A small deterministic generator, so every case draws the same glyphs.
struct Lcg {
    uint32_t state;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// Coverage of code `code` at (c, r): a mix of 0, 255 and partial values.
uint8_t mixed_coverage(int code, int c, int r) {
    uint32_t v = uint32_t(code * 131 + c * 29 + r * 71) * 2654435761u >> 24;
    if (v < 90) return 0;
    if (v < 170) return 255;
    return uint8_t(v);
}

void put_pixel(Pixel* frame, int32_t x, int32_t y, Pixel value) {
    if (x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight) frame[int64_t(y) * ScreenWidth + x] = value;
}

Pixel* pixel_at(Pixel* frame, int32_t x, int32_t y) {
    if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return nullptr;
    return frame + int64_t(y) * ScreenWidth + x;
}

// The rule itself, written out step by step, with every write outside the
// frame skipped.
void reference_character(const Screen& screen, uint8_t code, const ScreenRect& win, int32_t x, int32_t y,
                         uint32_t colour, uint8_t flags, uint32_t t, float extra, Pixel* frame) {
    if (x == -1) return;  // x = -1 only measures
    const Font& font = screen.font((flags & STYLE_TT) ? 1 : 0);
    int32_t h = font.picture.height;
    int32_t w = font.cells[code].width;
    int32_t s = font.cells[code].start;
    float advance = float(w) + extra + ((flags & STYLE_BOLD) ? 1.0f : 0.0f);
    int32_t skip_top = y < win.y1 ? win.y1 - y : 0;
    int32_t row_end = y + h - 1 < win.y2 ? h - 1 : win.y2 - y;
    int32_t skip_left = x < win.x1 ? win.x1 - x : 0;
    int32_t col_end = x + w < win.x2 ? w : win.x2 - x;
    float a_slant = 0.0f;
    float b_slant = 0.0f;
    if (flags & STYLE_ITALIC) {
        a_slant = float(h / 4);
        b_slant = a_slant / float(h);
    }
    for (int32_t r = 0; r < skip_top; ++r) a_slant -= b_slant;
    for (int32_t r = skip_top; r < row_end; ++r) {
        int32_t o = int32_t(a_slant);
        for (int32_t c = skip_left; c < col_end; ++c) {
            uint32_t a = font.picture.pixels[int64_t(r + 1) * font.picture.width + s + c] & 0xFF;
            if (Pixel* p = pixel_at(frame, x + c + o, y + r)) *p = blend(*p, colour, a, t);
            if (flags & STYLE_BOLD) {
                if (Pixel* p = pixel_at(frame, x + c + o + 1, y + r)) *p = blend(*p, colour, a, t);
            }
        }
        if (Pixel* p = pixel_at(frame, x + w + o, y + r)) *p = or_id(*p, t);
        a_slant -= b_slant;
    }
    if (flags & STYLE_UNDERLINE) {
        int32_t u = y + h + screen.underline_offset() - 2;
        if (win.y1 < u && u < win.y2) {
            for (int32_t j = 0; float(j) < advance; ++j) put_pixel(frame, x + j, u, fill_line(0, colour, t));
        }
    }
}

struct RuleCase {
    int font_height;
    int32_t win_x1, win_y1, win_x2, win_y2;
    int32_t underline_offset;
    bool by_hand = false;  // the window is set while the frame reaches past it
};

class GlyphRule : public ::testing::TestWithParam<RuleCase> {
protected:
    void SetUp() override {
        set_screen_size(FRAME_WIDTH);
        const RuleCase& rc = GetParam();
        set_built_font(screen, 0, [&](Font& f) { build_test_font(f, rc.font_height, [](int code) { return 1 + code % 9; }, mixed_coverage); });
        set_built_font(screen, 1, [&](Font& f) { build_test_font(f, 5, [](int code) { return code % 4; }, mixed_coverage, 200); });
        screen.set_window(WINDOW_TEXT, rc.win_x1, rc.win_y1, rc.win_x2, rc.win_y2, 0);
        if (rc.by_hand)
            with_frame_reaching(rc.win_x2, rc.win_y2, [&] {
                screen.set_window(WINDOW_TEXT, rc.win_x1, rc.win_y1, rc.win_x2, rc.win_y2, 0);
            });
        screen.set_underline_offset(rc.underline_offset);
    }
    Screen screen;
};

// Every style combination and both kinds of target id, at positions inside
// the window, across each of its edges and across the frame's edges, over a
// frame whose pixels all differ (top bytes included).
void check_every_pixel(Screen& screen) {
    const int32_t xs[] = {-9, -1, 0, 1, 3, 7, 12, 20, 30, 36, 40, 43, 45, 47};
    const int32_t ys[] = {-12, -3, 0, 2, 5, 9, 14, 20, 26, 30, 33, 35};
    const uint8_t codes[] = {0, 3, 7, 8, 65, 66, 199, 250};
    const uint32_t ids[] = {0, 9, 255};
    const float extras[] = {1.0f, 2.75f};
    Lcg lcg{12345u};
    // Bit 4 of the loop sets STYLE_PRE, which drawing must ignore.
    for (int flags = 0; flags < 32; ++flags) {
        uint8_t style = uint8_t(flags & 0x07) | ((flags & 0x08) ? STYLE_TT : 0) | ((flags & 0x10) ? 0x08 : 0);
        for (uint32_t t : ids) {
            for (int32_t x : xs) {
                for (int32_t y : ys) {
                    uint8_t code = codes[lcg.next() % 8];
                    float extra = extras[lcg.next() % 2];
                    uint32_t colour = lcg.next() & 0x00FFFFFFu;
                    GuardedFrame drawn;
                    const size_t frame_size = size_t(ScreenWidth) * size_t(ScreenHeight);
                    for (size_t i = 0; i < frame_size; ++i) drawn.storage[i] = lcg.next() * 257u;
                    std::vector<Pixel> expected(drawn.storage.begin(), drawn.storage.begin() + int64_t(frame_size));
                    reference_character(screen, code, screen.window_rect(WINDOW_TEXT), x, y, colour, style, t, extra,
                                        expected.data());
                    screen.draw_glyph(code, WINDOW_TEXT, x, y, colour, style, uint8_t(t), extra, drawn.data());
                    ASSERT_TRUE(drawn.guard_intact());
                    for (int32_t py = 0; py < ScreenHeight; ++py) {
                        for (int32_t px = 0; px < ScreenWidth; ++px) {
                            ASSERT_EQ(drawn.at(px, py), expected[size_t(py * ScreenWidth + px)])
                                << "pixel " << px << ", " << py << " code " << int(code) << " at " << x << ", " << y
                                << " style " << int(style) << " id " << t;
                        }
                    }
                }
            }
        }
    }
}

TEST_P(GlyphRule, MatchesThePerRowRuleOnEveryPixel) { check_every_pixel(screen); }

// Every coverage 0..255 in one 16 x 16 glyph, drawn by the text view from the
// font's ink over every pair of colour and background channel values 0..255:
// each channel of the colour, and of the background, runs through all 256
// values in its own order, so every channel meets every pair, with and
// without a target id. Each pixel must be what `blend` gives.
TEST(GlyphBlend, TextViewInkMatchesBlendForEveryCoverageColourAndBackground) {
    set_screen_size(24);  // 24 x 18
    Screen screen;
    set_built_font(screen, 0, [](Font& f) {
        build_test_font(f, 17, [](int) { return 16; }, [](int, int c, int r) { return uint8_t(r * 16 + c); }, 40);
    });
    ASSERT_TRUE(font_ink_fits(screen.font(0), ScreenWidth));
    const int32_t x0 = 3, y0 = 1;
    screen.set_window(WINDOW_TEXT, x0, y0, 23, 17, 0);
    fill_background(screen, 1, ScreenWidth, ScreenHeight, [](int, int) { return 0u; });
    const size_t frame_size = size_t(ScreenWidth) * size_t(ScreenHeight);
    std::vector<Pixel> frame(frame_size);
    Page& page = screen.page_to_fill();
    page.lines.assign(1, LineRecord{0, 1, 0, 0, 0.0f, ANCHOR_NONE});
    for (uint32_t cv = 0; cv < 256; ++cv) {
        uint32_t colour = (cv << 16) | ((255 - cv) << 8) | (cv ^ 0x5Au);
        for (uint32_t pv = 0; pv < 256; ++pv) {
            uint32_t t = (pv % 16 == 0) ? 7u : 0u;
            Pixel under = ((pv * 37u) << 24) | ((pv ^ 0xA5u) << 16) | ((255 - pv) << 8) | pv;
            fill_background(screen, 0, ScreenWidth, ScreenHeight, [under](int, int) { return under; });
            page.clear_cells();
            page.append_cell(colour, uint8_t(t), CharCell{32, 0});
            screen.draw_page(frame.data());
            for (int32_t r = 0; r < 16; ++r) {
                for (int32_t c = 0; c < 16; ++c) {
                    uint32_t a = uint32_t(r * 16 + c);
                    ASSERT_EQ(frame[size_t((y0 + r) * ScreenWidth + x0 + c)], blend(under, colour, a, t))
                        << "coverage " << a << " colour " << cv << " frame " << pv;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GlyphRule,
                         ::testing::Values(RuleCase{17, 0, 0, 47, 35, 0},    // the whole frame
                                           RuleCase{17, 5, 4, 30, 25, 0},    // a window inside it
                                           RuleCase{9, 5, 4, 30, 25, 2},     // A = 2, underline lower
                                           RuleCase{13, 10, 10, 40, 30, -3},  // underline higher
                                           RuleCase{2, 0, 0, 47, 35, 0},     // one glyph row, no slant
                                           RuleCase{24, 0, 3, 47, 34, 1},    // A = 6
                                           RuleCase{17, -20, -20, 80, 80, 0, true},  // past the frame
                                           RuleCase{9, 40, 30, 90, 60, 1, true}));   // its corner only

}  // namespace
