// The reader's frame costs at the sizes it runs, 800 x 600 and 1280 x 960:
//   BM_FrameCopy/WxH            one plain copy of a whole frame, the floor
//   BM_DrawPage/synthetic/WxH   draw_page of a text window full of text in a
//                               9 x 16 font, with bold, italic and links
//   BM_DrawPage/demo-PAGE/WxH   draw_page of a demo page, with the demo's
//                               skin and fonts, as the reader starts it
//   BM_MainLoopPass/pointer/WxH one main-loop pass in which only the pointer
//                               moved, with a real console on SDL's dummy
//                               video driver
//   BM_MainLoopPass/scroll-story/WxH  one pass after a line up or down on the
//                               demo's story: draw_page, the copy to the
//                               console and its present, every pass (the
//                               native side of bench/web-figures.js)
//   BM_AutoScroll/pass/WxH      one pass of auto-scroll on the demo's story at
//                               1280 and 1920: draw_page, the changed
//                               rectangles marked and presented into the
//                               dummy driver's window surface
//   BM_AutoScroll/draw_page/WxH the same reader's draw_page alone
// Goals: draw_page at 1280 x 960 at most 3 times BM_FrameCopy; an auto-scroll
// pass at most 2 times draw_page alone.
//
// The demo benchmarks run the reader's start-up in the magazines that
// bench/make-inputs writes (ZINBREL_BENCH_INPUTS, else the build's
// bench-inputs/).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/screen.h"
#include "shell/application.h"
#include "tests/support/screen_window.h"

namespace {

const int32_t FRAME_WIDTHS[] = {800, 1280};

std::string size_name(int32_t width) { return std::to_string(width) + "x" + std::to_string(width * 3 / 4); }

std::string inputs_dir() {
    const char* dir = std::getenv("ZINBREL_BENCH_INPUTS");
    return dir && *dir ? dir : ZINBREL_BENCH_INPUTS;
}

// ---------------------------------------------------------------------------
// The floor: one plain copy of the frame
// ---------------------------------------------------------------------------

void frame_copy(benchmark::State& state, int32_t width) {
    size_t count = size_t(width) * size_t(width * 3 / 4);
    std::vector<Pixel> source(count, 0x00102040u), frame(count, 0);
    for (size_t i = 0; i < count; ++i) source[i] += Pixel(i % 64);
    for (auto _ : state) {
        std::memcpy(frame.data(), source.data(), count * sizeof(Pixel));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(count * sizeof(Pixel)));
}

// ---------------------------------------------------------------------------
// The synthetic page
// ---------------------------------------------------------------------------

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

void build_synthetic_font(Font& font) {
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
void build_synthetic_page(Screen& screen, int line_count, int line_width) {
    int per_line = line_width / 10;
    for (int i = 0; i < line_count; ++i) {
        LineRecord line;
        line.first = int32_t(screen.page().chars.size());
        for (int j = 0; j < per_line; ++j) {
            CharCell cell;
            uint8_t target = 0;
            cell.code = uint8_t(j % 7 == 6 ? ' ' : 33 + (i * 31 + j * 7) % 90);
            if (i % 5 == 1) cell.style = STYLE_BOLD;
            if (i % 5 == 3) cell.style = STYLE_ITALIC;
            if (i % 7 == 2) {
                cell.style = STYLE_UNDERLINE;
                target = 12;
            }
            screen.page_to_fill().append_cell(0x00E0E0E0u, target, cell);
        }
        line.end = int32_t(screen.page().chars.size());
        line.top = 17 * i;
        screen.page_to_fill().lines.push_back(line);
    }
}

void fill_background(Screen& screen, int slot, int32_t width, Pixel base, bool pattern) {
    int32_t height = width * 3 / 4;
    Picture picture;
    picture.allocate(width, height);
    picture.width = width;
    picture.height = height;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) picture.pixels[i] = base + (pattern ? Pixel(i % 64) : 0);
    screen.set_background(slot, std::move(picture));
}

// The window layout of the 1024 x 768 original scaled to the frame: text
// window 20..980 x 60..740 and the scroll bar right of it.
void draw_synthetic(benchmark::State& state, int32_t width) {
    set_screen_size(width);
    Screen screen;
    set_built_font(screen, 0, [&](Font& f) { build_synthetic_font(f); });
    set_built_font(screen, 1, [](Font& f) { f.picture.allocate(1, 1); });
    fill_background(screen, 0, width, 0x00102040u, true);
    fill_background(screen, 1, width, 0xFF000000u, false);
    auto scaled = [width](int32_t v) { return int32_t(int64_t(v) * width / 1024); };
    screen.set_window(WINDOW_TEXT, scaled(20), scaled(60), scaled(980), scaled(740), 0);
    screen.set_window(WINDOW_SCROLL, scaled(995), scaled(60), scaled(1010), scaled(740), 0);
    screen.set_color(COLOR_SCROLL, 0);
    build_synthetic_page(screen, 400, scaled(960));
    std::vector<Pixel> frame(size_t(width) * size_t(ScreenHeight), 0);
    float pos = 0.0f;
    for (auto _ : state) {
        pos = pos > 5000.0f ? 0.0f : pos + 3.5f;  // a new fraction every frame
        screen.scroll_to_position(pos);
        screen.draw_page(frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

// ---------------------------------------------------------------------------
// The demo magazine, started as the reader starts it
// ---------------------------------------------------------------------------

// A reader on the demo magazine at the given width, as far as its first page,
// with a real console on SDL's dummy video driver. Ends in the data directory.
struct DemoReader {
    WindowHost host;
    std::unique_ptr<Application> app;
    bool ready = false;

    explicit DemoReader(int32_t width) {
        std::string dir = inputs_dir() + "/magazines/reader-" + std::to_string(width);
        if (!change_directory(dir)) {
            std::fprintf(stderr, "no magazine %s: run bench/make-inputs\n", dir.c_str());
            return;
        }
        set_message_boxes_headless(true);
        app = std::make_unique<Application>();
        start_up(*app, host);
        ready = true;
    }
};

void draw_demo(benchmark::State& state, int32_t width, const std::string& page) {
    DemoReader reader(width);
    if (!reader.ready) {
        state.SkipWithError("no demo magazine");
        return;
    }
    Application& app = *reader.app;
    app.frame = surface_lock(app.surface);
    follow_page_link(app, page);
    Screen& screen = *app.screen;
    float range = std::max(screen.scroll_range(), 1.0f);
    float pos = 0.0f;
    for (auto _ : state) {
        pos = pos + 3.5f > range ? 0.0f : pos + 3.5f;
        screen.scroll_to_position(pos);
        screen.draw_page(app.frame);
        benchmark::DoNotOptimize(app.frame);
        benchmark::ClobberMemory();
    }
    surface_unlock(app.surface);
    state.counters["lines"] = double(screen.page().lines.size());
}

// The pointer moves between two spots of the text window each pass; nothing
// else happens, so the pass restores, reads the id under the pointer, draws
// the pointer and presents its area.
void main_loop_pass(benchmark::State& state, int32_t width) {
    DemoReader reader(width);
    if (!reader.ready) {
        state.SkipWithError("no demo magazine");
        return;
    }
    Application& app = *reader.app;
    const ScreenRect text = app.screen->window_rect(WINDOW_TEXT);
    int32_t spots[2][2] = {{text.x1 + 40, text.y1 + 40}, {text.x1 + 47, text.y1 + 43}};
    int k = 0;
    for (auto _ : state) {
        app.pointers.x = spots[k][0];
        app.pointers.y = spots[k][1];
        k ^= 1;
        if (!run_main_loop_pass(app)) {
            state.SkipWithError("the reader quit");
            break;
        }
    }
}

// The demo reader on its story page, each pass presenting at once; false
// (the benchmark skipped) without the demo magazine.
bool show_story(benchmark::State& state, DemoReader& reader) {
    if (!reader.ready) {
        state.SkipWithError("no demo magazine");
        return false;
    }
    Application& app = *reader.app;
    app.frame = surface_lock(app.surface);
    follow_page_link(app, "story.htm");
    surface_unlock(app.surface);
    app.console.frame_interval = 0.0;
    return true;
}

// Thirty lines down, thirty up, a pass after each; every pass presents (no
// wait for the display's refresh), as a pass in a browser's animation frame
// does.
void scroll_pass(benchmark::State& state, int32_t width) {
    DemoReader reader(width);
    if (!show_story(state, reader)) return;
    Application& app = *reader.app;
    int k = 0;
    for (auto _ : state) {
        app.screen->scroll_lines(k++ % 60 < 30 ? 1 : -1);
        if (!run_main_loop_pass(app)) {
            state.SkipWithError("the reader quit");
            break;
        }
    }
}

// The story scrolling down on its own; every pass presents (no wait for the
// display's refresh). `alone` runs draw_page by itself instead of the pass.
void auto_scroll(benchmark::State& state, int32_t width, bool alone) {
    DemoReader reader(width);
    if (!show_story(state, reader)) return;
    Application& app = *reader.app;
    Screen& screen = *app.screen;
    screen.set_autoscroll(1);
    for (auto _ : state) {
        if (screen.autoscroll_direction() == 0 || screen.scroll_position() >= screen.scroll_range()) {
            screen.scroll_home();
            screen.set_autoscroll(1);
        }
        if (alone) {
            screen.draw_page(app.frame);
            benchmark::DoNotOptimize(app.frame);
            benchmark::ClobberMemory();
        } else if (!run_main_loop_pass(app)) {
            state.SkipWithError("the reader quit");
            break;
        }
    }
    state.counters["shown_width"] = double(app.console.viewport.width);
}

const char* const DEMO_PAGES[] = {"story.htm", "authors.htm", "typography.htm"};

void register_all() {
    for (int32_t width : {1280, 1920}) {
        std::string size = size_name(width);
        benchmark::RegisterBenchmark(("BM_AutoScroll/pass/" + size).c_str(), auto_scroll, width, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_AutoScroll/draw_page/" + size).c_str(), auto_scroll, width, true)
            ->Unit(benchmark::kMicrosecond);
    }
    for (int32_t width : FRAME_WIDTHS) {
        std::string size = size_name(width);
        benchmark::RegisterBenchmark(("BM_FrameCopy/" + size).c_str(), frame_copy, width)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_DrawPage/synthetic/" + size).c_str(), draw_synthetic, width)
            ->Unit(benchmark::kMicrosecond);
        for (const char* page : DEMO_PAGES) {
            std::string name = std::string(page).substr(0, std::strlen(page) - 4);
            benchmark::RegisterBenchmark(("BM_DrawPage/demo-" + name + "/" + size).c_str(), draw_demo, width,
                                         std::string(page))
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("BM_MainLoopPass/pointer/" + size).c_str(), main_loop_pass, width)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_MainLoopPass/scroll-story/" + size).c_str(), scroll_pass, width)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The dummy drivers: no display or sound device is needed or touched.
    // A video driver asked for (x11 under a private Xvfb, whose screen holds
    // the window 1:1 where the dummy display of 1024 x 768 scales it) stays.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
