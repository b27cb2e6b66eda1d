// draw_page restores the text window only where the previous pass drew,
// while the frame holds what it left. Over many passes into one frame
// (scrolling both ways by fractions, lines and pages, auto-scroll, new pages,
// pictures, links, bold, italic, underlines, texts and buttons over the
// window, glyphs drawn from outside, new backgrounds, windows and frame
// sizes) every pass must give exactly the frame of a fresh Screen that draws
// the same state after restoring the whole window.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/screen.h"
#include "tests/render/render_fixture.h"
#include "tests/support/screen_window.h"

namespace {

// Coverage with full, partial and empty pixels; font 1 inks only glyph rows
// 3 to 6, so its other rows hold nothing to restore.
uint8_t patterned(int code, int c, int r) {
    uint32_t v = uint32_t(code * 37 + c * 11 + r * 5) % 7;
    return v == 0 ? 255 : v < 3 ? uint8_t(40 * v) : 0;
}
uint8_t middle_rows(int code, int c, int r) { return r >= 3 && r <= 6 ? patterned(code, c, r) : 0; }

// What a Screen is set up with, apart from the page and the scroll position.
struct Scene {
    int32_t width = 120;  // the frame's; its height is 3/4 of it
    int background = 0;   // which of two background patterns
    ScreenRect text{6, 5, 96, 80};
    ScreenRect bar{104, 0, 110, 89};
    int32_t underline = 1;
    // Buttons beside the text window; over it the pass re-stamps them, so
    // each pass then restores the window whole.
    ScreenRect buttons[3] = {{112, 30, 118, 38}, {62, 82, 80, 89}, {112, 80, 118, 88}};
};

// Buttons: one inside the text window, one over its left edge, one beside.
constexpr ScreenRect BUTTONS_OVER_TEXT[3] = {{40, 30, 55, 38}, {0, 60, 10, 70}, {112, 80, 118, 88}};

Pixel background_pixel(int variant, int x, int y) {
    return variant == 0 ? 0x00200000u | Pixel((x * 2) << 8) | Pixel(y * 3)
                        : 0x03000000u | Pixel((y * 5) & 0xFF) << 16 | Pixel(x);
}


void set_up(Screen& screen, const Scene& scene) {
    screen.set_screen_size(scene.width);
    set_built_font(screen, 0, [](Font& f) { build_test_font(f, 9, [](int code) { return 3 + code % 3; }, patterned); });
    set_built_font(screen, 1, [](Font& f) { build_test_font(f, 11, [](int) { return 4; }, middle_rows); });
    int variant = scene.background;
    fill_background(screen, 0, ScreenWidth, ScreenHeight, [variant](int x, int y) { return background_pixel(variant, x, y); });
    // The ACTIVATED background: buttons' shapes where the top byte is 0.
    fill_background(screen, 1, ScreenWidth, ScreenHeight,
                    [](int x, int y) { return ((x + y) % 5 == 0 ? 0xFF000000u : 0u) | 0x00405060u; });
    with_frame_reaching(scene.text.x2, scene.text.y2, [&] {
        screen.set_window(WINDOW_TEXT, scene.text.x1, scene.text.y1, scene.text.x2, scene.text.y2, 0);
    });
    screen.set_window(WINDOW_SCROLL, scene.bar.x1, scene.bar.y1, scene.bar.x2, scene.bar.y2, 0);
    screen.set_window(WINDOW_URL, 0, ScreenHeight - 8, 60, ScreenHeight - 1, 0);
    screen.set_color(COLOR_SCROLL, 0x00336699u);
    screen.set_underline_offset(scene.underline);
    for (int k = 0; k < 3; ++k)
        screen.set_button(k, scene.buttons[k].x1, scene.buttons[k].y1, scene.buttons[k].x2, scene.buttons[k].y2, k + 1);
}

// Page `kind`: lines of every style, links, spaces widened by fractions,
// lines starting left of the window and running past its right edge, and
// (kind 1) pictures, one of them taller than a line; kind 2 is short.
void fill_page(Screen& screen, int kind) {
    Page& page = screen.page_to_fill();
    page = Page{};
    if (kind == 1) {
        fill_picture(page.pictures[2], 7, 23, [](int x, int y) { return 0x00AA0000u | Pixel(x * 40 + y); });
        fill_picture(page.pictures[4], 5, 4, [](int x, int y) { return Pixel((x * 60 + y * 30) << 24) | 0x0000FF00u; },
                     true);
    }
    const uint8_t styles[] = {0, 0, STYLE_BOLD, 0, STYLE_ITALIC, STYLE_TT, 0, STYLE_UNDERLINE, 0,
                              STYLE_BOLD | STYLE_ITALIC, STYLE_TT | STYLE_UNDERLINE, 0, STYLE_TT};
    int lines = kind == 2 ? 3 : 40;
    int32_t top = 0;
    for (int i = 0; i < lines; ++i) {
        LineRecord line;
        line.first = int32_t(page.chars.size());
        line.top = top;
        top += i % 7 == 3 ? 20 : i % 5 == 1 ? 7 : 11;  // gaps, and lines closer than their glyphs
        line.indent = (i % 4) * 7 - 8;
        line.space_extra = float(i % 3) * 0.375f;
        if (kind == 1 && i == 0) {
            // A picture alone on its line, above a gap as tall as it.
            top = 30;
            line.indent = 20;
            page.append_cell(0, 3, CharCell{2, STYLE_PICTURE});
            line.end = int32_t(page.chars.size());
            page.lines.push_back(line);
            continue;
        }
        int cells = (i * 13) % 29 + (i % 9 == 8 ? 0 : 2);
        for (int j = 0; j < cells; ++j) {
            uint8_t style = styles[(i * 5 + j) % 13];
            uint32_t colour = j % 7 < 3 ? 0x00E0C0A0u : 0x00103050u;
            uint8_t target = (j / 4) % 3 == 1 ? uint8_t(4 + i % 5) : 0;
            uint8_t code = j % 4 == 3 ? ' ' : uint8_t('A' + (i * 7 + j) % 26);
            if (kind == 1 && j == 5 && i % 4 == 0) {
                style = STYLE_PICTURE;
                code = i % 8 == 0 ? 2 : 4;
            }
            page.append_cell(colour, target, CharCell{code, style});
        }
        line.end = int32_t(page.chars.size());
        page.lines.push_back(line);
    }
}

// Marks `screen`'s buttons whose rectangles hold (x, y) as pressed, or (x
// -1) resets them: the hover of a link under a button.
struct ButtonHover {
    int32_t x = -1, y = -1;
};

void hover(Screen& screen, const ButtonHover& h, Pixel* frame) {
    screen.reset_buttons(frame);
    if (h.x >= 0) screen.highlight_buttons_at(h.x, h.y, 1, frame);
}

class TextViewRestore : public ::testing::Test {
protected:
    Scene scene;
    int page_kind = 0;
    ButtonHover pressed;
    bool restamp = false;  // the live Screen got a new background or buttons since the last pass
    Screen live;
    std::vector<Pixel> frame;
    int passes = 0;

    void SetUp() override { start(); }

    void start() {
        set_up(live, scene);
        fill_page(live, page_kind);
        live.mark_new_page();
        frame.assign(size_t(ScreenWidth) * size_t(ScreenHeight), 0x11111111u);
        live.draw_background(frame.data());
        live.draw_all_buttons(frame.data());
        pass();
    }

    // The frame after draw_page as a fresh Screen draws it: its frame is
    // the live one before the pass with the text window scribbled over, so
    // that only a whole restore can give the window, and everything outside
    // it starts alike.
    std::vector<Pixel> reference(const std::vector<Pixel>& before) {
        Screen fresh;
        set_up(fresh, scene);
        fill_page(fresh, page_kind);
        std::vector<Pixel> out(before.size(), 0);
        fresh.draw_all_buttons(out.data());
        hover(fresh, pressed, out.data());
        // After a new background the pass stamps every button afresh;
        // otherwise those over the text window only, as the live one does.
        int variant = scene.background;
        if (restamp)
            fill_background(fresh, 0, ScreenWidth, ScreenHeight,
                            [variant](int x, int y) { return background_pixel(variant, x, y); });
        restamp = false;
        out = before;
        const ScreenRect& t = scene.text;
        for (int32_t y = std::max(t.y1, 0); y <= t.y2 && y < ScreenHeight; ++y)
            for (int32_t x = std::max(t.x1, 0); x <= t.x2 && x < ScreenWidth; ++x)
                out[size_t(y) * size_t(ScreenWidth) + size_t(x)] = 0xA5000000u | Pixel(x * 7 + y);
        fresh.scroll_to_position(live.scroll_position());
        fresh.draw_page(out.data());
        EXPECT_EQ(fresh.scroll_position(), live.scroll_position());
        return out;
    }

    // One pass: draw_page into the live frame, compared pixel by pixel.
    void pass() {
        std::vector<Pixel> before = frame;
        live.draw_page(frame.data());
        std::vector<Pixel> expected = reference(before);
        ++passes;
        for (size_t i = 0; i < frame.size(); ++i) {
            ASSERT_EQ(frame[i], expected[i]) << "pass " << passes << ", pixel " << i % size_t(ScreenWidth) << ", "
                                             << i / size_t(ScreenWidth) << " at scroll " << live.scroll_position();
        }
    }

    void scroll_passes(float step, int count) {
        for (int i = 0; i < count && !HasFatalFailure(); ++i) {
            live.scroll_by(step);
            pass();
        }
    }
};

TEST_F(TextViewRestore, ScrollingBothWaysGivesTheWholeRestoresPixels) {
    scroll_passes(0.37f, 30);
    scroll_passes(1.0f, 25);
    scroll_passes(-0.61f, 20);
    for (int n : {1, 1, 2, -1, 3, -4}) {
        if (HasFatalFailure()) return;
        live.scroll_lines(n);
        pass();
    }
    for (int n : {1, -1, 2}) {
        if (HasFatalFailure()) return;
        live.scroll_pages(n);
        pass();
    }
    live.scroll_end();
    pass();
    live.scroll_home();
    pass();
}

// The view timer moves the page by whatever time passes; each pass is
// compared at the position it reached.
TEST_F(TextViewRestore, AutoScrollPassesGiveTheWholeRestoresPixels) {
    live.set_autoscroll(1);
    for (int i = 0; i < 40 && !HasFatalFailure(); ++i) pass();
    live.set_autoscroll(-1);
    for (int i = 0; i < 10 && !HasFatalFailure(); ++i) pass();
}

TEST_F(TextViewRestore, NewPagesWithPicturesAndShortPages) {
    for (int kind : {1, 2, 0, 1, 1}) {
        if (HasFatalFailure()) return;
        page_kind = kind;
        fill_page(live, kind);
        live.mark_new_page();
        live.scroll_home();
        pass();
        scroll_passes(2.5f, 12);
    }
}

// A URL text, pressed buttons over the window and a glyph drawn from outside
// the text view all write where the last pass did not; so do pixels written
// behind the Screen's back, which forget_text_ink announces.
TEST_F(TextViewRestore, WritesBesideTheTextViewAreRestoredWhole) {
    scroll_passes(1.5f, 4);
    pressed = {114, 33};
    hover(live, pressed, frame.data());
    scroll_passes(0.5f, 3);
    pressed = {};
    hover(live, pressed, frame.data());
    live.draw_text(WINDOW_URL, "address.htm", 0x00FFFFFFu, 0, frame.data());
    pass();
    live.set_window(WINDOW_TITLE, 20, 40, 70, 52, ALIGN_LEFT);
    pass();
    live.draw_text(WINDOW_TITLE, "Title", 0x0000FF00u, STYLE_BOLD, frame.data());
    pass();
    pass();
    live.draw_glyph('W', WINDOW_TEXT, 60, 50, 0x00FF0000u, STYLE_BOLD, 9, 1.0f, frame.data());
    pass();
    // Below the lines of a short page, where no pass draws.
    page_kind = 2;
    fill_page(live, 2);
    live.mark_new_page();
    live.scroll_home();
    pass();
    live.draw_glyph('W', WINDOW_TEXT, 60, 60, 0x00FF0000u, STYLE_BOLD, 9, 1.0f, frame.data());
    pass();
    for (int32_t y = 62; y < 70; ++y) frame[size_t(y) * size_t(ScreenWidth) + 40] = 0x00FF0000u;
    live.forget_text_ink();
    pass();
    pass();
}

// A new background, a moved text window and a new frame size each restore
// the whole window once; a scroll bar over the text window every time.
TEST_F(TextViewRestore, NewBackgroundWindowAndFrameSize) {
    scroll_passes(1.25f, 4);
    scene.background = 1;
    int variant = 1;
    fill_background(live, 0, ScreenWidth, ScreenHeight, [variant](int x, int y) { return background_pixel(variant, x, y); });
    restamp = true;
    scroll_passes(1.25f, 3);
    scene.text = {10, 2, 92, 70};
    live.set_window(WINDOW_TEXT, 10, 2, 92, 70, 0);
    scroll_passes(1.25f, 3);
    scene.bar = {90, 10, 99, 60};
    live.set_window(WINDOW_SCROLL, 90, 10, 99, 60, 0);
    scroll_passes(0.5f, 4);
    // Another frame size: a new frame the Screen never drew into.
    scene.width = 140;
    set_up(live, scene);
    frame.assign(size_t(ScreenWidth) * size_t(ScreenHeight), 0x22222222u);
    live.draw_background(frame.data());
    live.draw_all_buttons(frame.data());
    scroll_passes(0.5f, 4);
    scene.width = 120;
    set_up(live, scene);
    frame.resize(size_t(ScreenWidth) * size_t(ScreenHeight));  // the same memory, rows laid out anew
    live.draw_all_buttons(frame.data());
    scroll_passes(0.5f, 4);
}

// Buttons over the text window, hovered and pressed.
class TextViewRestoreButtons : public TextViewRestore {
protected:
    void SetUp() override {
        for (int k = 0; k < 3; ++k) scene.buttons[k] = BUTTONS_OVER_TEXT[k];
        start();
    }
};

TEST_F(TextViewRestoreButtons, PressedButtonsOverTheWindow) {
    scroll_passes(1.5f, 3);
    pressed = {45, 33};
    hover(live, pressed, frame.data());
    scroll_passes(0.5f, 3);
    pressed = {5, 65};
    hover(live, pressed, frame.data());
    pass();
    pressed = {};
    hover(live, pressed, frame.data());
    scroll_passes(0.25f, 3);
}

// The text window reaches past the frame's right and bottom edges, and the
// underline lies above the glyphs.
class TextViewRestoreEdges : public TextViewRestore {
protected:
    void SetUp() override {
        scene.text = {4, 3, 130, 95};
        scene.bar = {0, 3, 3, 89};
        scene.buttons[0] = {0, 0, 3, 2};
        scene.buttons[1] = {0, 0, 2, 1};
        scene.buttons[2] = {1, 0, 3, 1};
        scene.underline = -6;
        page_kind = 1;
        start();
    }
};

TEST_F(TextViewRestoreEdges, ScrollingGivesTheWholeRestoresPixels) {
    scroll_passes(0.8f, 25);
    scroll_passes(-1.7f, 10);
}

}  // namespace
