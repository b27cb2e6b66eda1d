// The PNG writers, read back through the PNG reader, and byte for byte the
// files libpng itself writes with the writers' settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <png.h>

#include "image/image.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks three PNG writers in two ways. The first tests write a 3x2 frame of 0xAARRGGBB pixels to
// a temporary directory, read it back through read_png and compare pixels, and a further one feeds
// the writers bad input. The last test generates larger pictures, encodes each with the writer and
// with libpng directly, and compares the two files byte for byte. That comparison holds only while
// both sides use the same compression level and filter.
const Pixel FRAME[6] = {0x01102030, 0xFF000000, 0x00FFFFFF, 0x7F808080, 0x00000000, 0xC8123456};

// Returns a copy of the pixels, so the result outlives the local Picture. The size checks fit only
// FRAME's 3x2 shape.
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
    // Starts at the opposite of the expected value, so the check below passes only if read_back
    // really stored false.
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
    // Grey is read back as three equal colour bytes under a zero top byte: 0xC8123456 gives
    // 0x00C8C8C8.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[size_t(i)], (FRAME[i] >> 24) * 0x010101u) << i;
}

TEST(PngWriter, RgbaKeepsAllFourBytes) {
    TempDir dir;
    ASSERT_EQ(write_png_rgba(dir.file("rgba.png").c_str(), FRAME, 3, 2), 0);
    bool alpha = false;
    std::vector<Pixel> got = read_back(dir.file("rgba.png"), alpha);
    EXPECT_TRUE(alpha);
    // 0x00FFFFFF must come back whole, so colour under zero alpha may not be cleared or
    // premultiplied.
    EXPECT_EQ(got, std::vector<Pixel>(FRAME, FRAME + 6));
}

TEST(PngWriter, FailuresGiveOne) {
    TempDir dir;
    std::string missing_dir = dir.file("no/such/dir.png");
    EXPECT_EQ(write_png_rgb(missing_dir.c_str(), FRAME, 3, 2), 1);
    EXPECT_EQ(write_png_rgba(dir.file("zero.png").c_str(), FRAME, 0, 2), 1);
    EXPECT_EQ(write_png_top_byte(dir.file("neg.png").c_str(), FRAME, 3, -1), 1);
    EXPECT_EQ(write_png_rgb(dir.file("null.png").c_str(), nullptr, 3, 2), 1);
}

// What libpng writes for the pixels with the writers' settings (the Sub
// filter, zlib level 1): the colours, the top bytes as grey, or all four.
enum Layout { RGB, GREY, RGBA };

bool libpng_file(const std::string& path, const std::vector<Pixel>& pixels, int32_t w, int32_t h, Layout layout) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row;
    // A libpng error jumps back here with a nonzero value, so ok becomes false and control falls
    // through to the cleanup. The row vector is declared earlier, so the jump does not leave its
    // scope.
    bool ok = !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        int type = layout == RGB ? PNG_COLOR_TYPE_RGB : layout == GREY ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB_ALPHA;
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, type, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 1);
        // Allowing a single filter keeps libpng from choosing among several row by row, which
        // would change the bytes.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_write_info(png, info);
        for (int32_t y = 0; y < h; ++y) {
            row.clear();
            for (int32_t x = 0; x < w; ++x) {
                Pixel p = pixels[size_t(y) * size_t(w) + size_t(x)];
                if (layout == GREY) {
                    row.push_back(png_byte(p >> 24));
                    continue;
                }
                // PNG stores red, green, blue, then alpha, so the top byte goes last: 0xC8123456
                // becomes 12 34 56 C8.
                row.insert(row.end(), {png_byte(p >> 16), png_byte(p >> 8), png_byte(p)});
                if (layout == RGBA) row.push_back(png_byte(p >> 24));
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

// Binary mode prevents newline translation. A file that cannot be opened gives an empty vector.
std::vector<char> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture deflate finds every kind of thing in: flat runs, gradients,
// repeats at short and long distances, and noise that does not compress.
std::vector<Pixel> mixed_pixels(int32_t w, int32_t h) {
    std::vector<Pixel> pixels(size_t(w) * size_t(h));
    uint32_t seed = 12345;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Advances for every pixel, even where the noise is unused, so a pixel's noise depends
            // only on its position in the scan.
            seed = seed * 1103515245u + 12345u;
            Pixel p;
            // Tiles of 37x23 pixels cycle through the four kinds diagonally: x = 100, y = 50 gives
            // (2 + 2) % 4 = 0, the flat colour.
            switch ((x / 37 + y / 23) % 4) {
            case 0: p = 0x80204060; break;
            // Past 255 the factor carries into the next byte and wraps at 32 bits: x = 200, y = 0
            // gives 600 and the pixel 0x5A5A5A58.
            case 1: p = Pixel(x * 3 + y) * 0x01010101u; break;
            case 2: p = Pixel((x % 7) * 0x10203040u + (y % 5)); break;
            default: p = seed; break;
            }
            pixels[size_t(y) * size_t(w) + size_t(x)] = p;
        }
    }
    return pixels;
}

// The encoded size counts one filter byte per row: 41x132 in RGB makes 132 * (1 + 123) = 16368
// bytes and 41x133 makes 16492, on either side of 16384. In grey, 127x128 makes exactly 16384.
struct WriterCase {
    int32_t width;
    int32_t height;
};

// Small pictures (libpng's shrunk window), the sizes on either side of where
// that ends, a frame, and pictures one pixel wide or a few rows high.
const WriterCase WRITER_CASES[] = {
    {3, 2}, {41, 132}, {41, 133}, {127, 128}, {127, 129}, {100, 60}, {800, 600}, {1, 20000}, {5000, 4}, {661, 2000},
};

TEST(PngWriter, WritesTheBytesLibpngWrites) {
    TempDir dir;
    for (const WriterCase& c : WRITER_CASES) {
        std::vector<Pixel> pixels = mixed_pixels(c.width, c.height);
        for (Layout layout : {RGB, GREY, RGBA}) {
            std::string ours = dir.file("ours.png"), theirs = dir.file("theirs.png");
            int written = layout == RGB    ? write_png_rgb(ours.c_str(), pixels.data(), c.width, c.height)
                          : layout == GREY ? write_png_top_byte(ours.c_str(), pixels.data(), c.width, c.height)
                                           : write_png_rgba(ours.c_str(), pixels.data(), c.width, c.height);
            // Both writes must succeed before the comparison, since two unreadable files would
            // both load as empty and compare equal.
            ASSERT_EQ(written, 0) << c.width << "x" << c.height << " layout " << layout;
            ASSERT_TRUE(libpng_file(theirs, pixels, c.width, c.height, layout));
            EXPECT_TRUE(file_bytes(ours) == file_bytes(theirs)) << c.width << "x" << c.height << " layout " << layout;
        }
    }
}

}  // namespace
