// draw_page of a text window filled with text at 1024 x 768: the frame cost
// of the reader while it auto-scrolls. Goal: at most 1 ms per draw_page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "render/screen.h"

namespace {

// A 9 x 16 cell font (picture 17 rows high) with a realistic mix of
// coverage: about 60 % empty, 25 % full and 15 % edge pixels.
void build_font(Font& font) {
    const int cell = 9, cells = 256, height = 17;
    int width = cells * (cell + 1);
    font.picture.allocate(width, height);
    font.picture.width = width;
    font.picture.height = height;
    uint32_t seed = 12345;
    for (int x = 0; x < width; ++x) {
        bool in_cell = x % (cell + 1) != cell;
        font.picture.pixels[x] = in_cell ? 0x00FFFFFFu : 0;
        for (int y = 1; y < height; ++y) {
            seed = seed * 1664525u + 1013904223u;
            uint32_t roll = (seed >> 24) % 100;
            uint32_t a = !in_cell ? 0 : roll < 60 ? 0 : roll < 85 ? 255 : 32 + roll;
            font.picture.pixels[y * width + x] = a;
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
