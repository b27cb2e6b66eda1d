// The PNG reader: every colour type and bit depth on 2 x 2 fixtures, checked
// pixel for pixel, and damaged files.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <vector>

#include "image/image.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/temp_dir.h"

namespace {

// PNG files are written to a temporary directory, read back with read_png and compared with exact
// pixels or an exact result code. Three tables drive the parameterised tests: pixel formats,
// damage at fixed byte offsets, and tRNS colours. Ordinary files come from write_png_file. Files
// with an outsized header or a tRNS chunk on grey or RGB are put together here, where put_u32 and
// put_chunk build the chunks that header_only_png and assembled_png string together. Pixels are
// copied into a vector so that a whole picture is compared at once.
std::vector<Pixel> pixels_of(const Picture& p) {
    return std::vector<Pixel>(p.pixels, p.pixels + size_t(p.width) * size_t(p.height));
}

// Two RGB entries: index 0 is 0x102030, index 1 is 0xA0B0C0. It must stay above PNG_CASES, which
// copies it during start-up in order of definition.
const FixtureBytes PALETTE = {0x10, 0x20, 0x30, 0xA0, 0xB0, 0xC0};

// Samples narrower than a byte are packed from the high bit down, and each row starts on a new
// byte. In grey_2 the first row 0xD0 is 11 01 00 00 in binary: samples 3 and 1, widened to 0xFF
// and 0x55, then unused bits. Samples of 16 bits are stored high byte first.
struct PngCase {
    const char* name;
    int color_type;
    int bit_depth;
    FixtureBytes rows;  // two rows of two pixels as stored
    FixtureBytes palette;
    // One alpha value for each palette entry, in order; empty means no tRNS chunk. In
    // palette_trns, {0x00, 0x80} makes index 1 come out as 0x80A0B0C0.
    FixtureBytes palette_alpha;
    // Row by row from the top, with alpha in the top byte where the file gives one.
    std::vector<Pixel> expected;
    // The flag expected on the Picture, which is not the same as having alpha in the top bytes:
    // grey_alpha_8 and palette_trns carry alpha there yet expect false. Only the two RGBA cases
    // expect true.
    bool has_alpha;
};

// Grey below 8 bits is widened (2-bit 1 is 0x55, 4-bit 8 is 0x88), 16-bit
// samples keep their high byte, grey becomes R = G = B, and the top byte is 0
// unless the file has an alpha channel or a palette tRNS chunk.
const PngCase PNG_CASES[] = {
    {"grey_1", PNG_COLOR_TYPE_GRAY, 1, {0x80, 0x40}, {}, {},
     {0x00FFFFFF, 0x00000000, 0x00000000, 0x00FFFFFF}, false},
    {"grey_2", PNG_COLOR_TYPE_GRAY, 2, {0xD0, 0x80}, {}, {},
     {0x00FFFFFF, 0x00555555, 0x00AAAAAA, 0x00000000}, false},
    {"grey_4", PNG_COLOR_TYPE_GRAY, 4, {0xF8, 0x10}, {}, {},
     {0x00FFFFFF, 0x00888888, 0x00111111, 0x00000000}, false},
    {"grey_8", PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x80, 0xFF, 0x12}, {}, {},
     {0x00000000, 0x00808080, 0x00FFFFFF, 0x00121212}, false},
    {"grey_16", PNG_COLOR_TYPE_GRAY, 16, {0xFF, 0xFF, 0x80, 0x00, 0x12, 0x34, 0x00, 0x01}, {}, {},
     {0x00FFFFFF, 0x00808080, 0x00121212, 0x00000000}, false},
    {"grey_alpha_8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x80, 0xFF, 0x00, 0x00, 0xFF, 0x12, 0x34},
     {}, {}, {0x80404040, 0x00FFFFFF, 0xFF000000, 0x34121212}, false},
    {"rgb_8", PNG_COLOR_TYPE_RGB, 8,
     {0x11, 0x22, 0x33, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}, {}, {},
     {0x00112233, 0x00FF0000, 0x0000FF00, 0x000000FF}, false},
    {"rgb_16", PNG_COLOR_TYPE_RGB, 16,
     {0x11, 0x00, 0x22, 0xFF, 0x33, 0xAA, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
     {}, {}, {0x00112233, 0x00FF0000, 0x00008000, 0x00010305}, false},
    {"palette_8", PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 0}, PALETTE, {},
     {0x00102030, 0x00A0B0C0, 0x00A0B0C0, 0x00102030}, false},
    {"palette_1", PNG_COLOR_TYPE_PALETTE, 1, {0x40, 0x80}, PALETTE, {},
     {0x00102030, 0x00A0B0C0, 0x00A0B0C0, 0x00102030}, false},
    {"palette_trns", PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 0}, PALETTE, {0x00, 0x80},
     {0x00102030, 0x80A0B0C0, 0x80A0B0C0, 0x00102030}, false},
    {"rgba_8", PNG_COLOR_TYPE_RGB_ALPHA, 8,
     {0x11, 0x22, 0x33, 0x44, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x80},
     {}, {}, {0x44112233, 0x00FF0000, 0xFF00FF00, 0x800000FF}, true},
    {"rgba_16", PNG_COLOR_TYPE_RGB_ALPHA, 16,
     {0x11, 0, 0x22, 0, 0x33, 0, 0x44, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0x80, 0},
     {}, {}, {0x44112233, 0x00FF0000, 0xFF00FF00, 0x800000FF}, true},
};

class PngColorTest : public testing::TestWithParam<PngCase> {};

TEST_P(PngColorTest, GivesExactPixels) {
    TempDir dir;
    const PngCase& c = GetParam();
    ASSERT_TRUE(write_png_file(dir.file("p.png"), c.color_type, c.bit_depth, 2, 2, c.rows,
                               c.palette, c.palette_alpha));
    Picture p;
    // Must stop the test on failure, because pixels_of reads through the picture's pixel pointer.
    ASSERT_EQ(read_png(p, dir.file("p.png").c_str()), PICTURE_OK);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 2);
    EXPECT_TRUE(p.owns_pixels);
    EXPECT_EQ(p.has_alpha, c.has_alpha);
    EXPECT_EQ(pixels_of(p), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Types, PngColorTest, testing::ValuesIn(PNG_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A row is 3 * 3 = 9 bytes in the file, not a multiple of four, so a wrong row step would shift
// the second row. The 18 samples run from 0 to 17 * 13 = 221 and are all different. Pixel 3, the
// first of the second row, comes from bytes 9 to 11 and must be 0x75828F.
TEST(PngReader, OddWidthRowsDoNotOverlap) {
    TempDir dir;
    FixtureBytes rows;
    for (int i = 0; i < 3 * 2 * 3; ++i) rows.push_back(uint8_t(i * 13));
    ASSERT_TRUE(write_png_file(dir.file("odd.png"), PNG_COLOR_TYPE_RGB, 8, 3, 2, rows));
    Picture p;
    ASSERT_EQ(read_png(p, dir.file("odd.png").c_str()), PICTURE_OK);
    ASSERT_EQ(p.width, 3);
    for (int i = 0; i < 6; ++i) {
        Pixel expected = (Pixel(rows[i * 3]) << 16) | (Pixel(rows[i * 3 + 1]) << 8) | rows[i * 3 + 2];
        EXPECT_EQ(p.pixels[i], expected) << "pixel " << i;
    }
}

// The first file is long enough but has other contents under a .png name. The second begins
// correctly but ends after 3 of the 8 signature bytes. Both must give the signature code, not a
// header error.
TEST(PngReader, SignatureMismatch) {
    TempDir dir;
    ASSERT_TRUE(write_tga_file(dir.file("tga.png"), 3, 8, 0x20, 1, 1, {0x80}));
    ASSERT_TRUE(write_file_bytes(dir.file("short.png"), {0x89, 'P', 'N'}));
    Picture p;
    EXPECT_EQ(read_png(p, dir.file("tga.png").c_str()), PICTURE_PNG_SIGNATURE);
    EXPECT_EQ(read_png(p, dir.file("short.png").c_str()), PICTURE_PNG_SIGNATURE);
    EXPECT_TRUE(p.empty());
}

FixtureBytes valid_png(const TempDir& dir) {
    FixtureBytes rows;
    // The values wrap past 255 (37 * 7 = 259 is stored as 3), which does no harm as only the
    // damage matters here.
    for (int i = 0; i < 4 * 4 * 3; ++i) rows.push_back(uint8_t(i * 7));
    EXPECT_TRUE(write_png_file(dir.file("valid.png"), PNG_COLOR_TYPE_RGB, 8, 4, 4, rows));
    return read_file_bytes(dir.file("valid.png"));
}

struct DamageCase {
    const char* name;
    // SIZE_MAX is a special value: drop just the IEND chunk. A cut at 20 falls inside IHDR, after
    // the width; 33 ends exactly after IHDR; 50 leaves 9 bytes of IDAT data, which starts at 41.
    size_t keep;       // bytes kept from the start (0: all)
    // Byte 20 is the high byte of the height and byte 45 lies in the IDAT data. The stored CRC is
    // left alone, so it no longer matches. Index 0 cannot be flipped, as 0 means none.
    size_t flip;       // index of a byte to invert (0: none)
    int expected;
};

// A valid file: signature (8), IHDR chunk (bytes 8..32), IDAT from 33,
// IEND last (12 bytes).
const DamageCase DAMAGE_CASES[] = {
    {"signature_only", 8, 0, PICTURE_PNG_HEADER_ERROR},
    {"header_cut", 20, 0, PICTURE_PNG_HEADER_ERROR},
    {"header_crc_broken", 0, 20, PICTURE_PNG_HEADER_ERROR},
    {"no_data", 33, 0, PICTURE_PNG_HEADER_ERROR},
    {"data_cut", 50, 0, PICTURE_PNG_DECODE_ERROR},
    {"data_crc_broken", 0, 45, PICTURE_PNG_DECODE_ERROR},
    {"no_end", SIZE_MAX, 0, PICTURE_PNG_DECODE_ERROR},
};

class PngDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(PngDamageTest, FailsAndLeavesPictureEmpty) {
    TempDir dir;
    FixtureBytes bytes = valid_png(dir);
    const DamageCase& c = GetParam();
    // Tested before the plain cut, which would otherwise take SIZE_MAX as a length. An IEND chunk
    // has no data: 4 bytes of length, 4 of type and 4 of CRC make the 12.
    if (c.keep == SIZE_MAX) bytes.resize(bytes.size() - 12);
    else if (c.keep) bytes.resize(c.keep);
    if (c.flip) bytes[c.flip] ^= 0xFF;
    ASSERT_TRUE(write_file_bytes(dir.file("bad.png"), bytes));
    Picture p;
    EXPECT_EQ(read_png(p, dir.file("bad.png").c_str()), c.expected);
    // Holds for no_end too, where all the pixel data is present: a late error must still empty the
    // picture.
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngDamageTest, testing::ValuesIn(DAMAGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// High byte first, as PNG stores its integers: 8192 becomes 00 00 20 00. The shift is a signed int
// so that the loop can end by going below 0.
void put_u32(FixtureBytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The type must have at least four characters. Empty data is allowed and gives a 12-byte chunk.
void put_chunk(FixtureBytes& out, const char* type, const FixtureBytes& data) {
    put_u32(out, uint32_t(data.size()));
    // Taken after the length has been written, because the CRC covers the type and the data but
    // not the length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A header that promises width x height RGB pixels, and an empty IDAT.
FixtureBytes header_only_png(uint32_t width, uint32_t height) {
    FixtureBytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    FixtureBytes ihdr;
    put_u32(ihdr, width);
    put_u32(ihdr, height);
    // Bit depth 8 and the colour type, then compression, filter and interlace methods, all 0. With
    // the two sizes this makes the 13 bytes of an IHDR.
    ihdr.insert(ihdr.end(), {8, PNG_COLOR_TYPE_RGB, 0, 0, 0});
    put_chunk(out, "IHDR", ihdr);
    put_chunk(out, "IDAT", {});
    put_chunk(out, "IEND", {});
    return out;
}

// A whole PNG from raw rows (each led by filter byte 0) and an optional
// tRNS chunk.
FixtureBytes assembled_png(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t color_type,
                    const FixtureBytes& filtered_rows, const FixtureBytes& trns) {
    FixtureBytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    FixtureBytes ihdr;
    put_u32(ihdr, width);
    put_u32(ihdr, height);
    ihdr.insert(ihdr.end(), {bit_depth, color_type, 0, 0, 0});
    put_chunk(out, "IHDR", ihdr);
    // Has to come before IDAT, where PNG requires tRNS to be.
    if (!trns.empty()) put_chunk(out, "tRNS", trns);
    // compressBound gives the worst-case size, so the buffer is large enough even for rows that do
    // not shrink. packed_size goes in as the capacity and comes back as the length used, to which
    // the buffer is then cut.
    FixtureBytes packed(compressBound(uLong(filtered_rows.size())));
    uLongf packed_size = uLongf(packed.size());
    compress(packed.data(), &packed_size, filtered_rows.data(), uLong(filtered_rows.size()));
    packed.resize(packed_size);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

// The trns bytes are 16-bit samples, high byte first, at the file's own depth: {0, 1} is grey
// level 1 of a 2-bit file. In each case the colour matches one pixel of the picture, so a reader
// that applied it would treat that pixel differently from the rest.
struct TrnsCase {
    const char* name;
    uint8_t bit_depth;
    uint8_t color_type;
    FixtureBytes filtered_rows;
    FixtureBytes trns;
    std::vector<Pixel> expected;
};

// A tRNS colour on a grey or RGB file adds no alpha channel: the pixels are
// the same as without it, top byte 0.
const TrnsCase TRNS_CASES[] = {
    {"grey_2", 2, PNG_COLOR_TYPE_GRAY, {0, 0xD0, 0, 0x80}, {0, 1},
     {0x00FFFFFF, 0x00555555, 0x00AAAAAA, 0x00000000}},
    {"grey_8", 8, PNG_COLOR_TYPE_GRAY, {0, 0x00, 0x80, 0, 0xFF, 0x12}, {0, 0x80},
     {0x00000000, 0x00808080, 0x00FFFFFF, 0x00121212}},
    {"rgb_8", 8, PNG_COLOR_TYPE_RGB, {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12},
     {0, 1, 0, 2, 0, 3}, {0x00010203, 0x00040506, 0x00070809, 0x000A0B0C}},
};

class PngTrnsTest : public testing::TestWithParam<TrnsCase> {};

TEST_P(PngTrnsTest, KeepsFourBytesPerPixel) {
    TempDir dir;
    const TrnsCase& c = GetParam();
    ASSERT_TRUE(write_file_bytes(dir.file("t.png"),
                                 assembled_png(2, 2, c.bit_depth, c.color_type, c.filtered_rows, c.trns)));
    Picture p;
    ASSERT_EQ(read_png(p, dir.file("t.png").c_str()), PICTURE_OK);
    EXPECT_FALSE(p.has_alpha);
    // Turning the tRNS colour into alpha would put 0xFF in the top byte of the pixels that do not
    // match, and the comparison would fail.
    EXPECT_EQ(pixels_of(p), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngTrnsTest, testing::ValuesIn(TRNS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The sizes promise 65,535 * 8,192 = 536,862,720 and 8,193 * 8,192 = 67,117,056 pixels. The IDAT
// is empty, so a reader that went on past the size check would run out of data and could not
// return PICTURE_TOO_LARGE for that.
TEST(PngReader, HugeHeaderRefusedBeforeAllocating) {
    TempDir dir;
    for (uint32_t size : {65535u, 8193u}) {
        ASSERT_TRUE(write_file_bytes(dir.file("huge.png"), header_only_png(size, 8192)));
        Picture p;
        EXPECT_EQ(read_png(p, dir.file("huge.png").c_str()), PICTURE_TOO_LARGE) << size;
        EXPECT_TRUE(p.empty());
    }
}

// libpng takes at most 1,000,000 rows or columns: a header of 1 x 1,000,001
// (well within PICTURE_MAX_PIXELS) is too tall, not damaged, for the probe and
// the reader alike.
TEST(PngReader, BeyondLibpngsRowLimitIsTooTall) {
    TempDir dir;
    // Both directions are tried, and a width over the limit gives the same PICTURE_TOO_TALL as a
    // height.
    for (auto [width, height] : {std::pair{1u, 1000001u}, {1000001u, 1u}}) {
        ASSERT_TRUE(write_file_bytes(dir.file("tall.png"), header_only_png(width, height)));
        Picture p;
        EXPECT_EQ(read_png(p, dir.file("tall.png").c_str()), PICTURE_TOO_TALL) << width;
        PictureHeader header;
        EXPECT_EQ(probe_png(dir.file("tall.png").c_str(), header), PICTURE_TOO_TALL) << width;
    }
}

// Nothing is written to the new directory, so the open itself fails and must not be reported as a
// bad signature.
TEST(PngReader, MissingFileCannotOpen) {
    TempDir dir;
    Picture p;
    EXPECT_EQ(read_png(p, dir.file("none.png").c_str()), PICTURE_CANNOT_OPEN);
}

}  // namespace
