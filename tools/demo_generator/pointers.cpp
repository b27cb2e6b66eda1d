// The mouse pointers of both skins, written as 32-bit TGA files: an arrow and
// a hand for psychedelic.skn, a slim amber arrow and a small record (hot spot
// in its centre hole) for musicdisk.skn. Top byte of each pixel: 0x40
// transparent, 0xFF the hot spot (drawn), 0x00 every other drawn pixel.
//
// The arrows and the hand are character pictures: '.' transparent, 'X'
// outline, 'o' fill, 'h' outline at the hot spot; 's' marks where a shadow
// would fall and stays transparent. The record is drawn from its radii.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/demo_generator/canvas.h"
#include "tools/demo_generator/generator.h"
#include "tools/demo_generator/image_files.h"

static const char* const ARROW[] = {
    "h............",
    "XX...........",
    "XoX..........",
    "XooX.........",
    "XoooX........",
    "XooooX.......",
    "XoooooX......",
    "XooooooX.....",
    "XoooooooX....",
    "XooooooooX...",
    "XoooooooooX..",
    "XooooooooooX.",
    "XooooooXXXXXs",
    "XoooXooXsssss",
    "XooXsXooXs...",
    "XoXs.XooXs...",
    "XXs...XooXs..",
    "Xs....XooXs..",
    ".......XXss..",
    "........ss...",
};

static const char* const HAND[] = {
    ".....h...........",
    "....XoX..........",
    "....XoX..........",
    "....XoX..........",
    "....XoX..........",
    "....XoXXX........",
    "....XoXoXXX......",
    "....XoXoXoXXX....",
    "....XoXoXoXoX....",
    ".XX.XoooooooX....",
    ".XoXXoooooooXs...",
    ".XooXoooooooXs...",
    "..XoooooooooXs...",
    "..XoooooooooXs...",
    "...XooooooooXs...",
    "...XoooooooXss...",
    "....XooooooXs....",
    "....XooooooXs....",
    "....XXXXXXXXs....",
    ".....ssssssss....",
};

static const char* const SLIM_ARROW[] = {
    "h.........",
    "XX........",
    "XoX.......",
    "XooX......",
    "XoooX.....",
    "XooooX....",
    "XoooooX...",
    "XooooooX..",
    "XoooooooX.",
    "XooooooooX",
    "XoooooXXXX",
    "XooXooX...",
    "XoXXooX...",
    "XX..XooX..",
    "X...XooX..",
    ".....XooX.",
    ".....XooX.",
    "......XX..",
};

static Canvas draw_pointer(const char* const* rows, size_t count, uint32_t fill) {
    size_t width = std::string(rows[0]).size();
    Canvas canvas = make_canvas(int32_t(width), int32_t(count), 0x40000000);
    for (size_t y = 0; y < count; ++y) {
        for (size_t x = 0; x < width && rows[y][x] != '\0'; ++x) {
            uint32_t& p = canvas.pixels[y * width + x];
            switch (rows[y][x]) {
                case 'X': p = 0x00140A24; break;
                case 'h': p = 0xFF140A24; break;
                case 'o': p = fill; break;
                default: break;
            }
        }
    }
    return canvas;
}

// A record seen from above, 17 x 17: black vinyl with two lit grooves, an
// amber label, and the centre hole as the hot spot.
static Canvas draw_record() {
    Canvas canvas = make_canvas(17, 17, 0x40000000);
    for (int32_t y = 0; y < 17; ++y) {
        for (int32_t x = 0; x < 17; ++x) {
            float r = std::hypot(float(x - 8), float(y - 8));
            uint32_t& p = canvas.pixels[size_t(y) * 17 + size_t(x)];
            if (r > 8.4f) continue;
            if (r > 7.4f) p = 0x00140A24;
            else if (std::fabs(r - 6.0f) < 0.5f || std::fabs(r - 4.6f) < 0.35f) p = 0x00B07A3A;
            else if (r > 3.6f) p = 0x0026282E;
            else if (r > 2.6f) p = 0x00140A24;
            else p = 0x00FFB347;
        }
    }
    canvas.pixels[8 * 17 + 8] = 0xFF140A24;
    return canvas;
}

int make_pointers(const std::string& skins_dir) {
    Canvas arrow = draw_pointer(ARROW, sizeof ARROW / sizeof ARROW[0], 0x00FFF4E4);
    Canvas hand = draw_pointer(HAND, sizeof HAND / sizeof HAND[0], 0x00FFC070);
    Canvas slim = draw_pointer(SLIM_ARROW, sizeof SLIM_ARROW / sizeof SLIM_ARROW[0], 0x00FFB347);
    Canvas record = draw_record();
    if (write_tga32(skins_dir + "/pointer.tga", arrow) != 0 ||
        write_tga32(skins_dir + "/pointer_link.tga", hand) != 0 ||
        write_tga32(skins_dir + "/musicdisk_pointer.tga", slim) != 0 ||
        write_tga32(skins_dir + "/musicdisk_link.tga", record) != 0) {
        std::fprintf(stderr, "cannot write the pointers in %s\n", skins_dir.c_str());
        return 1;
    }
    return 0;
}
