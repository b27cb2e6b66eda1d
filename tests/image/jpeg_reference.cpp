// The JPEG reader as it decoded before it wrote straight into the Picture:
// RGB scanlines one at a time into a row buffer, each pixel packed as
// 0x00RRGGBB. A damaged file jumps back to the return point and gives
// PICTURE_JPEG_ERROR, as in the reader.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "image/image.h"
#include "platform/files.h"
#include "tests/image/image_references.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Error manager
// ---------------------------------------------------------------------------

// Everything the reader holds while libjpeg runs. It lives in read_jpeg's
// frame, not in the frame that calls setjmp, so nothing in it is lost by the
// jump back.
struct JpegReader {
    jpeg_error_mgr errors;  // first member: libjpeg hands back its address
    std::jmp_buf return_point;
    jpeg_decompress_struct decoder;
    FILE* file = nullptr;
    unsigned char* row = nullptr;
};

[[noreturn]] void jump_to_return_point(j_common_ptr info) {
    JpegReader* reader = reinterpret_cast<JpegReader*>(info->err);
    std::longjmp(reader->return_point, 1);
}

void ignore_message(j_common_ptr, int) {}
void ignore_output(j_common_ptr) {}

// ---------------------------------------------------------------------------
// 2. Decoding
// ---------------------------------------------------------------------------

// Copies one RGB scanline into picture row y as 0x00RRGGBB.
void store_jpeg_row(const unsigned char* rgb, Picture& picture, int32_t y) {
    Pixel* out = picture.pixels + size_t(y) * size_t(picture.width);
    for (int32_t x = 0; x < picture.width; ++x) {
        const unsigned char* c = rgb + size_t(x) * 3;
        out[x] = (Pixel(c[0]) << 16) | (Pixel(c[1]) << 8) | Pixel(c[2]);
    }
}

// Reads header and pixels; any libjpeg error lands back here. Returns a
// result code; the picture holds pixels only on success.
int decode_jpeg(JpegReader& reader, Picture& picture) {
    if (setjmp(reader.return_point)) {
        picture.release();
        return PICTURE_JPEG_ERROR;
    }
    jpeg_decompress_struct& decoder = reader.decoder;
    jpeg_create_decompress(&decoder);
    jpeg_stdio_src(&decoder, reader.file);
    jpeg_read_header(&decoder, TRUE);
    if (!picture_size_ok(decoder.image_width, decoder.image_height)) return PICTURE_TOO_LARGE;
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder);
    if (decoder.output_components != 3 ||
        !picture_size_ok(decoder.output_width, decoder.output_height))
        return PICTURE_JPEG_ERROR;
    picture.allocate(int32_t(decoder.output_width), int32_t(decoder.output_height));
    picture.width = int32_t(decoder.output_width);
    picture.height = int32_t(decoder.output_height);
    reader.row = static_cast<unsigned char*>(std::malloc(size_t(picture.width) * 3 + 1));
    if (!reader.row) std::exit(1);
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW rows[1] = {reader.row};
        jpeg_read_scanlines(&decoder, rows, 1);
        store_jpeg_row(reader.row, picture, int32_t(decoder.output_scanline) - 1);
    }
    jpeg_finish_decompress(&decoder);
    return PICTURE_OK;
}

}  // namespace

int reference_read_jpeg(Picture& picture, const char* file_name) {
    JpegReader reader{};  // zeroed, so destroying a decoder never created is harmless
    reader.decoder.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = jump_to_return_point;
    reader.errors.emit_message = ignore_message;
    reader.errors.output_message = ignore_output;
    reader.file = open_magazine_file(file_name);
    if (!reader.file) return PICTURE_CANNOT_OPEN;
    int result = decode_jpeg(reader, picture);
    jpeg_destroy_decompress(&reader.decoder);
    std::fclose(reader.file);
    std::free(reader.row);
    if (result != PICTURE_OK) picture.release();
    picture.has_alpha = false;
    return result;
}
