// The JPEG reader: colours within the codec's tolerance, top byte 0, and
// damaged files that must fail without ending the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image/image.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test builds its own small JPEG in a fresh temporary directory, decodes it with read_jpeg
// and checks the result code, the size and the pixels. The byte buffers from solid_rgb feed the
// JPEG writers. For broken input, valid_jpeg's bytes are read back, a header field or the length
// is changed at an offset found from a marker, and the result is written out again. The last
// groups cover limits and kinds the reader must name, and the work counter that adds up samples
// scan by scan.
FixtureBytes solid_rgb(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
    FixtureBytes rgb;
    for (uint32_t i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
    return rgb;
}

// Each channel within `tolerance` of 0x00RRGGBB, top byte exactly 0.
testing::AssertionResult near_color(Pixel actual, Pixel expected, int tolerance) {
    // Checked first because the loop below stops at shift 16 and would not see the top byte.
    if (actual >> 24) return testing::AssertionFailure() << std::hex << actual << " has a top byte";
    for (int shift = 0; shift < 24; shift += 8) {
        // Held as signed ints so that a channel below its expected value gives a negative
        // difference for std::abs instead of wrapping. With tolerance 2, 0xC6 against 0xC8 passes
        // and 0xC5 fails.
        int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return testing::AssertionSuccess();
}

struct SolidCase {
    const char* name;
    Pixel color;
};

// Black, white and grey look the same with red and blue swapped; red, teal and yellow do not, so
// they catch a wrong channel order. The names become test name suffixes and must stay unique, made
// of letters, digits and underscores.
const SolidCase SOLID_CASES[] = {
    {"black", 0x000000}, {"white", 0xFFFFFF}, {"grey", 0x808080},
    {"red", 0xC81E1E},   {"teal", 0x1E9696},  {"yellow", 0xF0E628},
};

class JpegSolidTest : public testing::TestWithParam<SolidCase> {};

TEST_P(JpegSolidTest, Quality100IsNearExactWithTopByteZero) {
    TempDir dir;
    Pixel c = GetParam().color;
    ASSERT_TRUE(write_jpeg_file(dir.file("s.jpg"), 8, 8,
                                solid_rgb(8, 8, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)), 100));
    Picture p;
    // Set to true beforehand so that the check below proves the reader clears it.
    p.has_alpha = true;
    ASSERT_EQ(read_jpeg(p, dir.file("s.jpg").c_str()), PICTURE_OK);
    EXPECT_EQ(p.width, 8);
    EXPECT_EQ(p.height, 8);
    EXPECT_FALSE(p.has_alpha);
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(near_color(p.pixels[i], c, 2)) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(Colors, JpegSolidTest, testing::ValuesIn(SOLID_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Each half is 8 rows, a whole number of 8 x 8 transform blocks. The samples are taken in rows 2
// and 13, away from the edge between rows 7 and 8. A picture stored bottom up would swap the two
// colours and fail both checks.
TEST(JpegReader, RowsKeepTheirOrder) {
    TempDir dir;
    FixtureBytes rgb = solid_rgb(16, 8, 0xFF, 0xFF, 0xFF);
    FixtureBytes black = solid_rgb(16, 8, 0, 0, 0);
    rgb.insert(rgb.end(), black.begin(), black.end());  // white top half, black bottom half
    ASSERT_TRUE(write_jpeg_file(dir.file("h.jpg"), 16, 16, rgb, 100));
    Picture p;
    ASSERT_EQ(read_jpeg(p, dir.file("h.jpg").c_str()), PICTURE_OK);
    EXPECT_TRUE(near_color(p.pixels[2 * 16 + 5], 0xFFFFFF, 8));
    EXPECT_TRUE(near_color(p.pixels[13 * 16 + 5], 0x000000, 8));
}

// The failure check is EXPECT because gtest's ASSERT macros return without a value and cannot be
// used in a function that returns one.
FixtureBytes valid_jpeg(const TempDir& dir) {
    EXPECT_TRUE(write_jpeg_file(dir.file("v.jpg"), 16, 16, solid_rgb(16, 16, 50, 100, 150), 90));
    return read_file_bytes(dir.file("v.jpg"));
}

// Index of the byte after the first marker FF xx, or 0.
size_t after_marker(const FixtureBytes& bytes, uint8_t marker) {
    // Written as i + 1 < size, not i < size - 1, which would wrap on an empty buffer. This is a
    // plain byte search that does not follow segment lengths. A match gives at least 2, so 0 is
    // free to mean not found.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker) return i + 2;
    return 0;
}

enum Damage { DAMAGE_NOT_JPEG, DAMAGE_SOI_ONLY, DAMAGE_ZERO_WIDTH, DAMAGE_BAD_PRECISION,
              DAMAGE_CUT_BEFORE_SCAN, DAMAGE_EMPTY };

struct DamageCase {
    const char* name;
    Damage damage;
};

const DamageCase DAMAGE_CASES[] = {
    {"not_jpeg", DAMAGE_NOT_JPEG},
    {"soi_only", DAMAGE_SOI_ONLY},
    {"zero_width", DAMAGE_ZERO_WIDTH},
    {"bad_precision", DAMAGE_BAD_PRECISION},
    {"cut_before_scan", DAMAGE_CUT_BEFORE_SCAN},
    {"empty_file", DAMAGE_EMPTY},
};

// Works on its own copy, so the caller's bytes stay whole. The cases that edit the frame header
// need an FF C0 marker in the input, which the test asserts before calling.
FixtureBytes damaged(FixtureBytes bytes, Damage damage) {
    size_t sof = after_marker(bytes, 0xC0);  // length (2), precision, height (2), width (2)
    switch (damage) {
    case DAMAGE_NOT_JPEG: bytes[0] = 'X'; break;
    case DAMAGE_SOI_ONLY: bytes.resize(2); break;
    // Height is at sof + 3 and + 4, so the width's two bytes are at + 5 and + 6.
    case DAMAGE_ZERO_WIDTH: bytes[sof + 5] = 0; bytes[sof + 6] = 0; break;
    case DAMAGE_BAD_PRECISION: bytes[sof + 2] = 3; break;
    // Taking off 2 drops the FF DA marker as well, so the file ends after its headers with no scan
    // to pad out. The marker must be present, since 0 - 2 would wrap to a huge size.
    case DAMAGE_CUT_BEFORE_SCAN: bytes.resize(after_marker(bytes, 0xDA) - 2); break;
    case DAMAGE_EMPTY: bytes.clear(); break;
    }
    return bytes;
}

class JpegDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(JpegDamageTest, GivesJpegErrorAndEmptyPicture) {
    TempDir dir;
    FixtureBytes bytes = valid_jpeg(dir);
    // Without this marker, damaged would count its offsets from 0 and overwrite the start of the
    // file instead of the frame header.
    ASSERT_NE(after_marker(bytes, 0xC0), 0u);
    ASSERT_TRUE(write_file_bytes(dir.file("bad.jpg"), damaged(bytes, GetParam().damage)));
    Picture p;
    EXPECT_EQ(read_jpeg(p, dir.file("bad.jpg").c_str()), PICTURE_JPEG_ERROR);
    EXPECT_TRUE(p.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegDamageTest, testing::ValuesIn(DAMAGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// libjpeg pads a scan that ends early and only warns; the picture still has
// its full size.
TEST(JpegReader, ScanCutShortStillGivesWholePicture) {
    TempDir dir;
    FixtureBytes bytes = valid_jpeg(dir);
    // A scan header for three components takes 12 bytes after the marker, so 20 keeps it whole and
    // leaves 8 bytes of coded data.
    bytes.resize(after_marker(bytes, 0xDA) + 20);
    ASSERT_TRUE(write_file_bytes(dir.file("cut.jpg"), bytes));
    Picture p;
    ASSERT_EQ(read_jpeg(p, dir.file("cut.jpg").c_str()), PICTURE_OK);
    EXPECT_EQ(p.width, 16);
    EXPECT_EQ(p.height, 16);
    // Only the top byte is checked, because the colours of the padded part are not what this test
    // fixes.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(p.pixels[i] >> 24, 0u);
}

// A frame header declaring 65,535 rows, beyond libjpeg's 65,500: too tall.
TEST(JpegReader, BeyondLibjpegsDimensionIsTooTall) {
    TempDir dir;
    ASSERT_TRUE(write_jpeg_file(dir.file("t.jpg"), 16, 16, solid_rgb(16, 16, 9, 9, 9)));
    FixtureBytes bytes = read_file_bytes(dir.file("t.jpg"));
    size_t sof = 2;
    // Walks from segment to segment, starting after the two-byte start marker. The big-endian
    // length counts itself but not the marker, hence the extra 2: a length of 0x0010 moves on by
    // 18 bytes.
    while (sof + 9 < bytes.size() && !(bytes[sof] == 0xFF && bytes[sof + 1] == 0xC0))
        sof += 2 + (size_t(bytes[sof + 2]) << 8 | bytes[sof + 3]);
    ASSERT_LT(sof + 9, bytes.size());
    // Here sof points at the FF of the marker, not past it as after_marker's result does, so + 5
    // and + 6 are the height, not the width.
    bytes[sof + 5] = 0xFF;  // height, after the length and the precision
    bytes[sof + 6] = 0xFF;
    ASSERT_TRUE(write_file_bytes(dir.file("t.jpg"), bytes));
    Picture p;
    EXPECT_EQ(read_jpeg(p, dir.file("t.jpg").c_str()), PICTURE_TOO_TALL);
    EXPECT_TRUE(p.empty());
    PictureHeader header;
    EXPECT_EQ(probe_jpeg(dir.file("t.jpg").c_str(), header), PICTURE_TOO_TALL);
}

TEST(JpegReader, CmykIsNamedAsSuch) {
    TempDir dir;
    JpegSettings settings;
    settings.components = 4;
    // Eight pixels of four components make the 32 bytes filled in each row.
    ASSERT_TRUE(write_jpeg_rows(dir.file("c.jpg"), 8, 8, settings,
                                [](uint32_t, uint8_t* row) { std::fill(row, row + 32, uint8_t(40)); }));
    Picture p;
    EXPECT_EQ(read_jpeg(p, dir.file("c.jpg").c_str()), PICTURE_JPEG_CMYK);
    EXPECT_TRUE(p.empty());
    PictureHeader header;
    EXPECT_EQ(probe_jpeg(dir.file("c.jpg").c_str(), header), PICTURE_JPEG_CMYK);
}

// A grey progressive file of libjpeg's standard six scans, 64 x 64: each
// scan counts the 4,096 samples of its one component. A limit of three scans
// stops the decode at the fourth.
TEST(JpegReader, ScansAreCountedAndBounded) {
    TempDir dir;
    JpegSettings settings;
    settings.components = 1;
    settings.progressive = true;
    // The largest sample is 63 * 3 + 63 = 252, so the gradient never wraps.
    ASSERT_TRUE(write_jpeg_rows(dir.file("p.jpg"), 64, 64, settings, [](uint32_t y, uint8_t* row) {
        for (uint32_t x = 0; x < 64; ++x) row[x] = uint8_t(x * 3 + y);
    }));
    PictureHeader header;
    ASSERT_EQ(probe_jpeg(dir.file("p.jpg").c_str(), header), PICTURE_OK);
    EXPECT_TRUE(header.several_scans);
    DecodeWork work;
    Picture p;
    ASSERT_EQ(read_jpeg(p, dir.file("p.jpg").c_str(), &work), PICTURE_OK);
    EXPECT_EQ(work.done, 6 * 4096);
    DecodeWork bounded;
    bounded.limit = 3 * 4096;
    Picture stopped;
    EXPECT_EQ(read_jpeg(stopped, dir.file("p.jpg").c_str(), &bounded), PICTURE_TOO_MUCH_WORK);
    EXPECT_TRUE(stopped.empty());
    // The refused fourth scan is not added: the count stays at 12,288, exactly the limit. Reaching
    // the limit is allowed, passing it is not.
    EXPECT_EQ(bounded.done, 3 * 4096);
}

// A scan repeated 100 times is counted each time.
TEST(JpegReader, ARepeatedScanCountsEveryCopy) {
    TempDir dir;
    JpegSettings settings;
    settings.components = 1;
    ASSERT_TRUE(write_repeated_scan_jpeg(dir.file("r.jpg"), 64, 64, settings, 1, 100, [](uint32_t y, uint8_t* row) {
        for (uint32_t x = 0; x < 64; ++x) row[x] = uint8_t(x * 3 + y);
    }));
    DecodeWork work;
    Picture p;
    ASSERT_EQ(read_jpeg(p, dir.file("r.jpg").c_str(), &work), PICTURE_OK);
    // Five scans counted once and one counted 100 times: 105 * 4,096 = 430,080 samples.
    EXPECT_EQ(work.done, 105 * 4096);
}

// The temporary directory is new and nothing is written to it, so the name cannot exist. The code
// must differ from the one for a damaged file.
TEST(JpegReader, MissingFileCannotOpen) {
    TempDir dir;
    Picture p;
    EXPECT_EQ(read_jpeg(p, dir.file("none.jpg").c_str()), PICTURE_CANNOT_OPEN);
}

}  // namespace
