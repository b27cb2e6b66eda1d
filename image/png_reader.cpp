// The PNG reader over libpng: every colour type becomes 4 bytes per pixel,
// blue, green, red, alpha-or-0, which is a Pixel.
//
// libpng reports errors through a setjmp return point. The reader sets it
// twice: once around the header (errors give PICTURE_PNG_HEADER_ERROR) and
// once around the pixels (PICTURE_PNG_DECODE_ERROR). Its own error function
// jumps there without printing, and warnings are dropped.
//
// The read structure is created for the libpng version this program was
// built with; libpng refuses a structure asked for with an older version.
//
// Contents
//   1. Reader state and libpng callbacks
//   2. Header
//   3. Transformations
//   4. Pixels
//   5. probe_png and read_png
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <png.h>

#include "image/image.h"
#include "platform/files.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Reader state and libpng callbacks
// ---------------------------------------------------------------------------

constexpr size_t PNG_SIGNATURE_SIZE = 8;

// Everything the reader holds while libpng runs. It lives in read_png's
// frame, not in a frame that calls setjmp, so nothing in it is lost by a jump
// back.
struct PngReader {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* row_table = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int color_type = 0;
};

[[noreturn]] void jump_on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_png_warning(png_structp, png_const_charp) {}

// ---------------------------------------------------------------------------
// 2. Header
// ---------------------------------------------------------------------------

bool png_signature_ok(FILE* file) {
    png_byte signature[PNG_SIGNATURE_SIZE] = {};
    if (std::fread(signature, 1, PNG_SIGNATURE_SIZE, file) != PNG_SIGNATURE_SIZE) return false;
    return png_sig_cmp(signature, 0, PNG_SIGNATURE_SIZE) == 0;
}

int read_png_header(PngReader& reader) {
    if (setjmp(png_jmpbuf(reader.png))) return PICTURE_PNG_HEADER_ERROR;
    png_init_io(reader.png, reader.file);
    png_set_sig_bytes(reader.png, int(PNG_SIGNATURE_SIZE));
    png_read_info(reader.png, reader.info);
    png_get_IHDR(reader.png, reader.info, &reader.width, &reader.height, &reader.bit_depth,
                 &reader.color_type, nullptr, nullptr, nullptr);
    return PICTURE_OK;
}

// ---------------------------------------------------------------------------
// 3. Transformations
// ---------------------------------------------------------------------------

// 8-bit RGB without interlacing, the usual background: its rows are read as
// they are and widened by the reader itself in one pass (see read_rgb_rows),
// not by libpng's filler and byte swap, two passes over every row.
bool plain_rgb(const PngReader& reader) {
    return reader.color_type == PNG_COLOR_TYPE_RGB && reader.bit_depth == 8 &&
           png_get_interlace_type(reader.png, reader.info) == PNG_INTERLACE_NONE;
}

// Asks for 8-bit blue, green, red, alpha-or-0 (plain RGB apart). Palettes become RGB (with an
// alpha byte when the file has a tRNS chunk), grey becomes RGB; 16-bit
// channels are cut to 8 bits and grey below 8 bits is widened, so every
// colour type ends at 4 bytes per pixel. libpng 1.6 takes all requests before
// one update of its output view; a second update is an error there.
void request_png_transformations(const PngReader& reader) {
    png_structp png = reader.png;
    if (plain_rgb(reader)) {
        png_read_update_info(png, reader.info);
        return;
    }
    if (reader.color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (reader.color_type == PNG_COLOR_TYPE_GRAY && reader.bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (reader.bit_depth == 16) png_set_strip_16(png);
    if (reader.color_type == PNG_COLOR_TYPE_GRAY || reader.color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, reader.info);
}

// ---------------------------------------------------------------------------
// 4. Pixels
// ---------------------------------------------------------------------------

// Gives the picture an owned array of width x height pixels; false when there
// is no memory.
bool obtain_png_buffer(const PngReader& reader, Picture& picture) {
    size_t count = size_t(reader.width) * size_t(reader.height);
    Pixel* buffer = new (std::nothrow) Pixel[count ? count : 1];
    if (!buffer) return false;
    picture.release();
    picture.pixels = buffer;
    picture.owns_pixels = true;
    picture.width = int32_t(reader.width);
    picture.height = int32_t(reader.height);
    return true;
}

// Each RGB row is read into the last three quarters of its own pixels and
// widened in place from the front: pixel x is written to bytes 4x..4x+3,
// below byte w+3x+3 where the unread source goes on, so nothing is
// overwritten before it is read. Gives what the filler and swap give:
// 0x00RRGGBB.
void read_rgb_rows(PngReader& reader, Picture& picture) {
    size_t width = reader.width;
    for (png_uint_32 i = 0; i < reader.height; ++i) {
        Pixel* row = picture.pixels + size_t(i) * width;
        const png_byte* source = reinterpret_cast<png_bytep>(row) + width;
        png_read_row(reader.png, reinterpret_cast<png_bytep>(row) + width, nullptr);
        for (size_t x = 0; x < width; ++x, source += 3)
            row[x] = Pixel(source[0]) << 16 | Pixel(source[1]) << 8 | Pixel(source[2]);
    }
}

int read_png_pixels(PngReader& reader, Picture& picture) {
    if (setjmp(png_jmpbuf(reader.png))) return PICTURE_PNG_DECODE_ERROR;
    request_png_transformations(reader);
    size_t bytes = plain_rgb(reader) ? 3 : 4;
    if (png_get_rowbytes(reader.png, reader.info) != size_t(reader.width) * bytes)
        return PICTURE_PNG_DECODE_ERROR;
    if (!obtain_png_buffer(reader, picture)) return PICTURE_PNG_NO_MEMORY;
    if (bytes == 3) {
        read_rgb_rows(reader, picture);
        png_read_end(reader.png, nullptr);
        return PICTURE_OK;
    }
    reader.row_table = new (std::nothrow) png_bytep[reader.height ? reader.height : 1];
    if (!reader.row_table) return PICTURE_PNG_NO_ROW_TABLE;
    for (png_uint_32 i = 0; i < reader.height; ++i)
        reader.row_table[i] = reinterpret_cast<png_bytep>(picture.pixels + size_t(i) * reader.width);
    png_read_image(reader.png, reader.row_table);
    png_read_end(reader.png, nullptr);
    return PICTURE_OK;
}

// The CRC of a PNG chunk's type and data.
png_uint_32 chunk_crc(const png_byte* bytes, size_t count) {
    png_uint_32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// What a header libpng refused declares, read from the file's IHDR chunk
// when that chunk is whole: PICTURE_TOO_LARGE beyond PICTURE_MAX_PIXELS,
// PICTURE_TOO_TALL beyond libpng's own limit of rows or columns (1,000,000
// each), else `result`.
int refused_header_size(PngReader& reader, int result) {
    png_byte bytes[33] = {};
    if (std::fseek(reader.file, 0, SEEK_SET) != 0 || std::fread(bytes, 1, sizeof bytes, reader.file) != sizeof bytes)
        return result;
    if (std::memcmp(bytes + 12, "IHDR", 4) != 0 || png_get_uint_32(bytes + 8) != 13 ||
        png_get_uint_32(bytes + 29) != chunk_crc(bytes + 12, 17))
        return result;
    png_uint_32 width = png_get_uint_32(bytes + 16);
    png_uint_32 height = png_get_uint_32(bytes + 20);
    if (width == 0 || height == 0) return result;
    if (!picture_size_ok(width, height)) return PICTURE_TOO_LARGE;
    if (width > png_get_user_width_max(reader.png) || height > png_get_user_height_max(reader.png))
        return PICTURE_TOO_TALL;
    return result;
}

// The signature, the structures and the header, up to the size check; the
// probe stops here and the reader goes on to the pixels.
int decode_png_header(PngReader& reader) {
    if (!png_signature_ok(reader.file)) return PICTURE_PNG_SIGNATURE;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_on_png_error,
                                        ignore_png_warning);
    if (!reader.png) return PICTURE_PNG_READ_STRUCT;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info) return PICTURE_PNG_INFO_STRUCT;
    int result = read_png_header(reader);
    if (result != PICTURE_OK) return refused_header_size(reader, result);
    if (!picture_size_ok(reader.width, reader.height)) return PICTURE_TOO_LARGE;
    return PICTURE_OK;
}

int decode_png(PngReader& reader, Picture& picture) {
    int result = decode_png_header(reader);
    return result == PICTURE_OK ? read_png_pixels(reader, picture) : result;
}

void close_png(PngReader& reader) {
    if (reader.png) png_destroy_read_struct(&reader.png, reader.info ? &reader.info : nullptr, nullptr);
    delete[] reader.row_table;
    std::fclose(reader.file);
}

}  // namespace

// ---------------------------------------------------------------------------
// 5. probe_png and read_png
// ---------------------------------------------------------------------------

int probe_png(const char* file_name, PictureHeader& header) {
    PngReader reader;
    reader.file = open_magazine_file(file_name);
    if (!reader.file) return PICTURE_CANNOT_OPEN;
    int result = decode_png_header(reader);
    // Only an RGBA PNG's alpha is used: grey with alpha, and the tRNS chunk
    // of a palette, grey or RGB picture, are drawn opaque.
    if (result == PICTURE_OK)
        header.unused_transparency = reader.color_type == PNG_COLOR_TYPE_GRAY_ALPHA ||
                                     png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
    close_png(reader);
    if (result != PICTURE_OK) return result;
    header.width = int32_t(reader.width);
    header.height = int32_t(reader.height);
    return PICTURE_OK;
}

int read_png(Picture& picture, const char* file_name) {
    PngReader reader;
    reader.file = open_magazine_file(file_name);
    if (!reader.file) return PICTURE_CANNOT_OPEN;
    int result = decode_png(reader, picture);
    close_png(reader);
    if (result != PICTURE_OK) picture.release();
    picture.has_alpha = result == PICTURE_OK && reader.color_type == PNG_COLOR_TYPE_RGB_ALPHA;
    return result;
}
