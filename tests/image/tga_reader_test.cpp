// The TGA reader on 2 x 2 fixtures: both types, all four orders, the image
// ID, refused types, short files and oversized headers.
#include <gtest/gtest.h>

#include <vector>

#include "image/image.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes small TGA files into temporary directories, runs read_tga on them and checks the result
// code together with the pixels, the flags or the emptiness of the picture. Pixels are compared
// row by row from the top left, so a table of stored indexes is enough to describe each of the
// four orders. Refused types, oversized dimensions and a cut header must leave the picture empty,
// while a body that ends early still gives PICTURE_OK with zeros for the missing pixels. The last
// test reads back what write_picture_tga wrote.
std::vector<Pixel> pixels_of(const Picture& p) {
    return std::vector<Pixel>(p.pixels, p.pixels + size_t(p.width) * size_t(p.height));
}

// Four stored pixels s0 s1 (first stored row) s2 s3, as bytes blue, green,
// red, alpha.
const Pixel S0 = 0x11FF0000, S1 = 0x2200FF00, S2 = 0x330000FF, S3 = 0x44808080;

FixtureBytes true_color_body() {
    FixtureBytes body;
    // Low byte first: S0 = 0x11FF0000 becomes 00 00 FF 11, that is blue 0, green 0, red 255, alpha
    // 0x11. The four alphas differ, so an alpha byte that is lost or moved shows up in the
    // comparison.
    for (Pixel p : {S0, S1, S2, S3})
        for (int shift = 0; shift < 32; shift += 8) body.push_back(uint8_t(p >> shift));
    return body;
}

struct OrderCase {
    const char* name;
    uint8_t descriptor;
    // With {2, 3, 0, 1} the picture's top row is s2 s3 and its bottom row s0 s1.
    int stored_index[4];  // which stored pixel lands at picture index 0..3
};

// Bit 5 clear: the first stored row is the bottom row. Bit 4 set: the first
// stored pixel of a row is its rightmost.
const OrderCase ORDER_CASES[] = {
    {"bottom_up_left_to_right", 0x00, {2, 3, 0, 1}},
    {"bottom_up_right_to_left", 0x10, {3, 2, 1, 0}},
    {"top_down_left_to_right", 0x20, {0, 1, 2, 3}},
    {"top_down_right_to_left", 0x30, {1, 0, 3, 2}},
};

class TgaOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(TgaOrderTest, TrueColorLandsInPlaceWithAlpha) {
    TempDir dir;
    const OrderCase& c = GetParam();
    // The low four bits of a TGA descriptor count the alpha bits, so 0x08 goes with depth 32. Bits
    // 4 and 5, which give the order, are not touched: 0x20 becomes 0x28.
    ASSERT_TRUE(write_tga_file(dir.file("p.tga"), 2, 32, c.descriptor | 0x08, 2, 2,
                               true_color_body()));
    Picture p;
    ASSERT_EQ(read_tga(p, dir.file("p.tga").c_str()), PICTURE_OK);
    const Pixel stored[4] = {S0, S1, S2, S3};
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 2);
    EXPECT_TRUE(p.has_alpha);
    EXPECT_TRUE(p.owns_pixels);
    EXPECT_EQ(pixels_of(p), (std::vector<Pixel>{stored[c.stored_index[0]], stored[c.stored_index[1]],
                                                stored[c.stored_index[2]], stored[c.stored_index[3]]}));
}

TEST_P(TgaOrderTest, GreyLandsInPlaceWithoutAlpha) {
    TempDir dir;
    const OrderCase& c = GetParam();
    const uint8_t grey[4] = {0x80, 0x00, 0xFF, 0x12};
    ASSERT_TRUE(write_tga_file(dir.file("g.tga"), 3, 8, c.descriptor, 2, 2,
                               FixtureBytes(grey, grey + 4)));
    Picture p;
    ASSERT_EQ(read_tga(p, dir.file("g.tga").c_str()), PICTURE_OK);
    EXPECT_FALSE(p.has_alpha);
    std::vector<Pixel> expected;
    // The factor repeats the byte in all four places: 0x12 gives 0x12121212. The top byte
    // therefore holds the grey value too, although has_alpha is false.
    for (int i : c.stored_index) expected.push_back(Pixel(grey[i]) * 0x01010101u);
    EXPECT_EQ(pixels_of(p), expected);
}

// The case name becomes part of the test name, so it must be unique within the table and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Orders, TgaOrderTest, testing::ValuesIn(ORDER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TgaReader, GreyValueFillsAllFourBytes) {
    TempDir dir;
    ASSERT_TRUE(write_tga_file(dir.file("g.tga"), 3, 8, 0x20, 1, 1, {0x80}));
    Picture p;
    ASSERT_EQ(read_tga(p, dir.file("g.tga").c_str()), PICTURE_OK);
    EXPECT_EQ(p.pixels[0], 0x80808080u);
}

TEST(TgaReader, ImageIdIsSkipped) {
    TempDir dir;
    ASSERT_TRUE(write_tga_file(dir.file("plain.tga"), 2, 32, 0x20, 2, 2, true_color_body()));
    ASSERT_TRUE(write_tga_file(dir.file("id.tga"), 2, 32, 0x20, 2, 2, true_color_body(), 4));
    // 255 is the longest ID the header's one-byte length field can announce. ID bytes taken for
    // pixels would shift the picture, by exactly one pixel in the 4-byte case above.
    ASSERT_TRUE(write_tga_file(dir.file("long_id.tga"), 2, 32, 0x20, 2, 2, true_color_body(), 255));
    Picture plain, id, long_id;
    ASSERT_EQ(read_tga(plain, dir.file("plain.tga").c_str()), PICTURE_OK);
    ASSERT_EQ(read_tga(id, dir.file("id.tga").c_str()), PICTURE_OK);
    ASSERT_EQ(read_tga(long_id, dir.file("long_id.tga").c_str()), PICTURE_OK);
    EXPECT_EQ(pixels_of(id), pixels_of(plain));
    EXPECT_EQ(pixels_of(long_id), pixels_of(plain));
}

struct RejectCase {
    const char* name;
    uint8_t type;
    uint8_t depth;
};

const RejectCase REJECT_CASES[] = {
    {"true_color_24", 2, 24}, {"true_color_16", 2, 16}, {"grey_16", 3, 16},
    {"grey_32", 3, 32},       {"rle_colour_map", 9, 8}, {"rle_true_color", 10, 32},
    {"rle_grey", 11, 8},      {"colour_mapped", 1, 8},  {"no_image", 0, 32},
};

class TgaRejectTest : public testing::TestWithParam<RejectCase> {};

TEST_P(TgaRejectTest, GivesUnsupported) {
    TempDir dir;
    // 16 bytes are enough for 2 x 2 pixels at every depth in the table, so a refusal cannot come
    // from a short body.
    ASSERT_TRUE(write_tga_file(dir.file("x.tga"), GetParam().type, GetParam().depth, 0x20, 2, 2,
                               FixtureBytes(16, 0x55)));
    Picture p;
    EXPECT_EQ(read_tga(p, dir.file("x.tga").c_str()), PICTURE_TGA_UNSUPPORTED);
    EXPECT_TRUE(p.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TgaRejectTest, testing::ValuesIn(REJECT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TgaReader, ShortBodyLeavesMissingPixelsZero) {
    TempDir dir;
    FixtureBytes body = true_color_body();
    body.resize(6);  // the first pixel and half of the second
    ASSERT_TRUE(write_tga_file(dir.file("short.tga"), 2, 32, 0x20, 2, 2, body));
    Picture p;
    ASSERT_EQ(read_tga(p, dir.file("short.tga").c_str()), PICTURE_OK);
    // Half a pixel counts as missing: the two bytes 00 FF left of S1 must not appear as
    // 0x0000FF00.
    EXPECT_EQ(pixels_of(p), (std::vector<Pixel>{S0, 0, 0, 0}));
}

TEST(TgaReader, ShortBottomUpBodyFillsFromTheBottom) {
    TempDir dir;
    ASSERT_TRUE(write_tga_file(dir.file("short.tga"), 3, 8, 0x00, 2, 2, {0x10, 0x20, 0x30}));
    Picture p;
    ASSERT_EQ(read_tga(p, dir.file("short.tga").c_str()), PICTURE_OK);
    // 0x10 and 0x20 fill the bottom row and 0x30 starts the top one, so the gap is at the top
    // right. A row that is only partly there keeps the pixels it has.
    EXPECT_EQ(pixels_of(p), (std::vector<Pixel>{0x30303030, 0, 0x10101010, 0x20202020}));
}

TEST(TgaReader, ShortHeaderIsUnsupported) {
    TempDir dir;
    // Ten bytes of the 18-byte TGA header. The third byte is the supported type 2, so it is the
    // missing rest that causes the refusal.
    ASSERT_TRUE(write_file_bytes(dir.file("h.tga"), {0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    Picture p;
    EXPECT_EQ(read_tga(p, dir.file("h.tga").c_str()), PICTURE_TGA_UNSUPPORTED);
    EXPECT_TRUE(p.empty());
}

struct HugeCase {
    const char* name;
    uint16_t width;
    uint16_t height;
};

// Headers only: a reader that allocated first would ask for up to 16 GiB.
const HugeCase HUGE_CASES[] = {
    {"max_both", 65535, 65535},
    {"one_past_bound", 8193, 8192},
    {"wide", 65535, 1025},
};

class TgaHugeTest : public testing::TestWithParam<HugeCase> {};

TEST_P(TgaHugeTest, RefusedBeforeAllocating) {
    TempDir dir;
    // The body is empty, which alone would still give PICTURE_OK, so the result has to come from
    // the dimensions. 65535 x 65535 = 4,294,836,225 does not fit a signed 32-bit integer, so the
    // product needs a wider type.
    ASSERT_TRUE(write_tga_file(dir.file("huge.tga"), 2, 32, 0x20, GetParam().width,
                               GetParam().height, {}));
    Picture p;
    EXPECT_EQ(read_tga(p, dir.file("huge.tga").c_str()), PICTURE_TOO_LARGE);
    EXPECT_TRUE(p.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TgaHugeTest, testing::ValuesIn(HUGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TgaReader, MissingFileCannotOpen) {
    TempDir dir;
    Picture p;
    EXPECT_EQ(read_tga(p, dir.file("none.tga").c_str()), PICTURE_CANNOT_OPEN);
}

TEST(TgaReader, PictureWriterRoundTrips) {
    TempDir dir;
    Pixel array[6] = {0x01020304, 0xFF000000, 0x00FFFFFF, 0x80808080, 0x7F102030, 0};
    Picture source;
    // Only the array is passed here, so width and height are set by hand and must multiply to its
    // 6 elements.
    source.adopt(array);
    source.width = 3;
    source.height = 2;
    ASSERT_TRUE(write_picture_tga(dir.file("r.tga"), source));
    Picture p;
    ASSERT_EQ(read_tga(p, dir.file("r.tga").c_str()), PICTURE_OK);
    // The values include colour under alpha 0 and alpha without colour, so scaling colours by
    // alpha on either side would break the match.
    EXPECT_EQ(pixels_of(p), std::vector<Pixel>(array, array + 6));
}

}  // namespace
