// The TGA reader: uncompressed true colour (type 2, 32 bits) and greyscale
// (type 3, 8 bits), in any of the four row and column orders.
//
// Contents
//   1. Header
//   2. Orientation
//   3. Rows
//   4. probe_tga and read_tga
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/exit_codes.h"
#include "image/image.h"
#include "platform/files.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Header
// ---------------------------------------------------------------------------

constexpr size_t TGA_HEADER_SIZE = 18;
constexpr uint8_t TGA_TYPE_TRUE_COLOR = 2;
constexpr uint8_t TGA_TYPE_GREY = 3;
constexpr uint8_t TGA_RIGHT_TO_LEFT = 0x10;  // descriptor bit 4
constexpr uint8_t TGA_TOP_TO_BOTTOM = 0x20;  // descriptor bit 5

// The fields of the 18-byte header that the reader uses; the colour map
// and the origin are ignored.
struct TgaHeader {
    uint8_t id_length = 0;
    uint8_t image_type = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;
};

// Reads the header and skips the image ID after it. A file too short for a
// header leaves every field 0, which the type check then refuses.
TgaHeader read_tga_header(FILE* file) {
    uint8_t bytes[TGA_HEADER_SIZE] = {};
    TgaHeader header;
    if (std::fread(bytes, 1, TGA_HEADER_SIZE, file) != TGA_HEADER_SIZE) return header;
    header.id_length = bytes[0];
    header.image_type = bytes[2];
    header.width = bytes[12] | (bytes[13] << 8);
    header.height = bytes[14] | (bytes[15] << 8);
    header.depth = bytes[16];
    header.descriptor = bytes[17];
    std::fseek(file, header.id_length, SEEK_CUR);
    return header;
}

bool tga_supported(const TgaHeader& header) {
    return (header.image_type == TGA_TYPE_TRUE_COLOR && header.depth == 32) ||
           (header.image_type == TGA_TYPE_GREY && header.depth == 8);
}

// ---------------------------------------------------------------------------
// 2. Orientation
// ---------------------------------------------------------------------------

// Where the stored rows and pixels go in the picture: the first stored row
// lands on first_row and the next one first_row + row_step; within a row the
// first stored pixel lands on first_col, stepping by col_step.
struct TgaOrder {
    int32_t first_row = 0;
    int32_t row_step = 1;
    int32_t first_col = 0;
    int32_t col_step = 1;
};

TgaOrder tga_order(const TgaHeader& header) {
    TgaOrder order;
    if (!(header.descriptor & TGA_TOP_TO_BOTTOM)) {
        order.first_row = header.height - 1;
        order.row_step = -1;
    }
    if (header.descriptor & TGA_RIGHT_TO_LEFT) {
        order.first_col = header.width - 1;
        order.col_step = -1;
    }
    return order;
}

// ---------------------------------------------------------------------------
// 3. Rows
// ---------------------------------------------------------------------------

// Converts the `count` complete pixels of one stored row into the picture
// row `out`. Type 2 stores blue, green, red, alpha, which read little-endian
// is a Pixel; a grey byte v becomes v * 0x01010101.
void convert_tga_row(const uint8_t* stored, size_t count, uint8_t depth, const TgaOrder& order,
                     Pixel* out) {
    int32_t col = order.first_col;
    for (size_t i = 0; i < count; ++i, col += order.col_step) {
        if (depth == 32) {
            const uint8_t* b = stored + i * 4;
            out[col] = Pixel(b[0]) | (Pixel(b[1]) << 8) | (Pixel(b[2]) << 16) | (Pixel(b[3]) << 24);
        } else {
            out[col] = Pixel(stored[i]) * 0x01010101u;
        }
    }
}

// Reads every stored row into its place. The picture starts all 0, so a file
// that ends early leaves the pixels it does not hold 0.
void read_tga_rows(FILE* file, const TgaHeader& header, Picture& picture) {
    size_t width = size_t(header.width);
    size_t bytes_per_pixel = header.depth / 8;
    std::memset(picture.pixels, 0, width * size_t(header.height) * sizeof(Pixel));
    if (width == 0) return;
    uint8_t* stored = new (std::nothrow) uint8_t[width * bytes_per_pixel];
    if (!stored) exit_out_of_memory();
    TgaOrder order = tga_order(header);
    int32_t row = order.first_row;
    for (int32_t i = 0; i < header.height; ++i, row += order.row_step) {
        size_t got = std::fread(stored, 1, width * bytes_per_pixel, file);
        convert_tga_row(stored, got / bytes_per_pixel, header.depth, order,
                        picture.pixels + size_t(row) * width);
        if (got < width * bytes_per_pixel) break;
    }
    delete[] stored;
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. probe_tga and read_tga
// ---------------------------------------------------------------------------

int probe_tga(const char* file_name, PictureHeader& header) {
    FILE* file = open_magazine_file(file_name);
    if (!file) return PICTURE_CANNOT_OPEN;
    TgaHeader tga = read_tga_header(file);
    std::fclose(file);
    if (!tga_supported(tga)) return PICTURE_TGA_UNSUPPORTED;
    if (!picture_size_ok(tga.width, tga.height)) return PICTURE_TOO_LARGE;
    header.width = tga.width;
    header.height = tga.height;
    return PICTURE_OK;
}

int read_tga(Picture& picture, const char* file_name) {
    FILE* file = open_magazine_file(file_name);
    if (!file) return PICTURE_CANNOT_OPEN;
    TgaHeader header = read_tga_header(file);
    if (!tga_supported(header)) {
        std::fclose(file);
        return PICTURE_TGA_UNSUPPORTED;
    }
    if (!picture_size_ok(header.width, header.height)) {
        std::fclose(file);
        return PICTURE_TOO_LARGE;
    }
    picture.allocate(header.width, header.height);
    picture.width = header.width;
    picture.height = header.height;
    read_tga_rows(file, header, picture);
    std::fclose(file);
    picture.has_alpha = header.image_type == TGA_TYPE_TRUE_COLOR;
    return PICTURE_OK;
}
