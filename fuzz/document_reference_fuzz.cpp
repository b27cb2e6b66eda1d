// Fuzzes parse_page and layout_page against the step-by-step reference model
// of the parser and the layout (tests/document/reference_model): any
// difference in the cells, source lines, title, targets or laid-out lines
// aborts. The first four bytes shape the screen (text window width, font
// heights, one glyph width); the rest is the page.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/document.h"
#include "render/screen.h"
#include "tests/support/page_cells.h"
#include "tests/support/uniform_font.h"
#include "tests/support/reference_model.h"
#include "tests/support/screen_window.h"

namespace {

// Called once for each of the two screens, so both start out equal and a later difference comes
// from the parsing or the layout. The default, link, EM and STRONG colours differ, which lets the
// cell comparison tell them apart.
Screen* make_screen() {
    Screen* s = new Screen();
    set_built_font(*s, 0, [&](Font& f) { build_uniform_font(f, 7, 32); });
    set_built_font(*s, 1, [&](Font& f) { build_uniform_font(f, 5, 32); });
    s->set_color(COLOR_DEFAULT, 0x111111);
    s->set_color(COLOR_LINK, 0x2222FF);
    s->set_color(COLOR_EM, 0x33AA33);
    s->set_color(COLOR_STRONG, 0xAA4444);
    for (int k = 0; k < SCREEN_BUTTONS; ++k) s->add_target(TARGET_BUTTON, BUTTON_KEYWORDS[k], "");
    return s;
}

// The fonts are only measured: their cell widths and picture heights are
// all the layout asks for, so the shape changes just those.
void shape(Screen& s, const uint8_t* head) {
    // The right edge is 1 to 200: a first byte of 99 gives 100.
    set_window_in_frame(s, WINDOW_TEXT, ScreenRect{0, 0, 1 + head[0] % 200, 200});
    for (int f = 0; f < 2; ++f) {
        set_built_font(s, f, [&](Font& font) {
            // 1 to 32, so never above the height the fonts were built with.
            font.picture.height = 1 + head[1 + f] % 32;
            // Every width is set again, because the input before may have changed one of them.
            for (int c = 0; c < 256; ++c) font.cells[c].width = f == 0 ? 7 : 5;
            // One byte picks both the glyph and its width: 'i' is 105, and 1 + 105 % 16 makes it
            // 10 wide.
            if (f == 0) font.cells[head[3]].width = 1 + head[3] % 16;
        });
    }
    // An odd byte gives EM the same colour as plain text; an even one puts its own colour back
    // after an earlier odd one.
    s.set_color(COLOR_EM, (head[3] & 1) ? s.get_color(COLOR_DEFAULT) : 0x33AA33);
    s.page_to_fill().clear_cells();
    s.page_to_fill().lines.clear();
    for (Picture& p : s.page_to_fill().pictures) p.release();
    s.free_page_targets();
    // The same title on both screens before parsing, so a title replaced by only one of the
    // parsers shows as a difference.
    s.page_to_fill().title = "Before";
    s.page_to_fill().page_name = "page.htm";
}

// Colour and target are compared as cell_look resolves them for each page.
bool same_cells(const Screen& a, const Screen& b) {
    if (a.page().chars.size() != b.page().chars.size()) return false;
    for (size_t k = 0; k < a.page().chars.size(); ++k) {
        const CharCell &x = a.page().chars[k], &y = b.page().chars[k];
        if (x.code != y.code || x.style != y.style) return false;
        if (cell_look(a.page(), int32_t(k)).colour != cell_look(b.page(), int32_t(k)).colour) return false;
        if (cell_look(a.page(), int32_t(k)).target != cell_look(b.page(), int32_t(k)).target) return false;
    }
    return true;
}

// Anchors are compared by name, each looked up in its own page, so their numbers need not agree.
bool same_sources(const Screen& sa, const std::vector<SourceLine>& a, const Screen& sb,
                  const std::vector<SourceLine>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].first != b[k].first || a[k].align != b[k].align ||
            sa.page().anchor_name(a[k].anchor) != sb.page().anchor_name(b[k].anchor))
            return false;
    return true;
}

// Order counts: the targets are compared position by position.
bool same_targets(const Screen& a, const Screen& b) {
    if (a.targets().size() != b.targets().size()) return false;
    for (size_t k = 0; k < a.targets().size(); ++k) {
        const Target &x = a.targets()[k], &y = b.targets()[k];
        if (x.kind != y.kind || x.address != y.address || x.text != y.text) return false;
    }
    return true;
}

// Exact equality throughout, with no tolerance for space_extra.
bool same_lines(const Screen& a, const Screen& b) {
    if (a.page().lines.size() != b.page().lines.size()) return false;
    for (size_t k = 0; k < a.page().lines.size(); ++k) {
        const LineRecord &x = a.page().lines[k], &y = b.page().lines[k];
        if (x.first != y.first || x.end != y.end || x.top != y.top || x.indent != y.indent ||
            x.space_extra != y.space_extra || a.page().anchor_name(x.anchor) != b.page().anchor_name(y.anchor))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Screen* fast = make_screen();
    static Screen* ref = make_screen();
    // Values for the bytes a short input lacks: window edge 100, font heights 17 and 13, and 'i'
    // 10 wide.
    uint8_t head[4] = {99, 16, 12, 'i'};
    for (size_t k = 0; k < 4 && k < size; ++k) head[k] = data[k];
    // With fewer than four bytes all of them go to the head and the page is empty.
    size_t skip = size < 4 ? size : 4;
    std::string page(reinterpret_cast<const char*>(data) + skip, size - skip);
    shape(*fast, head);
    shape(*ref, head);
    FileBuffer file;
    file.assign(reinterpret_cast<const uint8_t*>(page.data()), page.size());
    std::vector<SourceLine> fast_lines(1), ref_lines(1);
    parse_page(file, *fast, fast_lines);
    reference_parse(page, *ref, ref_lines);
    // Compared before the layout, so both layouts start from equal cells and source lines, and a
    // later abort points at the layout.
    if (!same_cells(*fast, *ref) || !same_sources(*fast, fast_lines, *ref, ref_lines) || fast->page().title != ref->page().title ||
        !same_targets(*fast, *ref))
        std::abort();
    layout_page(*fast, fast_lines);
    reference_layout(*ref, ref_lines);
    if (!same_lines(*fast, *ref)) std::abort();
    return 0;
}
