// Where everything lies on the 800 x 600 frame of the demo skins. The art and
// the skin files are both made from these numbers, so they always agree.
#pragma once

#include <cstdint>

struct Box {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

constexpr int32_t FRAME_WIDTH = 800;
constexpr int32_t FRAME_HEIGHT = 600;

constexpr Box HEADER_BAR{14, 6, 785, 44};
constexpr Box TITLE_WINDOW{130, 13, 670, 37};
constexpr Box TEXT_PANEL{14, 52, 785, 530};
constexpr Box TEXT_WINDOW{48, 68, 720, 516};
constexpr Box SCROLL_WINDOW{744, 68, 757, 516};
constexpr Box STATUS_BAR{14, 575, 785, 599};
constexpr Box URL_WINDOW{30, 577, 640, 599};
constexpr Box TIME_WINDOW{690, 577, 772, 599};

// The eleven buttons in the reader's fixed order.
constexpr int BUTTON_COUNT = 11;
constexpr int32_t BUTTON_TOP = 538;
constexpr int32_t BUTTON_BOTTOM = 569;
constexpr float BUTTON_RADIUS = 9.0f;

struct ButtonSpec {
    const char* keyword;
    const char* help;
    int32_t x1;  // left edge; every button is BUTTON_WIDTH wide
};

constexpr int32_t BUTTON_WIDTH = 50;

// Groups: help | history | scrolling | music | end.
constexpr ButtonSpec BUTTONS[BUTTON_COUNT] = {
    {"B_END", "Close the reader", 691},
    {"B_HELP", "Help: keys and buttons", 59},
    {"B_LINE_PREV", "Line up (right click: auto-scroll up)", 319},
    {"B_LINE_NEXT", "Line down (right click: auto-scroll down)", 375},
    {"B_PAGE_PREV", "Page up (right click: top of page)", 263},
    {"B_PAGE_NEXT", "Page down (right click: end of page)", 431},
    {"B_HISTORY_PREV", "Back to the previous page", 133},
    {"B_HISTORY_NEXT", "Forward again", 189},
    {"B_M_PLAY", "Music on / off (right click: pause)", 505},
    {"B_M_NEXT", "Next tune (right click: previous tune)", 561},
    {"B_M_CD", "Switch between tunes and audio CD", 617},
};

inline Box button_box(int k) {
    return Box{BUTTONS[k].x1, BUTTON_TOP, BUTTONS[k].x1 + BUTTON_WIDTH - 1, BUTTON_BOTTOM};
}
