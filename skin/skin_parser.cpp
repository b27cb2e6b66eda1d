// The skin file parser: tags of a ".skn" file into the Skin record, and the
// play list, from "PL" attributes or from the modules of the skins directory.
//
// Contents
//   1. Reading one tag (the lexical rules)
//   2. Applying a tag (the keyword table)
//   3. The play lists
//   4. read_skin
#include <cstdlib>
#include <utility>
#include <vector>

#include "document/document.h"
#include "platform/files.h"
#include "render/screen.h"
#include "skin/skin.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Reading one tag
// ---------------------------------------------------------------------------
// The blank is the only separator; ">" ends the tag wherever it stands, also
// inside a quoted value; the end of the file ends the tag, which is then
// applied with what was read. Example, with the quote consuming one byte after
// it:  <W_URL X1 = 5 ALIGN="right"> gives X1 "5" and ALIGN "right".

constexpr uint8_t SKIN_BLANK = ' ';
constexpr uint8_t SKIN_END = '>';
constexpr uint8_t SKIN_QUOTE = '"';

struct SkinAttribute {
    std::string name;  // upper-cased
    std::string value;
};

struct SkinTag {
    std::string keyword;  // upper-cased; empty when a blank follows "<"
    std::vector<SkinAttribute> attributes;
};

bool at_end(const FileBuffer& file) { return file.position() >= file.size(); }

uint8_t peek(const FileBuffer& file) { return file.data()[size_t(file.position())]; }

// Reads bytes up to (not including) the first of the stop bytes or the end.
template <typename Stop>
std::string read_run(FileBuffer& file, Stop stop) {
    std::string run;
    while (!at_end(file) && !stop(peek(file))) run.push_back(char(file.read_byte()));
    return run;
}

// A quoted value after its opening quote. Returns true when the tag ended.
bool read_quoted_value(FileBuffer& file, std::string& value) {
    value = read_run(file, [](uint8_t c) { return c == SKIN_QUOTE || c == SKIN_END; });
    if (at_end(file)) return true;
    if (file.read_byte() == SKIN_END) return true;
    // The closing quote was read; the byte after it is the separator.
    return !at_end(file) && file.read_byte() == SKIN_END;
}

// An unquoted value. Returns true when the tag ended.
bool read_plain_value(FileBuffer& file, std::string& value) {
    value = read_run(file, [](uint8_t c) { return c == SKIN_BLANK || c == SKIN_END || c == SKIN_QUOTE; });
    if (at_end(file)) return true;
    uint8_t stop = file.read_byte();
    if (stop == SKIN_END) return true;
    if (stop == SKIN_QUOTE) return !at_end(file) && file.read_byte() == SKIN_END;
    return false;
}

// One attribute; the position is at a byte that is neither blank nor ">".
// Returns true when the tag ended.
bool read_attribute(FileBuffer& file, SkinTag& tag) {
    SkinAttribute attribute;
    attribute.name = read_run(file, [](uint8_t c) { return c == '=' || c == SKIN_BLANK || c == SKIN_END; });
    to_upper(attribute.name);
    while (!at_end(file) && (peek(file) == '=' || peek(file) == SKIN_BLANK)) file.read_byte();
    bool ended = true;
    if (at_end(file)) {
        ended = true;
    } else if (peek(file) == SKIN_END) {
        file.read_byte();
    } else if (peek(file) == SKIN_QUOTE) {
        file.read_byte();
        ended = read_quoted_value(file, attribute.value);
    } else {
        ended = read_plain_value(file, attribute.value);
    }
    tag.attributes.push_back(std::move(attribute));
    return ended;
}

// Reads the tag after its "<".
SkinTag read_tag(FileBuffer& file) {
    SkinTag tag;
    tag.keyword = read_run(file, [](uint8_t c) { return c == SKIN_BLANK || c == SKIN_END; });
    to_upper(tag.keyword);
    for (;;) {
        while (!at_end(file) && peek(file) == SKIN_BLANK) file.read_byte();
        if (at_end(file)) return tag;
        if (peek(file) == SKIN_END) {
            file.read_byte();
            return tag;
        }
        if (read_attribute(file, tag)) return tag;
    }
}

// ---------------------------------------------------------------------------
// 2. Applying a tag
// ---------------------------------------------------------------------------

struct SkinColorAttribute {
    const char* name;
    uint32_t Skin::*field;
};

constexpr SkinColorAttribute SKIN_COLOR_ATTRIBUTES[] = {
    {"DEFAULT", &Skin::text_color}, {"LINK", &Skin::link_color},   {"SCROLL", &Skin::scroll_color},
    {"TITLE", &Skin::title_color},  {"URL", &Skin::url_color},     {"EM", &Skin::em_color},
    {"STRONG", &Skin::strong_color},
};

struct SkinWindowKeyword {
    const char* keyword;
    SkinRect Skin::*rect;
    int32_t Skin::*align;  // nullptr for windows without ALIGN
};

constexpr SkinWindowKeyword SKIN_WINDOW_KEYWORDS[] = {
    {"W_TEXT", &Skin::text_window, nullptr},      {"W_TITLE", &Skin::title_window, &Skin::title_align},
    {"W_SCROLL", &Skin::scroll_window, nullptr},  {"W_TIME", &Skin::time_window, nullptr},
    {"W_URL", &Skin::url_window, &Skin::url_align},
};

// The state a tag is applied with.
struct SkinParse {
    Skin& skin;
    PointerSet& pointers;
    bool play_all_modules;
    const std::string& base_dir;
    SkinReport* report;
    int32_t tag_offset = 0;
};

void apply_corner(SkinRect& rect, const SkinAttribute& a) {
    if (a.name == "X1") rect.x1 = parse_number(a.value);
    else if (a.name == "Y1") rect.y1 = parse_number(a.value);
    else if (a.name == "X2") rect.x2 = parse_number(a.value);
    else if (a.name == "Y2") rect.y2 = parse_number(a.value);
}

// "LEFT" 0, "RIGHT" 1, "CENTER" 2; any other word leaves the alignment.
void apply_align(int32_t& align, std::string value) {
    to_upper(value);
    if (value == "LEFT") align = ALIGN_LEFT;
    else if (value == "RIGHT") align = ALIGN_RIGHT;
    else if (value == "CENTER") align = ALIGN_CENTER;
}

void apply_color(Skin& skin, const SkinAttribute& a) {
    for (const SkinColorAttribute& entry : SKIN_COLOR_ATTRIBUTES) {
        if (a.name != entry.name) continue;
        uint32_t value = uint32_t(parse_number(a.value));
        // SCROLL 0 is kept for "no SCROLL given" (the inverted thumb).
        if (entry.field == &Skin::scroll_color && value == 0) value = 1;
        skin.*entry.field = value;
    }
}

// Loads the pointer at once; false when the picture does not load.
// A later DEFAULT or LINK replaces the pointer loaded for it before: that
// slot is emptied first (unless the other pointer shares it), so the new
// picture takes it and a skin holds at most its two pointers however many
// "S_MOUSE" lines it has.
bool apply_mouse(SkinParse& p, const SkinAttribute& a) {
    int32_t* field = a.name == "DEFAULT" ? &p.skin.pointer_default
                     : a.name == "LINK"  ? &p.skin.pointer_link
                                         : nullptr;
    if (!field) return true;
    int32_t* other = field == &p.skin.pointer_default ? &p.skin.pointer_link : &p.skin.pointer_default;
    std::vector<std::unique_ptr<PointerImage>>& slots = p.pointers.slots;
    if (*field >= 0 && size_t(*field) < slots.size() && *other != *field) slots[size_t(*field)].reset();
    int slot = load_pointer(p.pointers, a.value);
    if (slot < 0 && p.report) {
        p.report->pointer_failures.push_back(SkinPointerFailure{p.tag_offset, a.value, -slot});
        return true;
    }
    if (slot < 0) {
        p.skin.failed_pointer_file = a.value;
        return false;
    }
    *field = slot;
    return true;
}

// Adds base_dir/skins/value to the first empty entry when it opens.
void add_play_list_entry(Skin& skin, const std::string& base_dir, const std::string& value) {
    for (std::string& entry : skin.play_list) {
        if (!entry.empty()) continue;
        std::string path = base_dir + "/skins/" + value;
        if (magazine_file_readable(path)) entry = resolve_magazine_path(path);
        return;
    }
}

// Applies one attribute; false stops the parse (a pointer did not load).
bool apply_attribute(SkinParse& p, const std::string& keyword, const SkinAttribute& a) {
    Skin& skin = p.skin;
    if (keyword == "S_BACK") {
        if (a.name == "DEFAULT") skin.background_file = a.value;
        else if (a.name == "ACTIVATED") skin.activated_file = a.value;
    } else if (keyword == "S_FONT") {
        if (a.name == "DEFAULT") skin.font_file = a.value;
        else if (a.name == "TT") skin.tt_font_file = a.value;
        else if (a.name == "UNDERLINE") skin.underline = parse_number(a.value);
    } else if (keyword == "S_COLOR") {
        apply_color(skin, a);
    } else if (keyword == "S_MOUSE") {
        return apply_mouse(p, a);
    } else if (keyword == "S_MUSIC") {
        if (a.name == "PL") add_play_list_entry(skin, p.base_dir, a.value);
    }
    for (const SkinWindowKeyword& window : SKIN_WINDOW_KEYWORDS) {
        if (keyword != window.keyword) continue;
        apply_corner(skin.*window.rect, a);
        if (window.align && a.name == "ALIGN") apply_align(skin.*window.align, a.value);
    }
    int slot = button_slot(keyword);
    if (slot != BUTTON_NONE) {
        apply_corner(skin.buttons[slot], a);
        if (a.name == "HELP") skin.buttons[slot].help = a.value;
    }
    return true;
}

// Applies the attributes in the order they stand; false as above.
bool apply_tag(SkinParse& p, const SkinTag& tag) {
    if (tag.keyword == "M_MUSICDISK") p.skin.music_disk = true;
    for (const SkinAttribute& a : tag.attributes)
        if (!apply_attribute(p, tag.keyword, a)) return false;
    return true;
}

void record_tag(SkinReport& report, const SkinTag& tag, int32_t offset) {
    SkinTagRecord record;
    record.offset = offset;
    record.keyword = tag.keyword;
    record.keyword_known = skin_keyword_known(tag.keyword);
    for (const SkinAttribute& a : tag.attributes) {
        record.names.push_back(a.name);
        record.values.push_back(a.value);
        record.names_known.push_back(skin_attribute_known(tag.keyword, a.name));
    }
    report.tags.push_back(std::move(record));
}

bool is_window_or_button(const std::string& keyword) {
    for (const SkinWindowKeyword& window : SKIN_WINDOW_KEYWORDS)
        if (keyword == window.keyword) return true;
    return button_slot(keyword) >= 0;
}

}  // namespace

bool skin_keyword_known(const std::string& keyword) {
    return keyword == "M_MUSICDISK" || keyword == "S_BACK" || keyword == "S_FONT" || keyword == "S_COLOR" ||
           keyword == "S_MOUSE" || keyword == "S_MUSIC" || is_window_or_button(keyword);
}

bool skin_attribute_known(const std::string& keyword, const std::string& name) {
    if (keyword == "S_BACK") return name == "DEFAULT" || name == "ACTIVATED";
    if (keyword == "S_FONT") return name == "DEFAULT" || name == "TT" || name == "UNDERLINE";
    if (keyword == "S_MOUSE") return name == "DEFAULT" || name == "LINK";
    if (keyword == "S_MUSIC") return name == "PL";
    if (keyword == "S_COLOR") {
        for (const SkinColorAttribute& entry : SKIN_COLOR_ATTRIBUTES)
            if (name == entry.name) return true;
        return false;
    }
    if (!is_window_or_button(keyword)) return false;
    if (name == "X1" || name == "Y1" || name == "X2" || name == "Y2") return true;
    if (keyword == "W_TITLE" || keyword == "W_URL") return name == "ALIGN";
    return button_slot(keyword) >= 0 && name == "HELP";
}

void set_skin_defaults(Skin& skin) {
    skin.pointer_default = -1;
    skin.pointer_link = -1;
    skin.text_color = skin.title_color = skin.url_color = 0xFFFFFF;
    skin.em_color = skin.strong_color = 0xFFFFFF;
    skin.link_color = 0x3F3FFF;
    skin.scroll_color = 0;
    skin.underline = 0;
    skin.music_disk = false;
    skin.title_align = skin.url_align = 0;
    for (SkinRect* rect : {&skin.text_window, &skin.scroll_window, &skin.title_window, &skin.url_window,
                           &skin.time_window})
        *rect = SkinRect{};
    for (SkinRect& button : skin.buttons) button = SkinRect{};
}

int parse_skin(Skin& skin, PointerSet& pointers, FileBuffer& file, bool play_all_modules,
               const std::string& base_dir, SkinReport* report) {
    SkinParse p{skin, pointers, play_all_modules, base_dir, report};
    while (!at_end(file)) {
        if (file.read_byte() != '<') continue;
        p.tag_offset = file.position() - 1;
        SkinTag tag = read_tag(file);
        if (tag.keyword.empty()) continue;
        if (report) record_tag(*report, tag, p.tag_offset);
        if (tag.keyword == "S_MUSIC" && play_all_modules) continue;
        if (!apply_tag(p, tag)) return SKIN_POINTER_FAILED;
    }
    return SKIN_OK;
}

// ---------------------------------------------------------------------------
// 3. The play lists
// ---------------------------------------------------------------------------

int32_t shuffle_slot(int32_t j, int32_t count, int32_t r) {
    return int32_t(int64_t(j) + int64_t(r) * (int64_t(count) - j) / 32768);
}

void shuffle_play_list(std::string* entries, int32_t count) {
    for (int32_t j = 0; j < count; ++j) {
        // rand() % 32768 keeps r in 0..32767 whatever RAND_MAX is.
        int32_t r = std::rand() % 32768;
        std::swap(entries[j], entries[shuffle_slot(j, count, r)]);
    }
}

void build_directory_play_list(Skin& skin, const std::string& base_dir) {
    static const char* const SKIN_MODULE_SUFFIXES[] = {".mod", ".s3m", ".xm", ".it", ".mo3"};
    std::string directory = resolve_magazine_path(base_dir + "/skins");
    int32_t count = 0;
    for (const char* suffix : SKIN_MODULE_SUFFIXES) {
        for (const std::string& name : list_files_with_suffix(directory, suffix)) {
            if (count == SKIN_PLAY_LIST_SIZE) break;
            std::string path = base_dir + "/skins/" + name;
            if (magazine_file_readable(path)) skin.play_list[count++] = resolve_magazine_path(path);
        }
    }
    shuffle_play_list(skin.play_list, count);
}

// ---------------------------------------------------------------------------
// 4. read_skin
// ---------------------------------------------------------------------------

int read_skin(Skin& skin, PointerSet& pointers, const std::string& file_name, bool play_all_modules,
              const std::string& base_dir, SkinReport* report) {
    for (std::string& entry : skin.play_list) entry.clear();
    FileBuffer file;
    if (!read_regular_file(resolve_magazine_path(file_name), file)) return SKIN_CANNOT_OPEN;
    set_skin_defaults(skin);
    int result = parse_skin(skin, pointers, file, play_all_modules, base_dir, report);
    file.release();
    if (result != SKIN_OK) return result;
    if (play_all_modules) build_directory_play_list(skin, base_dir);
    if (skin.activated_file.empty()) skin.activated_file = skin.background_file;
    if (skin.pointer_link == -1) skin.pointer_link = skin.pointer_default;
    return report && !report->pointer_failures.empty() ? SKIN_POINTER_FAILED : SKIN_OK;
}
