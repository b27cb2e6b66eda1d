// Fuzz target: one-line window texts (title, URL, play time) of up to 16 M
// characters drawn in fonts of the widest cells, where a text's measure
// passes the 32-bit range long before it ends.
//
// Input: byte 0 the font height (2 + b % 30), byte 1 the cell width (b + 1,
// so up to 256 columns, every cell alike and fully inked), byte 2 the styles
// (bold, italic, underline, type writer), byte 3 the window (b % 3) and its
// alignment (b / 3 % 3), bytes 4 to 7 the window's corners (b * 2 - 64 each:
// x1, y1, x2, y2), byte 8 the underline offset (see underline_offset), bytes
// 9 to 11 the text's length (little-endian, at most 16 M - 1), then the
// text's unit, repeated until the text is that long ("W" when there is none).
//
// Drawing must stay inside the window's rows and never left of its first
// column; the glyphs' slant, bold column and underline may pass its right
// edge, as far as the frame reaches.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/screen.h"

namespace {

constexpr int32_t FRAME_WIDTH = 320;
constexpr size_t HEAD_BYTES = 12;
constexpr Pixel UNTOUCHED = 0x11223344u;
constexpr size_t GUARD = 4096;

Screen& fuzz_screen() {
    static Screen* screen = [] {
        set_screen_size(FRAME_WIDTH);
        Screen* s = new Screen();
        for (int k = 0; k < SCREEN_COLORS; ++k) s->set_color(k, 0x00FFFFFFu - uint32_t(k) * 0x00102030u);
        return s;
    }();
    return *screen;
}

// 256 cells `width` columns wide, each followed by a separating column,
// every glyph pixel of full coverage; kept while the next input asks for
// the same size.
void make_font(Font& font, int32_t width, int32_t height) {
    int32_t total = 256 * (width + 1);
    if (font.picture.width == total && font.picture.height == height) return;
    font.picture.allocate(total, height);
    font.picture.width = total;
    font.picture.height = height;
    for (int32_t x = 0; x < total; ++x) font.picture.pixels[x] = x % (width + 1) < width ? 0x00FFFFFFu : 0;
    for (int64_t p = total; p < int64_t(total) * height; ++p) font.picture.pixels[p] = 0x000000FFu;
    if (cut_font_cells(font) != 0) std::abort();
}

// The offsets at the ends of the 32-bit range, and small ones around 0.
int32_t underline_offset(uint8_t b) {
    if (b == 0xFF) return INT32_MAX;
    if (b == 0xFE) return INT32_MIN;
    return int32_t(b % 64) - 32;
}

// The unit repeated to `length` characters, the text doubling itself so
// that millions of characters take a few copies.
std::string repeated_text(const uint8_t* unit, size_t unit_size, size_t length) {
    if (unit_size == 0) return std::string(length, 'W');
    std::string text(reinterpret_cast<const char*>(unit), std::min(unit_size, length));
    text.reserve(length);
    while (text.size() < length) text.append(text, 0, std::min(text.size(), length - text.size()));
    return text;
}

void check_untouched(const std::vector<Pixel>& frame, const ScreenRect& win) {
    for (int32_t y = 0; y < ScreenHeight; ++y) {
        for (int32_t x = 0; x < ScreenWidth; ++x) {
            bool may_change = y >= win.y1 && y <= win.y2 && x >= win.x1;
            if (!may_change && frame[size_t(y) * size_t(ScreenWidth) + size_t(x)] != UNTOUCHED) std::abort();
        }
    }
    for (size_t i = size_t(ScreenWidth) * size_t(ScreenHeight); i < frame.size(); ++i)
        if (frame[i] != UNTOUCHED) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEAD_BYTES) return 0;
    Screen& s = fuzz_screen();
    int32_t height = 2 + data[0] % 30;
    int32_t width = int32_t(data[1]) + 1;
    for (int f = 0; f < SCREEN_FONTS; ++f) {
        Font font;
        make_font(font, width, height);
        s.set_font(f, std::move(font));
    }
    uint8_t flags = data[2] & (STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE | STYLE_TT);
    static const int WINDOWS[3] = {WINDOW_TITLE, WINDOW_URL, WINDOW_TIME};
    static const int32_t ALIGNS[3] = {ALIGN_LEFT, ALIGN_CENTER, ALIGN_RIGHT};
    int window = WINDOWS[data[3] % 3];
    s.set_window(window, data[4] * 2 - 64, data[5] * 2 - 64, data[6] * 2 - 64, data[7] * 2 - 64, ALIGNS[data[3] / 3 % 3]);
    s.set_underline_offset(underline_offset(data[8]));
    size_t length = size_t(data[9]) | size_t(data[10]) << 8 | size_t(data[11]) << 16;
    std::string text = repeated_text(data + HEAD_BYTES, size - HEAD_BYTES, length);

    std::vector<Pixel> frame(size_t(ScreenWidth) * size_t(ScreenHeight) + GUARD, UNTOUCHED);
    s.draw_text(window, text, s.get_color(COLOR_TITLE), flags, frame.data());
    check_untouched(frame, s.window_rect(window));
    return 0;
}
