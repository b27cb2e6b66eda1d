// The two skin files. Both use the same pictures and layout; musicdisk.skn
// adds the music-disk switch, under which every module has a page of its own
// in the data directory and the play time shows in W_TIME.
//
// Every tag stands on one line; the free text between the tags is a remark
// for the reader of the file and is ignored by the program.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/demo_generator/generator.h"
#include "tools/demo_generator/skin_layout.h"

static std::string corners(Box b) {
    char text[80];
    std::snprintf(text, sizeof text, "X1=%d Y1=%d X2=%d Y2=%d", b.x1, b.y1, b.x2, b.y2);
    return text;
}

static std::string tag(const std::string& keyword, const std::string& attributes) {
    return "<" + keyword + " " + attributes + ">\r\n";
}

static std::string skin_text(bool music_disk, const std::vector<std::string>& modules) {
    std::string s;
    s += music_disk ? "Zinbrel demo skin, music-disk edition.\r\n"
                    : "Zinbrel demo skin: psychedelic.\r\n";
    s += "Made by the demo generator; see demo/README.\r\n\r\n";
    if (music_disk) s += "Music disk: a page per module, play time shown.\r\n" + tag("M_MUSICDISK", "");
    s += "\r\nBackgrounds: normal look, and every button pressed.\r\n";
    s += tag("S_BACK", "DEFAULT=psychedelic.png ACTIVATED=psychedelic_pressed.png");
    s += "\r\nFonts: DejaVu Sans 16 px and DejaVu Sans Mono 15 px, 22 rows per line.\r\n";
    s += tag("S_FONT", "DEFAULT=font_sans.png TT=font_mono.png UNDERLINE=-2");
    s += "\r\nColours.\r\n";
    s += tag("S_COLOR", "DEFAULT=#E6E2D8 LINK=#7CC8FF SCROLL=#F2A04A TITLE=#FFD08A URL=#B8C4E0 "
                        "EM=#F4B8E8 STRONG=#FFE2A8");
    s += "\r\nMouse pointers.\r\n";
    s += tag("S_MOUSE", "DEFAULT=pointer.tga LINK=pointer_link.tga");
    s += "\r\nWindows.\r\n";
    s += tag("W_TEXT", corners(TEXT_WINDOW));
    s += tag("W_SCROLL", corners(SCROLL_WINDOW));
    s += tag("W_TITLE", corners(TITLE_WINDOW) + " ALIGN=CENTER");
    s += tag("W_URL", corners(URL_WINDOW) + " ALIGN=LEFT");
    s += tag("W_TIME", corners(TIME_WINDOW));
    s += "\r\nButtons.\r\n";
    for (int k = 0; k < BUTTON_COUNT; ++k) {
        s += tag(BUTTONS[k].keyword, corners(button_box(k)) + " HELP=\"" + BUTTONS[k].help + "\"");
    }
    s += "\r\nPlay list.\r\n";
    std::string list;
    for (const std::string& name : modules) list += (list.empty() ? "PL=" : " PL=") + name;
    if (!list.empty()) s += tag("S_MUSIC", list);
    return s;
}

static int write_text(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}

int write_skin_files(const std::string& skins_dir, const std::vector<std::string>& modules) {
    int failed = write_text(skins_dir + "/psychedelic.skn", skin_text(false, modules));
    failed |= write_text(skins_dir + "/musicdisk.skn", skin_text(true, modules));
    return failed;
}
