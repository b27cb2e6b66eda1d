// Fitting the skin to the screen: the one-time scaling of its rectangles, and
// handing its looks, windows and buttons to the Screen.
#include <cmath>

#include "document/document.h"
#include "render/screen.h"
#include "skin/skin.h"

namespace {

// The integer part of v x f, taken in double precision so that the float
// factor alone decides: 100 x 1.28f = 100 x 1.2799999714 = 127.99999714 gives
// 127 (a float product would round to 128.0). Absurd corners are held to the
// 32-bit range instead of overflowing.
int32_t scale_corner(int32_t v, float f) {
    double product = double(v) * double(f);
    if (std::isnan(product)) return 0;
    if (product >= 2147483647.0) return INT32_MAX;
    if (product <= -2147483648.0) return INT32_MIN;
    return int32_t(product);
}

void scale_rect(SkinRect& rect, float f) {
    rect.x1 = scale_corner(rect.x1, f);
    rect.y1 = scale_corner(rect.y1, f);
    rect.x2 = scale_corner(rect.x2, f);
    rect.y2 = scale_corner(rect.y2, f);
}

void set_window_from(Screen& screen, int i, const SkinRect& rect, int32_t align) {
    screen.set_window(i, rect.x1, rect.y1, rect.x2, rect.y2, align);
}

}  // namespace

float skin_scale_factor(int32_t screen_width, int32_t background_width) {
    if (background_width <= 0) return 1.0f;
    return float(double(screen_width) / double(background_width));
}

void scale_skin_rects(Skin& skin, float f) {
    for (SkinRect* rect : {&skin.text_window, &skin.scroll_window, &skin.title_window, &skin.url_window,
                           &skin.time_window})
        scale_rect(*rect, f);
    for (SkinRect& button : skin.buttons) scale_rect(button, f);
}

void apply_skin_looks(Screen& screen, const Skin& skin) {
    screen.set_underline_offset(skin.underline);
    const uint32_t colors[SCREEN_COLORS] = {skin.text_color, skin.link_color, skin.scroll_color,
                                            skin.title_color, skin.url_color, skin.em_color,
                                            skin.strong_color};
    for (int i = 0; i < SCREEN_COLORS; ++i) screen.set_color(i, colors[i]);
}

void apply_skin_windows(Screen& screen, const Skin& skin) {
    set_window_from(screen, WINDOW_TEXT, skin.text_window, 0);
    set_window_from(screen, WINDOW_SCROLL, skin.scroll_window, 0);
    set_window_from(screen, WINDOW_TIME, skin.time_window, 0);
    set_window_from(screen, WINDOW_TITLE, skin.title_window, skin.title_align);
    set_window_from(screen, WINDOW_URL, skin.url_window, skin.url_align);
}

void register_skin_buttons(Screen& screen, const Skin& skin) {
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        const SkinRect& b = skin.buttons[k];
        int32_t id = screen.add_target(TARGET_BUTTON, BUTTON_KEYWORDS[k], b.help);
        screen.set_button(k, b.x1, b.y1, b.x2, b.y2, id);
    }
}
