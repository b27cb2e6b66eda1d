// The markup parser: a page file to character cells, source lines, the
// title, inline pictures and link targets, in one pass over the bytes.
//
// Contents
//   1. Parser state and tags
//   2. The tokenizer
//   3. Storing a character and line breaks
//   4. The tag table: styles, paragraphs, pictures, links
//   5. parse_page: where the markup starts, and the main loop
#include <cstddef>
#include <cstring>
#include <iterator>

#include "document/document.h"
#include "image/image.h"
#include "platform/memory.h"
#include "render/screen.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Parser state and tags
// ---------------------------------------------------------------------------

constexpr int MODE_IGNORE = 0;
constexpr int MODE_TITLE = 1;
constexpr int MODE_BODY = 2;
constexpr int NONE = -1;  // no pending mode or alignment

// Exact comparison with a literal; the length is compared first, so most
// names are told apart without looking at their bytes.
template <size_t L>
inline bool name_is(const std::string& name, const char (&wanted)[L]) {
    return name.size() == L - 1 && std::memcmp(name.data(), wanted, L - 1) == 0;
}

struct Attribute {
    std::string name;
    std::string value;
};

// Strings and attributes are kept between steps so that their storage is
// reused: `count` attributes of `attributes` are in use.
struct Tag {
    std::string name;
    bool closing = false;
    int32_t offset = 0;  // of its "<"

    std::vector<Attribute> attributes;
    size_t count = 0;

    void reset() {
        name.clear();
        closing = false;
        count = 0;
    }
    Attribute& add() {
        if (count == attributes.size()) attributes.emplace_back();
        Attribute& a = attributes[count++];
        a.name.clear();
        a.value.clear();
        return a;
    }
    template <size_t L>
    bool is(const char (&wanted)[L]) const {
        return name_is(name, wanted);
    }
};

struct Parser {
    Screen& screen;
    FileBuffer& file;
    std::vector<SourceLine>& lines;
    PageReport* report;
    Parser(Screen& s, FileBuffer& f, std::vector<SourceLine>& l, PageReport* r)
        : screen(s), file(f), lines(l), report(r) {}
    bool markup = false;
    int mode = MODE_IGNORE;
    int pending_mode = NONE;
    uint8_t style = 0;
    uint32_t colour = 0;
    uint32_t link_colour = 0;
    uint8_t alignment = ALIGN_LEFT;
    int pending_alignment = NONE;
    bool break_request = false;
    bool visible = false;
    uint8_t link = 0;
    Tag tag;
    int32_t step_offset = 0;  // where the byte in hand was read, for the report
    // The pictures of this load: each file decoded once, one budget.
    PagePictures pictures;
    // The target table as the parse found it, indexed for the page's links.
    TargetIndex targets;

    bool exhausted() const { return file.position() >= file.size(); }
    uint32_t skin_colour(int slot) const { return screen.colors[slot]; }
    // W, the width of the text window.
    int32_t text_width() const { return screen.windows[WINDOW_TEXT].x2 - screen.windows[WINDOW_TEXT].x1; }
    void note(int32_t kind, int32_t offset, int32_t value, const std::string& text) {
        if (report) report->notes.push_back(PageNote{kind, offset, value, text});
    }
};

// decode_entity, and with a report a note of a name outside the table: only
// such a name ends in a ";" result ("&eacute;" gives ";").
uint8_t entity(FileBuffer& file, uint8_t c, PageReport* report) {
    if (c != '&') return c;
    int32_t at = file.position() - 1;
    uint8_t code = decode_entity(c, file);
    if (report && code == ';')
        report->notes.push_back(PageNote{PAGE_NOTE_UNKNOWN_ENTITY, at, 0,
                                         std::string(reinterpret_cast<const char*>(file.data()) + at,
                                                     size_t(file.position() - at))});
    return code;
}

// ---------------------------------------------------------------------------
// 2. The tokenizer
// ---------------------------------------------------------------------------
// Entered after the "<". The blank is the only separator; ">" ends the tag
// anywhere, also inside a quoted value. Every loop looks at ">" first and
// then at the end of the file, so "<B>" as the file's last bytes is a
// complete tag, while "<B" is cut off. Returns false when the file ended
// inside the tag; the tag is still applied with what was collected.

// Reads the next byte into c; false when none is left.
inline bool next(FileBuffer& file, uint8_t& c) {
    if (file.position() >= file.size()) return false;
    c = file.read_byte();
    return true;
}

// Attribute steps: name, then blanks and "=", then the value. Leaves c at
// the byte after the value.
bool read_attribute(FileBuffer& file, Attribute& a, uint8_t& c, PageReport* report) {
    do {
        if (!next(file, c)) return false;
    } while (c == ' ');
    while (c != '=' && c != ' ' && c != '>') {
        if (file.position() >= file.size()) return false;
        a.name.push_back(char(c));
        c = file.read_byte();
    }
    if (c == ' ' && !next(file, c)) return false;
    while (c == ' ' || c == '=')
        if (!next(file, c)) return false;
    bool quoted = false;
    if (c == '"') {
        quoted = true;
        if (!next(file, c)) return false;
    }
    if (c == '"') return next(file, c);
    while (c != '>') {
        if (file.position() >= file.size()) return false;
        if (c == ' ' && !quoted) break;
        a.value.push_back(char(entity(file, c, report)));
        if (!next(file, c)) return false;
        if (c == '"') return next(file, c);
    }
    return true;
}

bool read_tag(FileBuffer& file, Tag& tag, uint8_t& c, PageReport* report) {
    if (!next(file, c)) return false;
    if (c == '/') {
        tag.closing = true;
        if (!next(file, c)) return false;
    }
    if (c != ' ') {
        while (c != '>') {
            if (file.position() >= file.size()) return false;
            tag.name.push_back(char(c));
            c = file.read_byte();
            if (c == ' ') break;
        }
    }
    while (c != '>') {
        if (!read_attribute(file, tag.add(), c, report)) return false;
    }
    return true;
}

void upper_case_names(Tag& tag) {
    to_upper(tag.name);
    for (size_t k = 0; k < tag.count; ++k) to_upper(tag.attributes[k].name);
}

// ---------------------------------------------------------------------------
// 3. Storing a character and line breaks
// ---------------------------------------------------------------------------

void break_line(Parser& p) {
    p.lines.back().align = p.alignment;
    if (p.pending_alignment != NONE) {
        p.alignment = uint8_t(p.pending_alignment);
        p.pending_alignment = NONE;
    }
    if (p.pending_mode != NONE) {
        p.mode = p.pending_mode;
        p.pending_mode = NONE;
    }
    SourceLine line;
    line.first = int32_t(p.screen.chars.size());
    p.lines.push_back(line);
}

// Stores c as the next cell. The cell that a break accompanies becomes the
// first cell of the new source line.
void store(Parser& p, uint8_t c, bool picture) {
    if (p.markup && c < 32 && !picture && !(p.style & STYLE_PRE)) c = 32;
    if (c != 32) p.visible = true;
    CharCell cell;
    if (p.report) p.report->cell_offsets.push_back(p.step_offset);
    cell.code = (picture || c != '&') ? c : entity(p.file, c, p.report);
    cell.style = picture ? uint8_t(p.style | STYLE_PICTURE) : p.style;
    cell.target = p.link;
    bool line_break = (!p.markup && c == 13) || ((p.style & STYLE_PRE) && c == 13 && !picture) ||
                      (p.markup && p.break_request) || p.exhausted();
    if (line_break) break_line(p);
    p.screen.append_cell(p.colour, cell);
    p.break_request = false;
}

// ---------------------------------------------------------------------------
// 4. The tag table
// ---------------------------------------------------------------------------

// An opening tag starts from the pending alignment and may set one by ALIGN;
// a closing tag returns to the left. Before anything visible is stored the
// alignment applies to the current source line at once, without a break.
void apply_paragraph(Parser& p) {
    int a = p.tag.closing ? ALIGN_LEFT : p.pending_alignment;
    for (size_t k = 0; !p.tag.closing && k < p.tag.count; ++k) {
        if (!name_is(p.tag.attributes[k].name, "ALIGN")) continue;
        std::string value = p.tag.attributes[k].value;
        to_upper(value);
        if (value == "LEFT") a = ALIGN_LEFT;
        else if (value == "CENTER") a = ALIGN_CENTER;
        else if (value == "RIGHT") a = ALIGN_RIGHT;
        else if (value == "JUSTIFY") a = ALIGN_JUSTIFY;
    }
    p.pending_alignment = a;
    if (p.visible) p.break_request = true;
    else if (a != NONE) p.alignment = uint8_t(a);
}

// The last SRC value of a tag, for the report.
std::string src_of(const Tag& tag) {
    std::string src;
    for (size_t k = 0; k < tag.count; ++k)
        if (name_is(tag.attributes[k].name, "SRC")) src = tag.attributes[k].value;
    return src;
}

int free_picture_slot(const Screen& screen) {
    for (int s = 0; s < SCREEN_PICTURE_SLOTS; ++s)
        if (screen.pictures[s].empty()) return s;
    return -1;
}

// Takes the SRC picture of the load's decodes into the lowest free slot,
// applies WIDTH and HEIGHT independently and fits it to W - 2. Returns the
// slot when a picture is to be stored, else -1. A loaded picture scaled to
// width or height 0 is stored and holds its slot: it draws nothing, but its
// height or width still counts in the layout. A picture that did not load,
// that the scalings refused (a WIDTH of 2000000000, a negative HEIGHT) or
// that the load's picture budget has no room for is not stored and its slot
// stays free.
int apply_picture(Parser& p) {
    int slot = free_picture_slot(p.screen);
    if (slot < 0) return -1;
    Picture& picture = p.screen.pictures[slot];
    PageDecode* source = nullptr;
    int32_t width = -1;
    int32_t height = -1;
    for (size_t k = 0; k < p.tag.count; ++k) {
        const Attribute& a = p.tag.attributes[k];
        if (name_is(a.name, "SRC")) {
            source = &p.pictures.decode(a.value);
            p.note(PAGE_NOTE_PICTURE, p.tag.offset, source->result, a.value);
        } else if (name_is(a.name, "WIDTH")) {
            width = parse_number(a.value);
        } else if (name_is(a.name, "HEIGHT")) {
            height = parse_number(a.value);
        }
    }
    if (!source || source->result != PICTURE_OK) return -1;
    int32_t fit = p.text_width() - 2;
    int32_t unfitted_width = 0;
    int result = p.pictures.place(*source, width, height, fit, picture, unfitted_width);
    if (unfitted_width > fit) p.note(PAGE_NOTE_WIDE_PICTURE, p.tag.offset, unfitted_width, src_of(p.tag));
    if (result == PICTURE_OVER_BUDGET) p.note(PAGE_NOTE_PICTURE, p.tag.offset, result, src_of(p.tag));
    if (result == PICTURE_OK) return slot;
    picture.release();
    return -1;
}

// MUSIC wins over HREF whatever their order; only NAME and the saved link
// colour change when there is no address.
void apply_link(Parser& p, std::vector<SourceLine>& lines) {
    std::string address;
    std::string text;
    int32_t kind = TARGET_FREE;
    const Tag& tag = p.tag;
    for (size_t k = 0; k < tag.count; ++k)
        if (name_is(tag.attributes[k].name, "HREF")) address = tag.attributes[k].value;
    for (size_t k = 0; k < tag.count; ++k)
        if (name_is(tag.attributes[k].name, "ALT") || name_is(tag.attributes[k].name, "TITLE"))
            text = tag.attributes[k].value;
    for (size_t k = 0; k < tag.count; ++k) {
        if (!name_is(tag.attributes[k].name, "NAME")) continue;
        lines.back().anchor = tag.attributes[k].value;
        to_upper(lines.back().anchor);
        p.note(PAGE_NOTE_ANCHOR, tag.offset, 0, lines.back().anchor);
    }
    for (size_t k = 0; k < tag.count; ++k) {
        if (!name_is(tag.attributes[k].name, "MUSIC")) continue;
        address = tag.attributes[k].value;
        kind = TARGET_MUSIC;
    }
    if (kind == TARGET_FREE) {
        bool external = address.find("://") != std::string::npos || address.find("mailto:") != std::string::npos;
        kind = external ? TARGET_EXTERNAL : TARGET_PAGE;
    }
    p.link_colour = p.colour;
    if (address.empty()) return;
    p.colour = p.skin_colour(COLOR_LINK);
    p.style |= STYLE_UNDERLINE;
    int32_t id = add_target(p.screen, kind, address, text, p.targets);
    p.note(id != 0 ? PAGE_NOTE_LINK : PAGE_NOTE_LINK_REFUSED, p.tag.offset, kind, address);
    p.link = uint8_t(id & 0xFF);
}

void set_style(Parser& p, uint8_t flags, bool on) {
    p.style = on ? uint8_t(p.style | flags) : uint8_t(p.style & ~flags);
}

// Styles and colours do not nest: a closing STRONG, EM or FONT returns to
// DEFAULT, a closing A to the colour saved by the last opening A.
bool apply_style_tag(Parser& p) {
    const Tag& tag = p.tag;
    bool open = !tag.closing;
    uint32_t normal = p.skin_colour(COLOR_DEFAULT);
    if (tag.is("STRONG")) {
        set_style(p, STYLE_BOLD, open);
        p.colour = open ? p.skin_colour(COLOR_STRONG) : normal;
    } else if (tag.is("EM")) {
        if (p.skin_colour(COLOR_EM) != normal) p.colour = open ? p.skin_colour(COLOR_EM) : normal;
        else set_style(p, STYLE_ITALIC, open);
    } else if (tag.is("B")) {
        set_style(p, STYLE_BOLD, open);
    } else if (tag.is("I")) {
        set_style(p, STYLE_ITALIC, open);
    } else if (tag.is("U")) {
        set_style(p, STYLE_UNDERLINE, open);
    } else if (tag.is("TT")) {
        set_style(p, STYLE_TT, open);
    } else if (tag.is("PRE")) {
        set_style(p, STYLE_PRE | STYLE_TT, open);
    } else if (tag.is("FONT")) {
        if (!open) p.colour = normal;
        for (size_t k = 0; open && k < tag.count; ++k)
            if (name_is(tag.attributes[k].name, "COLOR")) p.colour = uint32_t(parse_number(tag.attributes[k].value));
    } else {
        return false;
    }
    return true;
}

// Applies the tag; returns the slot of a picture to store, or -1.
int apply_tag(Parser& p) {
    Tag& tag = p.tag;
    bool open = !tag.closing;
    if (tag.name.empty()) return -1;
    if (tag.is("TITLE")) {
        p.mode = open ? MODE_TITLE : MODE_IGNORE;
        if (open) p.screen.title.clear();
    } else if (tag.is("BODY")) {
        if (open) {
            p.mode = MODE_BODY;
        } else {
            p.pending_mode = MODE_IGNORE;
            p.break_request = true;
        }
    } else if (tag.is("BR")) {
        p.break_request = true;
    } else if (tag.is("CENTER")) {
        p.break_request = true;
        p.pending_alignment = open ? ALIGN_CENTER : ALIGN_LEFT;
    } else if (tag.is("P") || tag.is("DIV")) {
        apply_paragraph(p);
    } else if (tag.is("IMG")) {
        return apply_picture(p);
    } else if (tag.is("A")) {
        if (open) {
            apply_link(p, p.lines);
        } else {
            set_style(p, STYLE_UNDERLINE, false);
            p.link = 0;
            p.colour = p.link_colour;
        }
    } else if (!apply_style_tag(p)) {
        p.note(PAGE_NOTE_UNKNOWN_TAG, tag.offset, 0, tag.name);
    }
    return -1;
}

// A tag that holds a carriage return or line feed was written over two lines.
bool holds_line_end(const Tag& tag) {
    auto has = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
    if (has(tag.name)) return true;
    for (size_t k = 0; k < tag.count; ++k)
        if (has(tag.attributes[k].name) || has(tag.attributes[k].value)) return true;
    return false;
}

// ---------------------------------------------------------------------------
// 5. parse_page
// ---------------------------------------------------------------------------

// Blanks after a stored blank are collapsed together with every control byte
// after them: a carriage return, line feed and indentation give one blank.
// Returns false when the file ends while skipping.
bool skip_blanks(FileBuffer& file, uint8_t& c) {
    while (c <= 32) {
        if (file.position() >= file.size()) return false;
        c = file.read_byte();
    }
    return true;
}

// The cells of a text run as an iterator over its bytes: each byte with the
// run's style and link.
struct RunCells {
    using iterator_category = std::random_access_iterator_tag;
    using value_type = CharCell;
    using difference_type = std::ptrdiff_t;
    using pointer = const CharCell*;
    using reference = CharCell;
    const uint8_t* at;
    CharCell cell;
    CharCell operator*() const { return CharCell{*at, cell.style, cell.target}; }
    RunCells& operator++() {
        ++at;
        return *this;
    }
    RunCells operator++(int) {
        RunCells old = *this;
        ++at;
        return old;
    }
    RunCells& operator+=(difference_type n) {
        at += n;
        return *this;
    }
    RunCells operator+(difference_type n) const { return RunCells{at + n, cell}; }
    RunCells& operator--() {
        --at;
        return *this;
    }
    CharCell operator[](difference_type n) const { return *(*this + n); }
    difference_type operator-(const RunCells& other) const { return at - other.at; }
    bool operator==(const RunCells& other) const { return at == other.at; }
    bool operator!=(const RunCells& other) const { return at != other.at; }
    bool operator<(const RunCells& other) const { return at < other.at; }
};

// The bytes a text run takes as they stand: every byte above the blank but
// "<" and "&".
struct RunBytes {
    bool glyph[256];
    constexpr RunBytes() : glyph() {
        for (int c = 33; c < 256; ++c) glyph[c] = c != '<' && c != '&';
    }
};
constexpr RunBytes RUN_BYTES;

// Appends the bytes from the position on that the main loop would store one
// by one without any rule firing (no tag, entity, control byte, collapsed
// blank, or the file's last byte, which breaks the line), and moves the
// position past them.
void append_plain_bytes(Parser& p) {
    const uint8_t* data = p.file.data();
    int32_t start = p.file.position();
    int32_t last = p.file.size() - 1;  // the last byte goes through store()
    std::vector<CharCell>& chars = p.screen.chars;
    bool keep_blanks = (p.style & STYLE_PRE) != 0;
    // A blank joins the run unless it would be collapsed: outside PRE, at
    // the page's start or after a blank (the last cell may be one).
    bool after_blank = chars.empty() || chars.back().code == 32;
    bool blank_ok = keep_blanks || !chars.empty();
    int32_t end = start;
    bool seen_glyph = false;
    // Words, each followed by at most one blank that joins the run.
    for (;;) {
        int32_t word = end;
        while (end < last && RUN_BYTES.glyph[data[end]]) ++end;
        if (end > word) {
            seen_glyph = true;
            after_blank = false;
            blank_ok = true;
        }
        if (end >= last || data[end] != 32 || !blank_ok || (!keep_blanks && after_blank)) break;
        after_blank = true;
        blank_ok = true;
        ++end;
    }
    if (end == start) return;
    // Appended in one insert into the storage parse_page reserved, so that
    // each cell is written once (a resize would clear them all first) and the
    // vector's end moves once.
    CharCell cell{0, p.style, p.link};
    p.screen.colour_cells_from_here(p.colour);
    chars.insert(chars.end(), RunCells{data + start, cell}, RunCells{data + end, cell});
    if (p.report)
        for (int32_t k = start; k < end; ++k) p.report->cell_offsets.push_back(k);
    if (seen_glyph) p.visible = true;
    p.file.seek(end);
}

// Stores the cell of the entity whose "&" is at the position, as store()
// does: the file may end inside it, which then breaks the line.
void append_entity(Parser& p) {
    int32_t at = p.file.position();
    p.file.seek(at + 1);
    p.visible = true;
    if (p.report) p.report->cell_offsets.push_back(at);
    CharCell cell{entity(p.file, '&', p.report), p.style, p.link};
    if (p.exhausted()) break_line(p);
    p.screen.append_cell(p.colour, cell);
}

// Outside PRE, a carriage return and line feed followed by a blank or a
// byte above it, as the main loop takes them: the carriage return is stored
// as a blank, the line feed skipped, and a blank after it collapsed with
// every byte up to the next one above the blank (so a line end and the next
// line's indentation give one blank). Leaves the position at that byte, or
// at the end of the file when it runs out while skipping. Returns false,
// the position unchanged, for anything else at the position.
bool append_line_end(Parser& p) {
    const uint8_t* data = p.file.data();
    int32_t at = p.file.position();
    int32_t size = p.file.size();
    if (p.style & STYLE_PRE) return false;
    if (at + 2 >= size || data[at] != 13 || data[at + 1] != 10 || data[at + 2] < 32) return false;
    if (p.report) p.report->cell_offsets.push_back(at);
    p.screen.append_cell(p.colour, CharCell{32, p.style, p.link});
    at += 2;
    if (data[at] == 32)
        while (at < size && data[at] <= 32) ++at;
    p.file.seek(at);
    return true;
}

// Ordinary body text, in bulk: plain bytes, entities and line ends that the
// main loop would store one by one, each rule applied as store() and the
// main loop apply it, become cells without going through a step each. Ends
// before a tag, a control byte it does not take, or the file's last byte.
// Returns false when it stored nothing.
bool store_text_run(Parser& p) {
    if (p.mode != MODE_BODY || p.break_request) return false;
    int32_t start = p.file.position();
    int32_t last = p.file.size() - 1;
    for (;;) {
        append_plain_bytes(p);
        int32_t at = p.file.position();
        if (at >= last) break;
        uint8_t c = p.file.data()[at];
        if (c == '&') append_entity(p);
        else if (c != 13 || !append_line_end(p)) break;
    }
    return p.file.position() != start;
}

// One step of the markup main loop for the byte c just read.
void markup_step(Parser& p, uint8_t c) {
    std::vector<CharCell>& chars = p.screen.chars;
    if (p.mode == MODE_BODY && c == 32 && !(p.style & STYLE_PRE) && (chars.empty() || chars.back().code == 32)) {
        if (!skip_blanks(p.file, c)) return;
    }
    p.tag.reset();
    p.step_offset = p.file.position() - 1;
    bool complete = true;
    int picture_slot = -1;
    if (c == '<') {
        p.tag.offset = p.step_offset;
        complete = read_tag(p.file, p.tag, c, p.report);
        upper_case_names(p.tag);
        if (p.report && holds_line_end(p.tag)) p.note(PAGE_NOTE_BROKEN_TAG, p.tag.offset, 0, p.tag.name);
        picture_slot = apply_tag(p);
    }
    if (picture_slot >= 0) {
        store(p, uint8_t(picture_slot), true);
        return;
    }
    // A tag cut off by the end of the file stores nothing as text.
    if (!complete || !p.tag.name.empty()) return;
    if (p.mode == MODE_TITLE) p.screen.title.push_back(char(entity(p.file, c, p.report)));
    else if (p.mode == MODE_BODY) store(p, c, false);
    else if (c > 32) p.note(PAGE_NOTE_DROPPED_TEXT, p.step_offset, 0, std::string());
}

}  // namespace

namespace {

bool white_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True when the text at `at` is `word` in any letter case.
bool starts_with_word(const uint8_t* data, int32_t size, int32_t at, const char* word) {
    for (int32_t k = 0; word[k] != 0; ++k)
        if (at + k >= size || upper_byte(data[at + k]) != uint8_t(word[k])) return false;
    return true;
}

}  // namespace

// Example: "\xEF\xBB\xBF <!doctype html>\r\n<HTML>" gives 21, the offset of
// its "<HTML>"; "<HTMLX>" and "<!DOCTYPE html" without ">" give -1.
int32_t markup_start(const FileBuffer& file) {
    const uint8_t* data = file.data();
    int32_t size = file.size();
    int32_t at = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) at = 3;
    while (at < size && white_space(data[at])) ++at;
    if (starts_with_word(data, size, at, "<!DOCTYPE")) {
        while (at < size && data[at] != '>') ++at;
        if (at == size) return -1;
        ++at;
        while (at < size && white_space(data[at])) ++at;
    }
    if (!starts_with_word(data, size, at, "<HTML") || at + 5 >= size) return -1;
    return (data[at + 5] == '>' || data[at + 5] == ' ') ? at : -1;
}

void parse_page(FileBuffer& file, Screen& screen, std::vector<SourceLine>& source_lines, PageReport* report) {
    if (source_lines.empty()) source_lines.emplace_back();
    source_lines.resize(1);
    screen.clear_cells();
    screen.chars.reserve(size_t(file.size()) + 1);
    // A large page's cells are written once, front to back: huge pages spare
    // most of the page faults of that first touch.
    prefer_huge_pages(screen.chars.data(), screen.chars.capacity() * sizeof(CharCell));
    Parser p(screen, file, source_lines, report);
    p.targets = index_targets(screen);
    int32_t start = markup_start(file);
    if (report) report->markup_start = start;
    p.markup = start >= 0;
    file.seek(p.markup ? start : 0);
    p.colour = screen.colors[COLOR_DEFAULT];
    p.link_colour = p.colour;
    if (!p.markup) {
        p.style = STYLE_PRE | STYLE_TT;
        screen.title = screen.page_name;
    }
    while (file.position() < file.size()) {
        if (p.markup && store_text_run(p)) continue;
        uint8_t c = file.read_byte();
        if (c == 10) {
            if (file.position() >= file.size()) break;
            c = file.read_byte();
        }
        if (p.markup) {
            markup_step(p, c);
        } else {
            p.step_offset = file.position() - 1;
            store(p, c, false);
        }
    }
    source_lines.back().align = p.alignment;
    SourceLine end;
    end.first = int32_t(screen.chars.size());
    source_lines.push_back(end);
}
