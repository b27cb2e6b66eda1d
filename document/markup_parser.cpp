// The markup parser: a page file to character cells, source lines, the
// title, inline pictures and link targets, in one pass over the bytes.
//
// Contents
//   1. Parser state and tags
//   2. The tokenizer
//   3. Storing a character and line breaks
//   4. The tag table: styles, paragraphs, pictures, links
//   5. parse_page: where the markup starts, and the main loop
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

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

// Names as numbers, so that a name is told by one comparison: the bytes of a
// name of at most NAME_KEY_BYTES bytes, the first in the lowest byte, and its
// length in the top byte (a name ending in zero bytes differs from a shorter
// one). Every longer name is LONG_NAME, which no name of the table is.
constexpr size_t NAME_KEY_BYTES = 7;
constexpr uint64_t LONG_NAME = ~uint64_t(0);
constexpr uint64_t EMPTY_NAME = 0;

constexpr uint64_t pack_name(std::string_view name) {
    if (name.size() > NAME_KEY_BYTES) return LONG_NAME;
    uint64_t key = uint64_t(name.size()) << (8 * NAME_KEY_BYTES);
    for (size_t k = 0; k < name.size(); ++k) key |= uint64_t(uint8_t(name[k])) << (8 * k);
    return key;
}
static_assert(pack_name("") == EMPTY_NAME, "a zeroed key is the empty name's");

// A name's key with the case of its letters folded: bit 5 (0x20) of every
// name byte is cleared, which makes a to z the upper-case letters, and the
// length byte is kept. Other bytes change too ("{" gives "["), so a key tells
// a name in any letter case only from names of letters alone, as all names
// of the table are; a long name's key still has the length byte of none.
constexpr uint64_t FOLD_CASE = 0xFFDFDFDFDFDFDFDFu;

uint64_t name_key(std::string_view name) { return pack_name(name) & FOLD_CASE; }

constexpr bool letters_only(std::string_view name) {
    for (char c : name)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

// Not constexpr, so that a table name outside A to Z or longer than
// NAME_KEY_BYTES stops the compilation.
uint64_t not_a_table_name() { return LONG_NAME; }

// The key of a name of the table, written in upper case.
constexpr uint64_t table_key(std::string_view name) {
    return letters_only(name) && name.size() <= NAME_KEY_BYTES ? pack_name(name) : not_a_table_name();
}

// The tags, attributes and ALIGN values the table knows.
constexpr uint64_t TAG_TITLE = table_key("TITLE");
constexpr uint64_t TAG_BODY = table_key("BODY");
constexpr uint64_t TAG_BR = table_key("BR");
constexpr uint64_t TAG_CENTER = table_key("CENTER");
constexpr uint64_t TAG_P = table_key("P");
constexpr uint64_t TAG_DIV = table_key("DIV");
constexpr uint64_t TAG_IMG = table_key("IMG");
constexpr uint64_t TAG_A = table_key("A");
constexpr uint64_t TAG_STRONG = table_key("STRONG");
constexpr uint64_t TAG_EM = table_key("EM");
constexpr uint64_t TAG_B = table_key("B");
constexpr uint64_t TAG_I = table_key("I");
constexpr uint64_t TAG_U = table_key("U");
constexpr uint64_t TAG_TT = table_key("TT");
constexpr uint64_t TAG_PRE = table_key("PRE");
constexpr uint64_t TAG_FONT = table_key("FONT");

constexpr uint64_t ATTRIBUTE_ALIGN = table_key("ALIGN");
constexpr uint64_t ATTRIBUTE_SRC = table_key("SRC");
constexpr uint64_t ATTRIBUTE_WIDTH = table_key("WIDTH");
constexpr uint64_t ATTRIBUTE_HEIGHT = table_key("HEIGHT");
constexpr uint64_t ATTRIBUTE_HREF = table_key("HREF");
constexpr uint64_t ATTRIBUTE_ALT = table_key("ALT");
constexpr uint64_t ATTRIBUTE_TITLE = table_key("TITLE");
constexpr uint64_t ATTRIBUTE_NAME = table_key("NAME");
constexpr uint64_t ATTRIBUTE_MUSIC = table_key("MUSIC");
constexpr uint64_t ATTRIBUTE_COLOR = table_key("COLOR");
constexpr uint64_t VALUE_LEFT = table_key("LEFT");
constexpr uint64_t VALUE_CENTER = table_key("CENTER");
constexpr uint64_t VALUE_RIGHT = table_key("RIGHT");
constexpr uint64_t VALUE_JUSTIFY = table_key("JUSTIFY");

// Names and values are views into the page text, which outlives the tag; a
// value holding an entity is kept decoded in `decoded` instead.
struct Attribute {
    std::string_view name;
    uint64_t key = EMPTY_NAME;  // name_key of the name
    std::string_view written;   // the value as written, when it holds no entity
    std::string decoded;        // the value with its entities decoded
    bool has_decoded = false;
    std::string_view value() const { return has_decoded ? std::string_view(decoded) : written; }
};

// Attributes are kept between steps so that their decoded strings' storage
// is reused: `count` attributes of `attributes` are in use.
struct Tag {
    std::string_view name;
    uint64_t key = EMPTY_NAME;  // name_key of the name
    bool closing = false;
    int32_t offset = 0;  // of its "<"

    std::vector<Attribute> attributes;
    size_t count = 0;

    void reset() {
        name = std::string_view();
        key = EMPTY_NAME;
        closing = false;
        count = 0;
    }
    Attribute& add() {
        if (count == attributes.size()) attributes.emplace_back();
        Attribute& a = attributes[count++];
        a.name = std::string_view();
        a.key = EMPTY_NAME;
        a.written = std::string_view();
        a.has_decoded = false;
        return a;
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
    std::string break_by;  // with a report: the tag that made the waiting request
    bool visible = false;
    uint8_t link = 0;
    Tag tag;
    int32_t step_offset = 0;  // where the byte in hand was read, for the report
    // The pictures of this load: each file decoded once, one budget.
    PagePictures pictures;
    // The target table as the parse found it, indexed for the page's links.
    TargetIndex targets;

    bool exhausted() const { return file.position() >= file.size(); }
    uint32_t skin_colour(int slot) const { return screen.get_color(slot); }
    // W, the width of the text window.
    int32_t text_width() const { return screen.window_rect(WINDOW_TEXT).x2 - screen.window_rect(WINDOW_TEXT).x1; }
    void note(int32_t kind, int32_t offset, int32_t value, std::string_view text) {
        if (report) report->notes.push_back(PageNote{kind, offset, value, std::string(text)});
    }
    // A note whose text is the tag's name, upper-cased, and whose value is 1
    // for a closing tag.
    void note_tag(int32_t kind) {
        if (report)
            report->notes.push_back(
                PageNote{kind, tag.offset, tag.closing ? 1 : 0, upper_copy(std::string(tag.name))});
    }
    // A tag that asks for a line break. A request still waiting (no character
    // stored since the last one) takes it in, so two in a row give one break;
    // the report notes both tags, "BR BR" or "/P P".
    void request_break() {
        if (report) {
            std::string name = (tag.closing ? "/" : "") + upper_copy(std::string(tag.name));
            if (break_request) report->notes.push_back(PageNote{PAGE_NOTE_MERGED_BREAK, tag.offset, 0, break_by + " " + name});
            break_by = name;
        }
        break_request = true;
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
// inside the tag; the tag is still applied with what was collected. The file
// position is left after the last byte read.

// The tag's bytes, read through a pointer: `at` is the next byte.
struct Cursor {
    FileBuffer& file;
    const uint8_t* data;
    const uint8_t* at;
    const uint8_t* end;

    // Reads the next byte into c; false when none is left.
    bool next(uint8_t& c) {
        if (at >= end) return false;
        c = *at++;
        return true;
    }
    // The byte in hand was the file's last.
    bool exhausted() const { return at >= end; }
    // From `start` up to the byte in hand, which is left out.
    std::string_view since(const uint8_t* start) const {
        return std::string_view(reinterpret_cast<const char*>(start), size_t(at - 1 - start));
    }
    // The name_key of since(start).
    uint64_t key_since(const uint8_t* start) const { return name_key(since(start)); }
    // entity() for the "&" in hand, reading on from the cursor.
    uint8_t entity_here(uint8_t c, PageReport* report) {
        file.seek(int32_t(at - data));
        uint8_t code = entity(file, c, report);
        at = data + file.position();
        return code;
    }
};

// The rest of a value once an "&" is in hand: the bytes so far and every
// entity from here on go into `decoded`.
bool read_decoded_value(Cursor& in, Attribute& a, uint8_t& c, bool quoted, const uint8_t* start,
                        PageReport* report) {
    std::string_view before = in.since(start);
    a.decoded.assign(before.data(), before.size());
    a.has_decoded = true;
    while (c != '>') {
        if (in.exhausted()) return false;
        if (c == ' ' && !quoted) break;
        a.decoded.push_back(char(in.entity_here(c, report)));
        if (!in.next(c)) return false;
        if (c == '"') return in.next(c);
    }
    return true;
}

// The value from the byte in hand on, up to ">", a quote, or outside quotes a
// blank. Leaves c at the byte after the value.
bool read_value(Cursor& in, Attribute& a, uint8_t& c, bool quoted, PageReport* report) {
    const uint8_t* start = in.at - 1;
    bool complete = true;
    while (c != '>') {
        if (in.exhausted()) {
            complete = false;
            break;
        }
        if (c == ' ' && !quoted) break;
        if (c == '&') return read_decoded_value(in, a, c, quoted, start, report);
        c = *in.at++;  // not exhausted: a byte is left
        if (c == '"') {
            a.written = in.since(start);
            return in.next(c);
        }
    }
    a.written = in.since(start);
    return complete;
}

// Attribute steps: name, then blanks and "=", then the value. Leaves c at
// the byte after the value.
bool read_attribute(Cursor& in, Attribute& a, uint8_t& c, PageReport* report) {
    do {
        if (!in.next(c)) return false;
    } while (c == ' ');
    const uint8_t* start = in.at - 1;
    bool complete = true;
    while (c != '=' && c != ' ' && c != '>') {
        if (in.exhausted()) {
            complete = false;
            break;
        }
        c = *in.at++;
    }
    a.name = in.since(start);
    a.key = in.key_since(start);
    if (!complete) return false;
    if (c == ' ' && !in.next(c)) return false;
    while (c == ' ' || c == '=')
        if (!in.next(c)) return false;
    bool quoted = false;
    if (c == '"') {
        quoted = true;
        if (!in.next(c)) return false;
    }
    if (c == '"') return in.next(c);
    return read_value(in, a, c, quoted, report);
}

// The "/" of a closing tag and the name, up to a blank or ">".
bool read_name(Cursor& in, Tag& tag, uint8_t& c) {
    if (!in.next(c)) return false;
    if (c == '/') {
        tag.closing = true;
        if (!in.next(c)) return false;
    }
    if (c == ' ') return true;
    const uint8_t* start = in.at - 1;
    bool complete = true;
    while (c != '>') {
        if (in.exhausted()) {
            complete = false;
            break;
        }
        c = *in.at++;
        if (c == ' ') break;
    }
    tag.name = in.since(start);
    tag.key = in.key_since(start);
    return complete;
}

bool read_tag(FileBuffer& file, Tag& tag, uint8_t& c, PageReport* report) {
    Cursor in{file, file.data(), file.data() + file.position(), file.data() + file.size()};
    // A byte of its own, not c: the compiler keeps it in a register only
    // while no store through a byte pointer may change it.
    uint8_t byte = c;
    bool complete = read_name(in, tag, byte);
    while (complete && byte != '>') complete = read_attribute(in, tag.add(), byte, report);
    c = byte;
    file.seek(int32_t(in.at - in.data));
    return complete;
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
    line.first = int32_t(p.screen.page().chars.size());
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
    bool line_break = (!p.markup && c == 13) || ((p.style & STYLE_PRE) && c == 13 && !picture) ||
                      (p.markup && p.break_request) || p.exhausted();
    if (line_break) break_line(p);
    p.screen.page_to_fill().append_cell(p.colour, p.link, cell);
    p.break_request = false;
}

// ---------------------------------------------------------------------------
// 4. The tag table
// ---------------------------------------------------------------------------

// An opening tag starts from the pending alignment and may set one by ALIGN;
// a closing tag returns to the left. Before anything visible is stored the
// alignment applies to the current source line at once, without a break.
// ALIGN values count in any letter case.
void apply_paragraph(Parser& p) {
    int a = p.tag.closing ? ALIGN_LEFT : p.pending_alignment;
    for (size_t k = 0; !p.tag.closing && k < p.tag.count; ++k) {
        if (p.tag.attributes[k].key != ATTRIBUTE_ALIGN) continue;
        uint64_t value = name_key(p.tag.attributes[k].value());
        if (value == VALUE_LEFT) a = ALIGN_LEFT;
        else if (value == VALUE_CENTER) a = ALIGN_CENTER;
        else if (value == VALUE_RIGHT) a = ALIGN_RIGHT;
        else if (value == VALUE_JUSTIFY) a = ALIGN_JUSTIFY;
    }
    p.pending_alignment = a;
    if (p.visible) p.request_break();
    else if (a != NONE) p.alignment = uint8_t(a);
}

// The last SRC value of a tag, for the report.
std::string_view src_of(const Tag& tag) {
    std::string_view src;
    for (size_t k = 0; k < tag.count; ++k)
        if (tag.attributes[k].key == ATTRIBUTE_SRC) src = tag.attributes[k].value();
    return src;
}

int free_picture_slot(const Screen& screen) {
    for (int s = 0; s < PAGE_PICTURE_SLOTS; ++s)
        if (screen.page().pictures[s].empty()) return s;
    return -1;
}

// Places the last SRC picture into the lowest free slot through the load's
// PagePictures,
// applies WIDTH and HEIGHT independently and fits it to W - 2. Returns the
// slot when a picture is to be stored, else -1. A loaded picture scaled to
// width or height 0 is stored and holds its slot: it draws nothing, but its
// height or width still counts in the layout. A picture that did not load,
// that the scalings refused (a WIDTH of 2000000000, a negative HEIGHT) or
// that the load's bounds leave out is not stored and its slot stays free.
int apply_picture(Parser& p) {
    int slot = free_picture_slot(p.screen);
    if (slot < 0) return -1;
    Picture& picture = p.screen.page_to_fill().pictures[slot];
    bool has_source = false;
    int32_t width = -1;
    int32_t height = -1;
    for (size_t k = 0; k < p.tag.count; ++k) {
        const Attribute& a = p.tag.attributes[k];
        if (a.key == ATTRIBUTE_SRC) has_source = true;
        else if (a.key == ATTRIBUTE_WIDTH) width = parse_number(std::string(a.value()));
        else if (a.key == ATTRIBUTE_HEIGHT) height = parse_number(std::string(a.value()));
    }
    if (!has_source) return -1;
    int32_t fit = p.text_width() - 2;
    std::string_view src = src_of(p.tag);
    PicturePlacing placing = p.pictures.place(std::string(src), width, height, fit, picture);
    p.note(PAGE_NOTE_PICTURE, p.tag.offset, placing.file_result, src);
    if (placing.unfitted_width > fit) p.note(PAGE_NOTE_WIDE_PICTURE, p.tag.offset, placing.unfitted_width, src);
    bool bounded = placing.result == PICTURE_OVER_BUDGET || placing.result == PICTURE_TOO_MUCH_WORK;
    if (bounded && placing.file_result == PICTURE_OK) p.note(PAGE_NOTE_PICTURE, p.tag.offset, placing.result, src);
    if (placing.result == PICTURE_OK) return slot;
    picture.release();
    return -1;
}

// The anchor name of `line`, an entry of Page::anchors made when the line
// meets its first NAME; a later NAME on the line writes over it.
std::string& anchor_of(Parser& p, SourceLine& line) {
    std::vector<std::string>& anchors = p.screen.page_to_fill().anchors;
    if (line.anchor == ANCHOR_NONE) {
        anchors.emplace_back();
        line.anchor = int32_t(anchors.size());
    }
    return anchors[size_t(line.anchor - 1)];
}

// MUSIC wins over HREF whatever their order; only NAME and the saved link
// colour change when there is no address. The last of each attribute counts,
// ALT and TITLE counting as one.
void apply_link(Parser& p, std::vector<SourceLine>& lines) {
    std::string_view href;
    std::string_view music;
    std::string_view text;
    bool has_music = false;
    const Tag& tag = p.tag;
    for (size_t k = 0; k < tag.count; ++k) {
        const Attribute& a = tag.attributes[k];
        if (a.key == ATTRIBUTE_HREF) {
            href = a.value();
        } else if (a.key == ATTRIBUTE_ALT || a.key == ATTRIBUTE_TITLE) {
            text = a.value();
        } else if (a.key == ATTRIBUTE_NAME) {
            std::string& anchor = anchor_of(p, lines.back());
            anchor.assign(a.value().data(), a.value().size());
            to_upper(anchor);
            p.note(PAGE_NOTE_ANCHOR, tag.offset, 0, anchor);
        } else if (a.key == ATTRIBUTE_MUSIC) {
            music = a.value();
            has_music = true;
        }
    }
    std::string_view address = has_music ? music : href;
    int32_t kind = TARGET_MUSIC;
    if (!has_music) {
        bool external = address.find("://") != std::string_view::npos ||
                        address.find("mailto:") != std::string_view::npos;
        kind = external ? TARGET_EXTERNAL : TARGET_PAGE;
    }
    p.link_colour = p.colour;
    if (address.empty()) return;
    p.colour = p.skin_colour(COLOR_LINK);
    p.style |= STYLE_UNDERLINE;
    int32_t id = p.screen.add_target(kind, address, text, p.targets);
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
    switch (tag.key) {
    case TAG_STRONG:
        set_style(p, STYLE_BOLD, open);
        p.colour = open ? p.skin_colour(COLOR_STRONG) : normal;
        return true;
    case TAG_EM:
        if (p.skin_colour(COLOR_EM) != normal) p.colour = open ? p.skin_colour(COLOR_EM) : normal;
        else set_style(p, STYLE_ITALIC, open);
        return true;
    case TAG_B:
        set_style(p, STYLE_BOLD, open);
        return true;
    case TAG_I:
        set_style(p, STYLE_ITALIC, open);
        return true;
    case TAG_U:
        set_style(p, STYLE_UNDERLINE, open);
        return true;
    case TAG_TT:
        set_style(p, STYLE_TT, open);
        return true;
    case TAG_PRE:
        set_style(p, STYLE_PRE | STYLE_TT, open);
        return true;
    case TAG_FONT:
        if (!open) p.colour = normal;
        for (size_t k = 0; open && k < tag.count; ++k)
            if (tag.attributes[k].key == ATTRIBUTE_COLOR)
                p.colour = uint32_t(parse_number(std::string(tag.attributes[k].value())));
        return true;
    default:
        return false;
    }
}

// Applies the tag; returns the slot of a picture to store, or -1.
int apply_tag(Parser& p) {
    Tag& tag = p.tag;
    bool open = !tag.closing;
    if (tag.name.empty()) return -1;
    switch (tag.key) {
    case TAG_TITLE:
        p.mode = open ? MODE_TITLE : MODE_IGNORE;
        if (open) p.screen.page_to_fill().title.clear();
        break;
    case TAG_BODY:
        if (open) {
            p.mode = MODE_BODY;
        } else {
            p.pending_mode = MODE_IGNORE;
            p.request_break();
        }
        break;
    case TAG_BR:
        p.request_break();
        break;
    case TAG_CENTER:
        p.request_break();
        p.pending_alignment = open ? ALIGN_CENTER : ALIGN_LEFT;
        break;
    case TAG_P:
    case TAG_DIV:
        apply_paragraph(p);
        break;
    case TAG_IMG:
        return apply_picture(p);
    case TAG_A:
        if (open) {
            apply_link(p, p.lines);
        } else {
            set_style(p, STYLE_UNDERLINE, false);
            p.link = 0;
            p.colour = p.link_colour;
        }
        break;
    default:
        if (!apply_style_tag(p)) p.note_tag(PAGE_NOTE_UNKNOWN_TAG);
    }
    return -1;
}

// A tag that holds a carriage return or line feed was written over two lines.
bool holds_line_end(const Tag& tag) {
    auto has = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
    if (has(tag.name)) return true;
    for (size_t k = 0; k < tag.count; ++k)
        if (has(tag.attributes[k].name) || has(tag.attributes[k].value())) return true;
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
// run's style.
struct RunCells {
    using iterator_category = std::random_access_iterator_tag;
    using value_type = CharCell;
    using difference_type = std::ptrdiff_t;
    using pointer = const CharCell*;
    using reference = CharCell;
    const uint8_t* at;
    CharCell cell;
    CharCell operator*() const { return CharCell{*at, cell.style}; }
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

// What each byte is to a text run: a glyph, which it takes as it stands
// (every byte above the blank but "<" and "&"), a blank, which it takes
// unless the blank would be collapsed, or a byte where it ends.
constexpr uint8_t RUN_GLYPH = 0;
constexpr uint8_t RUN_BLANK = 1;
constexpr uint8_t RUN_END = 2;
struct RunBytes {
    uint8_t kind[256];
    constexpr RunBytes() : kind() {
        for (int c = 0; c < 256; ++c)
            kind[c] = c == 32 ? RUN_BLANK : (c < 32 || c == '<' || c == '&') ? RUN_END : RUN_GLYPH;
    }
};
constexpr RunBytes RUN_BYTES;

// Eight bytes from `at` as one word, the first in the lowest bits, whatever
// the machine's byte order.
inline uint64_t load_word(const uint8_t* at) {
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, at, 8);
    } else {
        for (int k = 0; k < 8; ++k) word |= uint64_t(at[k]) << (8 * k);
    }
    return word;
}

// Bit 7 of each byte of the result is set where that byte of `word` is 0, and
// every other bit is clear. Exact for each byte on its own: no sum carries
// into the next byte (0x7F + 0x7F is 0xFE).
inline uint64_t zero_bytes(uint64_t word) {
    constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((word & LOW7) + LOW7) | word | LOW7);
}

// Bit 7 of the lowest byte of `word` below `below` is set, if there is one
// (each byte taken as unsigned, below at most 128), and that of no byte
// before it. Bytes after it may be marked too: the borrow of the subtraction
// goes on from it. Every mark is that of a byte below `below` or lies above
// one.
inline uint64_t first_below(uint64_t word, uint8_t below) {
    constexpr uint64_t ONES = 0x0101010101010101ULL;
    return (word - below * ONES) & ~word & (0x80 * ONES);
}

// Where a text run ends within the word, as bit 7 of the byte: a control
// byte, "<", "&", and unless blanks are kept a blank after a blank
// (blank_before: the byte before the word is one, or is taken as one). Only
// the lowest mark counts: bytes above it may be marked too. "ab  c" with
// blank_before false marks byte 3, the second blank, first. `blanks` must
// mark every blank and nothing else (zero_bytes).
inline uint64_t run_ends(uint64_t word, uint64_t blanks, bool keep_blanks, bool blank_before) {
    constexpr uint64_t ONES = 0x0101010101010101ULL;
    uint64_t ends = first_below(word, 32) | first_below(word ^ ('<' * ONES), 1) | first_below(word ^ ('&' * ONES), 1);
    if (!keep_blanks) ends |= blanks & ((blanks << 8) | (blank_before ? 0x80 : 0));
    return ends;
}

// The end of the text run from `at`, found eight bytes at a time
// (run_ends), the last few bytes before `stop` one by one with the same
// rules. after_blank: a blank at `at` would be collapsed unless kept.
const uint8_t* run_end(const uint8_t* at, const uint8_t* stop, bool keep_blanks, bool after_blank) {
    constexpr uint64_t BLANKS = 0x2020202020202020ULL;
    for (; stop - at >= 8; at += 8) {
        uint64_t word = load_word(at);
        uint64_t blanks = zero_bytes(word ^ BLANKS);
        uint64_t ends = run_ends(word, blanks, keep_blanks, after_blank);
        if (ends) return at + std::countr_zero(ends) / 8;
        after_blank = (blanks >> 63) != 0;
    }
    for (; at < stop; ++at) {
        uint8_t kind = RUN_BYTES.kind[*at];
        if (kind == RUN_GLYPH) after_blank = false;
        else if (kind == RUN_END || (after_blank && !keep_blanks)) break;
        else after_blank = true;
    }
    return at;
}

// Ordinary body text, in bulk: a run of bytes that the main loop would store
// one by one without any rule firing (no tag, entity, control byte, collapsed
// blank, break request, or the file's last byte, which breaks the line)
// becomes cells at once. Returns false when there was no such run.
//
// A line feed inside the run is passed over as the main loop passes over
// it: the byte after it is read as the next one, and the run goes on from
// there when that byte is one the run takes. "ab\ncd" gives the cells "abcd".
bool store_text_run(Parser& p) {
    if (p.mode != MODE_BODY || p.break_request) return false;
    const uint8_t* data = p.file.data();
    int32_t start = p.file.position();
    int32_t last = p.file.size() - 1;  // the last byte goes through store()
    std::vector<CharCell>& chars = p.screen.page_to_fill().chars;
    bool keep_blanks = (p.style & STYLE_PRE) != 0;
    // A blank joins the run unless it would be collapsed: outside PRE, at
    // the page's start or after a blank (the last cell may be one).
    bool after_blank = chars.empty() || chars.back().code == 32;
    const uint8_t* stop = data + last;
    const uint8_t* from = data + start;
    const uint8_t* end = run_end(from, stop, keep_blanks, after_blank);
    if (end == from) return false;
    CharCell cell{0, p.style};
    p.screen.page_to_fill().mark_cells_from_here(p.colour, p.link);
    for (;;) {
        // Appended in one insert into the storage parse_page reserved, so
        // that each cell is written once (a resize would clear them all
        // first) and the vector's end moves once.
        chars.insert(chars.end(), RunCells{from, cell}, RunCells{end, cell});
        if (p.report)
            for (const uint8_t* k = from; k < end; ++k) p.report->cell_offsets.push_back(int32_t(k - data));
        // Every byte of the run is a glyph or a blank.
        for (const uint8_t* b = from; !p.visible && b < end; ++b)
            if (*b != 32) p.visible = true;
        if (end >= stop || *end != 10) break;
        const uint8_t* next = run_end(end + 1, stop, keep_blanks, end[-1] == 32);
        if (next == end + 1) break;
        from = end + 1;
        end = next;
    }
    p.file.seek(int32_t(end - data));
    return true;
}

// One step of the markup main loop for the byte c just read.
void markup_step(Parser& p, uint8_t c) {
    std::vector<CharCell>& chars = p.screen.page_to_fill().chars;
    if (p.mode == MODE_BODY && c == 32 && !(p.style & STYLE_PRE) && (chars.empty() || chars.back().code == 32)) {
        if (!skip_blanks(p.file, c)) return;
    }
    p.step_offset = p.file.position() - 1;
    bool complete = true;
    bool named = false;
    int picture_slot = -1;
    if (c == '<') {
        p.tag.reset();
        p.tag.offset = p.step_offset;
        complete = read_tag(p.file, p.tag, c, p.report);
        named = !p.tag.name.empty();
        if (p.report && holds_line_end(p.tag)) p.note_tag(PAGE_NOTE_BROKEN_TAG);
        picture_slot = apply_tag(p);
    }
    if (picture_slot >= 0) {
        store(p, uint8_t(picture_slot), true);
        return;
    }
    // A tag cut off by the end of the file stores nothing as text, nor does
    // a tag with a name.
    if (!complete || named) return;
    if (p.mode == MODE_TITLE) p.screen.page_to_fill().title.push_back(char(entity(p.file, c, p.report)));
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
    Page& page = screen.page_to_fill();
    page.anchors.clear();
    page.clear_cells();
    page.chars.reserve(size_t(file.size()) + 1);
    // A large page's cells are written once, front to back: huge pages spare
    // most of the page faults of that first touch.
    prefer_huge_pages(page.chars.data(), page.chars.capacity() * sizeof(CharCell));
    Parser p(screen, file, source_lines, report);
    p.targets = screen.index_targets();
    int32_t start = markup_start(file);
    if (report) report->markup_start = start;
    p.markup = start >= 0;
    file.seek(p.markup ? start : 0);
    p.colour = screen.get_color(COLOR_DEFAULT);
    p.link_colour = p.colour;
    if (!p.markup) {
        p.style = STYLE_PRE | STYLE_TT;
        page.title = page.page_name;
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
    end.first = int32_t(page.chars.size());
    source_lines.push_back(end);
}
