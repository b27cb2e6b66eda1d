// The icon drawing: exact pixels at the design size and at half of it, the
// SVG form of the same shapes, and the PNG icons the build drew for
// installation, which must be these pixels exactly.
#include "render/app_icon.h"

#include <gtest/gtest.h>

#include <string>

#include "image/image.h"

namespace {

Pixel at(const std::vector<Pixel>& icon, int32_t size, int32_t x, int32_t y) {
    return icon[size_t(y) * size_t(size) + size_t(x)];
}

// At 48 pixels one pixel is one design unit; each shape shows in its own
// colour, fully opaque, and outside the tile nothing is drawn.
TEST(DrawIcon, DesignSizeTable) {
    const std::vector<Pixel> icon = draw_icon(48);
    ASSERT_EQ(icon.size(), 48u * 48u);
    const struct {
        int32_t x, y;
        Pixel expected;
        const char* what;
    } cases[] = {
        {0, 0, 0x00000000, "outside the tile"},
        {0, 24, 0x00000000, "left of the tile"},
        {47, 24, 0x00000000, "right of the tile"},
        {1, 1, 0x00000000, "cut off by the rounded corner"},
        {20, 3, 0xFF1F6F78, "tile"},
        {10, 10, 0xFFF4F1E8, "page"},
        {23, 20, 0xFFC9C2AD, "fold"},
        {15, 13, 0xFFD04A35, "top bar of the Z"},
        {15, 27, 0xFFD04A35, "bottom bar of the Z"},
        {30, 13, 0xFF5A5A5A, "first text line"},
        {30, 14, 0xFFF4F1E8, "between text lines"},
        {12, 35, 0xFF5A5A5A, "text under the Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(at(icon, 48, c.x, c.y), c.expected) << c.what;
}

// At 24 pixels a pixel covers 2 x 2 design units. Pixel (0, 10) spans x 0
// to 2, the tile begins at x 1: 4 of the 8 sample columns fall on it, so 32
// of 64 samples, A = (32 * 255 + 32) / 64 = 128, all of them teal.
TEST(DrawIcon, EdgePixelsBlendByCoverage) {
    const std::vector<Pixel> icon = draw_icon(24);
    EXPECT_EQ(at(icon, 24, 0, 10), 0x801F6F78u);
    const std::vector<Pixel> design = draw_icon(48);
    Pixel corner = at(design, 48, 3, 3);
    EXPECT_GT(corner >> 24, 0u);
    EXPECT_LT(corner >> 24, 255u);
    EXPECT_EQ(corner & 0xFFFFFF, 0x1F6F78u);
}

TEST(DrawIcon, SizesOutsideOneTo1024GiveNothing) {
    EXPECT_TRUE(draw_icon(0).empty());
    EXPECT_TRUE(draw_icon(-16).empty());
    EXPECT_TRUE(draw_icon(1025).empty());
    EXPECT_EQ(draw_icon(1).size(), 1u);
}

TEST(IconSvg, OneElementPerShapeInDrawingOrder) {
    const std::string svg = icon_svg();
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_NE(svg.find("viewBox=\"0 0 48 48\""), std::string::npos);
    size_t rects = 0, polygons = 0;
    for (size_t pos = svg.find("  <"); pos != std::string::npos; pos = svg.find("  <", pos + 1))
        (svg.compare(pos, 7, "  <rect") == 0 ? rects : polygons) += 1;
    EXPECT_EQ(rects, 1u);
    EXPECT_EQ(rects + polygons, icon_shapes().size());
    EXPECT_NE(svg.find("<rect x=\"1\" y=\"1\" width=\"46\" height=\"46\" rx=\"8\" fill=\"#1f6f78\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find("<polygon points=\"9,8 39,8 39,40 9,40\" fill=\"#f4f1e8\"/>"), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(InstalledIcons, AreTheDrawingAtEverySize) {
    for (int32_t size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        std::string edge = std::to_string(size);
        std::string path = std::string(ZINBREL_ICON_DIR) + "/" + edge + "x" + edge + "/apps/zinbrel.png";
        SCOPED_TRACE(path);
        Picture picture;
        ASSERT_EQ(load_picture(picture, path.c_str()), 0);
        ASSERT_EQ(picture.width, size);
        ASSERT_EQ(picture.height, size);
        EXPECT_TRUE(picture.has_alpha);
        const std::vector<Pixel> drawn = draw_icon(size);
        size_t differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i) differing += picture.pixels[i] != drawn[i];
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace
