// Fuzzes parse_page and layout_page on one page in memory, with a text window
// 100 wide and fonts built in memory.
#include <cstdint>
#include <cstdlib>

#include "document/document.h"
#include "render/screen.h"
#include "tests/support/uniform_font.h"
#include "tests/support/screen_window.h"

namespace {

// Built on the first call and kept for the whole process. What one page leaves on it is dropped by
// the clear_page call that comes before each parse.
Screen& fuzz_screen() {
    static Screen* screen = [] {
        Screen* s = new Screen();
        set_built_font(*s, 0, [&](Font& f) { build_uniform_font(f, 7, 15); });
        set_built_font(*s, 1, [&](Font& f) { build_uniform_font(f, 5, 11); });
        set_window_in_frame(*s, WINDOW_TEXT, ScreenRect{0, 0, 100, 200});
        for (int k = 0; k < SCREEN_BUTTONS; ++k) s->add_target(TARGET_BUTTON, BUTTON_KEYWORDS[k], "");
        return s;
    }();
    return *screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Screen& screen = fuzz_screen();
    clear_page(screen);
    FileBuffer file;
    file.assign(data, size);
    std::vector<SourceLine> source_lines(1);
    parse_page(file, screen, source_lines);
    // A page byte makes at most one cell, with one more allowed for the page as a whole: 10 bytes
    // may give up to 11. The last source line must start at the cell count, so it marks the end of
    // the text.
    if (screen.page().chars.size() > size + 1 || source_lines.back().first != int32_t(screen.page().chars.size())) std::abort();
    layout_page(screen, source_lines);
    // Holds for an empty input too: layout leaves at least one line.
    if (screen.page().lines.empty()) std::abort();
    for (const LineRecord& line : screen.page().lines)
        if (line.first < 0 || line.end > int32_t(screen.page().chars.size())) std::abort();
    jump_to_anchor(screen, "#A");
    return 0;
}
