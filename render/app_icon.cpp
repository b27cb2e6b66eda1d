// The icon drawing and its two renderings: pixels by supersampling, and SVG.
//
// Contents
//   1. The drawing
//   2. Pixels
//   3. SVG
#include "render/app_icon.h"

#include <cmath>
#include <cstdio>

namespace {

// ---------------------------------------------------------------------------
// 1. The drawing
// ---------------------------------------------------------------------------

constexpr Pixel TILE_TEAL = 0x1F6F78;
constexpr Pixel PAGE_PAPER = 0xF4F1E8;
constexpr Pixel PAGE_FOLD = 0xC9C2AD;
constexpr Pixel LETTER_RED = 0xD04A35;
constexpr Pixel TEXT_GREY = 0x5A5A5A;

IconShape box(float left, float top, float right, float bottom, float radius, Pixel color) {
    IconShape shape;
    shape.kind = radius > 0.0f ? ICON_ROUNDED_BOX : ICON_QUAD;
    shape.color = color;
    shape.corners[0] = {left, top};
    shape.corners[1] = {right, top};
    shape.corners[2] = {right, bottom};
    shape.corners[3] = {left, bottom};
    shape.radius = radius;
    return shape;
}

// A straight stroke of the given width centred on the segment, as a quad.
// Square caps extend it by half the width past both ends, so two strokes
// meeting at a corner leave no notch.
IconShape stroke(IconPoint from, IconPoint to, float width, bool square_caps, Pixel color) {
    float dx = to.x - from.x, dy = to.y - from.y;
    float length = std::sqrt(dx * dx + dy * dy);
    float ux = dx / length, uy = dy / length;
    float half = width / 2.0f;
    if (square_caps) {
        from = {from.x - ux * half, from.y - uy * half};
        to = {to.x + ux * half, to.y + uy * half};
    }
    float nx = -uy * half, ny = ux * half;
    IconShape shape;
    shape.kind = ICON_QUAD;
    shape.color = color;
    shape.corners[0] = {from.x + nx, from.y + ny};
    shape.corners[1] = {to.x + nx, to.y + ny};
    shape.corners[2] = {to.x - nx, to.y - ny};
    shape.corners[3] = {from.x - nx, from.y - ny};
    return shape;
}

IconShape text_line(float left, float right, float row) {
    return stroke({left, row + 0.5f}, {right, row + 0.5f}, 1.0f, false, TEXT_GREY);
}

std::vector<IconShape> make_drawing() {
    std::vector<IconShape> shapes;
    shapes.push_back(box(1, 1, 47, 47, 8, TILE_TEAL));
    shapes.push_back(box(9, 8, 39, 40, 0, PAGE_PAPER));
    shapes.push_back(box(23, 8, 25, 40, 0, PAGE_FOLD));
    // The "Z": top bar, diagonal, bottom bar.
    shapes.push_back(stroke({12.5f, 13.5f}, {20.5f, 13.5f}, 3.0f, true, LETTER_RED));
    shapes.push_back(stroke({20.5f, 13.5f}, {12.5f, 27.5f}, 3.0f, false, LETTER_RED));
    shapes.push_back(stroke({12.5f, 27.5f}, {20.5f, 27.5f}, 3.0f, true, LETTER_RED));
    // Text on the right half, then under the letter.
    const float right_lines[][2] = {{37, 13}, {37, 17}, {35, 21}, {37, 25}, {36, 29}, {37, 33}, {33, 36}};
    for (const auto& line : right_lines) shapes.push_back(text_line(27, line[0], line[1]));
    shapes.push_back(text_line(12, 22, 32));
    shapes.push_back(text_line(12, 21, 35));
    return shapes;
}

// ---------------------------------------------------------------------------
// 2. Pixels
// ---------------------------------------------------------------------------

constexpr int SAMPLES_PER_AXIS = 8;
constexpr int32_t ICON_MAX_SIZE = 1024;

// Inside a convex quad: the point lies on one side of all four edges (or on
// an edge).
bool inside_quad(const IconShape& shape, float x, float y) {
    bool left_of = false, right_of = false;
    for (int i = 0; i < 4; ++i) {
        const IconPoint& a = shape.corners[i];
        const IconPoint& b = shape.corners[(i + 1) % 4];
        float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (cross > 0.0f) left_of = true;
        if (cross < 0.0f) right_of = true;
    }
    return !(left_of && right_of);
}

// Inside the box and within `radius` of the box shrunk by `radius`: the
// corners are quarter circles.
bool inside_rounded_box(const IconShape& shape, float x, float y) {
    float left = shape.corners[0].x, top = shape.corners[0].y;
    float right = shape.corners[2].x, bottom = shape.corners[2].y;
    if (x < left || x > right || y < top || y > bottom) return false;
    float r = shape.radius;
    float cx = std::fmin(std::fmax(x, left + r), right - r);
    float cy = std::fmin(std::fmax(y, top + r), bottom - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool inside(const IconShape& shape, float x, float y) {
    return shape.kind == ICON_ROUNDED_BOX ? inside_rounded_box(shape, x, y) : inside_quad(shape, x, y);
}

// A shape's corners' box widened by one design unit on every side: no point
// outside it is inside the shape, rounding included (the shapes are at least
// one unit wide).
struct ShapeBox {
    float left, top, right, bottom;
};

ShapeBox padded_box(const IconShape& shape) {
    ShapeBox box{shape.corners[0].x, shape.corners[0].y, shape.corners[0].x, shape.corners[0].y};
    for (const IconPoint& p : shape.corners) {
        box.left = std::fmin(box.left, p.x);
        box.top = std::fmin(box.top, p.y);
        box.right = std::fmax(box.right, p.x);
        box.bottom = std::fmax(box.bottom, p.y);
    }
    return {box.left - 1.0f, box.top - 1.0f, box.right + 1.0f, box.bottom + 1.0f};
}

// The shapes, in drawing order, that may hold a sample of pixel (px, py):
// its samples lie within its square of the design grid, from px * scale to
// (px + 1) * scale, and no other shape can be the front-most at one of them.
void shapes_near(const std::vector<IconShape>& shapes, const std::vector<ShapeBox>& boxes, int32_t px, int32_t py,
                 float scale, std::vector<IconShape>& near) {
    float left = float(px) * scale, right = float(px + 1) * scale;
    float top = float(py) * scale, bottom = float(py + 1) * scale;
    near.clear();
    for (size_t i = 0; i < shapes.size(); ++i) {
        const ShapeBox& b = boxes[i];
        if (b.right >= left && b.left <= right && b.bottom >= top && b.top <= bottom) near.push_back(shapes[i]);
    }
}

// The colour of the front-most shape at a design point; false where none is.
bool color_at(const std::vector<IconShape>& shapes, float x, float y, Pixel& color) {
    for (size_t i = shapes.size(); i-- > 0;)
        if (inside(shapes[i], x, y)) {
            color = shapes[i].color;
            return true;
        }
    return false;
}

// Samples sit at the centres of an 8 x 8 grid inside the pixel. With 40 of
// the 64 covered, 30 by red 0xD04A35 and 10 by paper 0xF4F1E8, and 24 on
// nothing: A = (40 * 255 + 32) / 64 = 159, and red = (30 * 0xD0 + 10 * 0xF4
// + 20) / 40 = 217 (0xD9), the rounded mean of the 40 covered samples.
Pixel sample_pixel(const std::vector<IconShape>& shapes, int32_t px, int32_t py, float scale) {
    uint32_t red = 0, green = 0, blue = 0, covered = 0;
    for (int sy = 0; sy < SAMPLES_PER_AXIS; ++sy) {
        for (int sx = 0; sx < SAMPLES_PER_AXIS; ++sx) {
            float x = (float(px) + (float(sx) + 0.5f) / SAMPLES_PER_AXIS) * scale;
            float y = (float(py) + (float(sy) + 0.5f) / SAMPLES_PER_AXIS) * scale;
            Pixel color = 0;
            if (!color_at(shapes, x, y, color)) continue;
            red += (color >> 16) & 0xFF;
            green += (color >> 8) & 0xFF;
            blue += color & 0xFF;
            ++covered;
        }
    }
    if (covered == 0) return 0;
    constexpr uint32_t total = SAMPLES_PER_AXIS * SAMPLES_PER_AXIS;
    uint32_t alpha = (covered * 255 + total / 2) / total;
    uint32_t half = covered / 2;
    return (alpha << 24) | (((red + half) / covered) << 16) | (((green + half) / covered) << 8) |
           ((blue + half) / covered);
}

// ---------------------------------------------------------------------------
// 3. SVG
// ---------------------------------------------------------------------------

std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", double(value));
    return text;
}

std::string fill(Pixel color) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", unsigned(color & 0xFFFFFF));
    return text;
}

std::string svg_element(const IconShape& shape) {
    if (shape.kind == ICON_ROUNDED_BOX) {
        const IconPoint& a = shape.corners[0];
        const IconPoint& b = shape.corners[2];
        return "  <rect x=\"" + number(a.x) + "\" y=\"" + number(a.y) + "\" width=\"" + number(b.x - a.x) +
               "\" height=\"" + number(b.y - a.y) + "\" rx=\"" + number(shape.radius) + "\" fill=\"" +
               fill(shape.color) + "\"/>\n";
    }
    std::string points;
    for (const IconPoint& p : shape.corners) points += (points.empty() ? "" : " ") + number(p.x) + "," + number(p.y);
    return "  <polygon points=\"" + points + "\" fill=\"" + fill(shape.color) + "\"/>\n";
}

}  // namespace

const std::vector<IconShape>& icon_shapes() {
    static const std::vector<IconShape> shapes = make_drawing();
    return shapes;
}

std::vector<Pixel> draw_icon(int32_t size) {
    std::vector<Pixel> pixels;
    if (size < 1 || size > ICON_MAX_SIZE) return pixels;
    pixels.resize(size_t(size) * size_t(size));
    const std::vector<IconShape>& shapes = icon_shapes();
    std::vector<ShapeBox> boxes;
    for (const IconShape& shape : shapes) boxes.push_back(padded_box(shape));
    std::vector<IconShape> near;
    float scale = ICON_DESIGN_SIZE / float(size);
    for (int32_t y = 0; y < size; ++y) {
        Pixel* row = pixels.data() + size_t(y) * size_t(size);
        for (int32_t x = 0; x < size; ++x) {
            shapes_near(shapes, boxes, x, y, scale, near);
            row[x] = sample_pixel(near, x, y, scale);
        }
    }
    return pixels;
}

std::string icon_svg() {
    std::string edge = number(ICON_DESIGN_SIZE);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      edge + "\" height=\"" + edge + "\" viewBox=\"0 0 " + edge + " " + edge + "\">\n";
    for (const IconShape& shape : icon_shapes()) svg += svg_element(shape);
    return svg + "</svg>\n";
}
