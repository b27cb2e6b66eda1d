// Fuzzes parse_page and layout_page on one page in memory, with a text window
// 100 wide and fonts built in memory.
#include <cstdint>
#include <cstdlib>

#include "document/document.h"
#include "render/screen.h"

namespace {

// 256 cells of `cell_width` columns with one separating column each.
void build_font(Font& font, int32_t cell_width, int32_t height) {
    int32_t total = 256 * (cell_width + 1);
    font.picture.allocate(total, height);
    font.picture.width = total;
    font.picture.height = height;
    for (int32_t p = 0; p < total * height; ++p) font.picture.pixels[p] = 0x000000FF;
    for (int32_t x = 0; x < total; ++x) font.picture.pixels[x] = (x % (cell_width + 1)) < cell_width ? 0xFFFFFFFF : 0;
    cut_font_cells(font);
}

Screen& fuzz_screen() {
    static Screen* screen = [] {
        Screen* s = new Screen();
        build_font(s->fonts[0], 7, 15);
        build_font(s->fonts[1], 5, 11);
        s->windows[WINDOW_TEXT] = ScreenRect{0, 0, 100, 200};
        for (int k = 0; k < SCREEN_BUTTONS; ++k) add_target(*s, TARGET_BUTTON, BUTTON_KEYWORDS[k], "");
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
    if (screen.chars.size() > size + 1 || source_lines.back().first != int32_t(screen.chars.size())) std::abort();
    layout_page(screen, source_lines);
    if (screen.lines.empty()) std::abort();
    for (const LineRecord& line : screen.lines)
        if (line.first < 0 || line.end > int32_t(screen.chars.size())) std::abort();
    jump_to_anchor(screen, "#A");
    return 0;
}
