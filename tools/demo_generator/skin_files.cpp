// The two skin files, made from the layouts in skin_layout.h and the colours
// below, and the authors' article's quotation of psychedelic.skn.
//
// Every tag stands on one line; the free text between the tags is a remark
// for the reader of the file and is ignored by the program. Lines other than
// the button tags stay within QUOTE_WIDTH characters, so that the authors'
// article can quote them in its typewriter font without a line wrapping.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/demo_generator/generator.h"
#include "tools/demo_generator/skin_layout.h"

namespace {

constexpr size_t QUOTE_WIDTH = 71;

// What tells one skin file from the other besides its layout.
struct SkinLook {
    const char* file;
    const char* heading;  // the remark lines at the top of the file
    bool music_disk;
    const char* background;
    const char* pressed;
    const char* colours_text;  // S_COLOR DEFAULT, LINK, SCROLL
    const char* colours_frame;  // S_COLOR TITLE, URL, EM, STRONG
    const char* pointer;
    const char* link_pointer;
    const SkinLayout* layout;
};

const SkinLook LOOKS[] = {
    {"psychedelic.skn",
     "Zinbrel demo skin: psychedelic.\r\n"
     "A plasma frame; made by the demo generator, see demo/README.\r\n",
     false, "psychedelic.png", "psychedelic_pressed.png",
     "DEFAULT=#E6E2D8 LINK=#7CC8FF SCROLL=#F2A04A",
     "TITLE=#FFD08A URL=#B8C4E0 EM=#F4B8E8 STRONG=#FFE2A8", "pointer.tga",
     "pointer_link.tga", &PSYCHEDELIC},
    {"musicdisk.skn",
     "Zinbrel demo skin: music disk.\r\n"
     "A hi-fi deck; made by the demo generator, see demo/README.\r\n",
     true, "musicdisk.png", "musicdisk_pressed.png",
     "DEFAULT=#EAE3D2 LINK=#FFB347 SCROLL=#FF9F3A",
     "TITLE=#7FF2DA URL=#7FE0CF EM=#9FE3D6 STRONG=#FFD59A", "musicdisk_pointer.tga",
     "musicdisk_link.tga", &MUSICDISK},
};

std::string corners(Box b) {
    char text[80];
    std::snprintf(text, sizeof text, "X1=%d Y1=%d X2=%d Y2=%d", b.x1, b.y1, b.x2, b.y2);
    return text;
}

std::string tag(const std::string& keyword, const std::string& attributes) {
    return "<" + keyword + (attributes.empty() ? "" : " " + attributes) + ">\r\n";
}

// Two modules per S_MUSIC tag; the tags add up.
std::string play_list(const std::vector<std::string>& modules) {
    std::string s;
    for (size_t i = 0; i < modules.size(); i += 2) {
        std::string list = "PL=" + modules[i];
        if (i + 1 < modules.size()) list += " PL=" + modules[i + 1];
        s += tag("S_MUSIC", list);
    }
    return s;
}

std::string skin_text(const SkinLook& look, const std::vector<std::string>& modules) {
    const SkinLayout& l = *look.layout;
    std::string s = look.heading;
    if (look.music_disk) {
        s += "\r\nMusic disk: a page per module, the play time shown.\r\n";
        s += tag("M_MUSICDISK", "");
    }
    s += "\r\nBackgrounds: the normal look, and every button pressed.\r\n";
    s += tag("S_BACK", std::string("DEFAULT=") + look.background + " ACTIVATED=" + look.pressed);
    s += "\r\nFonts: DejaVu Sans and DejaVu Sans Mono, 22 rows per line.\r\n";
    s += tag("S_FONT", "DEFAULT=font_sans.png TT=font_mono.png UNDERLINE=-2");
    s += "\r\nColours: text, links and scroll bar; title, status, EM, STRONG.\r\n";
    s += tag("S_COLOR", look.colours_text);
    s += tag("S_COLOR", look.colours_frame);
    s += "\r\nMouse pointers.\r\n";
    s += tag("S_MOUSE", std::string("DEFAULT=") + look.pointer + " LINK=" + look.link_pointer);
    s += "\r\nWindows.\r\n";
    s += tag("W_TEXT", corners(l.text));
    s += tag("W_SCROLL", corners(l.scroll));
    s += tag("W_TITLE", corners(l.title) + " ALIGN=CENTER");
    s += tag("W_URL", corners(l.url) + " ALIGN=LEFT");
    s += tag("W_TIME", corners(l.time));
    s += "\r\nButtons.\r\n";
    for (int k = 0; k < BUTTON_COUNT; ++k) {
        s += tag(BUTTONS[k].keyword,
                 corners(l.buttons[k]) + " HELP=\"" + BUTTONS[k].help + "\"");
    }
    s += "\r\nPlay list.\r\n";
    s += play_list(modules);
    return s;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

bool is_button_line(const std::string& line) { return line.rfind("<B_", 0) == 0; }

std::string escaped(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

bool read_text(const std::string& path, std::string& text) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
    return std::fclose(in) == 0;
}

// The skin file's lines, escaped for a page and indented by two blanks; of
// the button tags only the first, then one remark line for the others.
std::string skin_quotation(const std::string& skin) {
    std::string quote;
    int buttons = 0;
    for (const std::string& line : split_lines(skin)) {
        if (is_button_line(line) && ++buttons > 1) {
            if (buttons == 2) quote += "  (ten more buttons, one tag each, in the same form)\r\n";
            continue;
        }
        quote += (line.empty() ? "" : "  " + escaped(line)) + "\r\n";
    }
    return quote;
}

int write_text(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}

// Every line but the button tags must fit the quotation.
int check_widths(const SkinLook& look, const std::string& text) {
    for (const std::string& line : split_lines(text)) {
        if (is_button_line(line) || line.size() <= QUOTE_WIDTH) continue;
        std::fprintf(stderr, "%s: line longer than %zu characters: %s\n", look.file, QUOTE_WIDTH,
                     line.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int write_skin_files(const std::string& skins_dir, const std::vector<std::string>& modules) {
    int failed = 0;
    for (const SkinLook& look : LOOKS) {
        std::string text = skin_text(look, modules);
        failed |= check_widths(look, text);
        failed |= write_text(skins_dir + "/" + look.file, text);
    }
    return failed;
}

// The quotation: psychedelic.skn line by line, each indented by two blanks,
// with the button tags after the first one left out and one remark line in
// their place. Between the "<A NAME=SKINFILE>" anchor's next "<PRE>" line and
// "</PRE>".
int quote_skin_in_article(const std::string& data_dir, const std::vector<std::string>& modules) {
    std::string path = data_dir + "/authors.htm";
    std::string page;
    if (!read_text(path, page)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    const std::string pre = "<PRE>\r\n";
    size_t anchor = page.find("<A NAME=SKINFILE>");
    size_t open = anchor == std::string::npos ? anchor : page.find(pre, anchor);
    size_t close = open == std::string::npos ? open : page.find("</PRE>", open);
    if (close == std::string::npos) {
        std::fprintf(stderr, "%s: no PRE block after the SKINFILE anchor\n", path.c_str());
        return 1;
    }
    size_t start = open + pre.size();
    page.replace(start, close - start, skin_quotation(skin_text(LOOKS[0], modules)));
    return write_text(path, page);
}
