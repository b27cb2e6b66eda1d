// Picture ownership: allocate, adopt, release.
#include <gtest/gtest.h>

#include "base/pixel.h"

namespace {

TEST(Picture, StartsEmpty) {
    Picture p;
    EXPECT_TRUE(p.empty());
    EXPECT_FALSE(p.owns_pixels);
    EXPECT_FALSE(p.has_alpha);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
}

TEST(Picture, AllocateOwnsAndKeepsTheSizeTheCallerSet) {
    Picture p;
    p.width = 3;
    p.height = 2;
    // allocate leaves width and height alone, so the caller must set them itself; the same holds
    // when a second call replaces the array.
    p.allocate(3, 2);
    EXPECT_TRUE(p.owns_pixels);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    for (int i = 0; i < 6; ++i) p.pixels[i] = Pixel(i);  // all six are writable
    p.width = 5;
    p.height = 1;
    p.allocate(5, 1);  // replaces the owned array, size untouched
    EXPECT_EQ(p.width, 5);
    EXPECT_TRUE(p.owns_pixels);
}

TEST(Picture, ReleaseOfAdoptedArrayLeavesItAlone) {
    // The array is on the stack, so a picture that tried to free it would corrupt memory. Its
    // contents are checked after both release and the destructor have run.
    Pixel array[4] = {1, 2, 3, 4};
    {
        Picture p;
        p.adopt(array);
        p.width = 2;
        p.height = 2;
        p.has_alpha = true;
        EXPECT_FALSE(p.owns_pixels);
        EXPECT_EQ(p.pixels, array);
        p.release();
        EXPECT_TRUE(p.empty());
        EXPECT_EQ(p.width, 0);
        EXPECT_EQ(p.height, 0);
        EXPECT_TRUE(p.has_alpha);  // release keeps the flag
        p.adopt(array);            // destroyed holding an adopted array
    }
    EXPECT_EQ(array[0], 1u);
    EXPECT_EQ(array[3], 4u);
}

TEST(Picture, AdoptAfterAllocateFreesTheOwnedArray) {
    Pixel array[1] = {7};
    Picture p;
    p.allocate(8, 8);
    // Adopting must drop ownership along with the old array, or the destructor would later free
    // the stack array.
    p.adopt(array);
    EXPECT_FALSE(p.owns_pixels);
    EXPECT_EQ(p.pixels, array);
}

struct SizeCase {
    int64_t width, height;
    bool ok;
};

// 8192 x 8192 is 67108864 pixels, exactly the bound, and one more column is too many. 65535 x
// 65535 would overflow a signed 32-bit product. The last row has a product of 0 and still fails,
// so a huge side is refused even when the other is 0.
const SizeCase SIZE_CASES[] = {
    {0, 0, true},
    {8192, 8192, true},
    {PICTURE_MAX_PIXELS, 1, true},
    {8193, 8192, false},
    {PICTURE_MAX_PIXELS + 1, 1, false},
    {65535, 65535, false},
    {-1, 2, false},
    {2, -1, false},
    {int64_t(1) << 40, 0, false},
};

class PictureSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(PictureSizeTest, BoundIs64MiPixels) {
    EXPECT_EQ(picture_size_ok(GetParam().width, GetParam().height), GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureSizeTest, testing::ValuesIn(SIZE_CASES));

}  // namespace
