// The two mouse pointers, drawn as character pictures and written as 32-bit
// TGA files. Top byte of each pixel: 0x40 transparent, 0xFF the hot spot
// (drawn), 0x00 every other drawn pixel.
//
// Characters: '.' transparent, 'X' outline, 'o' fill, 'h' outline at the hot
// spot; 's' marks where a shadow would fall and stays transparent.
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

int make_pointers(const std::string& skins_dir) {
    Canvas arrow = draw_pointer(ARROW, sizeof ARROW / sizeof ARROW[0], 0x00FFF4E4);
    Canvas hand = draw_pointer(HAND, sizeof HAND / sizeof HAND[0], 0x00FFC070);
    if (write_tga32(skins_dir + "/pointer.tga", arrow) != 0 ||
        write_tga32(skins_dir + "/pointer_link.tga", hand) != 0) {
        std::fprintf(stderr, "cannot write the pointers in %s\n", skins_dir.c_str());
        return 1;
    }
    return 0;
}
