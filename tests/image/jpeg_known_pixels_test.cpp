// The JPEG reader on three tiny JPEG files made here (tests/image/fixtures/):
// every decoded pixel is given below, as libjpeg-turbo's accurate integer
// transform and smooth upsampling give it, packed 0x00RRGGBB. The pixels
// differ from their neighbours in every channel (waves, edges, noise), so a
// reader that swaps channels, shifts a row or column, upsamples the
// chroma another way or leaves the top byte set fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "image/image.h"

namespace {

// colour_420_11x7.jpg: baseline, 4:2:0, quality 75, an odd size in both
// directions, so the last chroma block is partly outside the picture.
const Pixel COLOUR_420[] = {
    0x120000, 0x32211A, 0x4D4554, 0xADAAB1, 0xCDC2AC, 0xD0CA9A, 0xCCCC8C, 0xD6D7B8, 0x685A95, 0x707690, 0x5C8D17,
    0x4C433A, 0x4D4747, 0x78768B, 0xDDDEE3, 0x47451E, 0x363700, 0x515A21, 0x22280C, 0x4A4460, 0xB3B4B6, 0xB2CD66,
    0x96ADB3, 0xCDE0EE, 0xD4E2FF, 0xD9E4E6, 0xDFEFA8, 0x172B00, 0x5A7349, 0xA2B69D, 0xC6CDAC, 0xA8A270, 0xBDA960,
    0xBCE2FF, 0x9ABBDE, 0x192F56, 0x0B1E22, 0x233E00, 0x3B590F, 0xA9C5B7, 0xC2D9D3, 0xCFE0AC, 0xD1D090, 0x71542C,
    0x688FDC, 0x80A3E5, 0x2D4573, 0x758B99, 0x98B597, 0xBFDBC2, 0x8FA4C1, 0xC2D6F1, 0xBCD4B4, 0x56673D, 0x676664,
    0x252972, 0x606398, 0x494F5D, 0xB0BCB2, 0xC2DBC6, 0x8AA19B, 0xEBF1FF, 0x00001B, 0x263520, 0x7A8D6F, 0x9DA8AE,
    0xA35D75, 0xD09692, 0xE3C088, 0xB3A964, 0xDCEAC6, 0xA0AC9E, 0x665657, 0x876F6D, 0xA89D89, 0x7A7D62, 0xA1AC9B,
};

// progressive_422_9x5.jpg: progressive scans, 4:2:2, quality 90.
const Pixel PROGRESSIVE_422[] = {
    0x06000B, 0x262431, 0x394750, 0x95B1A3, 0xAFD49E, 0xBAE57C, 0xA8D72F, 0xEBDE5C, 0xC13C3F,
    0x373B2C, 0x515652, 0x7B7D92, 0xDECBE7, 0x793C4E, 0x580517, 0x89374E, 0x4C1E43, 0x344D85,
    0xB0AB85, 0xD8D3B5, 0xF0EADC, 0xD7D6B8, 0xE6F1A3, 0x0C2100, 0x617F89, 0x7B9DCB, 0xA3C6F0,
    0xABFBD8, 0x8AC4C6, 0x11236B, 0x241B6C, 0x341E35, 0x605553, 0xA6BABB, 0xC3E3B2, 0xD8F356,
    0x09D2A4, 0x42D1CD, 0x24418D, 0x8169BF, 0xAA9FB0, 0xC4C4BA, 0xA0A9A8, 0xC8D59F, 0xDEEA42,
};

// grey_5x3.jpg: one component, quality 90: grey in all three channels.
const Pixel GREY[] = {
    0x000000, 0x1F1F1F, 0x343434, 0x8E8E8E, 0xA6A6A6,
    0x414141, 0x595959, 0x7F7F7F, 0xCECECE, 0xF1F1F1,
    0xC0C0C0, 0xDCDCDC, 0xECECEC, 0xD8D8D8, 0xEFEFEF,
};

struct KnownJpeg {
    const char* file;
    int32_t width;
    int32_t height;
    const Pixel* pixels;
};

const KnownJpeg KNOWN_JPEGS[] = {
    {"colour_420_11x7.jpg", 11, 7, COLOUR_420},
    {"progressive_422_9x5.jpg", 9, 5, PROGRESSIVE_422},
    {"grey_5x3.jpg", 5, 3, GREY},
};

class JpegKnownPixels : public testing::TestWithParam<KnownJpeg> {};

TEST_P(JpegKnownPixels, EveryPixelIsAsGiven) {
    const KnownJpeg& c = GetParam();
    std::string path = std::string(ZINBREL_SOURCE_DIR) + "/tests/image/fixtures/" + c.file;
    Picture picture;
    ASSERT_EQ(read_jpeg(picture, path.c_str()), PICTURE_OK) << path;
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    EXPECT_FALSE(picture.has_alpha);
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            ASSERT_EQ(picture.pixels[size_t(y) * size_t(c.width) + size_t(x)], c.pixels[y * c.width + x])
                << "pixel " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Files, JpegKnownPixels, testing::ValuesIn(KNOWN_JPEGS),
                         [](const testing::TestParamInfo<KnownJpeg>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
