// load_picture: the reader is chosen by the last three letters of the name.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/image.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/temp_dir.h"

namespace {

// Two tables and one loose test check that load_picture picks its reader from the file name, and
// that probe_picture agrees with it from the header alone. Each test enters a fresh temporary
// directory, writes small fixtures there under relative names, then calls the functions under test
// and compares result codes, sizes and, for the dispatch cases, the pixel. The fixtures must be
// written after the change of directory, since the tables hold bare names.
struct DispatchCase {
    const char* name;
    const char* file_name;
    const char* content;  // "tga", "png", "jpg"
    int expected;
};

// The match takes three letters and no dot, so "tga" alone loads, while "a.jpeg" ends in "peg" and
// is refused. Where name and content disagree, the expected code comes from the reader the name
// chose.
const DispatchCase DISPATCH_CASES[] = {
    {"lower_tga", "a.tga", "tga", PICTURE_OK},
    {"upper_tga", "a.TGA", "tga", PICTURE_OK},
    {"mixed_tga", "a.Tga", "tga", PICTURE_OK},
    {"bare_tga", "tga", "tga", PICTURE_OK},
    {"jpg", "a.jpg", "jpg", PICTURE_OK},
    {"upper_jpg", "A.JPG", "jpg", PICTURE_OK},
    {"png", "a.png", "png", PICTURE_OK},
    {"mixed_png", "a.pNg", "png", PICTURE_OK},
    {"jpeg_is_unknown", "a.jpeg", "jpg", PICTURE_CANNOT_OPEN},
    {"two_chars", "ga", "tga", PICTURE_CANNOT_OPEN},
    {"one_char", "g", "tga", PICTURE_CANNOT_OPEN},
    {"gif_is_unknown", "a.gif", "png", PICTURE_CANNOT_OPEN},
    {"name_decides_not_content", "tga.png", "tga", PICTURE_PNG_SIGNATURE},
    {"tga_content_named_jpg", "tga.jpg", "tga", PICTURE_JPEG_ERROR},
    {"missing", "none.tga", "", PICTURE_CANNOT_OPEN},
};

// Content that matches none of the three kinds writes nothing and passes, which is how the
// "missing" case gets its absent file. The assertion returns from this helper only; the calling
// test carries on.
void write_content(const std::string& path, const std::string& content) {
    bool written = true;
    if (content == "tga") written = write_tga_file(path, 3, 8, 0x20, 1, 1, {0x42});
    if (content == "png") written = write_png_file(path, 0, 8, 1, 1, {0x42});
    // Quality 100 lets the colour survive exactly: quantiser steps are 1, and a flat 0x42 block
    // has the whole DC value (66 - 128) * 8 = -496.
    if (content == "jpg") written = write_jpeg_file(path, 1, 1, {0x42, 0x42, 0x42}, 100);
    ASSERT_TRUE(written) << path;
}

class DispatchTest : public testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, ChoosesByLastThreeLetters) {
    TempDir dir;
    WorkingDirectoryGuard guard;
    std::filesystem::current_path(dir.path());
    const DispatchCase& c = GetParam();
    write_content(c.file_name, c.content);
    Picture p;
    EXPECT_EQ(load_picture(p, c.file_name), c.expected);
    if (c.expected == PICTURE_OK) {
        ASSERT_EQ(p.width, 1);
        // The top byte is masked off, so this check covers colour only.
        EXPECT_EQ(p.pixels[0] & 0x00FFFFFF, 0x424242u);
    } else {
        EXPECT_TRUE(p.empty());
    }
    // The header alone gives the same verdict and, for a file that loads,
    // the same size.
    PictureHeader header;
    EXPECT_EQ(probe_picture(c.file_name, header), c.expected);
    EXPECT_EQ(header.width, c.expected == PICTURE_OK ? 1 : 0);
    EXPECT_EQ(header.height, c.expected == PICTURE_OK ? 1 : 0);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Names, DispatchTest, testing::ValuesIn(DISPATCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadPicture, WindowsStyleNameFindsTheFile) {
    TempDir dir;
    WorkingDirectoryGuard guard;
    std::filesystem::current_path(dir.path());
    std::filesystem::create_directory("Pics");
    // "Pics/photo." is 11 characters long, so substr(11) leaves the extension, which is also the
    // content kind.
    for (const char* name : {"Pics/photo.tga", "Pics/photo.png", "Pics/photo.jpg"})
        write_content(name, std::string(name).substr(11));
    // Each name differs from the file on disk in its separator and in the case of its letters, so
    // opening it literally fails on a case-sensitive system.
    for (const char* name : {"pics\\PHOTO.TGA", "PICS\\Photo.png", "pics\\photo.JPG"}) {
        Picture p;
        EXPECT_EQ(load_picture(p, name), PICTURE_OK) << name;
    }
}

// --- Header probes --------------------------------------------------------------------

struct ProbeCase {
    // Serves both as the file to open and as the label in failure messages.
    const char* name;
    int expected;
    int32_t width, height;
    int64_t decoder_pixels;
};

// Files whose header declares more than their body holds are probed by the
// header alone: the 18-byte TGA declares 8192 x 8192 (64 Mi pixels).
void write_probe_files() {
    FixtureBytes rgb(size_t(64) * 48 * 3, 0x80);
    ASSERT_TRUE(write_tga_file("claims.tga", 3, 8, 0, 8192, 8192, {}));
    ASSERT_TRUE(write_tga_file("wide.tga", 2, 32, 0, 65535, 65535, {}));
    ASSERT_TRUE(write_tga_file("rle.tga", 10, 32, 0, 4, 4, {}));
    // 3 x 2 grey pixels need 6 bytes and only 2 are there, yet the load is expected to succeed.
    ASSERT_TRUE(write_tga_file("short.tga", 3, 8, 0, 3, 2, {1, 2}));
    ASSERT_TRUE(write_png_file("rgb.png", 2, 8, 5, 3, FixtureBytes(5 * 3 * 3, 7)));
    ASSERT_TRUE(write_jpeg_file("baseline.jpg", 64, 48, rgb));
    ASSERT_TRUE(write_jpeg_file("progressive.jpg", 64, 48, rgb, 90, true));
    ASSERT_TRUE(write_file_bytes("empty.jpg", {}));
    ASSERT_TRUE(write_file_bytes("empty.png", {}));
}

// A progressive 64 x 48 JPEG in 4:2:0 keeps 8 x 6 luma blocks and 4 x 3
// blocks of each chroma component, 72 blocks of 128 bytes: 2,304 pixels.
const ProbeCase PROBE_CASES[] = {
    {"claims.tga", PICTURE_OK, 8192, 8192, 0},
    {"wide.tga", PICTURE_TOO_LARGE, 0, 0, 0},
    {"rle.tga", PICTURE_TGA_UNSUPPORTED, 0, 0, 0},
    {"short.tga", PICTURE_OK, 3, 2, 0},
    {"rgb.png", PICTURE_OK, 5, 3, 0},
    {"baseline.jpg", PICTURE_OK, 64, 48, 0},
    {"progressive.jpg", PICTURE_OK, 64, 48, 2304},
    {"empty.jpg", PICTURE_JPEG_ERROR, 0, 0, 0},
    {"empty.png", PICTURE_PNG_SIGNATURE, 0, 0, 0},
    {"missing.png", PICTURE_CANNOT_OPEN, 0, 0, 0},
};

TEST(ProbePicture, ReadsTheDeclaredSizeFromTheHeader) {
    TempDir dir;
    WorkingDirectoryGuard guard;
    std::filesystem::current_path(dir.path());
    write_probe_files();
    for (const ProbeCase& c : PROBE_CASES) {
        PictureHeader header;
        EXPECT_EQ(probe_picture(c.name, header), c.expected) << c.name;
        EXPECT_EQ(header.width, c.width) << c.name;
        EXPECT_EQ(header.height, c.height) << c.name;
        EXPECT_EQ(header.decoder_pixels, c.decoder_pixels) << c.name;
        Picture p;
        // The full load must return the probe's code. For claims.tga that means a picture of 256
        // MiB at four bytes a pixel.
        int loaded = load_picture(p, c.name);
        EXPECT_EQ(loaded, c.expected) << c.name;
        if (loaded == PICTURE_OK) {
            EXPECT_EQ(p.width, c.width) << c.name;
            EXPECT_EQ(p.height, c.height) << c.name;
        }
    }
}

}  // namespace
