// The markup parser and the layout written out again as plain rules, one
// statement per rule where it can be, without the fast paths of document/.
// The differential tests and the reference fuzz target compare the two; the
// trailing comments name the rule each statement carries out.
#include "tests/support/reference_model.h"

#include <cstdlib>

#include "image/image.h"

namespace {

// ---------------------------------------------------------------------------
// The text helpers written out again: the buffer, decode_entity, to_upper,
// parse_number, and add_target
// ---------------------------------------------------------------------------

struct Bytes {
    std::string data;
    int32_t position = 0;
    int32_t size() const { return int32_t(data.size()); }
    bool exhausted() const { return position >= size(); }
    uint8_t read_byte() {
        if (exhausted()) std::abort();  // the rules never read past the end
        return uint8_t(data[size_t(position++)]);
    }
};

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return text;
}

uint8_t ref_decode_entity(uint8_t c, Bytes& file) {
    if (c != '&') return c;                                       // not '&': the byte itself
    int32_t start = file.position;                                // the name starts here
    std::string name;
    bool too_long = false;
    while (file.position < file.size()) {                         // collect up to ';', at most 10 bytes
        if (name.size() == 10) {
            too_long = true;
            break;
        }
        name += char(c);
        c = file.read_byte();
        if (c == ';') break;
    }
    if (too_long || name.size() >= 10) {                          // too long: '&', read again from the start
        file.position = start;
        return '&';
    }
    static const struct {
        const char* name;
        uint8_t code;
    } EXACT[] = {{"&auml", 0xE4}, {"&Auml", 0xC4}, {"&ouml", 0xF6}, {"&Ouml", 0xD6},
                 {"&uuml", 0xFC}, {"&Uuml", 0xDC}, {"&szlig", 0xDF}},
      ANY[] = {{"&QUOT", 0x22}, {"&NBSP", 0x20}, {"&AMP", 0x26}, {"&LT", 0x3C}, {"&GT", 0x3E}};
    for (const auto& e : EXACT)                                   // the exact names, then any case
        if (name == e.name) return e.code;
    std::string up = upper(name);
    for (const auto& e : ANY)
        if (up == e.name) return e.code;
    return c;
}

int32_t ref_parse_number(const std::string& text) {
    if (text.empty()) return 0;
    std::string t = upper(text);
    uint32_t base = 10, sign = 1;
    size_t start = 0;
    if (t[0] == '#') {
        base = 16;
        start = 1;
    } else if (t[0] == '-') {
        sign = uint32_t(-1);
        start = 1;
    }
    uint32_t value = 0;
    for (size_t k = start; k < t.size(); ++k) {
        uint8_t b = uint8_t(t[k]);
        value *= base;
        if (b >= '0' && b <= '9') value += uint32_t(b - 48);
        else if (b >= 'A' && b <= 'Z') value += uint32_t(b - 55);
    }
    return int32_t(sign * value);
}

// The Screen's plain search (the same address, else a free entry, else a
// new one, at most 254), which the targets tests hold to the rules and
// against the index the parser uses.
int32_t ref_add_target(Screen& screen, int32_t kind, const std::string& address, const std::string& text) {
    return screen.add_target(kind, address, text);
}

// ---------------------------------------------------------------------------
// The markup parser
// ---------------------------------------------------------------------------

constexpr int IGNORE = 0, TITLE = 1, BODY = 2, NONE = -1;

struct Attr {
    std::string name, value;
};

struct RefParser {
    Screen& screen;
    Bytes file;
    std::vector<SourceLine>& lines;
    RefParser(Screen& s, std::vector<SourceLine>& l) : screen(s), lines(l) {}
    bool markup = false;
    int mode = IGNORE, pending_mode = NONE;
    uint8_t style = 0;
    uint32_t colour = 0, link_colour = 0;
    int alignment = ALIGN_LEFT, pending_alignment = NONE;
    bool break_request = false, visible = false;
    uint8_t link = 0;

    // The tag read in the current pass of the main loop.
    std::string name;
    bool closing = false;
    std::vector<Attr> attrs;
    bool picture_loaded = false;

    int32_t W() const { return screen.window_rect(WINDOW_TEXT).x2 - screen.window_rect(WINDOW_TEXT).x1; }
    int32_t N() const { return int32_t(screen.page().chars.size()); }
};

// Reads one tag after its '<'. Returns false when the file ended inside the tag:
// every "read c" that finds no byte left ends the tag there.
bool tokenize(RefParser& p, uint8_t& c) {
    Bytes& f = p.file;
    auto read = [&]() {
        if (f.exhausted()) return false;
        c = f.read_byte();
        return true;
    };
    if (!read()) return false;                                    // a '/' first makes a closing tag
    if (c == '/') {
        p.closing = true;
        if (!read()) return false;
    }
    if (c != ' ') {                                               // the name, up to a blank or '>'
        for (;;) {
            if (c == '>' || f.exhausted()) break;
            p.name += char(c);
            if (!read()) return false;
            if (c == ' ') break;
        }
    }
    if (c == '>') return true;                                    // '>': no attributes
    for (;;) {
        p.attrs.push_back(Attr{});                                // a new attribute, blanks skipped
        Attr& a = p.attrs.back();
        if (!read()) return false;
        while (c == ' ')
            if (!read()) return false;
        while (!(c == '=' || c == ' ' || c == '>' || f.exhausted())) {  // its name
            a.name += char(c);
            if (!read()) return false;
        }
        if (c == ' ' && !read()) return false;
        while (c == ' ' || c == '=')                              // blanks and '=' skipped
            if (!read()) return false;
        bool quoted = false;                                      // an opening quote
        if (c == '"') {
            quoted = true;
            if (!read()) return false;
        }
        if (c == '"') {                                           // an empty quoted value, or the value
            if (!read()) return false;
        } else {
            for (;;) {
                if (c == '>' || f.exhausted()) break;
                if (c == ' ' && !quoted) break;
                a.value += char(ref_decode_entity(c, f));
                if (!read()) return false;
                if (c == '"') {
                    if (!read()) return false;
                    break;
                }
            }
        }
        if (c == '>') return true;                                // '>' ends the tag
    }
}

// A line break while storing a cell.
void ref_break_line(RefParser& p) {
    p.lines.back().align = uint8_t(p.alignment);
    if (p.pending_alignment != NONE) {
        p.alignment = p.pending_alignment;
        p.pending_alignment = NONE;
    }
    if (p.pending_mode != NONE) {
        p.mode = p.pending_mode;
        p.pending_mode = NONE;
    }
    SourceLine line;
    line.first = p.N();
    p.lines.push_back(line);
}

void ref_store(RefParser& p, uint8_t c, bool picture) {
    if (p.markup && c < 32 && !picture) c = (p.style & STYLE_PRE) ? c : 32;  // control bytes are blanks outside PRE
    if (c != 32) p.visible = true;                                // visible text seen
    CharCell cell;                                                // the cell
    cell.code = picture ? c : ref_decode_entity(c, p.file);
    cell.style = picture ? uint8_t(p.style | STYLE_PICTURE) : p.style;
    // A line break before the cell: CR in plain text or in PRE, a pending break,
    // the end of the file.
    bool line_break = (!p.markup && c == 13) || ((p.style & STYLE_PRE) && c == 13 && !picture) ||
                      (p.markup && p.break_request) || p.file.position >= p.file.size();
    if (line_break) ref_break_line(p);
    p.screen.page_to_fill().append_cell(p.colour, p.link, cell);                 // the cell stored, in its colour and link
    p.break_request = false;
}

void paragraph_rule(RefParser& p) {
    int a = p.closing ? ALIGN_LEFT : p.pending_alignment;
    if (!p.closing)
        for (const Attr& at : p.attrs) {
            if (at.name != "ALIGN") continue;
            std::string v = upper(at.value);
            if (v == "LEFT") a = ALIGN_LEFT;
            else if (v == "CENTER") a = ALIGN_CENTER;
            else if (v == "RIGHT") a = ALIGN_RIGHT;
            else if (v == "JUSTIFY") a = ALIGN_JUSTIFY;
        }
    p.pending_alignment = a;
    if (p.visible) p.break_request = true;
    else if (a != NONE) p.alignment = a;
}

// Returns the slot that c becomes, or -1.
int picture_rule(RefParser& p) {
    int slot = -1;                                                // the first free slot
    for (int s = 0; s < PAGE_PICTURE_SLOTS && slot < 0; ++s)
        if (p.screen.page().pictures[s].empty()) slot = s;
    if (slot < 0) return -1;
    Picture& pic = p.screen.page_to_fill().pictures[slot];
    int32_t width = -1, height = -1;                              // SRC, WIDTH, HEIGHT in their order
    for (const Attr& at : p.attrs) {
        if (at.name == "SRC") {
            pic.release();
            if (load_picture(pic, at.value.c_str()) == 0) p.picture_loaded = true;
            else pic.release();
        } else if (at.name == "WIDTH") {
            width = ref_parse_number(at.value);
        } else if (at.name == "HEIGHT") {
            height = ref_parse_number(at.value);
        }
    }
    if (width != -1) scale_width(pic, width);                     // the sizes asked for
    if (height != -1) scale_height(pic, height);
    int32_t fit = p.W() - 2;                                      // wider than the window: fitted
    if (pic.width > fit && pic.width > 0)
        scale_picture(pic, fit, int32_t(int64_t(fit) * pic.height / pic.width));
    if (pic.empty()) {                                            // an empty picture is none
        p.picture_loaded = false;
        pic.release();
    }
    return slot;                                                  // the slot the byte becomes
}

// The anchor of a source line whose NAME is now `name`: its entry in the
// screen's table, made for the line's first NAME.
int32_t name_anchor(RefParser& p, int32_t anchor, const std::string& name) {
    if (anchor == ANCHOR_NONE) {
        p.screen.page_to_fill().anchors.push_back(name);
        return int32_t(p.screen.page().anchors.size());
    }
    p.screen.page_to_fill().anchors[size_t(anchor - 1)] = name;
    return anchor;
}

void link_rule(RefParser& p) {
    std::string address, text;                                    // no address, no text yet
    int kind = NONE;
    for (const Attr& at : p.attrs)                                // HREF
        if (at.name == "HREF") address = at.value;
    for (const Attr& at : p.attrs)                                // ALT or TITLE
        if (at.name == "ALT" || at.name == "TITLE") text = at.value;
    for (const Attr& at : p.attrs)                                // NAME anchors the source line
        if (at.name == "NAME") p.lines.back().anchor = name_anchor(p, p.lines.back().anchor, upper(at.value));
    for (const Attr& at : p.attrs)                                // MUSIC
        if (at.name == "MUSIC") {
            address = at.value;
            kind = TARGET_MUSIC;
        }
    if (kind == NONE)                                             // else the kind by the address
        kind = (address.find("://") != std::string::npos || address.find("mailto:") != std::string::npos)
                   ? TARGET_EXTERNAL
                   : TARGET_PAGE;
    p.link_colour = p.colour;                                     // the colour to return to
    if (!address.empty()) {                                       // an address makes a link
        p.colour = p.screen.get_color(COLOR_LINK);
        p.style |= STYLE_UNDERLINE;
        p.link = uint8_t(ref_add_target(p.screen, kind, address, text) & 0xFF);
    }
}

// The tag table; returns the slot c becomes for IMG, else -1.
int apply(RefParser& p) {
    const std::string& n = p.name;
    bool open = !p.closing;
    uint32_t def = p.screen.get_color(COLOR_DEFAULT);
    auto set = [&](uint8_t flags, bool on) { p.style = on ? uint8_t(p.style | flags) : uint8_t(p.style & ~flags); };
    if (n == "TITLE") {
        if (open) {
            p.mode = TITLE;
            p.screen.page_to_fill().title.clear();
        } else {
            p.mode = IGNORE;
        }
    } else if (n == "BODY") {
        if (open) {
            p.mode = BODY;
        } else {
            p.pending_mode = IGNORE;
            p.break_request = true;
        }
    } else if (n == "BR") {
        p.break_request = true;
    } else if (n == "CENTER") {
        p.break_request = true;
        p.pending_alignment = open ? ALIGN_CENTER : ALIGN_LEFT;
    } else if (n == "P" || n == "DIV") {
        paragraph_rule(p);
    } else if (n == "STRONG") {
        set(STYLE_BOLD, open);
        p.colour = open ? p.screen.get_color(COLOR_STRONG) : def;
    } else if (n == "EM") {
        if (p.screen.get_color(COLOR_EM) != def) p.colour = open ? p.screen.get_color(COLOR_EM) : def;
        else set(STYLE_ITALIC, open);
    } else if (n == "B") {
        set(STYLE_BOLD, open);
    } else if (n == "I") {
        set(STYLE_ITALIC, open);
    } else if (n == "U") {
        set(STYLE_UNDERLINE, open);
    } else if (n == "TT") {
        set(STYLE_TT, open);
    } else if (n == "PRE") {
        set(STYLE_PRE | STYLE_TT, open);
    } else if (n == "FONT") {
        if (open) {
            for (const Attr& at : p.attrs)
                if (at.name == "COLOR") p.colour = uint32_t(ref_parse_number(at.value));
        } else {
            p.colour = def;
        }
    } else if (n == "IMG") {
        return picture_rule(p);
    } else if (n == "A") {
        if (open) {
            link_rule(p);
        } else {
            set(STYLE_UNDERLINE, false);
            p.link = 0;
            p.colour = p.link_colour;
        }
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading a page file, and where its markup starts
// ---------------------------------------------------------------------------

namespace {

// The code point of the well-formed UTF-8 sequence at `at` and its length, or
// length 0. Every rule of the form is checked one by one.
size_t ref_utf8(const std::string& bytes, size_t at, uint32_t& code_point) {
    uint8_t b0 = uint8_t(bytes[at]);
    if (b0 < 0x80) {
        code_point = b0;
        return 1;
    }
    size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (length == 0 || b0 > 0xF4 || at + length > bytes.size()) return 0;
    uint32_t value = length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (size_t k = 1; k < length; ++k) {
        uint8_t b = uint8_t(bytes[at + k]);
        if (b < 0x80 || b > 0xBF) return 0;
        value = value * 64 + (b & 0x3F);
    }
    uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (value < smallest) return 0;                       // overlong
    if (value >= 0xD800 && value <= 0xDFFF) return 0;      // surrogate
    if (value > 0x10FFFF) return 0;
    code_point = value;
    return length;
}

std::string ref_latin1(uint32_t cp) {
    if (cp <= 0xFF) return std::string(1, char(cp));
    if (cp == 0x2018 || cp == 0x2019 || cp == 0x201A || cp == 0x2032) return "'";
    if (cp == 0x201C || cp == 0x201D || cp == 0x201E || cp == 0x2033) return "\"";
    if ((cp >= 0x2010 && cp <= 0x2015) || cp == 0x2212) return "-";
    if (cp == 0x2026) return "...";
    return "?";
}

bool ref_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string reference_page_text(const std::string& file_bytes) {
    std::string bytes = file_bytes;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    bool valid = true, multi_byte = false;
    for (size_t at = 0; at < bytes.size() && valid;) {
        uint32_t cp = 0;
        size_t length = ref_utf8(bytes, at, cp);
        valid = length > 0;
        multi_byte = multi_byte || length > 1;
        at += length;
    }
    std::string text;
    if (valid && multi_byte) {
        for (size_t at = 0; at < bytes.size();) {
            uint32_t cp = 0;
            size_t length = ref_utf8(bytes, at, cp);
            text += ref_latin1(cp);
            at += length;
        }
    } else {
        text = bytes;
    }
    std::string out;
    for (char c : text) {
        if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        out += c;
    }
    return out;
}

int32_t reference_markup_start(const std::string& bytes) {
    size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size() && ref_blank(bytes[at])) ++at;
    if (upper(bytes.substr(at, 9)) == "<!DOCTYPE") {
        size_t close = bytes.find('>', at);
        if (close == std::string::npos) return -1;
        at = close + 1;
        while (at < bytes.size() && ref_blank(bytes[at])) ++at;
    }
    std::string marker = upper(bytes.substr(at, 6));
    return (marker == "<HTML>" || marker == "<HTML ") ? int32_t(at) : -1;
}

void reference_parse(const std::string& bytes, Screen& screen, std::vector<SourceLine>& source_lines) {
    source_lines.assign(1, SourceLine{});
    screen.page_to_fill().anchors.clear();
    screen.page_to_fill().clear_cells();
    RefParser p(screen, source_lines);
    p.file.data = bytes;
    // Mode detection and start.
    int32_t start = reference_markup_start(bytes);
    p.markup = start >= 0;
    p.file.position = p.markup ? start : 0;
    p.colour = p.link_colour = screen.get_color(COLOR_DEFAULT);
    if (!p.markup) {
        p.style = STYLE_PRE | STYLE_TT;
        screen.page_to_fill().title = screen.page_to_fill().page_name;
    }
    // Main loop.
    while (p.file.position < p.file.size()) {
        p.name.clear();                                           // a fresh tag
        p.closing = false;
        p.attrs.clear();
        p.picture_loaded = false;
        uint8_t c = p.file.read_byte();                           // the next byte, a line feed skipped
        if (c == 10) {
            if (p.file.exhausted()) break;
            c = p.file.read_byte();
        }
        if (!p.markup) {                                          // plain text: every byte stored
            ref_store(p, c, false);
            continue;
        }
        if (p.mode == BODY && c == 32 && !(p.style & STYLE_PRE) &&  // blanks folded in the body
            (p.N() == 0 || screen.page().chars.back().code == 32)) {
            bool ended = false;
            while (c <= 32) {
                if (p.file.exhausted()) {
                    ended = true;
                    break;
                }
                c = p.file.read_byte();
            }
            if (ended) break;
        }
        bool complete = true;
        int slot = -1;
        if (c == '<') {                                           // a tag
            complete = tokenize(p, c);
            p.name = upper(p.name);
            for (Attr& a : p.attrs) a.name = upper(a.name);
            slot = apply(p);
            if (slot >= 0) c = uint8_t(slot);                     // the byte stored is the slot
        }
        bool text = complete && p.name.empty();
        if (p.mode == TITLE && text) screen.page_to_fill().title += char(ref_decode_entity(c, p.file));  // title text
        if (p.picture_loaded) ref_store(p, c, true);              // a picture cell, or body text
        else if (p.mode == BODY && text) ref_store(p, c, false);
    }
    source_lines.back().align = uint8_t(p.alignment);             // the closing source line
    SourceLine end;
    end.first = p.N();
    source_lines.push_back(end);
}

// ---------------------------------------------------------------------------
// The layout
// ---------------------------------------------------------------------------

namespace {

struct RefLayout {
    Screen& screen;
    const std::vector<SourceLine>& source;
    const std::vector<CharCell>& chars;
    RefLayout(Screen& s, const std::vector<SourceLine>& l) : screen(s), source(l), chars(s.page().chars) {}
    int32_t N = 0, W = 0, h0 = 0, h1 = 0;

    bool blank(int32_t p) const { return chars[size_t(p)].code == 32 && !(chars[size_t(p)].style & STYLE_PICTURE); }
    int32_t first_of(int32_t s) const { return source[size_t(s)].first; }
    GlyphSize measure(int32_t p) const {
        const CharCell& c = chars[size_t(p)];
        return screen.draw_glyph(c.code, WINDOW_TEXT, -1, -1, 0, c.style, 0, 1.0f, nullptr);
    }
    int32_t usable(int32_t p, int32_t hf) const {
        int32_t q = p < N - 1 ? p : N - 1;
        while (q >= 0 && blank(q)) --q;
        if (q < 0) return W;
        return (chars[size_t(q)].style & STYLE_ITALIC) ? W - hf / 4 : W;
    }
};

}  // namespace

void reference_layout(Screen& screen, const std::vector<SourceLine>& source_lines) {
    RefLayout L(screen, source_lines);
    L.N = int32_t(screen.page().chars.size());
    L.W = screen.window_rect(WINDOW_TEXT).x2 - screen.window_rect(WINDOW_TEXT).x1;
    L.h0 = screen.font(0).picture.height;
    L.h1 = screen.font(1).picture.height;
    std::vector<LineRecord>& lines = screen.page_to_fill().lines;
    int32_t i = 0, k = 0, j = 0, line_start = 0, x = 0, y = 0, tallest = 0, last_blank = 0, width_at_last_blank = 0;
    // Line 0 starts after the leading blanks of source line 0.
    lines.clear();
    lines.emplace_back();
    while (i < L.first_of(1) - 1 && L.blank(i)) ++i;
    lines[0].first = i;
    while (i <= L.N) {
        // The font height hf is that of the cell at i.
        int32_t hf = i < L.N && (screen.page().chars[size_t(i)].style & STYLE_TT) ? L.h1 : L.h0;
        int32_t usable = L.usable(i, hf);
        int32_t next = L.first_of(j + 1);
        bool fits = x < usable && i != next;                      // does cell i fit?
        if (!fits) {
            if (!(x < usable && i == next)) {                     // full: back to a blank, or one cell
                if (line_start < last_blank) {
                    i = last_blank;
                    x = int32_t(float(width_at_last_blank) - L.measure(last_blank).advance);
                } else if (i != next) {
                    if (i - 1 > lines[size_t(k)].first) {
                        i = i - 1;
                        x = usable;
                    }
                }
            }
            // Finish line k at i.
            LineRecord& line = lines[size_t(k)];
            int32_t avail = L.usable(i, hf);                      // the room for alignment
            line.end = i;                                         // the end, trailing blanks dropped
            while (line.end > line.first && L.blank(line.end - 1)) --line.end;
            line.top = y;                                         // the top
            line.space_extra = 0.0f;
            line.indent = 0;                                      // the indent by alignment; justify spreads
            uint8_t align = source_lines[size_t(j)].align;
            if (align == ALIGN_RIGHT) line.indent = avail - x - 1;
            else if (align == ALIGN_CENTER) line.indent = (avail - x) / 2;
            else if (align == ALIGN_JUSTIFY && i != next) {
                int32_t blanks = 0;
                for (int32_t p = line.first; p < line.end; ++p)
                    if (L.blank(p)) ++blanks;
                if (blanks > 0 && 0.7f * float(avail) < float(x)) line.space_extra = float(avail - x - 1) / float(blanks);
            }
            y = tallest != 0 ? y + tallest : y + L.h0 - 1;       // the next top
            tallest = 0;
            if (i == L.N) break;                                  // the last cell ends the layout
            // The page stops growing at PAGE_HEIGHT_MAX: no line starts there.
            if (y >= PAGE_HEIGHT_MAX) break;
            LineRecord following;                                 // the next line, with its source line's anchor
            if (i == next) {
                following.anchor = source_lines[size_t(j)].anchor;
                j = j + 1;
            }
            while (i < L.first_of(j + 1) - 1 && L.blank(i)) ++i;  // it starts after leading blanks
            following.first = i;
            lines.push_back(following);
            line_start = i;
            x = 0;
            k = k + 1;
        }
        if (i >= L.N) std::abort();  // measuring needs a cell
        GlyphSize m = L.measure(i);                               // measure cell i
        x = int32_t(float(x) + m.advance);
        if (float(tallest) < m.height) tallest = int32_t(m.height);
        if (L.blank(i)) {
            last_blank = i;
            width_at_last_blank = x;
        }
        i = i + 1;                                                // the next cell
    }
    // At the end: after the last line holding two or more cells exactly one
    // line stays; a page of only short lines keeps line 0. Walking down while
    // the line before c is short says the same once the last line is short
    // (see drop_trailing_short_lines in layout.cpp).
    int32_t c = int32_t(lines.size()) - 1;
    if (lines[size_t(c)].end - lines[size_t(c)].first > 1) return;
    while (c >= 1 && lines[size_t(c - 1)].end - lines[size_t(c - 1)].first <= 1) --c;
    lines.resize(size_t(c) + 1);
}
