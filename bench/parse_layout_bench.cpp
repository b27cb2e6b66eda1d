// parse_page + layout_page of a page held in memory; reports bytes per second.
//   BM_ParseLayout/prose-SIZE     prose that does not repeat (100k, 1m, 10m)
//   BM_ParseLayout/repeated-SIZE  one paragraph of ordinary markup repeated
// The pages are those bench/make-inputs writes (ZINBREL_BENCH_INPUTS, else
// the build's bench-inputs/).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/file_buffer.h"
#include "document/document.h"
#include "platform/files.h"
#include "render/screen.h"
#include "tests/support/uniform_font.h"
#include "tests/support/screen_window.h"

namespace {

std::string inputs_dir() {
    const char* dir = std::getenv("ZINBREL_BENCH_INPUTS");
    // A variable set to an empty string counts as unset; the fallback is the macro of the same
    // name, fixed at build time.
    return dir && *dir ? dir : ZINBREL_BENCH_INPUTS;
}

void parse_layout(benchmark::State& state, std::string name) {
    FileBuffer file;
    std::string path = inputs_dir() + "/pages/" + name + ".htm";
    // The file is read before the timing loop, so disk access stays out of the result.
    if (!read_regular_file(path, file)) {
        state.SkipWithError(("cannot read " + path + ": run bench/make-inputs").c_str());
        return;
    }
    Screen screen;
    set_built_font(screen, 0, [&](Font& f) { build_uniform_font(f, 7, 15); });
    set_built_font(screen, 1, [&](Font& f) { build_uniform_font(f, 6, 13); });
    set_window_in_frame(screen, WINDOW_TEXT, ScreenRect{20, 20, 620, 460});
    for (int k = 0; k < SCREEN_BUTTONS; ++k) screen.add_target(TARGET_BUTTON, BUTTON_KEYWORDS[k], "");
    for (auto _ : state) {
        // The same screen and buffer serve each pass, so the page is cleared and the buffer
        // rewound first; both are part of the measured time.
        clear_page(screen);
        file.seek(0);
        std::vector<SourceLine> source_lines(1);
        parse_page(file, screen, source_lines);
        layout_page(screen, source_lines);
        benchmark::DoNotOptimize(screen.page().lines.data());
    }
    // Widened before multiplying: 300 passes over 10,000,000 bytes make 3,000,000,000, more than a
    // signed 32-bit integer holds.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
    // Lines on the page after the last pass, not a sum over the passes.
    state.counters["lines"] = double(screen.page().lines.size());
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* kind : {"prose", "repeated"})
        for (const char* size : {"100k", "1m", "10m"}) {
            std::string name = std::string(kind) + "-" + size;
            // The name picks both label and input: "prose-100k" runs as BM_ParseLayout/prose-100k
            // and reads pages/prose-100k.htm.
            benchmark::RegisterBenchmark(("BM_ParseLayout/" + name).c_str(), parse_layout, name)
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv; anything left over ends the program before
    // a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
