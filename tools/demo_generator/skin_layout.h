// Where everything lies on the 800 x 600 frames of the two demo skins. The art
// and the skin files are both made from these numbers, so they always agree.
//
// psychedelic.skn  a plasma frame: title bar on top, the page in a wide panel,
//                  a row of round buttons and the status bar below it
// musicdisk.skn    a hi-fi deck: a glass display on top with title and play
//                  time, the page beside a column of square keys, a glass
//                  strip for the status text below the page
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

// The eleven buttons in the reader's fixed order, with the help text that the
// status window shows while the pointer rests on one.
constexpr int BUTTON_COUNT = 11;

struct ButtonInfo {
    const char* keyword;
    const char* help;
};

constexpr ButtonInfo BUTTONS[BUTTON_COUNT] = {
    {"B_END", "Close the reader"},
    {"B_HELP", "Help: keys and buttons"},
    {"B_LINE_PREV", "Line up (right click: auto-scroll up)"},
    {"B_LINE_NEXT", "Line down (right click: auto-scroll down)"},
    {"B_PAGE_PREV", "Page up (right click: top of page)"},
    {"B_PAGE_NEXT", "Page down (right click: end of page)"},
    {"B_HISTORY_PREV", "Back to the previous page"},
    {"B_HISTORY_NEXT", "Forward again"},
    {"B_M_PLAY", "Music on / off (right click: pause)"},
    {"B_M_NEXT", "Next tune (right click: previous tune)"},
    {"B_M_CD", "Switch between tunes and audio CD"},
};

// The five windows and the eleven button rectangles of one skin (edges
// inclusive, as the skin file writes them).
struct SkinLayout {
    Box text;
    Box scroll;
    Box title;
    Box url;
    Box time;
    Box buttons[BUTTON_COUNT];
};

// ---------------------------------------------------------------------------
// psychedelic.skn
// ---------------------------------------------------------------------------

constexpr Box PSY_HEADER_BAR{14, 6, 785, 44};
constexpr Box PSY_TEXT_PANEL{14, 52, 785, 530};
constexpr Box PSY_STATUS_BAR{14, 575, 785, 599};
constexpr float PSY_BUTTON_RADIUS = 9.0f;

// Buttons 50 x 32 in one row; groups: help | history | scrolling | music | end.
constexpr Box psy_button(int32_t x1) { return Box{x1, 538, x1 + 49, 569}; }

constexpr SkinLayout PSYCHEDELIC{
    {48, 68, 720, 516},    // W_TEXT
    {744, 68, 757, 516},   // W_SCROLL
    {130, 13, 670, 37},    // W_TITLE
    {30, 577, 640, 599},   // W_URL
    {690, 577, 772, 599},  // W_TIME
    {psy_button(691), psy_button(59), psy_button(319), psy_button(375), psy_button(263),
     psy_button(431), psy_button(133), psy_button(189), psy_button(505), psy_button(561),
     psy_button(617)},
};

// ---------------------------------------------------------------------------
// musicdisk.skn
// ---------------------------------------------------------------------------

constexpr Box DECK_DISPLAY{12, 8, 787, 50};
constexpr Box DECK_TIME_BOX{682, 14, 779, 44};
constexpr Box DECK_TEXT_PANEL{12, 60, 726, 557};
constexpr Box DECK_STATUS_STRIP{12, 565, 726, 592};
constexpr Box DECK_KEY_COLUMN{736, 60, 787, 592};
constexpr float DECK_KEY_RADIUS = 4.0f;

// Keys 40 x 30 in one column; top is the key's first row.
constexpr Box deck_key(int32_t top) { return Box{742, top, 781, top + 29}; }

// The labels engraved above the key groups: text and baseline.
struct KeyLabel {
    const char* text;
    int32_t baseline;
};
constexpr KeyLabel DECK_LABELS[] = {
    {"PAGE", 77}, {"SCROLL", 197}, {"MUSIC", 351}, {"POWER", 547}};

constexpr SkinLayout MUSICDISK{
    {32, 76, 692, 542},    // W_TEXT
    {704, 76, 713, 542},   // W_SCROLL
    {200, 18, 600, 42},    // W_TITLE
    {26, 569, 712, 591},   // W_URL
    {718, 18, 772, 42},    // W_TIME
    {deck_key(553),                                                     // END
     deck_key(83),                                                      // HELP
     deck_key(237), deck_key(271), deck_key(203), deck_key(305),        // LINE, PAGE
     deck_key(117), deck_key(151),                                      // HISTORY
     deck_key(357), deck_key(391), deck_key(425)},                      // MUSIC
};
