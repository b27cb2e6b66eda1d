// The skin: the frame around the pages, read from a ".skn" file.
//
// Contents, in the order data flows through them
//   1. The Skin record and the pointer set
//   2. load_skin: the skin file parser and the play list
//   3. load_pointer and the pointer drawing operations
//   4. Scaling the skin to the screen and handing it to the Screen
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/pixel.h"

class Screen;

// ---------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------

constexpr int SKIN_PLAY_LIST_SIZE = 256;
constexpr int SKIN_BUTTONS = 11;

struct SkinRect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    std::string help;  // buttons only
};

struct Skin {
    bool music_disk = false;
    std::string background_file;
    std::string activated_file;
    std::string font_file;
    std::string tt_font_file;
    int32_t underline = 0;
    uint32_t text_color = 0xFFFFFF;
    uint32_t link_color = 0x3F3FFF;
    uint32_t scroll_color = 0;
    uint32_t title_color = 0xFFFFFF;
    uint32_t url_color = 0xFFFFFF;
    uint32_t em_color = 0xFFFFFF;
    uint32_t strong_color = 0xFFFFFF;
    int32_t pointer_default = -1;
    int32_t pointer_link = -1;
    std::string play_list[SKIN_PLAY_LIST_SIZE];  // full paths; empty entries are gaps
    SkinRect text_window;
    SkinRect scroll_window;
    SkinRect title_window;
    int32_t title_align = 0;
    SkinRect url_window;
    int32_t url_align = 0;
    SkinRect time_window;
    SkinRect buttons[SKIN_BUTTONS];  // in the Screen's button order
};

// One mouse pointer: its picture, the saved frame pixels under it, and the
// pixel that lies on the pointer position.
struct PointerImage {
    Picture picture;
    Picture backing;
    int32_t hot_x = 0;
    int32_t hot_y = 0;
};

// A frame rectangle with right and bottom exclusive.
struct PointerArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct PointerSet {
    // Loaded pointers; an empty unique_ptr is an empty slot. A new set holds
    // one empty slot, so the first pointer loaded gets slot 0.
    std::vector<std::unique_ptr<PointerImage>> slots;
    int32_t current = -1;
    int32_t x = 0;
    int32_t y = 0;
    PointerArea restored_area;
    PointerArea drawn_area;

    PointerSet() { slots.emplace_back(); }
};
