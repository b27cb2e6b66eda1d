// Test screens with in-memory fonts, and the text dumps of the page records.
#include "tests/document/document_fixture.h"
#include "tests/support/page_cells.h"
#include "tests/support/screen_window.h"

#include <cstdio>

// Builds the screens that document tests run on and turns the resulting page records into short
// strings for comparison. Fonts are drawn as pictures in memory, so a test can set glyph widths
// exactly. A test calls setup_screen first, fills the page through parse_text or by hand, and then
// dumps it. The dumps only read the screen, and a list without entries gives an empty string.
void make_font(Font& font, int32_t cell_width, int32_t height, int narrow_code, int32_t narrow_width) {
    int32_t total = 0;
    // Each glyph takes one column more than its width, for the gap after it: 256 cells 9 wide make
    // a picture 2560 wide.
    for (int code = 0; code < 256; ++code) total += (code == narrow_code ? narrow_width : cell_width) + 1;
    font.picture.allocate(total, height);
    font.picture.width = total;
    font.picture.height = height;
    for (int32_t p = 0; p < total * height; ++p) font.picture.pixels[p] = 0x00000000;
    int32_t x = 0;
    for (int code = 0; code < 256; ++code) {
        int32_t w = code == narrow_code ? narrow_width : cell_width;
        // White in row 0 spans the glyph's width, and the rows below hold its body. The column
        // after it stays zero from the clearing above, which keeps neighbouring glyphs apart.
        for (int32_t c = 0; c < w; ++c) {
            font.picture.pixels[x + c] = 0xFFFFFFFF;
            for (int32_t r = 1; r < height; ++r) font.picture.pixels[r * total + x + c] = 0x000000FF;
        }
        x += w + 1;
    }
    // Must come last, since the cells are cut from the finished picture.
    cut_font_cells(font);
}

void setup_screen(Screen& screen) {
    set_built_font(screen, 0, [&](Font& f) { make_font(f, 9, 17); });
    set_built_font(screen, 1, [&](Font& f) { make_font(f, 5, 13); });
    set_window_in_frame(screen, WINDOW_TEXT, ScreenRect{10, 20, 10 + TEST_W, 220});
    screen.set_color(COLOR_DEFAULT, TEST_DEFAULT);
    screen.set_color(COLOR_LINK, TEST_LINK);
    screen.set_color(COLOR_EM, TEST_EM);
    screen.set_color(COLOR_STRONG, TEST_STRONG);
    for (int k = 0; k < SCREEN_BUTTONS; ++k)
        screen.add_target(TARGET_BUTTON, BUTTON_KEYWORDS[k], std::string("help ") + BUTTON_KEYWORDS[k]);
}

namespace {

// Bit k of the style selects letter k, so a style of 5 (bits 0 and 2) gives "[BU]". No style gives
// an empty string, without brackets.
std::string style_letters(uint8_t style) {
    static const char LETTERS[] = "BIUPT";
    std::string s;
    for (int bit = 0; bit < 5; ++bit)
        if (style & (1 << bit)) s += LETTERS[bit];
    if (style & STYLE_PICTURE) s += 'G';
    return s.empty() ? s : "[" + s + "]";
}

std::string cell_token(const CharCell& cell, uint32_t colour, uint8_t target) {
    char buffer[32];
    std::string token = style_letters(cell.style);
    // Tested before the blank, because a picture's code is its slot number: slot 32 must print as
    // "#32", not "_".
    if (cell.style & STYLE_PICTURE) {
        token += "#" + std::to_string(cell.code);
    } else if (cell.code == 32) {
        token += "_";
    } else if (cell.code < 33 || cell.code > 126) {
        std::snprintf(buffer, sizeof buffer, "\\x%02X", cell.code);
        token += buffer;
    } else {
        token += char(cell.code);
    }
    if (colour != TEST_DEFAULT && !(cell.style & STYLE_PICTURE)) {
        std::snprintf(buffer, sizeof buffer, "{%06x}", unsigned(colour));
        token += buffer;
    }
    if (target != 0) token += "@" + std::to_string(target);
    return token;
}

}  // namespace

std::string dump_cells(const Screen& screen) {
    std::string out;
    // Colour and target are looked up by the cell's index, not read from the cell.
    for (size_t i = 0; i < screen.page().chars.size(); ++i)
        out += (out.empty() ? "" : " ") +
               cell_token(screen.page().chars[i], cell_look(screen.page(), int32_t(i)).colour, cell_look(screen.page(), int32_t(i)).target);
    return out;
}

std::string dump_source(const Screen& screen, const std::vector<SourceLine>& lines) {
    static const char ALIGNS[] = "LRCJ";
    std::string out;
    for (const SourceLine& line : lines) {
        if (!out.empty()) out += " ";
        // An align value outside the four letters prints as "?" instead of reading past the table.
        out += std::to_string(line.first) + ":" + (line.align < 4 ? ALIGNS[line.align] : '?');
        std::string_view anchor = screen.page().anchor_name(line.anchor);
        if (!anchor.empty()) out.append(":").append(anchor);
    }
    return out;
}

std::string dump_lines(const Screen& screen) {
    std::string out;
    char buffer[96];
    for (const LineRecord& line : screen.page().lines) {
        std::snprintf(buffer, sizeof buffer, "%d %d %d %d %g", line.first, line.end, line.top, line.indent,
                      double(line.space_extra));
        if (!out.empty()) out += " | ";
        out += buffer;
        std::string_view anchor = screen.page().anchor_name(line.anchor);
        if (!anchor.empty()) out.append(" ").append(anchor);
    }
    return out;
}

int32_t add_anchor(Screen& screen, const std::string& name) {
    if (name.empty()) return ANCHOR_NONE;
    screen.page_to_fill().anchors.push_back(name);
    // The size after adding is the handle, so handles count from 1. A repeated name gets a new
    // entry.
    return int32_t(screen.page().anchors.size());
}

std::vector<SourceLine> parse_text(Screen& screen, const std::string& page) {
    FileBuffer file;
    file.assign(reinterpret_cast<const uint8_t*>(page.data()), page.size());
    screen.page_to_fill().page_name = "page.htm";
    // Parsing starts with one default source line already in the list.
    std::vector<SourceLine> lines(1);
    parse_page(file, screen, lines);
    return lines;
}
