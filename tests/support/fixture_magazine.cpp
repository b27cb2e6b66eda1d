// Writes the fixture magazine: the font whose glyphs show the bits of their
// codes, the two backgrounds, the pointer, the skin, the settings and the
// pages.
#include "tests/support/fixture_magazine.h"

#include "base/pixel.h"
#include "tests/support/fixture_writers.h"

namespace {

// A font of 256 cells, each 3 columns wide with a separator column, glyph
// height 5: the glyph of code c shows the bits of c, so different letters
// look different in the golden pictures.
void write_font(const std::string& path) {
    Picture font;
    font.allocate(256 * 4, 6);
    font.width = 256 * 4;
    font.height = 6;
    for (int x = 0; x < font.width; ++x) font.pixels[x] = (x % 4 == 3) ? 0x000000 : 0xFFFFFF;
    for (int code = 0; code < 256; ++code) {
        for (int row = 1; row < 6; ++row) {
            for (int col = 0; col < 4; ++col) {
                int bit = ((row - 1) * 3 + col) % 8;
                bool on = col < 3 && code >= 33 && ((code >> bit) & 1);
                font.pixels[row * font.width + code * 4 + col] = on ? 0xFF : 0x00;
            }
        }
    }
    write_picture_tga(path, font);
}

// Background: a blue gradient; the activated picture is brighter and has
// alpha 0 exactly on the button pixels.
void write_backgrounds(const std::string& dir) {
    Picture normal, active;
    normal.allocate(FIXTURE_WIDTH, FIXTURE_HEIGHT);
    active.allocate(FIXTURE_WIDTH, FIXTURE_HEIGHT);
    normal.width = active.width = FIXTURE_WIDTH;
    normal.height = active.height = FIXTURE_HEIGHT;
    for (int y = 0; y < FIXTURE_HEIGHT; ++y) {
        for (int x = 0; x < FIXTURE_WIDTH; ++x) {
            Pixel base = (uint32_t(y * 3) << 8) | uint32_t(40 + x * 2);
            bool button = x >= 56 && y >= 40 && x <= 62 && y <= 46;
            normal.pixels[y * FIXTURE_WIDTH + x] = base;
            active.pixels[y * FIXTURE_WIDTH + x] = button ? 0x00FFC040 : (0xFF000000u | base);
        }
    }
    write_picture_tga(dir + "/back.tga", normal);
    write_picture_tga(dir + "/act.tga", active);
}

// A 3 x 3 pointer: a cross with its hot spot in the middle (top byte 0xFF),
// transparent corners (0x40).
void write_pointer(const std::string& path) {
    Picture pointer;
    pointer.allocate(3, 3);
    pointer.width = pointer.height = 3;
    for (int i = 0; i < 9; ++i) pointer.pixels[i] = (i % 2 == 1) ? 0x00FF00FF : 0x40000000;
    pointer.pixels[4] = 0xFFFFFFFF;
    write_picture_tga(path, pointer);
}

const char* FIXTURE_SKIN =
    "A tiny skin for the preview tests.\n"
    "<S_BACK DEFAULT=back.tga ACTIVATED=act.tga>\n"
    "<S_FONT DEFAULT=font.tga TT=font.tga UNDERLINE=0>\n"
    "<S_COLOR DEFAULT=#FFFFFF LINK=#40FF40 SCROLL=#FF8000 TITLE=#FFFF00 URL=#00FFFF>\n"
    "<S_MOUSE DEFAULT=pointer.tga>\n"
    "<W_TEXT X1=2 Y1=10 X2=50 Y2=38>\n"
    "<W_SCROLL X1=53 Y1=10 X2=56 Y2=38>\n"
    "<W_TITLE X1=2 Y1=2 X2=62 Y2=8 ALIGN=CENTER>\n"
    "<W_URL X1=2 Y1=40 X2=54 Y2=46>\n"
    "<B_END X1=56 Y1=40 X2=62 Y2=46 HELP=\"Quit\">\n";

const char* FIXTURE_INDEX =
    "<HTML><TITLE>Home</TITLE><BODY>\r\n"
    "Zinbrel <B>bold</B> <A HREF=\"two.htm\" ALT=\"Two\">next</A><BR>\r\n"
    "<I>slanted</I> <U>under</U> and more words to wrap over lines.<BR>\r\n"
    "<A NAME=\"end\">End</A> of the first page, line after line, line after line.\r\n"
    "</BODY></HTML>\r\n";

const char* FIXTURE_TWO =
    "<HTML><TITLE>Two</TITLE><BODY><CENTER>Second</CENTER><P ALIGN=RIGHT>page<BR>"
    "<A HREF=\"index.htm\">back</A></BODY></HTML>";

}  // namespace

void write_fixture_magazine(const TempDir& dir) {
    std::string base = dir.path();
    dir.write("zinbrel.ini", "1\r\n800\r\n0\r\n0\r\n0\r\n0\r\nfixture.skn\r\ndata\r\n0\r\n");
    dir.write("skins/fixture.skn", FIXTURE_SKIN);
    write_backgrounds(base + "/skins");
    write_font(base + "/skins/font.tga");
    write_pointer(base + "/skins/pointer.tga");
    dir.write("data/index.htm", FIXTURE_INDEX);
    dir.write("data/two.htm", FIXTURE_TWO);
}
