// The articles' pictures, one of each kind the reader takes: 32-bit TGA with
// alpha, RGBA PNG, RGB PNG and JPEG; one of them wider than the text window.
//
// Contents
//   1. orb.tga: a glowing sphere on a transparent ground
//   2. glass.png: a translucent badge
//   3. sunset.jpg and panorama.jpg: landscapes
//   4. tile.png and the archive's stamp.png: small opaque pictures
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/demo_generator/canvas.h"
#include "tools/demo_generator/generator.h"
#include "tools/demo_generator/glyphs.h"
#include "tools/demo_generator/image_files.h"

// ---------------------------------------------------------------------------
// 1. orb.tga
// ---------------------------------------------------------------------------

static Canvas make_orb() {
    const int32_t size = 128;
    Canvas orb = make_canvas(size, size, 0);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            // Distances are taken from pixel centres in units of the sphere's radius, 48 pixels,
            // so r is 1 on its edge and about 1.33 at the middle of each picture side.
            float dx = (float(x) + 0.5f - 64.0f) / 48.0f;
            float dy = (float(y) + 0.5f - 64.0f) / 48.0f;
            float r = std::hypot(dx, dy);
            // The halo is full up to the sphere's edge and reaches 0 at r = 1.33, just where the
            // picture ends, so it is not cut off at the sides.
            float halo = std::clamp(1.0f - (r - 1.0f) / 0.33f, 0.0f, 1.0f);
            // (1 - r) x 48 is the depth inside the edge in pixels, which makes the sphere's edge
            // fade over one pixel.
            float body = std::clamp((1.0f - r) * 48.0f, 0.0f, 1.0f);
            // The highlight is centred up and to the left of the middle and fades out one radius
            // away. The sixth power below keeps the white close to that point: a light of 0.5
            // gives only about 0.016.
            float light = std::clamp(1.0f - std::hypot(dx + 0.35f, dy + 0.4f), 0.0f, 1.0f);
            Rgb c = mix(rgb_hex(0x7A1E8C), rgb_hex(0xFFC070), light * light);
            c = mix(c, rgb_hex(0xFFFFFF), std::pow(light, 6.0f));
            Rgb halo_colour = rgb_hex(0xE07AD0);
            Rgb out = body > 0.0f ? mix(halo_colour, c, body) : halo_colour;
            // The larger of the two wins, so the fading edge of the sphere never drops below the
            // glow behind it. At r = 1.165 the halo is 0.5, which gives 0.25 x 0.55 = 0.1375 and a
            // stored alpha of 35.
            float alpha = std::max(body, halo * halo * 0.55f);
            orb.pixels[size_t(y) * size + size_t(x)] = pack(out, uint32_t(alpha * 255.0f + 0.5f));
        }
    }
    return orb;
}

// ---------------------------------------------------------------------------
// 2. glass.png
// ---------------------------------------------------------------------------

static Canvas make_glass() {
    Canvas glass = make_canvas(220, 110, 0);
    fill_rounded(glass, 4, 4, 215, 105, 22.0f, rgb_hex(0x8FD8FF), rgb_hex(0x2A5AA8), 1.0f);
    for (int32_t y = 0; y < glass.height; ++y) {
        for (int32_t x = 0; x < glass.width; ++x) {
            float cover = rounded_coverage(x, y, 4, 4, 215, 105, 22.0f);
            // The inner shape is inset by 4 pixels and its radius is 4 smaller, so the difference
            // is a band of even width, round the corners too.
            float rim = cover - rounded_coverage(x, y, 8, 8, 211, 101, 18.0f);
            // Inside, alpha is 0.55, stored as 140; on the rim the two parts add up to full
            // opacity; outside, both are 0.
            float a = cover * 0.55f + rim * 0.45f;
            set_alpha(glass, x, y, uint32_t(std::clamp(a, 0.0f, 1.0f) * 255.0f));
        }
    }
    TypeFace bold;
    // Without the font the badge is still returned, only without its word.
    if (open_face(bold, DEJAVU_SANS_BOLD, 34)) {
        const char* word = "glass";
        int32_t x = 110 - measure_text(bold, word) / 2;
        // The word is drawn in white on a separate black canvas, so any colour channel there can
        // be read back as the lettering's coverage, apart from the badge's own colours.
        Canvas text = make_canvas(220, 110, 0);
        draw_text(text, bold, word, x, 68, rgb_hex(0xFFFFFF), 1.0f);
        close_face(bold);
        // The lettering is opaque white inside the translucent glass.
        for (size_t i = 0; i < text.pixels.size(); ++i) {
            float a = float(text.pixels[i] & 0xFF) / 255.0f;
            if (a <= 0.0f) continue;
            uint32_t g = glass.pixels[i];
            Rgb c = mix(rgb_hex(g & 0xFFFFFF), rgb_hex(0xFFFFFF), a);
            float alpha = float(g >> 24) / 255.0f;
            // The lettering fills the part the glass leaves transparent: with glass at 0.55 and
            // coverage 0.5, alpha is 0.55 + 0.45 x 0.5 = 0.775, stored as 197. Full coverage gives
            // 255.
            glass.pixels[i] = pack(c, uint32_t((alpha + (1.0f - alpha) * a) * 255.0f));
        }
    }
    return glass;
}

// ---------------------------------------------------------------------------
// 3. Landscapes
// ---------------------------------------------------------------------------

// Layered ridges under a sunset sky, the sun low over them.
static Canvas make_landscape(int32_t width, int32_t height, float seed) {
    Canvas land = make_canvas(width, height, 0);
    float sun_x = float(width) * 0.62f;
    float sun_y = float(height) * 0.52f;
    for (int32_t y = 0; y < height; ++y) {
        float t = float(y) / float(height);
        // The exponent keeps the upper sky dark for longer: halfway to the 70 percent mark the mix
        // is about 0.33, not 0.5.
        Rgb sky = mix(rgb_hex(0x1A1044), rgb_hex(0xF08A4C), std::pow(t / 0.7f, 1.6f));
        for (int32_t x = 0; x < width; ++x) {
            float d = std::hypot(float(x) - sun_x, float(y) - sun_y);
            // The sun fades out over 38 pixels and the wider glow on the next line over 140 (0.35
            // x 400). Both are fixed distances, whatever the picture's size.
            Rgb c = mix(sky, rgb_hex(0xFFE6A0), std::clamp(1.0f - d / 38.0f, 0.0f, 1.0f));
            c = mix(c, rgb_hex(0xFFB070), std::clamp(0.35f - d / 400.0f, 0.0f, 1.0f));
            land.pixels[size_t(y) * size_t(width) + size_t(x)] = pack(c);
        }
    }
    static const uint32_t RIDGES[4] = {0x6A3A78, 0x4A2560, 0x2C1642, 0x140A24};
    // The ridges go from back to front, and each fills everything from its crest to the bottom, so
    // the order must stay: nearer, darker ones cover those behind. Each step starts lower and is
    // flatter.
    for (int layer = 0; layer < 4; ++layer) {
        float base = float(height) * (0.55f + 0.1f * float(layer));
        float amp = float(height) * (0.16f - 0.025f * float(layer));
        for (int32_t x = 0; x < width; ++x) {
            // The seed shifts each layer by a different amount, so crests do not run in parallel,
            // and the same seed gives the same picture again.
            float fx = float(x) * (0.012f + 0.004f * float(layer)) + seed * float(layer + 1);
            float top = base - amp * (0.6f * std::sin(fx) + 0.3f * std::sin(fx * 2.7f + 1.0f) +
                                      0.15f * std::sin(fx * 6.1f));
            // The start row is limited to 0 because a crest may lie above the picture. With a
            // crest at 70.25, row 70 gets 0.75 of the ridge colour and row 71 all of it, which
            // smooths the outline.
            for (int32_t y = std::max(0, int32_t(top)); y < height; ++y) {
                float a = std::clamp(float(y) - top + 1.0f, 0.0f, 1.0f);
                blend_rgb(land, x, y, rgb_hex(RIDGES[layer]), a);
            }
        }
    }
    return land;
}

// ---------------------------------------------------------------------------
// 4. Small opaque pictures
// ---------------------------------------------------------------------------

static Canvas make_tile() {
    Canvas tile = make_canvas(64, 64, 0);
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            // The factor 6 spreads the 64 pixels over plasma coordinates 0 to 378, so the small
            // tile shows more of the pattern.
            tile.pixels[size_t(y) * 64 + size_t(x)] =
                pack(plasma_colour(float(x) * 6.0f, float(y) * 6.0f, 0.2f));
        }
    }
    stroke_rounded(tile, 0, 0, 63, 63, 6.0f, 2.0f, rgb_hex(0xFFFFFF), 0.6f);
    return tile;
}

static Canvas make_stamp() {
    Canvas stamp = make_canvas(150, 90, pack(rgb_hex(0xE8DCC0)));
    stroke_rounded(stamp, 3, 3, 146, 86, 4.0f, 2.0f, rgb_hex(0x7A3A2A), 1.0f);
    TypeFace bold;
    // If the font cannot be opened, the stamp keeps just its ground and frame.
    if (open_face(bold, DEJAVU_SANS_BOLD, 22)) {
        const char* word = "ARCHIVE";
        draw_text(stamp, bold, word, 75 - measure_text(bold, word) / 2, 52, rgb_hex(0x7A3A2A), 1.0f);
        close_face(bold);
    }
    return stamp;
}

// The pics and archive directories must exist already; main creates them before this call.
int make_page_pictures(const std::string& data_dir) {
    std::string pics = data_dir + "/pics/";
    int failed = write_tga32(pics + "orb.tga", make_orb());
    // Joining the results with |= lets every picture be tried even after one has failed. The orb
    // and the badge need writers that store alpha, while the tile and the stamp are written
    // without it.
    failed |= write_png_rgba(pics + "glass.png", make_glass());
    failed |= write_jpeg(pics + "sunset.jpg", make_landscape(320, 180, 0.7f), 86);
    failed |= write_jpeg(pics + "panorama.jpg", make_landscape(1100, 260, 2.3f), 84);
    failed |= write_png_rgb(pics + "tile.png", make_tile());
    failed |= write_png_rgb(data_dir + "/archive/stamp.png", make_stamp());
    if (failed) std::fprintf(stderr, "cannot write the page pictures in %s\n", data_dir.c_str());
    return failed;
}
