// The PNG writers, read back through the PNG reader.
#include <gtest/gtest.h>

#include <vector>

#include "image/image.h"
#include "tests/support/temp_dir.h"

namespace {

// One 3 x 2 frame goes through each of the three PNG writers and comes back through read_png, so
// the checks rest on writer and reader together. Its top bytes vary, which shows whether a writer
// drops them, turns them into grey or keeps them.
const Pixel FRAME[6] = {0x01102030, 0xFF000000, 0x00FFFFFF, 0x7F808080, 0x00000000, 0xC8123456};

std::vector<Pixel> read_back(const std::string& path, bool& has_alpha) {
    Picture p;
    EXPECT_EQ(read_png(p, path.c_str()), PICTURE_OK);
    has_alpha = p.has_alpha;
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    return std::vector<Pixel>(p.pixels, p.pixels + size_t(p.width) * size_t(p.height));
}

TEST(PngWriter, RgbDropsTheTopByte) {
    TempDir dir;
    ASSERT_EQ(write_png_rgb(dir.file("rgb.png").c_str(), FRAME, 3, 2), 0);
    // Starts as the opposite of the expected value, so the check passes only if read_back sets it.
    bool alpha = true;
    std::vector<Pixel> got = read_back(dir.file("rgb.png"), alpha);
    EXPECT_FALSE(alpha);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[size_t(i)], FRAME[i] & 0x00FFFFFF) << i;
}

TEST(PngWriter, TopByteBecomesGrey) {
    TempDir dir;
    ASSERT_EQ(write_png_top_byte(dir.file("ids.png").c_str(), FRAME, 3, 2), 0);
    bool alpha = true;
    std::vector<Pixel> got = read_back(dir.file("ids.png"), alpha);
    // Multiplying by 0x010101 copies the byte into all three colours: 0x7F becomes 0x007F7F7F.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[size_t(i)], (FRAME[i] >> 24) * 0x010101u) << i;
}

TEST(PngWriter, RgbaKeepsAllFourBytes) {
    TempDir dir;
    ASSERT_EQ(write_png_rgba(dir.file("rgba.png").c_str(), FRAME, 3, 2), 0);
    bool alpha = false;
    std::vector<Pixel> got = read_back(dir.file("rgba.png"), alpha);
    EXPECT_TRUE(alpha);
    EXPECT_EQ(got, std::vector<Pixel>(FRAME, FRAME + 6));
}

// An unreachable path, a zero width, a negative height and null pixels must each return 1.
TEST(PngWriter, FailuresGiveOne) {
    TempDir dir;
    std::string missing_dir = dir.file("no/such/dir.png");
    EXPECT_EQ(write_png_rgb(missing_dir.c_str(), FRAME, 3, 2), 1);
    EXPECT_EQ(write_png_rgba(dir.file("zero.png").c_str(), FRAME, 0, 2), 1);
    EXPECT_EQ(write_png_top_byte(dir.file("neg.png").c_str(), FRAME, 3, -1), 1);
    EXPECT_EQ(write_png_rgb(dir.file("null.png").c_str(), nullptr, 3, 2), 1);
}

}  // namespace
