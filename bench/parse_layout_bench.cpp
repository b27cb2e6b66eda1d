// parse_page + layout_page of a 1 MB page of ordinary markup (paragraphs,
// bold, italic, links, entities) held in memory; reports bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "document/document.h"
#include "render/screen.h"
#include "tests/support/uniform_font.h"

namespace {

// About 1 MB of paragraphs; every tenth one has a link of its own.
std::string make_page() {
    std::string page = "<html><head><title>Bench &amp; Co</title></head><body>\r\n";
    int n = 0;
    while (page.size() < 1000000) {
        page += "<p align=justify>This is an <b>ordinary</b> paragraph of the magazine, with <i>italic words</i>,\r\n";
        page += "  some entities like &auml;, &lt;tags&gt; and &quot;quotes&quot;, and a ";
        page += "<a href=\"page" + std::to_string(n % 200) + ".htm\" alt=\"Page\">link to another page</a>.\r\n";
        page += "<br>A second line follows with <strong>strong</strong> and <em>emphasis</em> text.</p>\r\n";
        ++n;
    }
    page += "</body></html>\r\n";
    return page;
}

void BM_ParseLayout(benchmark::State& state) {
    Screen screen;
    build_uniform_font(screen.fonts[0], 7, 15);
    build_uniform_font(screen.fonts[1], 6, 13);
    screen.windows[WINDOW_TEXT] = ScreenRect{20, 20, 620, 460};
    for (int k = 0; k < SCREEN_BUTTONS; ++k) add_target(screen, TARGET_BUTTON, BUTTON_KEYWORDS[k], "");
    const std::string page = make_page();
    FileBuffer file;
    file.assign(reinterpret_cast<const uint8_t*>(page.data()), page.size());
    for (auto _ : state) {
        clear_page(screen);
        file.seek(0);
        std::vector<SourceLine> source_lines(1);
        parse_page(file, screen, source_lines);
        layout_page(screen, source_lines);
        benchmark::DoNotOptimize(screen.page().lines.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
    state.counters["lines"] = double(screen.page().lines.size());
}

BENCHMARK(BM_ParseLayout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
