// Picture file writers over libpng, libjpeg and a plain TGA header.
#include "tools/demo_generator/image_files.h"

#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>

// ---------------------------------------------------------------------------
// PNG
// ---------------------------------------------------------------------------

// Bytes of one row in the chosen colour type: 1 grey, 3 RGB or 4 RGBA.
static void pack_row(const Canvas& canvas, int32_t y, int channels, std::vector<png_byte>& row) {
    // Every byte of the row is overwritten below, so callers can pass the same vector for row
    // after row.
    row.resize(size_t(canvas.width) * size_t(channels));
    for (int32_t x = 0; x < canvas.width; ++x) {
        uint32_t p = canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)];
        png_byte* out = &row[size_t(x) * size_t(channels)];
        if (channels == 1) {
            // Grey keeps the low byte alone, so only a canvas with three equal colour channels
            // comes out unchanged.
            out[0] = png_byte(p & 0xFF);
            continue;
        }
        // A pixel holds alpha, red, green and blue from the top byte down, and the casts keep the
        // low 8 bits. 0x80FF7A10 becomes FF 7A 10, followed by 80 when there are four channels.
        out[0] = png_byte(p >> 16);
        out[1] = png_byte(p >> 8);
        out[2] = png_byte(p);
        if (channels == 4) out[3] = png_byte(p >> 24);
    }
}

// Shared by the three PNG writers. colour_type and channels must agree, because libpng reads as
// many bytes per row as the colour type asks for, while pack_row supplies width x channels.
static int write_png(const std::string& path, const Canvas& canvas, int colour_type,
                     int channels) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A missing info covers a failed png as well and is tested first, so setjmp runs only on a
    // valid struct. Later libpng errors jump back here, where the struct is freed and the file
    // closed; what was already written stays on disk.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return 1;
    }
    png_init_io(png, file);
    // The highest level costs time but changes no pixel, as PNG is lossless.
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(canvas.width), png_uint_32(canvas.height), 8,
                 colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row;
    for (int32_t y = 0; y < canvas.height; ++y) {
        pack_row(canvas, y, channels, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing writes out what stdio still buffers, so a full disk may show only here; that is why
    // its result decides the return value.
    return std::fclose(file) == 0 ? 0 : 1;
}

int write_png_rgb(const std::string& path, const Canvas& canvas) {
    return write_png(path, canvas, PNG_COLOR_TYPE_RGB, 3);
}

int write_png_rgba(const std::string& path, const Canvas& canvas) {
    return write_png(path, canvas, PNG_COLOR_TYPE_RGB_ALPHA, 4);
}

int write_png_grey(const std::string& path, const Canvas& canvas) {
    return write_png(path, canvas, PNG_COLOR_TYPE_GRAY, 1);
}

// ---------------------------------------------------------------------------
// JPEG
// ---------------------------------------------------------------------------

int write_jpeg(const std::string& path, const Canvas& canvas, int quality) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 1;
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors through it.
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = JDIMENSION(canvas.width);
    jpeg.image_height = JDIMENSION(canvas.height);
    // Size, component count and colour space have to be set before jpeg_set_defaults, which
    // chooses its settings from the colour space.
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    // This comes after the defaults, which would otherwise put back their own quality. TRUE keeps
    // the quantisation values within the baseline JPEG range.
    jpeg_set_quality(&jpeg, quality, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<png_byte> row;
    // jpeg_write_scanlines advances next_scanline, so it serves as both the loop counter and the
    // row to pack.
    while (jpeg.next_scanline < jpeg.image_height) {
        pack_row(canvas, int32_t(jpeg.next_scanline), 3, row);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    // Finishing writes the last compressed data and the end marker, so it must precede both the
    // destroy call and fclose.
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    return std::fclose(file) == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// TGA
// ---------------------------------------------------------------------------

int write_tga32(const std::string& path, const Canvas& canvas) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 1;
    // The bytes left at zero mean no image ID, no colour map and an origin of 0, so the pixels
    // follow the header directly.
    unsigned char header[18] = {};
    header[2] = 2;  // uncompressed true colour
    // Width and height are 16-bit values, low byte first: 320 is stored as 0x40, 0x01. Neither may
    // exceed 65535.
    header[12] = (unsigned char)(canvas.width & 0xFF);
    header[13] = (unsigned char)(canvas.width >> 8);
    header[14] = (unsigned char)(canvas.height & 0xFF);
    header[15] = (unsigned char)(canvas.height >> 8);
    header[16] = 32;
    header[17] = 0x20 | 8;  // top to bottom, 8 alpha bits
    std::fwrite(header, 1, sizeof header, file);
    for (uint32_t p : canvas.pixels) {
        // TGA stores blue, green, red, alpha. Taking the bytes out by shifts gives that order on
        // any machine: 0x80FF7A10 is written as 10 7A FF 80.
        unsigned char bytes[4] = {(unsigned char)p, (unsigned char)(p >> 8),
                                  (unsigned char)(p >> 16), (unsigned char)(p >> 24)};
        std::fwrite(bytes, 1, 4, file);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
