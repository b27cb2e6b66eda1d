// The skin's two background pictures: a dark plasma frame around a calm text
// panel, a header with the title slot, a scroll groove, the button row and
// the status bar. The DEFAULT picture shows the buttons raised; the ACTIVATED
// picture is the same frame with every button pressed, and its alpha byte is
// 0 exactly on the button pixels and 255 everywhere else.
//
// Contents
//   1. The plasma
//   2. The frame: panels, groove, lettering
//   3. Buttons
//   4. Writing both pictures
#include <cmath>
#include <cstdio>

#include "tools/demo_generator/background_pair.h"
#include "tools/demo_generator/canvas.h"
#include "tools/demo_generator/generator.h"
#include "tools/demo_generator/glyphs.h"
#include "tools/demo_generator/icons.h"
#include "tools/demo_generator/image_files.h"
#include "tools/demo_generator/skin_layout.h"

// ---------------------------------------------------------------------------
// 1. The plasma
// ---------------------------------------------------------------------------

// Five colours around a loop: indigo, magenta, amber, teal, violet.
static Rgb palette(float t) {
    static const uint32_t STOPS[5] = {0x1C0C40, 0x9A2277, 0xF08A3C, 0x168C8E, 0x4E2C94};
    t = t - std::floor(t);
    float p = t * 5.0f;
    int i = int(p) % 5;
    float f = p - std::floor(p);
    f = f * f * (3.0f - 2.0f * f);
    return mix(rgb_hex(STOPS[i]), rgb_hex(STOPS[(i + 1) % 5]), f);
}

Rgb plasma_colour(float x, float y, float phase) {
    float v = std::sin(x * 0.0105f + std::sin(y * 0.0071f) * 2.1f);
    v += std::sin((x + y) * 0.0064f + 1.3f);
    v += std::sin(std::hypot(x - 560.0f, y - 250.0f) * 0.0185f);
    v += std::sin(std::hypot(x - 140.0f, y - 470.0f) * 0.0121f + 2.0f);
    return palette(v * 0.19f + phase);
}

static void paint_plasma(Canvas& canvas) {
    for (int32_t y = 0; y < canvas.height; ++y) {
        for (int32_t x = 0; x < canvas.width; ++x) {
            float dx = (float(x) - 400.0f) / 400.0f;
            float dy = (float(y) - 300.0f) / 300.0f;
            float vignette = 1.0f - 0.35f * (dx * dx + dy * dy) * 0.5f;
            Rgb c = scale(plasma_colour(float(x), float(y), 0.0f), 0.78f * vignette);
            canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] = pack(c);
        }
    }
}

// ---------------------------------------------------------------------------
// 2. The frame
// ---------------------------------------------------------------------------

static void paint_panel(Canvas& canvas, Box b, float radius, uint32_t top, uint32_t bottom,
                        float opacity) {
    // A soft shadow first, then the panel and a thin bright rim.
    for (int i = 4; i >= 1; --i) {
        fill_rounded(canvas, b.x1 - i + 2, b.y1 - i + 3, b.x2 + i + 2, b.y2 + i + 3,
                     radius + float(i), rgb_hex(0x000000), rgb_hex(0x000000), 0.09f);
    }
    fill_rounded(canvas, b.x1, b.y1, b.x2, b.y2, radius, rgb_hex(top), rgb_hex(bottom), opacity);
    stroke_rounded(canvas, b.x1, b.y1, b.x2, b.y2, radius, 1.0f, rgb_hex(0xD8A0F0), 0.45f);
}

static void paint_groove(Canvas& canvas) {
    Box s = PSYCHEDELIC.scroll;
    fill_rounded(canvas, s.x1 - 3, s.y1 - 3, s.x2 + 3, s.y2 + 3, 7.0f, rgb_hex(0x05060C),
                 rgb_hex(0x0A0C16), 1.0f);
    stroke_rounded(canvas, s.x1 - 3, s.y1 - 3, s.x2 + 3, s.y2 + 3, 7.0f, 1.0f,
                   rgb_hex(0x5A4A86), 0.8f);
    // The track itself: flat dark with a faint centre line, so the bright
    // thumb stands out wherever it is.
    for (int32_t y = s.y1; y <= s.y2; ++y) {
        for (int32_t x = s.x1; x <= s.x2; ++x) {
            bool centre = x == (s.x1 + s.x2) / 2;
            blend_rgb(canvas, x, y, rgb_hex(centre ? 0x2A2F4A : 0x0B0E1A), 1.0f);
        }
    }
}

static void paint_lettering(Canvas& canvas) {
    TypeFace bold;
    if (!open_face(bold, DEJAVU_SANS_BOLD, 17)) return;
    draw_text(canvas, bold, "ZINBREL", 28, 31, rgb_hex(0xFFB05A), 1.0f);
    close_face(bold);
    TypeFace sans;
    if (!open_face(sans, DEJAVU_SANS, 13)) return;
    const char* issue = "demo issue";
    draw_text(canvas, sans, issue, 771 - measure_text(sans, issue), 30, rgb_hex(0xB89AD8), 1.0f);
    close_face(sans);
}

static void paint_frame(Canvas& canvas) {
    paint_plasma(canvas);
    paint_panel(canvas, PSY_HEADER_BAR, 12.0f, 0x1A1330, 0x100C20, 0.88f);
    paint_panel(canvas, PSY_TEXT_PANEL, 14.0f, 0x141A2C, 0x0E1220, 0.95f);
    paint_panel(canvas, PSY_STATUS_BAR, 10.0f, 0x120E22, 0x0C0A18, 0.88f);
    paint_groove(canvas);
    paint_lettering(canvas);
}

// ---------------------------------------------------------------------------
// 3. Buttons
// ---------------------------------------------------------------------------

// Both looks share the dark outer ring, so the anti-aliased edge pixels,
// which are not button pixels, look right in either state.
static void paint_button(Canvas& canvas, int k, bool pressed) {
    Box b = PSYCHEDELIC.buttons[k];
    for (int i = 3; i >= 1; --i) {
        fill_rounded(canvas, b.x1 - i + 1, b.y1 - i + 2, b.x2 + i + 1, b.y2 + i + 2,
                     PSY_BUTTON_RADIUS + float(i), rgb_hex(0), rgb_hex(0), 0.12f);
    }
    fill_rounded(canvas, b.x1, b.y1, b.x2, b.y2, PSY_BUTTON_RADIUS, rgb_hex(0x0A0614),
                 rgb_hex(0x0A0614), 1.0f);
    Rgb top = rgb_hex(pressed ? 0xC2541E : 0x6E4FA8);
    Rgb bottom = rgb_hex(pressed ? 0xFFB65C : 0x2B1C50);
    fill_rounded(canvas, b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, PSY_BUTTON_RADIUS - 1.0f, top,
                 bottom, 1.0f);
    if (!pressed) {
        // Glossy upper half and a bright top rim: the raised look.
        fill_rounded(canvas, b.x1 + 3, b.y1 + 2, b.x2 - 3, (b.y1 + b.y2) / 2, PSY_BUTTON_RADIUS - 3.0f,
                     rgb_hex(0xFFFFFF), rgb_hex(0xFFFFFF), 0.10f);
        stroke_rounded(canvas, b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, PSY_BUTTON_RADIUS - 1.0f,
                       1.0f, rgb_hex(0xC9B2FF), 0.55f);
    } else {
        // A shadow along the top inside edge: the pushed-in look.
        fill_rounded(canvas, b.x1 + 2, b.y1 + 1, b.x2 - 2, b.y1 + 6, 4.0f, rgb_hex(0x3A1206),
                     rgb_hex(0xC2541E), 0.55f);
    }
    float shift = pressed ? 1.0f : 0.0f;
    float cx = (float(b.x1) + float(b.x2) + 1.0f) * 0.5f + shift;
    float cy = (float(b.y1) + float(b.y2) + 1.0f) * 0.5f + shift;
    Rgb ink = rgb_hex(pressed ? 0x2A0E18 : 0xF4ECFF);
    if (!pressed) paint_icon(canvas, k, cx + 1.0f, cy + 1.0f, rgb_hex(0x120A22), bottom);
    paint_icon(canvas, k, cx, cy, ink, mix(top, bottom, 0.5f));
}

// ---------------------------------------------------------------------------
// 4. Writing both pictures
// ---------------------------------------------------------------------------

int write_background_pair(const std::string& skins_dir, const BackgroundArt& art) {
    Canvas normal = make_canvas(FRAME_WIDTH, FRAME_HEIGHT, 0);
    art.paint_frame(normal);
    Canvas pressed = normal;
    for (int k = 0; k < BUTTON_COUNT; ++k) {
        art.paint_button(normal, k, false);
        art.paint_button(pressed, k, true);
    }
    fill_alpha(pressed, 255);
    for (const Box& b : art.layout->buttons) {
        clear_alpha_rounded(pressed, b.x1, b.y1, b.x2, b.y2, art.button_radius);
    }
    std::string normal_file = skins_dir + "/" + art.stem + ".png";
    std::string pressed_file = skins_dir + "/" + art.stem + "_pressed.png";
    if (write_png_rgb(normal_file, normal) != 0 || write_png_rgba(pressed_file, pressed) != 0) {
        std::fprintf(stderr, "cannot write %s or %s\n", normal_file.c_str(), pressed_file.c_str());
        return 1;
    }
    return 0;
}

int make_backgrounds(const std::string& skins_dir) {
    return write_background_pair(
        skins_dir, BackgroundArt{"psychedelic", paint_frame, paint_button, &PSYCHEDELIC, PSY_BUTTON_RADIUS});
}
