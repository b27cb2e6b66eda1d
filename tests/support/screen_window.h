// Setting windows and fonts for tests that lay out or draw without a reader:
// for a window the frame is first made large enough to hold the rectangle,
// so that the Screen keeps it as given (a frame already large enough stays
// as it is); a font is built apart and then set.
#pragma once

#include <algorithm>
#include <utility>

#include "render/screen.h"

// Window i of `screen` becomes r (x1 <= x2, y1 <= y2, both at least 0).
inline void set_window_in_frame(Screen& screen, int i, const ScreenRect& r, int32_t align = 0) {
    int32_t width = std::max(r.x2 + 1, (r.y2 + 1) * 4 / 3 + 1);
    if (ScreenWidth < width) set_screen_size(width);
    screen.set_window(i, r.x1, r.y1, r.x2, r.y2, align);
}

// Font `index` of `screen` becomes the font `build` makes of an empty Font.
template <class Build>
void set_built_font(Screen& screen, int index, Build build) {
    Font font;
    build(font);
    screen.set_font(index, std::move(font));
}
