// Screen composition: construction, colours, the background copy, windows
// with their one-line texts, and the skin buttons.
//
// Contents
//   1. Construction and colours
//   2. Copies from the backgrounds (clipped to frame and picture)
//   3. Windows and window texts
//   4. Buttons
//
// Skins may give rectangles that reach past the frame (x1 beyond the last
// column, y2 above row 0) and backgrounds smaller than the frame; every copy
// below is clipped to the frame and to the pictures it reads, and pixels a
// picture does not cover are left as they are.
#include <algorithm>
#include <cstring>
#include <utility>

#include "image/image.h"
#include "render/screen.h"

const char* const BUTTON_KEYWORDS[SCREEN_BUTTONS] = {
    "B_END",        "B_HELP",         "B_LINE_PREV", "B_LINE_NEXT",
    "B_PAGE_PREV",  "B_PAGE_NEXT",    "B_HISTORY_PREV", "B_HISTORY_NEXT",
    "B_M_PLAY",     "B_M_NEXT",       "B_M_CD",
};

int button_slot(const std::string& keyword) {
    for (int k = 0; k < SCREEN_BUTTONS; ++k)
        if (keyword == BUTTON_KEYWORDS[k]) return k;
    return BUTTON_NONE;
}

// ---------------------------------------------------------------------------
// 1. Construction and colours
// ---------------------------------------------------------------------------

Screen::Screen() {
    timer_create(view_timer);
    timer_start(view_timer);
}

Screen::~Screen() {
    for (Picture& background : backgrounds) background.release();
    for (Font& font : fonts) font.picture.release();
    history.clear();
    visited_paths.clear();
    target_table.clear();
    timer_destroy(view_timer);
}

void Screen::set_screen_size(int32_t width) {
    ::set_screen_size(width);
    ink_known = false;
    for (Font& font : fonts) build_font_ink(font, ScreenWidth);
}

uint32_t Screen::get_color(int i) const { return i >= 0 && i < SCREEN_COLORS ? colors[i] : 0; }

void Screen::set_color(int i, uint32_t value) {
    if (i >= 0 && i < SCREEN_COLORS) colors[i] = value;
}

// ---------------------------------------------------------------------------
// 2. Copies from the backgrounds
// ---------------------------------------------------------------------------

namespace {

// The part of an inclusive rectangle that lies inside the frame and inside
// every picture given; empty when x1 > x2 or y1 > y2.
ScreenRect clip_to(const ScreenRect& r, const Picture* a, const Picture* b) {
    ScreenRect c = r;
    int32_t w = ScreenWidth;
    int32_t h = ScreenHeight;
    for (const Picture* p : {a, b}) {
        if (!p) continue;
        w = std::min(w, p->empty() ? 0 : p->width);
        h = std::min(h, p->empty() ? 0 : p->height);
    }
    c.x1 = std::max(c.x1, 0);
    c.y1 = std::max(c.y1, 0);
    c.x2 = std::min(c.x2, w - 1);
    c.y2 = std::min(c.y2, h - 1);
    return c;
}

bool rect_empty(const ScreenRect& r) { return r.x1 > r.x2 || r.y1 > r.y2; }

// Two inclusive rectangles share a pixel.
bool rects_meet(const ScreenRect& a, const ScreenRect& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// `copy` of every pixel of r (inclusive) from the picture at the same place.
void copy_rect(const Picture& from, const ScreenRect& r, Pixel* frame) {
    ScreenRect c = clip_to(r, &from, nullptr);
    if (rect_empty(c) || !frame) return;
    size_t bytes = size_t(c.x2 - c.x1 + 1) * sizeof(Pixel);
    for (int32_t y = c.y1; y <= c.y2; ++y) {
        std::memcpy(frame + int64_t(y) * ScreenWidth + c.x1,
                    from.pixels + int64_t(y) * from.width + c.x1, bytes);
    }
}

}  // namespace

void Screen::draw_background(Pixel* frame) {
    ScreenRect whole{0, 0, ScreenWidth - 1, ScreenHeight - 1};
    copy_rect(backgrounds[0], whole, frame);
    if (frame) note_changed(whole);
}

void Screen::note_changed(const ScreenRect& r) {
    ScreenRect c = clip_to(r, nullptr, nullptr);
    if (rect_empty(c)) return;
    const ScreenRect& text = windows[WINDOW_TEXT];
    if (!drawing_lines && rects_meet(text, c)) ink_known = false;
    for (int k = 0; k < SCREEN_BUTTONS; ++k)
        if (rects_meet(buttons[k].rect, c)) buttons_to_stamp |= 1u << k;
    for (const ScreenRect& k : changed_rects)
        if (c.x1 >= k.x1 && c.y1 >= k.y1 && c.x2 <= k.x2 && c.y2 <= k.y2) return;
    changed_rects.push_back(c);
    if (changed_rects.size() <= SCREEN_CHANGED_RECTS) return;
    ScreenRect box = changed_rects[0];
    for (const ScreenRect& k : changed_rects) {
        box.x1 = std::min(box.x1, k.x1);
        box.y1 = std::min(box.y1, k.y1);
        box.x2 = std::max(box.x2, k.x2);
        box.y2 = std::max(box.y2, k.y2);
    }
    changed_rects.assign(1, box);
}

void Screen::take_changed_rects(std::vector<ScreenRect>& out) {
    out.swap(changed_rects);
    changed_rects.clear();
}

void Screen::set_font(int index, Font&& font) {
    if (index != 0 && index != 1) return;
    fonts[index] = std::move(font);
}

void Screen::set_background(int i, Picture&& picture) {
    if (i != 0 && i != 1) return;
    backgrounds[i] = std::move(picture);
    buttons_to_stamp = ~0u;
    ink_known = false;
    if (i == 1) pressed_as_loaded();
}

void Screen::pressed_as_loaded() {
    pressed_width = backgrounds[1].width;
    pressed_height = backgrounds[1].height;
    if (++pressed_serial == 0) pressed_serial = 1;
}

// ---------------------------------------------------------------------------
// 3. Windows and window texts
// ---------------------------------------------------------------------------

void Screen::set_window(int i, int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t align) {
    if (i < 0 || i >= SCREEN_WINDOWS) return;
    ScreenRect r = make_screen_rect(xa, ya, xb, yb);
    windows[i] = r;
    ink_known = false;
    if (i == WINDOW_SCROLL) bar_vertical = r.x2 - r.x1 < r.y2 - r.y1;
    if (i == WINDOW_TITLE) title_align = align;
    if (i == WINDOW_URL) url_align = align;
}

ScreenRect Screen::window_rect(int i) const {
    return i >= 0 && i < SCREEN_WINDOWS ? windows[i] : ScreenRect{};
}

void Screen::clear_window(int i, Pixel* frame) {
    if (i < 0 || i >= SCREEN_WINDOWS) return;
    copy_rect(backgrounds[0], windows[i], frame);
    if (frame) note_changed(windows[i]);
}

void Screen::clear_window_rows(int i, int32_t from, int32_t to, Pixel* frame) {
    if (i < 0 || i >= SCREEN_WINDOWS) return;
    ScreenRect band = windows[i];
    band.y1 = std::max(band.y1, from);
    band.y2 = std::min(band.y2, to);
    copy_rect(backgrounds[0], band, frame);
    if (frame) note_changed(band);
}

// The text is measured with the advances truncated after each addition,
// exactly as it is then placed. A centred text 100 wide in a window with
// x2 - x1 = 301 starts at x1 + (301 - 100) / 2 = x1 + 100; one as wide as
// the window or wider starts at x1 and is cut at x2. Measuring stops once
// the text is as wide as the window and drawing once x reaches x2, where a
// glyph has no column left: a text of millions of wide glyphs never carries
// x far past the window, let alone past the 32-bit range.
void Screen::draw_text(int i, const std::string& text, uint32_t colour, uint8_t flags, Pixel* frame) {
    if (i < 0 || i >= SCREEN_WINDOWS) return;
    clear_window(i, frame);
    const ScreenRect& win = windows[i];
    int32_t align = window_align(i);

    int32_t offset = 0;
    if (align == ALIGN_RIGHT || align == ALIGN_CENTER) {
        int32_t ww = win.x2 - win.x1;
        int32_t w = 0;
        for (char ch : text) {
            if (w >= ww) break;
            w = truncate_position(float(w) + draw_glyph(uint8_t(ch), i, w, win.y1, colour, flags, 0, 1.0f, nullptr).advance);
        }
        if (w < ww) offset = align == ALIGN_RIGHT ? ww - w : (ww - w) / 2;
    }

    int32_t x = win.x1 + offset;
    for (char ch : text) {
        if (x >= win.x2) break;
        x = truncate_position(float(x) + draw_glyph(uint8_t(ch), i, x, win.y1, colour, flags, 0, 1.0f, frame).advance);
    }
}

// ---------------------------------------------------------------------------
// 4. Buttons
// ---------------------------------------------------------------------------

// A button's shape is where the ACTIVATED background's top byte is 0; there
// the look's pixel is written with the button's id ORed into its top byte.
namespace {

// One row of a button: `stamp` of the look's pixel wherever the shape's top
// byte is 0. The frame never shares memory with the backgrounds, and the
// select by mask keeps the row one straight loop the compiler can widen.
void stamp_row(Pixel* __restrict dst, const Pixel* __restrict mask, const Pixel* __restrict src, int32_t n,
               uint32_t id) {
    for (int32_t x = 0; x < n; ++x) {
        Pixel keep = (mask[x] >> 24) == 0 ? 0u : 0xFFFFFFFFu;  // all ones where the shape is not the button
        dst[x] = (dst[x] & keep) | (stamp(dst[x], src[x], id) & ~keep);
    }
}

bool same_rect(const ScreenRect& a, const ScreenRect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

}  // namespace

ScreenRect Screen::pressed_rect(int k) const {
    ScreenRect r = buttons[k].rect;
    r.x1 = std::max(r.x1, 0);
    r.y1 = std::max(r.y1, 0);
    r.x2 = std::min({r.x2, ScreenWidth - 1, pressed_width - 1});
    r.y2 = std::min({r.y2, ScreenHeight - 1, pressed_height - 1});
    return r;
}

// A skin whose buttons cover the frame many times over would otherwise hold
// many frames of pressed look; past the picture's own size one resample of
// the whole serves them all.
const Picture* Screen::shared_pressed_look() {
    const Picture& loaded = backgrounds[1];
    if (loaded.width == pressed_width && loaded.height == pressed_height) return &loaded;
    int64_t held = 0;
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        ScreenRect r = pressed_rect(k);
        if (!rect_empty(r)) held += int64_t(r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1);
    }
    if (held <= int64_t(pressed_width) * pressed_height) return nullptr;
    if (whole_serial != pressed_serial) {
        scale_picture_part(loaded, pressed_width, pressed_height, {0, 0, pressed_width - 1, pressed_height - 1},
                           pressed_whole);
        whole_serial = pressed_serial;
    }
    return &pressed_whole;
}

const ButtonLook& Screen::button_look(int k) {
    ButtonLook& look = button_looks[k];
    ScreenRect r = pressed_rect(k);
    if (look.serial == pressed_serial && same_rect(look.rect, r)) return look;
    look.rect = r;
    look.serial = pressed_serial;
    look.pixels.release();
    look.rows = nullptr;
    if (rect_empty(r)) return look;
    const Picture* shared = shared_pressed_look();
    if (!shared) scale_picture_part(backgrounds[1], pressed_width, pressed_height, r, look.pixels);
    const Picture& from = shared ? *shared : look.pixels;
    if (from.empty()) return look;
    look.pitch = from.width;
    look.rows = shared ? from.pixels + int64_t(r.y1) * from.width + r.x1 : from.pixels;
    return look;
}

void Screen::paint_button(int k, int s, Pixel* frame) {
    if (!frame) return;
    const ButtonLook& shape = button_look(k);
    if (!shape.rows) return;
    const Picture& normal = backgrounds[0];
    ScreenRect c = clip_to(shape.rect, s == 1 ? nullptr : &normal, nullptr);
    uint32_t id = uint32_t(buttons[k].id) & 0xFFu;
    note_changed(c);
    for (int32_t y = c.y1; y <= c.y2; ++y) {
        const Pixel* mask = shape.rows + int64_t(y - shape.rect.y1) * shape.pitch + (c.x1 - shape.rect.x1);
        const Pixel* look = s == 1 ? mask : normal.pixels + int64_t(y) * normal.width + c.x1;
        stamp_row(frame + int64_t(y) * ScreenWidth + c.x1, mask, look, c.x2 - c.x1 + 1, id);
    }
}

void Screen::set_button(int k, int32_t xa, int32_t ya, int32_t xb, int32_t yb, int32_t id) {
    if (k < 0 || k >= SCREEN_BUTTONS) return;
    buttons[k].rect = make_screen_rect(xa, ya, xb, yb);
    buttons[k].id = id;
    buttons[k].state = 1;
    buttons_to_stamp = ~0u;  // the buttons over its old place too
}

void Screen::draw_button(int k, int s, Pixel* frame) {
    if (k < 0 || k >= SCREEN_BUTTONS) return;
    if (buttons[k].state != s) {
        paint_button(k, s, frame);
        if (frame) buttons_to_stamp &= ~(1u << k);
    }
    buttons[k].state = uint8_t(s);
}

void Screen::stamp_buttons(Pixel* frame) {
    for (int k = 0; k < SCREEN_BUTTONS; ++k) paint_button(k, buttons[k].state, frame);
    if (frame) buttons_to_stamp = 0;
}

// A button painted marks the later ones it overlaps, which the same loop then
// paints over it, so every pixel ends with the look of the last button
// covering it, as when all eleven are stamped.
void Screen::stamp_covered_buttons(Pixel* frame) {
    if (!frame) return;
    for (int k = 0; k < SCREEN_BUTTONS; ++k)
        if (buttons_to_stamp & (1u << k)) paint_button(k, buttons[k].state, frame);
    buttons_to_stamp = 0;
}

// B_M_CD (the last slot) is left to the CD command: the pointer never
// changes its look.
void Screen::highlight_buttons_at(int32_t x, int32_t y, int s, Pixel* frame) {
    for (int k = 0; k < BUTTON_M_CD; ++k) {
        const ScreenRect& r = buttons[k].rect;
        if (r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2) draw_button(k, s, frame);
    }
}

void Screen::reset_buttons(Pixel* frame) {
    for (int k = 0; k < BUTTON_M_CD; ++k) {
        if (buttons[k].state == 1) draw_button(k, 0, frame);
    }
}

void Screen::draw_all_buttons(Pixel* frame) {
    for (int k = 0; k < SCREEN_BUTTONS; ++k) {
        buttons[k].state = 1;
        draw_button(k, 0, frame);
    }
}
