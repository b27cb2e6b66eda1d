// Fuzz target: a font picture cut into glyph cells, then a page of every
// style drawn with it into a 160 x 120 frame, at several scroll positions and
// with glyphs and an inline picture on the window edges.
//
// Input: byte 0 the font height (2 + b % 30), bytes 1 and 2 the width
// (1 + (little-endian) % 4096), bytes 3 to 6 the text window's corners
// (b - 48 each: x1, y1, x2, y2), then the font's pixels row by row, one byte
// each: 255 is the white of the marker row (and full coverage), any other b
// the grey b * 0x010101 with coverage b; missing pixels are 0.
//
// Drawing must stay inside the rows of the windows it was given: every frame
// pixel outside the rows of the text and title windows, the scroll window and
// the buttons is checked to be untouched.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/document.h"
#include "render/screen.h"

namespace {

constexpr int32_t FRAME_WIDTH = 160;
constexpr size_t HEAD_BYTES = 7;

// Every kind of markup the drawing sees: styles, fonts, alignments, links,
// entities and all codes 32..255.
std::string sample_page() {
    std::string page =
        "<HTML><TITLE>Title</TITLE><BODY>plain <B>bold</B> <I>italic</I> <U>under</U> "
        "<B><I><U>all three</U></I></B> <TT>type writer <B>bold</B> <I>slant</I></TT> "
        "<A HREF=\"x.htm\">a link <I>in italic</I></A> <FONT COLOR=#FF0000>red</FONT><BR>"
        "<CENTER>centred text that runs over more than one line of the window</CENTER>"
        "<DIV ALIGN=RIGHT>to the right</DIV><DIV ALIGN=JUSTIFY>justified words spread over the "
        "width of the window, line after line, until the paragraph ends here.</DIV>"
        "<PRE>  pre\tformatted\n  lines</PRE><P>&lt;&gt;&amp;&quot;&nbsp;&copy;<EM>em</EM>"
        "<STRONG>strong</STRONG><P>";
    for (int c = 32; c < 256; ++c)
        if (c != '<' && c != '&') page.push_back(char(c));
    return page;
}

Screen& fuzz_screen() {
    static Screen* screen = [] {
        set_screen_size(FRAME_WIDTH);
        Screen* s = new Screen();
        Picture back;
        back.allocate(FRAME_WIDTH, FRAME_WIDTH * 3 / 4);
        back.width = FRAME_WIDTH;
        back.height = FRAME_WIDTH * 3 / 4;
        for (int32_t p = 0; p < FRAME_WIDTH * FRAME_WIDTH * 3 / 4; ++p) back.pixels[p] = 0x00203040;
        s->set_background(0, std::move(back));
        for (int k = 0; k < SCREEN_COLORS; ++k) s->set_color(k, 0x00FFFFFFu - uint32_t(k) * 0x00102030u);
        s->set_underline_offset(1);
        s->set_window(WINDOW_SCROLL, 150, 0, 159, 119, 0);
        s->set_window(WINDOW_TITLE, 0, 100, 159, 119, ALIGN_CENTER);
        for (int k = 0; k < SCREEN_BUTTONS; ++k) {
            int32_t id = s->add_target(TARGET_BUTTON, BUTTON_KEYWORDS[k], "");
            s->set_button(k, 140, k * 10, 149, k * 10 + 9, id);
        }
        return s;
    }();
    return *screen;
}

Pixel font_pixel(uint8_t b) { return b == 255 ? 0xFFFFFFFFu : uint32_t(b) * 0x010101u; }

void fill_font(Font& font, int32_t width, int32_t height, const uint8_t* pixels, size_t count) {
    font.picture.allocate(width, height);
    font.picture.width = width;
    font.picture.height = height;
    size_t total = size_t(width) * size_t(height);
    for (size_t p = 0; p < total; ++p) font.picture.pixels[p] = p < count ? font_pixel(pixels[p]) : 0;
}

bool inside(const ScreenRect& r, int32_t x, int32_t y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

// The text and title windows clip rows; columns may pass their sides as far
// as the frame reaches (slant, bold and gap columns, wide pictures).
bool may_change(const Screen& s, int32_t x, int32_t y) {
    for (int w : {WINDOW_TEXT, WINDOW_TITLE})
        if (y >= s.window_rect(w).y1 && y <= s.window_rect(w).y2) return true;
    if (inside(s.window_rect(WINDOW_SCROLL), x, y)) return true;
    for (int k = 0; k < SCREEN_BUTTONS; ++k)
        if (inside(s.button(k).rect, x, y)) return true;
    return false;
}

void check_untouched(const Screen& s, const std::vector<Pixel>& frame) {
    for (int32_t y = 0; y < ScreenHeight; ++y)
        for (int32_t x = 0; x < ScreenWidth; ++x)
            if (!may_change(s, x, y) && frame[size_t(y) * size_t(ScreenWidth) + size_t(x)] != Pixel(0x11223344u))
                std::abort();
}

// Glyphs and the inline picture in slot 0 at the window's corners and just
// outside them, in every style.
void draw_edge_glyphs(Screen& s, Pixel* frame) {
    const ScreenRect& w = s.window_rect(WINDOW_TEXT);
    const int32_t xs[] = {w.x1 - 3, w.x1, w.x2 - 2, w.x2 + 1, -1};
    const int32_t ys[] = {w.y1 - 5, w.y1, w.y2 - 3, w.y2 + 1};
    for (int32_t x : xs)
        for (int32_t y : ys)
            for (uint8_t style : {uint8_t(0), STYLE_BOLD, STYLE_ITALIC, uint8_t(STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE),
                                  uint8_t(STYLE_TT | STYLE_UNDERLINE), STYLE_PICTURE}) {
                s.draw_glyph(style == STYLE_PICTURE ? 0 : 'W', WINDOW_TEXT, x, y, 0x00ABCDEF, style, 7, 1.5f, frame);
            }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEAD_BYTES) return 0;
    Screen& s = fuzz_screen();
    int32_t height = 2 + data[0] % 30;
    int32_t width = 1 + (data[1] | data[2] << 8) % 4096;
    s.set_window(WINDOW_TEXT, data[3] - 48, data[4] - 48, data[5] - 48, data[6] - 48, 0);
    Font fonts[SCREEN_FONTS];
    for (Font& font : fonts) fill_font(font, width, height, data + HEAD_BYTES, size - HEAD_BYTES);
    if (cut_font_cells(fonts[0]) != 0) return 0;
    cut_font_cells(fonts[1]);
    for (int f = 0; f < SCREEN_FONTS; ++f) s.set_font(f, std::move(fonts[f]));

    clear_page(s);
    static const std::string page = sample_page();
    FileBuffer file;
    file.assign(reinterpret_cast<const uint8_t*>(page.data()), int32_t(page.size()));
    std::vector<SourceLine> source_lines(1);
    parse_page(file, s, source_lines);
    s.page_to_fill().pictures[0].allocate(5, 4);
    s.page_to_fill().pictures[0].width = 5;
    s.page_to_fill().pictures[0].height = 4;
    for (int p = 0; p < 20; ++p) s.page().pictures[0].pixels[p] = 0x00FF8000u + uint32_t(p);
    layout_page(s, source_lines);

    std::vector<Pixel> frame(size_t(ScreenWidth) * size_t(ScreenHeight), Pixel(0x11223344u));
    s.scroll_home();
    s.draw_page(frame.data());
    s.draw_text(WINDOW_TITLE, s.page().title, s.get_color(COLOR_TITLE), STYLE_BOLD | STYLE_UNDERLINE, frame.data());
    s.scroll_pages(1);
    s.draw_page(frame.data());
    s.scroll_end();
    s.draw_page(frame.data());
    s.scroll_to_fraction(0.5f);
    s.draw_page(frame.data());
    draw_edge_glyphs(s, frame.data());
    check_untouched(s, frame);
    return 0;
}
