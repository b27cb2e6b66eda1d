// The three intro pictures, 800 x 600 JPEG: the plasma at full strength with
// large lettering. title.jpg names the magazine, titlea.jpg the issue and
// titleb.jpg invites the reader in.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/demo_generator/canvas.h"
#include "tools/demo_generator/generator.h"
#include "tools/demo_generator/glyphs.h"
#include "tools/demo_generator/image_files.h"

// The plasma brightened toward a centre glow; `twist` folds it into rings.
static void paint_field(Canvas& canvas, float phase, float twist, float brightness) {
    // Pixels are laid out row by row, and the field's centre is fixed at (400, 300), the middle of
    // the 800 x 600 canvases made below.
    for (int32_t y = 0; y < canvas.height; ++y) {
        for (int32_t x = 0; x < canvas.width; ++x) {
            float dx = float(x) - 400.0f;
            float dy = float(y) - 300.0f;
            float r = std::hypot(dx, dy);
            float a = std::atan2(dy, dx);
            // The sampling point is shifted by at most `twist` pixels each way; the angle terms
            // make three lobes across and two down, while r winds them into spirals.
            float fx = float(x) + std::sin(r * 0.02f + a * 3.0f) * twist;
            float fy = float(y) + std::cos(r * 0.017f - a * 2.0f) * twist;
            // Falls from 1 at the centre to 0.45 at 560 pixels; a corner, 500 pixels out, keeps
            // about 0.51.
            float glow = 1.0f - std::min(r / 560.0f, 1.0f) * 0.55f;
            Rgb c = scale(plasma_colour(fx, fy, phase), brightness * glow);
            canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] = pack(c);
        }
    }
}

// Lettering centred on x = 400 with a soft dark shadow under it.
static void centred(Canvas& canvas, const char* ttf, int32_t size, const std::string& text,
                    int32_t baseline, uint32_t colour) {
    TypeFace face;
    if (!open_face(face, ttf, size)) return;
    int32_t x = 400 - measure_text(face, text) / 2;
    // Four faint copies, each one pixel further down and right, build a shadow with a soft edge.
    // They go first so that the lettering lies on top.
    for (int i = 1; i <= 4; ++i) {
        draw_text(canvas, face, text, x + i, baseline + i, rgb_hex(0x080410), 0.22f);
    }
    draw_text(canvas, face, text, x, baseline, rgb_hex(colour), 1.0f);
    close_face(face);
}

static void band(Canvas& canvas, int32_t y1, int32_t y2, float opacity) {
    // Starting and ending 20 pixels outside the canvas keeps the side edges and their corners out
    // of view.
    fill_rounded(canvas, -20, y1, canvas.width + 20, y2, 1.0f, rgb_hex(0x0A0716),
                 rgb_hex(0x0A0716), opacity);
}

// Each picture is built in a fixed order: the field overwrites every pixel, so band and lettering
// must follow it.
int make_title_pictures(const std::string& data_dir) {
    Canvas title = make_canvas(800, 600, 0);
    paint_field(title, 0.0f, 24.0f, 1.0f);
    band(title, 200, 400, 0.55f);
    centred(title, DEJAVU_SANS_BOLD, 112, "ZINBREL", 330, 0xFFE6C0);
    centred(title, DEJAVU_SANS, 24, "an electronic magazine", 375, 0xF0D8FF);

    Canvas issue = make_canvas(800, 600, 0);
    paint_field(issue, 0.38f, 60.0f, 0.95f);
    band(issue, 220, 380, 0.6f);
    centred(issue, DEJAVU_SANS, 26, "the demo issue", 268, 0xFFD08A);
    centred(issue, DEJAVU_SANS_BOLD, 58, "Colour & Noise", 335, 0xFFFFFF);
    centred(issue, DEJAVU_SANS, 18, "articles \xB7 pictures \xB7 four new tunes", 366, 0xD8C8F0);

    Canvas enter = make_canvas(800, 600, 0);
    paint_field(enter, 0.71f, 110.0f, 0.9f);
    band(enter, 250, 350, 0.6f);
    centred(enter, DEJAVU_SANS_BOLD, 40, "Turn the page", 305, 0xFFFFFF);
    centred(enter, DEJAVU_SANS, 18, "press a key or click to start reading", 336, 0xFFD08A);

    // With |= all three files are attempted even after a failure, and any nonzero result is kept.
    int failed = write_jpeg(data_dir + "/title.jpg", title, 88);
    failed |= write_jpeg(data_dir + "/titlea.jpg", issue, 88);
    failed |= write_jpeg(data_dir + "/titleb.jpg", enter, 88);
    if (failed) std::fprintf(stderr, "cannot write the title pictures in %s\n", data_dir.c_str());
    return failed;
}
