// The programs' icon: one drawing, kept as a short list of filled shapes on a
// 48 x 48 design grid, from which the window icon, the installed PNG icons
// (16 to 256 pixels) and the scalable SVG icon are all made.
//
// The drawing: a rounded teal tile holding an open magazine page, a red "Z"
// on its left half and grey text lines on both halves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/pixel.h"

// The edge of the design grid the shapes' coordinates refer to.
constexpr float ICON_DESIGN_SIZE = 48.0f;
// The edge of the icon the reader gives its window.
constexpr int32_t ICON_WINDOW_SIZE = 64;

enum IconShapeKind {
    ICON_ROUNDED_BOX = 0,  // corners[0] top left, corners[2] bottom right, radius
    ICON_QUAD = 1,         // four corners in order around the outline (convex)
};

struct IconPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// One filled shape; later shapes cover earlier ones.
struct IconShape {
    IconShapeKind kind = ICON_QUAD;
    Pixel color = 0;  // 0x00RRGGBB
    IconPoint corners[4];
    float radius = 0.0f;
};

// The drawing, back to front.
const std::vector<IconShape>& icon_shapes();

// The icon at size x size pixels, row 0 at the top, pitch `size`, as 0xAARRGGBB
// with straight (not premultiplied) colour. Each pixel is 8 x 8 samples of the
// drawing: A is the share of samples some shape covers, the colour the mean of
// the colours seen on them. An empty vector for a size below 1 or above 1024.
std::vector<Pixel> draw_icon(int32_t size);

// The same drawing as an SVG document of ICON_DESIGN_SIZE user units.
std::string icon_svg();
