// The music-disk skin's two background pictures: a hi-fi deck of brushed
// graphite with a glass display on top (logo, title, play time), the page in
// a dark inset panel, a glass strip for the status text, and a column of
// aluminium keys on the right with engraved group labels and a speaker
// grille. The ACTIVATED picture shows every key pushed in with its sign lit;
// its alpha byte is 0 exactly on the key pixels and 255 everywhere else.
//
// Contents
//   1. Brushed graphite
//   2. Glass, insets and lettering
//   3. Keys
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

namespace {

// ---------------------------------------------------------------------------
// 1. Brushed graphite
// ---------------------------------------------------------------------------

// A repeatable value in 0..1 for an integer (a small integer hash).
float hashed(uint32_t n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27D4EB2Du;
    n ^= n >> 15;
    return float(n & 0xFFFF) / 65535.0f;
}

// Fine streaks along the rows: smooth noise over y, a different field for
// each seed. Constant along a row, so the picture stays small as PNG.
float streak(int32_t y, uint32_t seed) {
    float v = 0.0f;
    float weight = 0.5f;
    for (int32_t period = 1; period <= 8; period *= 2) {
        int32_t cell = y / period;
        float f = float(y % period) / float(period);
        float a = hashed(uint32_t(cell) * 7919u + seed);
        float b = hashed(uint32_t(cell + 1) * 7919u + seed);
        v += (a + (b - a) * f) * weight;
        weight *= 0.6f;
    }
    return v;
}

void paint_metal(Canvas& canvas) {
    for (int32_t y = 0; y < canvas.height; ++y) {
        float s1 = streak(y, 17u);
        float s2 = streak(y, 101u);
        float t = float(y) / float(canvas.height);
        Rgb base = mix(rgb_hex(0x34373E), rgb_hex(0x22242A), t);
        for (int32_t x = 0; x < canvas.width; ++x) {
            // The two streak fields cross-fade slowly along the row, so the
            // brushing seems to run in long strokes.
            float w = 0.5f + 0.5f * std::sin(float(x) * 0.011f + float(y) * 0.002f);
            float s = s1 + (s2 - s1) * w;
            float sheen = 0.06f * std::sin(float(x) * 0.0042f + 0.8f);
            Rgb c = scale(base, 0.82f + 0.28f * s + sheen);
            canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] = pack(c);
        }
    }
}

// ---------------------------------------------------------------------------
// 2. Glass, insets and lettering
// ---------------------------------------------------------------------------

// A recess in the metal: dark along its upper edge, catching light along its
// lower edge, then the floor in a vertical gradient.
void paint_inset(Canvas& canvas, Box b, float radius, uint32_t top, uint32_t bottom) {
    fill_rounded(canvas, b.x1 - 2, b.y1 - 2, b.x2 + 2, b.y2 + 2, radius + 2.0f, rgb_hex(0x050608),
                 rgb_hex(0x7A7F88), 0.75f);
    fill_rounded(canvas, b.x1, b.y1, b.x2, b.y2, radius, rgb_hex(top), rgb_hex(bottom), 1.0f);
}

// Glass over a dark teal display: the inset, faint scan lines and a soft
// reflection across the upper half.
void paint_glass(Canvas& canvas, Box b, float radius) {
    paint_inset(canvas, b, radius, 0x061513, 0x0A1F1C);
    for (int32_t y = b.y1 + 1; y < b.y2; y += 3) {
        for (int32_t x = b.x1 + 1; x < b.x2; ++x) {
            float inside = rounded_coverage(x, y, b.x1, b.y1, b.x2, b.y2, radius);
            blend_rgb(canvas, x, y, rgb_hex(0x000000), 0.22f * inside);
        }
    }
    fill_rounded(canvas, b.x1 + 2, b.y1 + 1, b.x2 - 2, (b.y1 + b.y2) / 2, radius - 1.0f,
                 rgb_hex(0xFFFFFF), rgb_hex(0x9FE8DA), 0.045f);
}

// Text with a glow around it, as lit segments on a display look.
void glowing_text(Canvas& canvas, TypeFace& face, const char* text, int32_t x, int32_t baseline,
                  Rgb colour) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) draw_text(canvas, face, text, x + dx, baseline + dy, colour, 0.12f);
        }
    }
    draw_text(canvas, face, text, x, baseline, colour, 1.0f);
}

// Letters printed on the metal, with a dark cut under them.
void printed_label(Canvas& canvas, TypeFace& face, const char* text, int32_t centre,
                   int32_t baseline) {
    int32_t x = centre - measure_text(face, text) / 2;
    draw_text(canvas, face, text, x, baseline + 1, rgb_hex(0x050608), 0.8f);
    draw_text(canvas, face, text, x, baseline, rgb_hex(0xA3A9B2), 1.0f);
}

void paint_display(Canvas& canvas) {
    paint_glass(canvas, DECK_DISPLAY, 7.0f);
    Box t = DECK_TIME_BOX;
    fill_rounded(canvas, t.x1, t.y1, t.x2, t.y2, 4.0f, rgb_hex(0x020807), rgb_hex(0x04100E), 0.85f);
    stroke_rounded(canvas, t.x1, t.y1, t.x2, t.y2, 4.0f, 1.0f, rgb_hex(0x2E6F66), 0.6f);
    TypeFace bold;
    if (open_face(bold, DEJAVU_SANS_BOLD, 17)) {
        glowing_text(canvas, bold, "ZINBREL", 28, 36, rgb_hex(0x7FF2DA));
        close_face(bold);
    }
    TypeFace small;
    if (open_face(small, DEJAVU_SANS_BOLD, 9)) {
        draw_text(canvas, small, "MUSIC DISK", 112, 35, rgb_hex(0x3FA89A), 1.0f);
        draw_text(canvas, small, "TIME", t.x1 + 7, 33, rgb_hex(0x3FA89A), 1.0f);
        close_face(small);
    }
}

void paint_text_panel(Canvas& canvas) {
    Box p = DECK_TEXT_PANEL;
    paint_inset(canvas, p, 8.0f, 0x16171B, 0x101114);
    // A soft shadow under the panel's upper edge, as if the page lay deeper.
    for (int32_t i = 0; i < 8; ++i) {
        for (int32_t x = p.x1 + 6; x <= p.x2 - 6; ++x) {
            blend_rgb(canvas, x, p.y1 + i, rgb_hex(0x000000), 0.05f * float(8 - i));
        }
    }
    Box s = MUSICDISK.scroll;
    paint_inset(canvas, Box{s.x1 - 1, s.y1 - 1, s.x2 + 1, s.y2 + 1}, 4.0f, 0x07080A, 0x0A0B0E);
    int32_t centre = (s.x1 + s.x2) / 2;
    for (int32_t y = s.y1 + 2; y <= s.y2 - 2; ++y) blend_rgb(canvas, centre, y, rgb_hex(0x2A2D34), 1.0f);
}

void paint_key_column(Canvas& canvas) {
    Box c = DECK_KEY_COLUMN;
    paint_inset(canvas, c, 6.0f, 0x1C1E23, 0x15171B);
    int32_t centre = (c.x1 + c.x2 + 1) / 2;
    TypeFace small;
    if (open_face(small, DEJAVU_SANS_BOLD, 9)) {
        for (const KeyLabel& label : DECK_LABELS) {
            printed_label(canvas, small, label.text, centre, label.baseline);
        }
        close_face(small);
    }
    // The speaker grille: a raised plate with rows of holes, every other
    // row shifted by half a step.
    fill_rounded(canvas, 742, 465, 781, 531, 4.0f, rgb_hex(0x3A3D44), rgb_hex(0x2A2D33), 1.0f);
    stroke_rounded(canvas, 742, 465, 781, 531, 4.0f, 1.0f, rgb_hex(0x5C616A), 0.8f);
    for (int32_t row = 0; row < 13; ++row) {
        float y = 471.0f + float(row) * 4.6f;
        float shift = (row % 2) ? 2.6f : 0.0f;
        for (int32_t col = 0; col < 7; ++col) {
            float x = 746.0f + shift + float(col) * 5.2f;
            if (x > 778.0f) continue;
            fill_disc(canvas, x, y + 0.7f, 1.5f, rgb_hex(0x7A7F88), 0.25f);
            fill_disc(canvas, x, y, 1.5f, rgb_hex(0x040405), 0.95f);
        }
    }
}

void paint_frame(Canvas& canvas) {
    paint_metal(canvas);
    paint_display(canvas);
    paint_text_panel(canvas);
    paint_glass(canvas, DECK_STATUS_STRIP, 5.0f);
    paint_key_column(canvas);
}

// ---------------------------------------------------------------------------
// 3. Keys
// ---------------------------------------------------------------------------

// The sign of key k: the power sign for B_END, otherwise the shared icons.
void key_sign(Canvas& canvas, int k, float cx, float cy, Rgb c, Rgb face) {
    if (k == 0) power_icon(canvas, cx, cy, c);
    else paint_icon(canvas, k, cx, cy, c, face);
}

// The cap of a key. Raised: brushed aluminium with a bright upper rim and a
// dark lower lip. Pushed in: lower and darker, shaded under its upper edge.
// Both share the dark outer ring, so the edge pixels, which are not key
// pixels, look right in either state. Returns the cap's middle colour.
Rgb paint_key_cap(Canvas& canvas, Box b, bool pressed) {
    float r = DECK_KEY_RADIUS;
    if (!pressed) {
        fill_rounded(canvas, b.x1 - 1, b.y1 + 1, b.x2 + 1, b.y2 + 3, r + 1.0f, rgb_hex(0),
                     rgb_hex(0), 0.35f);
    }
    fill_rounded(canvas, b.x1, b.y1, b.x2, b.y2, r, rgb_hex(0x0B0C0E), rgb_hex(0x0B0C0E), 1.0f);
    Rgb top = rgb_hex(pressed ? 0x7C8189 : 0xDCE0E6);
    Rgb bottom = rgb_hex(pressed ? 0xA9AEB6 : 0x9AA0A9);
    fill_rounded(canvas, b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, r - 1.0f, top, bottom, 1.0f);
    // The brushing: every other row a shade lighter.
    for (int32_t y = b.y1 + 2; y < b.y2 - 1; y += 2) {
        for (int32_t x = b.x1 + 2; x < b.x2 - 1; ++x) blend_rgb(canvas, x, y, rgb_hex(0xFFFFFF), 0.05f);
    }
    if (pressed) {
        fill_rounded(canvas, b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y1 + 5, 2.0f, rgb_hex(0x2A2D33),
                     rgb_hex(0x7C8189), 0.7f);
    } else {
        stroke_rounded(canvas, b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, r - 1.0f, 1.0f,
                       rgb_hex(0xFFFFFF), 0.45f);
        fill_box(canvas, float(b.x1 + 3), float(b.y2 - 2), float(b.x2 - 2), float(b.y2 - 1),
                 rgb_hex(0x5E636B));
    }
    return mix(top, bottom, 0.5f);
}

// A lit sign: four faint copies one pixel off in each direction for the
// glow, then the sign itself.
void paint_lit_sign(Canvas& canvas, int k, Box b, float cx, float cy, Rgb lit, Rgb face) {
    const float OFFSETS[4][2] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}};
    for (const auto& offset : OFFSETS) {
        Canvas glow = canvas;
        key_sign(glow, k, cx + offset[0], cy + offset[1], lit, face);
        for (int32_t y = b.y1; y <= b.y2; ++y) {
            for (int32_t x = b.x1; x <= b.x2; ++x) blend_rgb(canvas, x, y, get_rgb(glow, x, y), 0.22f);
        }
    }
    key_sign(canvas, k, cx, cy, lit, face);
}

// Raised keys carry a dark sign (the power key a dark red one) over a light
// emboss line; pushed-in keys sit one pixel lower with the sign lit amber
// (the power key red).
void paint_key(Canvas& canvas, int k, bool pressed) {
    Box b = MUSICDISK.buttons[k];
    Rgb face = paint_key_cap(canvas, b, pressed);
    float cx = (float(b.x1) + float(b.x2) + 1.0f) * 0.5f;
    float cy = (float(b.y1) + float(b.y2) + 1.0f) * 0.5f;
    if (pressed) {
        paint_lit_sign(canvas, k, b, cx, cy + 1.0f, rgb_hex(k == 0 ? 0xFF5A3C : 0xFFA23A), face);
        return;
    }
    key_sign(canvas, k, cx, cy + 1.0f, rgb_hex(0xF4F6F8), face);
    key_sign(canvas, k, cx, cy, rgb_hex(k == 0 ? 0x8E2418 : 0x24272C), face);
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. Writing both pictures
// ---------------------------------------------------------------------------

int make_deck_backgrounds(const std::string& skins_dir) {
    return write_background_pair(
        skins_dir, BackgroundArt{"musicdisk", paint_frame, paint_key, &MUSICDISK, DECK_KEY_RADIUS});
}
