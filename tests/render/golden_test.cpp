// Whole screens against golden PNGs: a tiny skin and a 3 x 5 letter font,
// both made here, and a page built line by hand with bold, italic, a link,
// an inline picture with alpha and a justified line, drawn on a 64 x 48
// frame. Regenerate with ZINBREL_UPDATE_GOLDEN=1 and look at the files.
#include <gtest/gtest.h>

#include <string>

#include "platform/timer.h"

#include "render/screen.h"
#include "tests/render/render_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/screen_window.h"

namespace {

// Five rows of three columns per letter: '#' full coverage, '+' a soft
// edge (coverage 96), '.' none. Codes without a pattern are blank.
const char* const LETTERS[26][5] = {
    {".#.", "#.#", "###", "#.#", "#.#"},  // A
    {"##.", "#.#", "##.", "#.#", "##."},  // B
    {".##", "#..", "#..", "#..", ".##"},  // C
    {"##.", "#.#", "#.#", "#.#", "##."},  // D
    {"###", "#..", "##.", "#..", "###"},  // E
    {"###", "#..", "##.", "#..", "#.."},  // F
    {".##", "#..", "#.#", "#.#", ".##"},  // G
    {"#.#", "#.#", "###", "#.#", "#.#"},  // H
    {"###", ".#.", ".#.", ".#.", "###"},  // I
    {"..#", "..#", "..#", "#.#", ".#."},  // J
    {"#.#", "#.#", "##.", "#.#", "#.#"},  // K
    {"#..", "#..", "#..", "#..", "###"},  // L
    {"#.#", "###", "###", "#.#", "#.#"},  // M
    {"##.", "#.#", "#.#", "#.#", "#.#"},  // N
    {"+#+", "#.#", "#.#", "#.#", "+#+"},  // O
    {"##.", "#.#", "##.", "#..", "#.."},  // P
    {"+#+", "#.#", "#.#", "##.", "+##"},  // Q
    {"##.", "#.#", "##.", "#.#", "#.#"},  // R
    {".##", "#..", ".#.", "..#", "##."},  // S
    {"###", ".#.", ".#.", ".#.", ".#."},  // T
    {"#.#", "#.#", "#.#", "#.#", "###"},  // U
    {"#.#", "#.#", "#.#", "#.#", ".#."},  // V
    {"#.#", "#.#", "###", "###", "#.#"},  // W
    {"#.#", "#.#", ".#.", "#.#", "#.#"},  // X
    {"#.#", "#.#", ".#.", ".#.", ".#."},  // Y
    {"###", "..#", ".#.", "#..", "###"},  // Z
};

uint8_t letter_coverage(int code, int c, int r) {
    if (code < 'A' || code > 'Z' || r >= 5 || c >= 3) return 0;
    char ch = LETTERS[code - 'A'][r][c];
    return ch == '#' ? 255 : ch == '+' ? 96 : 0;
}

// The view timer reads a manual clock, so nothing moves by itself.
struct ManualClock {
    ManualClock() { clock_set_manual(50.0); }
    ~ManualClock() { clock_set_real(); }
};

constexpr uint32_t TEXT_COLOUR = 0x00E0E0E0u;
constexpr uint32_t LINK_COLOUR = 0x0060C0FFu;
constexpr uint32_t BOLD_COLOUR = 0x00FFD040u;
constexpr uint8_t LINK_ID = 12;

Pixel default_back(int x, int y) {
    if (x == 0 || y == 0 || x == 63 || y == 47) return 0x00808080u;
    return 0x00101830u + Pixel(y / 3) * 0x000001u + Pixel(x / 8) * 0x00010000u;
}

bool in_button(int x, int y) { return y >= 1 && y <= 7 && ((x >= 52 && x <= 56) || (x >= 58 && x <= 62)); }

Pixel activated_back(int x, int y) {
    if (!in_button(x, y)) return 0xFF000000u | default_back(x, y);
    return 0x00F04020u;
}

// The pressed look differs from the normal one only inside the buttons,
// where the normal look is a plain grey.
Pixel default_with_buttons(int x, int y) { return in_button(x, y) ? 0x00A0A0A0u : default_back(x, y); }

class GoldenScreen : public ::testing::Test {
protected:
    void SetUp() override {
        set_screen_size(64);  // 64 x 48
        set_built_font(screen, 0, [&](Font& f) { build_test_font(f, 7, [](int) { return 3; }, letter_coverage); });
        set_built_font(screen, 1, [&](Font& f) { build_test_font(f, 7, [](int) { return 4; }, letter_coverage); });
        fill_background(screen, 0, 64, 48, default_with_buttons);
        fill_background(screen, 1, 64, 48, activated_back);
        // An 8 x 6 diamond with a soft rim.
        fill_picture(
            screen.page_to_fill().pictures[0], 8, 6,
            [](int x, int y) -> Pixel {
                int d = (x < 4 ? 3 - x : x - 4) + (y < 3 ? 2 - y : y - 3);
                Pixel alpha = d <= 2 ? 0xFF : d == 3 ? 0x80 : 0x00;
                return (alpha << 24) | 0x0040FF40u;
            },
            true);
        screen.set_color(COLOR_DEFAULT, TEXT_COLOUR);
        screen.set_color(COLOR_SCROLL, 0x00C0C0C0u);
        screen.set_color(COLOR_TITLE, 0x00FFFFFFu);
        screen.set_window(WINDOW_TEXT, 2, 10, 50, 45, 0);
        screen.set_window(WINDOW_SCROLL, 54, 10, 60, 45, 0);
        screen.set_window(WINDOW_TITLE, 2, 1, 49, 7, ALIGN_CENTER);
        screen.set_button(BUTTON_PAGE_PREV, 52, 1, 56, 7, 5);
        screen.set_button(BUTTON_PAGE_NEXT, 58, 1, 62, 7, 6);
        build_page();
    }

    void add_text(const std::string& text, uint32_t colour, uint8_t style, uint8_t target = 0) {
        for (char ch : text) screen.page_to_fill().append_cell(colour, target, CharCell{uint8_t(ch), style});
    }
    void end_line(int32_t top, int32_t indent = 0, float space_extra = 0.0f) {
        LineRecord line;
        line.first = screen.page().lines.empty() ? 0 : screen.page().lines.back().end;
        line.end = int32_t(screen.page().chars.size());
        line.top = top;
        line.indent = indent;
        line.space_extra = space_extra;
        screen.page_to_fill().lines.push_back(line);
    }
    // Tops 0 .. 64 step 7, the picture line 8 high: D = 65, M = 65 + 10 - 45 = 30.
    void build_page() {
        add_text("BOLD", BOLD_COLOUR, STYLE_BOLD);
        add_text(" TEXT", TEXT_COLOUR, 0);
        end_line(0);
        add_text("ITALIC", TEXT_COLOUR, STYLE_ITALIC);
        end_line(7, 2);
        add_text("A ", TEXT_COLOUR, 0);
        add_text("LINK", LINK_COLOUR, STYLE_UNDERLINE, LINK_ID);
        end_line(14);
        screen.page_to_fill().append_cell(0, 0, CharCell{0, STYLE_PICTURE});
        add_text(" GEM", TEXT_COLOUR, STYLE_TT);
        end_line(21, 4);
        add_text("A B C D", TEXT_COLOUR, 0);
        end_line(29, 0, 2.5f);  // justified: each space 6.5
        add_text("ZINBREL", TEXT_COLOUR, STYLE_BOLD | STYLE_ITALIC);
        end_line(36);
        add_text("QUIZ WAX", TEXT_COLOUR, 0);
        end_line(43);
        add_text("MOVE UP", LINK_COLOUR, STYLE_UNDERLINE | STYLE_BOLD, LINK_ID);
        end_line(50);
        add_text("THE END", TEXT_COLOUR, 0);
        end_line(57, 10);
        add_text("FJORD", TEXT_COLOUR, 0);
        end_line(64);
    }

    void compose(Pixel* frame) {
        screen.draw_background(frame);
        screen.draw_all_buttons(frame);
        screen.draw_text(WINDOW_TITLE, "ZINE", screen.get_color(COLOR_TITLE), 0, frame);
    }

    ManualClock clock;
    Screen screen;
};

TEST_F(GoldenScreen, PageAtTheTop) {
    GuardedFrame frame;
    compose(frame.data());
    screen.draw_page(frame.data());
    EXPECT_TRUE(match_golden(golden_path("render/golden/page_top.png"), frame.data(), 64, 48));
    EXPECT_TRUE(match_golden(golden_path("render/golden/page_top_ids.png"), frame.data(), 64, 48, GOLDEN_TARGET_IDS));
}

// Scrolled by a fraction of a line, with an inverting thumb and the
// B_PAGE_NEXT button pressed under the pointer.
TEST_F(GoldenScreen, PageScrolledWithInvertingThumb) {
    GuardedFrame frame;
    screen.set_color(COLOR_SCROLL, 0);
    compose(frame.data());
    screen.scroll_to_position(12.5f);
    screen.draw_page(frame.data());
    screen.highlight_buttons_at(60, 4, 1, frame.data());
    EXPECT_TRUE(match_golden(golden_path("render/golden/page_scrolled.png"), frame.data(), 64, 48));
    EXPECT_TRUE(
        match_golden(golden_path("render/golden/page_scrolled_ids.png"), frame.data(), 64, 48, GOLDEN_TARGET_IDS));
}

// At the end of the page, the title aligned right and underlined text 2
// rows lower.
TEST_F(GoldenScreen, PageAtTheEndWithRightTitle) {
    GuardedFrame frame;
    screen.set_window(WINDOW_TITLE, 2, 1, 49, 7, ALIGN_RIGHT);
    screen.set_underline_offset(1);
    compose(frame.data());
    screen.scroll_end();
    screen.draw_page(frame.data());
    EXPECT_TRUE(match_golden(golden_path("render/golden/page_end.png"), frame.data(), 64, 48));
}

}  // namespace
