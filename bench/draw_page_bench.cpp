// draw_page of a text window filled with text at 1024 x 768: the frame cost
// of the reader while it auto-scrolls. Goal: at most 1 ms per draw_page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/screen.h"

namespace {

// A 9 x 16 cell font (picture 17 rows high) shaped like a real one: each
// glyph is a few strokes (vertical, horizontal and diagonal) in rows 2 to
// 13 with soft edges, and blank rows above and below; about a quarter of the
// pixels carry ink and a third of those are edge pixels.
uint8_t glyph_coverage(int code, int c, int r, uint32_t bits) {
    if (r < 2 || r > 13) return 0;
    auto stroke = [](int d) -> uint8_t { return d == 0 ? 255 : d == 1 ? 96 : 0; };
    uint8_t a = 0;
    if (bits & 1) a = std::max(a, stroke(std::abs(c - 1)));                // left stem
    if (bits & 2) a = std::max(a, stroke(std::abs(c - 6)));                // right stem
    if (bits & 4) a = std::max(a, stroke(std::abs(r - 2)));                // top bar
    if (bits & 8) a = std::max(a, stroke(std::abs(r - 7)));                // middle bar
    if (bits & 16) a = std::max(a, stroke(std::abs(r - 13)));              // bottom bar
    if (bits & 32) a = std::max(a, stroke(std::abs((r - 2) / 2 - c + 1)));  // diagonal
    if (c > 7 || (code < 33 && code != 0)) return 0;
    return a;
}

void build_font(Font& font) {
    const int cell = 9, cells = 256, height = 17;
    int width = cells * (cell + 1);
    font.picture.allocate(width, height);
    font.picture.width = width;
    font.picture.height = height;
    for (int code = 0; code < cells; ++code) {
        uint32_t bits = (uint32_t(code) * 2654435761u) >> 26;
        if ((bits & 3) == 0) bits |= 1;
        for (int c = 0; c <= cell; ++c) {
            int x = code * (cell + 1) + c;
            font.picture.pixels[x] = c < cell ? 0x00FFFFFFu : 0;
            for (int r = 0; r + 1 < height; ++r) {
                font.picture.pixels[(r + 1) * width + x] = c < cell ? glyph_coverage(code, c, r, bits) : 0;
            }
        }
    }
    cut_font_cells(font);
}

// Lines 17 pixels apart, each filled to the window's width with words of
// printable characters; a few cells are bold, italic or link-underlined.
void build_page(Screen& screen, int line_count, int line_width) {
    int per_line = line_width / 10;
    for (int i = 0; i < line_count; ++i) {
        LineRecord line;
        line.first = int32_t(screen.chars.size());
        for (int j = 0; j < per_line; ++j) {
            CharCell cell;
            cell.code = uint8_t(j % 7 == 6 ? ' ' : 33 + (i * 31 + j * 7) % 90);
            cell.colour = 0x00E0E0E0u;
            if (i % 5 == 1) cell.style = STYLE_BOLD;
            if (i % 5 == 3) cell.style = STYLE_ITALIC;
            if (i % 7 == 2) {
                cell.style = STYLE_UNDERLINE;
                cell.target = 12;
            }
            screen.chars.push_back(cell);
        }
        line.end = int32_t(screen.chars.size());
        line.top = 17 * i;
        screen.lines.push_back(line);
    }
}

void BM_DrawPage(benchmark::State& state) {
    set_screen_size(1024);  // 1024 x 768
    Screen screen;
    build_font(screen.fonts[0]);
    screen.fonts[1].picture.allocate(1, 1);
    screen.backgrounds[0].allocate(1024, 768);
    screen.backgrounds[0].width = 1024;
    screen.backgrounds[0].height = 768;
    for (int i = 0; i < 1024 * 768; ++i) screen.backgrounds[0].pixels[i] = 0x00102040u + Pixel(i % 64);
    screen.backgrounds[1].allocate(1024, 768);
    screen.backgrounds[1].width = 1024;
    screen.backgrounds[1].height = 768;
    for (int i = 0; i < 1024 * 768; ++i) screen.backgrounds[1].pixels[i] = 0xFF000000u;
    screen.set_window(WINDOW_TEXT, 20, 60, 980, 740, 0);
    screen.set_window(WINDOW_SCROLL, 995, 60, 1010, 740, 0);
    screen.colors[COLOR_SCROLL] = 0;
    build_page(screen, 400, 960);
    std::vector<Pixel> frame(size_t(1024) * 768, 0);
    float pos = 0.0f;
    for (auto _ : state) {
        pos = pos > 5000.0f ? 0.0f : pos + 3.5f;  // a new fraction every frame
        screen.scroll_pos = pos;
        screen.draw_page(frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.counters["glyphs"] = double((740 - 60) / 17 + 1) * 96;
}

BENCHMARK(BM_DrawPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
