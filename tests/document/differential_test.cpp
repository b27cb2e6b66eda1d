// parse_page and layout_page against the step-by-step reference model of the
// parser and the layout (reference_model), on random pages and random cell
// tables. The fast paths (text runs written at once, the target index of a
// page's links, the loop over plain cells, the measuring cache, the running
// italic flag) must give exactly what the rules give.
//
// ZINBREL_DIFFERENTIAL_ROUNDS=n runs n rounds per test instead of the default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "image/image.h"
#include "platform/files.h"
#include "tests/document/document_fixture.h"
#include "tests/support/page_cells.h"
#include "tests/support/reference_model.h"
#include "tests/support/temp_dir.h"
#include "tests/support/screen_window.h"

namespace {

// Makes random screens, pages and cell tables from fixed seeds, gives the same input to the real
// code and to the reference model, and compares the results as text. A round draws a shape,
// applies it to both screens, runs both sides and compares, with the parser's results checked
// before the layout starts where a page is parsed. The engine is carried on from round to round,
// so adding, removing or reordering draws changes the cases that follow. Both screens must be
// prepared in the same way, or a difference would say nothing about the code under test.
int rounds(int fallback) {
    const char* text = std::getenv("ZINBREL_DIFFERENTIAL_ROUNDS");
    // Text that is not a number counts as 0, and then the loops run no rounds.
    return text ? std::atoi(text) : fallback;
}

using Rng = std::mt19937;

// Gives 0 to n - 1 and needs n above 0, as the remainder by zero is undefined. It uses the
// engine's raw value because the standard distributions may give other results in another library.
int pick(Rng& rng, int n) { return int(rng() % uint32_t(n)); }
// A chance of 30 is true for the picks 0 to 29; 0 is never true and 100 always.
bool chance(Rng& rng, int percent) { return pick(rng, 100) < percent; }

// The length is deduced from the array, so a list can grow without a count to keep in step.
template <size_t K>
const char* one_of(Rng& rng, const char* const (&items)[K]) {
    return items[pick(rng, int(K))];
}

// ---------------------------------------------------------------------------
// Random screens: glyph widths per code, font heights, window width, colours
// ---------------------------------------------------------------------------

struct ScreenShape {
    int32_t width = TEST_W;
    int32_t h0 = 17, h1 = 13;
    int32_t cell_width[2][256] = {};
    // When set, emphasised text has the same colour as plain text, so the colour alone cannot tell
    // them apart.
    bool em_is_default = false;
};

ScreenShape random_shape(Rng& rng) {
    ScreenShape s;
    // 90, 170 and 700 are widths where 0.7 * W in doubles falls just below
    // 0.7 * W in 32-bit floats.
    static const int32_t WIDTHS[] = {1, 2, 5, 20, 37, 60, 90, 90, 100, 100, 170, 400, 700};
    // The 13 must match the number of entries. 90 and 100 stand twice and so come up twice as
    // often.
    s.width = WIDTHS[pick(rng, 13)];
    s.h0 = 1 + pick(rng, 24);
    s.h1 = 1 + pick(rng, 24);
    // Each font gets a usual width, and about one code in five departs from it, so a width
    // remembered for the wrong code or font shows up in the line breaks.
    int32_t base[2] = {1 + pick(rng, 12), 1 + pick(rng, 8)};
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 256; ++c) s.cell_width[f][c] = chance(rng, 20) ? 1 + pick(rng, 15) : base[f];
    s.em_is_default = chance(rng, 30);
    return s;
}

// The fixture's screens are set up once; each round changes only what the
// shape names and empties the page. The fonts are only measured, so each
// round sets fonts of the cells' widths and the pictures' heights alone,
// without pixels.
void apply_shape(Screen& screen, const ScreenShape& s) {
    for (int f = 0; f < 2; ++f) {
        set_built_font(screen, f, [&](Font& font) {
            font.picture.height = f == 0 ? s.h0 : s.h1;
            for (int c = 0; c < 256; ++c) font.cells[c].width = s.cell_width[f][c];
        });
    }
    set_window_in_frame(screen, WINDOW_TEXT, ScreenRect{10, 20, 10 + s.width, 220});
    screen.set_color(COLOR_EM, s.em_is_default ? TEST_DEFAULT : TEST_EM);
    screen.page_to_fill().chars.clear();
    screen.page_to_fill().lines.clear();
    for (Picture& p : screen.page_to_fill().pictures) p.release();
    screen.free_page_targets();
}

// ---------------------------------------------------------------------------
// Random pages
// ---------------------------------------------------------------------------

std::string random_value(Rng& rng) {
    // Mixes plain, quoted, half-quoted and empty values, numbers from negative to very large, and
    // picture names, of which "nope.png" is not among the files SetUp writes.
    static const char* const VALUES[] = {
        "next.htm", "\"my page.htm\"", "\"\"", "x.htm", "http://x.org", "\"mailto:me@x\"", "MAILTO:me",
        "p1.png", "p2.png", "big.png", "tall.png", "nope.png", "\"p1.png\"", "center", "RIGHT", "Justify",
        "left", "middle", "#3f3fff", "#FFFFFFFF", "-5", "0", "1", "50", "2000000000", "12x", "top", "Part2",
        "a&amp;b", "&lt;", "\"a b\"", "\"a>b\"", "song.xm", "B_END", "B_HELP", "\"x\"y", "=", "==v",
    };
    return VALUES[pick(rng, int(sizeof VALUES / sizeof VALUES[0]))];
}

std::string random_tag(Rng& rng) {
    static const char* const NAMES[] = {
        "body", "BODY", "title", "br", "Br", "center", "p", "div", "strong", "em", "b", "i", "u", "tt",
        "pre", "font", "img", "IMG", "a", "A", "html", "head", "x", "", "br/", "p ",
    };
    static const char* const ATTRS[] = {"href", "HREF", "name", "music", "alt", "title", "align", "ALIGN",
                                        "color", "src", "SRC", "width", "height", "x", ""};
    static const char* const JOINS[] = {"=", " = ", "==", " ", "= =", "\t="};
    std::string tag = "<";
    if (chance(rng, 30)) tag += "/";
    if (chance(rng, 5)) tag += " ";
    tag += one_of(rng, NAMES);
    // Half the tags get no attributes at all; the others get 0 to 3.
    int count = chance(rng, 50) ? pick(rng, 4) : 0;
    for (int k = 0; k < count; ++k) {
        tag += chance(rng, 10) ? "  " : " ";
        tag += one_of(rng, ATTRS);
        // The remaining 15 in 100 are attribute names without a value.
        if (chance(rng, 85)) tag += std::string(one_of(rng, JOINS)) + random_value(rng);
    }
    if (chance(rng, 10)) tag += " ";
    if (chance(rng, 3)) tag += "\r";
    // Now and then the tag stays open and runs on into whatever the page holds next.
    if (!chance(rng, 3)) tag += ">";
    return tag;
}

std::string random_page(Rng& rng) {
    static const char* const WORDS[] = {"a", "ab", "abcd", "wxyz", "Para", "one.", "\xE4\xFC", "\xFF",
                                        "iiiiiiiiiiiiiiiiiiii", "MMMMMMMM", "x", ">", "\"", "="};
    static const char* const ENTITIES[] = {"&amp;", "&AMP;", "&auml;", "&AUML;", "&nbsp;", "&copy;", "&;",
                                           "&abcdefgh;", "&abcdefghi;", "&", "&lt;", "&gt;", "&quot;", "&szlig;"};
    static const char* const SPACES[] = {" ", "  ", "   ", "\r\n", "\n", "\r", "\t", "\t\t", "\r\n    ", "\n\n",
                                         "\x01", "\x00"};
    // The plain "<html>" stands five times among 16 starts, so many pages are markup while the
    // others try the detection of where, and whether, markup begins.
    static const char* const STARTS[] = {"<html>", "<html>", "<html>", "<html>", "<html>", "<HtMl>", " <html>",
                                         "\xEF\xBB\xBF<html>", "<!DOCTYPE html>\r\n<html lang=en>",
                                         "<!doctype html><HTML>", "\r\n\t<html >", "<htmlx>", "<!DOCTYPE html",
                                         "<html", "", ""};
    std::string page = one_of(rng, STARTS);
    if (chance(rng, 50)) page += "<title>T &amp; t\r\n</title>";
    if (chance(rng, 85)) page += "<body>";
    int tokens = pick(rng, 120);
    // A page in twelve or so is full of pictures: with 119 tokens, about 36 of them would be one,
    // many sharing the same file.
    bool many_pictures = chance(rng, 8);
    for (int k = 0; k < tokens; ++k) {
        int kind = pick(rng, 10);
        if (many_pictures && chance(rng, 30)) {
            page += chance(rng, 50) ? "<img src=p1.png>" : "<i><img src=p1.png width=7></i>";
        } else if (kind < 3) {
            page += one_of(rng, WORDS);
        } else if (kind < 5) {
            const char* s = one_of(rng, SPACES);
            // The length is given by hand for the entry that is a zero byte: as a C string it is
            // empty, and the byte would never reach the page.
            page += std::string(s, s[0] ? std::char_traits<char>::length(s) : 1);
        } else if (kind < 6) {
            page += one_of(rng, ENTITIES);
        } else if (kind < 7) {
            // Any byte but zero, so control characters and stray '<' or '&' turn up in the middle
            // of text.
            page += char(1 + pick(rng, 255));
        } else {
            page += random_tag(rng);
        }
    }
    if (chance(rng, 50)) page += "</body>";
    if (chance(rng, 30)) page += "\r\n</html>\r\n";
    // The new length is 0 to the full size, so a page may end within a tag or an entity, or be
    // empty.
    if (chance(rng, 20)) page.resize(size_t(pick(rng, int(page.size()) + 1)));  // ends anywhere
    return page;
}

// ---------------------------------------------------------------------------
// Comparing
// ---------------------------------------------------------------------------

// Code, colour, style and target of every cell of the screen.
std::string cell_fields(const Screen& screen) {
    std::string out;
    char buffer[48];
    for (size_t k = 0; k < screen.page().chars.size(); ++k) {
        const CharCell& c = screen.page().chars[k];
        std::snprintf(buffer, sizeof buffer, "%02x/%08x/%02x/%d ", c.code, unsigned(cell_look(screen.page(), int32_t(k)).colour),
                      c.style, cell_look(screen.page(), int32_t(k)).target);
        out += buffer;
    }
    return out;
}

// Code and style of cells without runs (the layout's inputs).
std::string cell_fields(const std::vector<CharCell>& chars) {
    std::string out;
    char buffer[32];
    for (const CharCell& c : chars) {
        std::snprintf(buffer, sizeof buffer, "%02x/%02x ", c.code, c.style);
        out += buffer;
    }
    return out;
}

std::string source_fields(const Screen& screen, const std::vector<SourceLine>& lines) {
    return dump_source(screen, lines);
}

// Every field exactly, space_extra in hexadecimal floating point.
std::string line_fields(const Screen& screen) {
    std::string out;
    char buffer[96];
    for (const LineRecord& l : screen.page().lines) {
        std::snprintf(buffer, sizeof buffer, "%d %d %d %d %a", l.first, l.end, l.top, l.indent, double(l.space_extra));
        out += std::string(buffer) + " " + std::string(screen.page().anchor_name(l.anchor)) + " | ";
    }
    return out;
}

std::string target_fields(const Screen& screen) {
    std::string out;
    for (const Target& t : screen.targets())
        out += std::to_string(t.kind) + ":" + t.address + ":" + t.text + "|";
    return out;
}

std::string picture_fields(const Screen& screen) {
    std::string out;
    for (int s = 0; s < PAGE_PICTURE_SLOTS; ++s)
        if (!screen.page().pictures[s].empty())
            out += std::to_string(s) + "=" + std::to_string(screen.page().pictures[s].width) + "x" +
                   std::to_string(screen.page().pictures[s].height) + " ";
    return out;
}

// The model knows no picture budget: a page whose pictures the budget left
// out (a WIDTH that letters make some ten million wide, say) is read
// differently by design.
bool over_budget(const PageReport& report) {
    for (const PageNote& note : report.notes)
        if (note.kind == PAGE_NOTE_PICTURE && (note.value == PICTURE_OVER_BUDGET || note.value == PICTURE_TOO_MUCH_WORK))
            return true;
    return false;
}

std::string printable(const std::string& bytes) {
    std::string out;
    char buffer[8];
    for (char ch : bytes) {
        // A char may be signed; without the cast a byte such as 0xE4 could be negative and print
        // as eight digits.
        uint8_t c = uint8_t(ch);
        // The backslash is escaped as well, so different bytes cannot give the same text. The
        // comparison of prepared pages relies on this.
        if (c >= 32 && c < 127 && c != '\\') {
            out += char(c);
        } else {
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
    }
    return out;
}

class Differential : public ::testing::Test {
protected:
    void SetUp() override {
        write_png("p1.png", 3, 2);
        write_png("p2.png", 40, 30);
        write_png("big.png", 150, 20);
        write_png("tall.png", 10, 120);
        ASSERT_TRUE(change_directory(dir.path()));
        // Font pictures 24 rows high, the most a shape asks for.
        for (Screen* s : {&fast, &ref}) {
            setup_screen(*s);
            set_built_font(*s, 0, [&](Font& f) { make_font(f, 9, 24); });
            set_built_font(*s, 1, [&](Font& f) { make_font(f, 5, 24); });
        }
    }
    void write_png(const char* name, int32_t w, int32_t h) {
        std::vector<Pixel> pixels(size_t(w * h), 0xFF336699);
        ASSERT_EQ(write_png_rgb(dir.file(name).c_str(), pixels.data(), w, h), 0);
    }
    TempDir dir;
    WorkingDirectoryGuard guard;
    Screen fast, ref;
};

TEST_F(Differential, ParseAndLayoutFollowTheRules) {
    Rng rng(20240611);
    int n = rounds(1500);
    for (int round = 0; round < n; ++round) {
        ScreenShape shape = random_shape(rng);
        std::string page = random_page(rng);
        apply_shape(fast, shape);
        apply_shape(ref, shape);
        // A previous page's freed links, so that freed entries are reused.
        for (Screen* s : {&fast, &ref}) {
            s->add_target(TARGET_PAGE, "x.htm", "old");
            s->add_target(TARGET_PAGE, "old.htm", "old");
            clear_page(*s);
            s->page_to_fill().page_name = "page.htm";
            s->page_to_fill().title = "Before";
        }
        FileBuffer file;
        file.assign(reinterpret_cast<const uint8_t*>(page.data()), page.size());
        std::vector<SourceLine> fast_lines(1), ref_lines(1);
        PageReport report;
        parse_page(file, fast, fast_lines, &report);
        if (over_budget(report)) continue;
        reference_parse(page, ref, ref_lines);
        SCOPED_TRACE("round " + std::to_string(round) + " W " + std::to_string(shape.width) + " page \"" +
                     printable(page) + "\"");
        ASSERT_EQ(cell_fields(fast), cell_fields(ref));
        ASSERT_EQ(source_fields(fast, fast_lines), source_fields(ref, ref_lines));
        ASSERT_EQ(fast.page().title, ref.page().title);
        ASSERT_EQ(target_fields(fast), target_fields(ref));
        ASSERT_EQ(picture_fields(fast), picture_fields(ref));
        layout_page(fast, fast_lines);
        reference_layout(ref, ref_lines);
        ASSERT_EQ(line_fields(fast), line_fields(ref));
    }
}

// A page as an editor elsewhere saves it: the random page's bytes above 127
// written as UTF-8, some characters beyond ISO 8859-1, a byte-order mark,
// line feeds alone; now and then a byte that breaks the UTF-8.
std::string random_saved_page(Rng& rng) {
    static const char* const WIDE[] = {"\xE2\x80\x99", "\xE2\x80\x9C", "\xE2\x80\xA6", "\xE2\x80\x94",
                                       "\xE2\x88\x92", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF",
                                       "\xE2\x80\xB2", "\xC3\xA4"};
    static const char* const BROKEN[] = {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80",
                                         "\xE2\x80", "\xF8\x88\x80\x80\x80"};
    std::string page = random_page(rng);
    bool lf_only = chance(rng, 50);
    std::string out = chance(rng, 30) ? "\xEF\xBB\xBF" : "";
    bool utf8 = chance(rng, 70);
    for (char ch : page) {
        uint8_t c = uint8_t(ch);
        // Leaves out every carriage return, not only those before a line feed.
        if (lf_only && ch == '\r') continue;
        if (utf8 && c >= 0x80) {
            // Writes a byte from 0x80 up as two bytes: 0xE4 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x24
            // = 0xA4.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += ch;
        }
        // The insertion may follow any byte, so wide characters also land inside tags, entities
        // and addresses.
        if (utf8 && chance(rng, 3)) out += one_of(rng, WIDE);
    }
    // At most one broken sequence goes in, at any position, even between the two bytes of a
    // character.
    if (chance(rng, 10)) out.insert(size_t(pick(rng, int(out.size()) + 1)), one_of(rng, BROKEN));
    return out;
}

// Reading a saved page, then parsing and laying it out, against the model.
TEST_F(Differential, SavedPagesReadAsTheRulesSay) {
    Rng rng(4242);
    int n = rounds(800);
    for (int round = 0; round < n; ++round) {
        ScreenShape shape = random_shape(rng);
        std::string saved = random_saved_page(rng);
        apply_shape(fast, shape);
        apply_shape(ref, shape);
        // Each page starts from empty picture slots and links, as a load
        // does: otherwise the slots the rounds before took fill up.
        clear_page(fast);
        clear_page(ref);
        FileBuffer file;
        file.assign(reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
        prepare_page_text(file);
        std::string prepared(reinterpret_cast<const char*>(file.data()), size_t(file.size()));
        std::string expected = reference_page_text(saved);
        SCOPED_TRACE("round " + std::to_string(round) + " page \"" + printable(saved) + "\"");
        ASSERT_EQ(printable(prepared), printable(expected));
        ASSERT_EQ(markup_start(file), reference_markup_start(expected));
        std::vector<SourceLine> fast_lines(1), ref_lines(1);
        PageReport report;
        parse_page(file, fast, fast_lines, &report);
        if (over_budget(report)) continue;
        reference_parse(expected, ref, ref_lines);
        ASSERT_EQ(cell_fields(fast), cell_fields(ref));
        ASSERT_EQ(source_fields(fast, fast_lines), source_fields(ref, ref_lines));
        ASSERT_EQ(fast.page().title, ref.page().title);
        layout_page(fast, fast_lines);
        reference_layout(ref, ref_lines);
        ASSERT_EQ(line_fields(fast), line_fields(ref));
    }
}

// Cell tables the parser would rarely make: long runs of one style, italic
// blanks, bold and TT mixed within words, pictures in slot 32 and wider than
// the window, and source lines of every length.
TEST_F(Differential, LayoutOfRandomCellsFollowsTheRules) {
    Rng rng(777);
    int n = rounds(4000);
    for (int round = 0; round < n; ++round) {
        ScreenShape shape = random_shape(rng);
        apply_shape(fast, shape);
        apply_shape(ref, shape);
        int32_t sizes[4][2] = {{0, 0}, {3, 40}, {int32_t(pick(rng, 200)), int32_t(pick(rng, 50))}, {0, 9}};
        int slots[4] = {0, 32, 7, 33};
        for (int k = 0; k < 4; ++k)
            for (Screen* s : {&fast, &ref}) {
                Picture& p = s->page_to_fill().pictures[slots[k]];
                p.allocate(sizes[k][0], sizes[k][1]);
                p.width = sizes[k][0];
                p.height = sizes[k][1];
            }
        std::vector<SourceLine> lines(1);
        std::vector<CharCell> cells;
        fast.page_to_fill().anchors.clear();  // an anchored source line is named after its first cell
        int count = pick(rng, 200);
        uint8_t style = 0;
        static const char ALPHABET[] = "   aaab.iM\xE4";
        for (int k = 0; k < count; ++k) {
            if (chance(rng, 15)) style = uint8_t(rng() & (STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE | STYLE_TT));
            CharCell cell{uint8_t(ALPHABET[pick(rng, 11)]), style};
            if (chance(rng, 4)) {
                cell.code = uint8_t(slots[pick(rng, 4)]);
                cell.style |= STYLE_PICTURE;
            }
            // A source line starts at this cell: line 0 may be empty, the
            // others hold one cell or more, as the parser makes them.
            if (chance(rng, 8) && (k > 0 || lines.size() == 1) && lines.back().first != k)
                lines.push_back(SourceLine{k, uint8_t(pick(rng, 4)),
                                           chance(rng, 30) ? add_anchor(fast, "A" + std::to_string(k)) : ANCHOR_NONE});
            else if (k == 0 && chance(rng, 10))
                lines.push_back(SourceLine{0, uint8_t(pick(rng, 4)), ANCHOR_NONE});
            cells.push_back(cell);
        }
        for (SourceLine& l : lines) l.align = uint8_t(pick(rng, 4));
        lines.push_back(SourceLine{int32_t(cells.size()), ALIGN_LEFT, ANCHOR_NONE});
        fast.page_to_fill().chars = cells;
        ref.page_to_fill().chars = cells;
        ref.page_to_fill().anchors = fast.page_to_fill().anchors;
        layout_page(fast, lines);
        reference_layout(ref, lines);
        SCOPED_TRACE("round " + std::to_string(round) + " W " + std::to_string(shape.width) + " cells " +
                     cell_fields(cells) + " source " + dump_source(fast, lines));
        ASSERT_EQ(line_fields(fast), line_fields(ref));
    }
}

}  // namespace
