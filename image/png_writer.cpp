// PNG writers for whole pixel arrays: the colours as RGB, the top bytes as
// grey (the target ids of a frame), or all four bytes as RGBA.
//
// Contents
//   1. Row layouts
//   2. Writing
//   3. The three writers
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <png.h>

#include "image/image.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Row layouts
// ---------------------------------------------------------------------------

constexpr int PNG_WRITE_COMPRESSION_LEVEL = 1;  // Z_BEST_SPEED
constexpr int PNG_WRITE_FILTERS = PNG_FILTER_SUB;

enum PngLayout { PNG_LAYOUT_RGB, PNG_LAYOUT_TOP_BYTE, PNG_LAYOUT_RGBA };

int layout_color_type(PngLayout layout) {
    switch (layout) {
    case PNG_LAYOUT_RGB: return PNG_COLOR_TYPE_RGB;
    case PNG_LAYOUT_TOP_BYTE: return PNG_COLOR_TYPE_GRAY;
    case PNG_LAYOUT_RGBA: return PNG_COLOR_TYPE_RGB_ALPHA;
    }
    return PNG_COLOR_TYPE_RGB;
}

size_t layout_bytes(PngLayout layout) {
    return layout == PNG_LAYOUT_RGB ? 3 : layout == PNG_LAYOUT_TOP_BYTE ? 1 : 4;
}

// Fills one stored row from `count` pixels.
void pack_row(const Pixel* pixels, size_t count, PngLayout layout, png_bytep out) {
    for (size_t x = 0; x < count; ++x) {
        Pixel p = pixels[x];
        png_byte a = png_byte(p >> 24), r = png_byte(p >> 16), g = png_byte(p >> 8), b = png_byte(p);
        if (layout == PNG_LAYOUT_TOP_BYTE) {
            *out++ = a;
            continue;
        }
        *out++ = r;
        *out++ = g;
        *out++ = b;
        if (layout == PNG_LAYOUT_RGBA) *out++ = a;
    }
}

// ---------------------------------------------------------------------------
// 2. Writing
// ---------------------------------------------------------------------------

// State that outlives a jump back from a libpng error.
struct PngWriter {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep row = nullptr;
};

[[noreturn]] void jump_on_write_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_write_warning(png_structp, png_const_charp) {}

int encode_png(PngWriter& writer, const Pixel* pixels, int32_t width, int32_t height,
               PngLayout layout) {
    if (setjmp(png_jmpbuf(writer.png))) return 1;
    png_init_io(writer.png, writer.file);
    png_set_IHDR(writer.png, writer.info, png_uint_32(width), png_uint_32(height), 8,
                 layout_color_type(layout), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The fastest zlib level with the Sub filter: a 800 x 600 frame is
    // written in a few milliseconds instead of tens, at about 1.2 times the
    // size; the pixels are the same.
    png_set_compression_level(writer.png, PNG_WRITE_COMPRESSION_LEVEL);
    png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, PNG_WRITE_FILTERS);
    png_write_info(writer.png, writer.info);
    writer.row = static_cast<png_bytep>(std::malloc(size_t(width) * layout_bytes(layout)));
    if (!writer.row) return 1;
    for (int32_t y = 0; y < height; ++y) {
        pack_row(pixels + size_t(y) * size_t(width), size_t(width), layout, writer.row);
        png_write_row(writer.png, writer.row);
    }
    png_write_end(writer.png, nullptr);
    return 0;
}

int write_png(const char* file_name, const Pixel* pixels, int32_t width, int32_t height,
              PngLayout layout) {
    if (!pixels || !file_name || width <= 0 || height <= 0) return 1;
    PngWriter writer;
    writer.file = std::fopen(file_name, "wb");
    if (!writer.file) return 1;
    int result = 1;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_on_write_error,
                                         ignore_write_warning);
    if (writer.png) writer.info = png_create_info_struct(writer.png);
    if (writer.info) result = encode_png(writer, pixels, width, height, layout);
    if (writer.png) png_destroy_write_struct(&writer.png, writer.info ? &writer.info : nullptr);
    std::free(writer.row);
    if (std::fclose(writer.file) != 0) result = 1;
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. The three writers
// ---------------------------------------------------------------------------

int write_png_rgb(const char* file_name, const Pixel* pixels, int32_t width, int32_t height) {
    return write_png(file_name, pixels, width, height, PNG_LAYOUT_RGB);
}

int write_png_top_byte(const char* file_name, const Pixel* pixels, int32_t width, int32_t height) {
    return write_png(file_name, pixels, width, height, PNG_LAYOUT_TOP_BYTE);
}

int write_png_rgba(const char* file_name, const Pixel* pixels, int32_t width, int32_t height) {
    return write_png(file_name, pixels, width, height, PNG_LAYOUT_RGBA);
}
