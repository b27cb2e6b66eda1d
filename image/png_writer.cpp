// PNG writers for whole pixel arrays: the colours as RGB, the top bytes as
// grey (the target ids of a frame), or all four bytes as RGBA.
//
// libpng writes small pictures. Larger ones, a frame or a page, are written
// here to the very same bytes: the same Sub filter, zlib's deflate with the
// level, window, memory and strategy libpng gives it, the stream cut into
// IDAT chunks of libpng's buffer size. What libpng adds around zlib (a copy
// of every row, its filter pass, zlib's own running checksum) is done here in
// one pass over the row, the checksum in blocks the compiler vectorises.
//
// Contents
//   1. Row layouts
//   2. Writing through libpng
//   3. Writing large pictures
//   4. The three writers
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <png.h>
#include <zlib.h>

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
// 2. Writing through libpng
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

int write_png_with_libpng(FILE* file, const Pixel* pixels, int32_t width, int32_t height, PngLayout layout) {
    PngWriter writer;
    writer.file = file;
    int result = 1;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_on_write_error,
                                         ignore_write_warning);
    if (writer.png) writer.info = png_create_info_struct(writer.png);
    if (writer.info) result = encode_png(writer, pixels, width, height, layout);
    if (writer.png) png_destroy_write_struct(&writer.png, writer.info ? &writer.info : nullptr);
    std::free(writer.row);
    return result;
}

// ---------------------------------------------------------------------------
// 3. Writing large pictures
// ---------------------------------------------------------------------------

// libpng shrinks zlib's window (and the stream's header says so) for image
// data of at most this many bytes, filter bytes included; above it the
// window is zlib's largest.
constexpr uint64_t LIBPNG_SMALL_IMAGE_BYTES = 16384;
constexpr int ZLIB_WINDOW_BITS = 15;
constexpr int ZLIB_MEMORY_LEVEL = 8;
// libpng gives deflate Z_FILTERED whenever rows are filtered.
constexpr int ZLIB_STRATEGY = Z_FILTERED;
// libpng's compression buffer: every IDAT chunk but the last is this long.
constexpr size_t IDAT_BYTES = 8192;
// The zlib stream's header for a 32 KiB window and the fastest level.
constexpr uint8_t ZLIB_HEADER[2] = {0x78, 0x01};
constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t ADLER_MODULUS = 65521;
// Bytes summed before the checksum's sums are reduced: the weighted sum of a
// block stays below 2^32 (255 * 4096 * 4097 / 2).
constexpr size_t ADLER_BLOCK = 4096;

uint64_t image_data_bytes(int32_t width, int32_t height, PngLayout layout) {
    return (uint64_t(width) * layout_bytes(layout) + 1) * uint64_t(height);
}

void put_u32(uint8_t* out, uint32_t v) {
    out[0] = uint8_t(v >> 24);
    out[1] = uint8_t(v >> 16);
    out[2] = uint8_t(v >> 8);
    out[3] = uint8_t(v);
}

// The zlib stream's Adler-32 over `data`: per block the plain sum and the
// sum weighted by each byte's distance from the block's end, which add up
// in any order, so the loop vectorises.
uint32_t adler32_blocks(uint32_t adler, const uint8_t* data, size_t count) {
    uint64_t a = adler & 0xFFFFu, b = adler >> 16;
    while (count > 0) {
        size_t n = count < ADLER_BLOCK ? count : ADLER_BLOCK;
        uint32_t sum = 0, weighted = 0;
        for (size_t i = 0; i < n; ++i) {
            sum += data[i];
            weighted += uint32_t(n - i) * data[i];
        }
        b = (b + a * n + weighted) % ADLER_MODULUS;
        a = (a + sum) % ADLER_MODULUS;
        data += n;
        count -= n;
    }
    return uint32_t(b << 16 | a);
}

// Writes one chunk: length, type, data, and the CRC of type and data.
bool write_chunk(FILE* file, const char type[4], const uint8_t* data, size_t count) {
    uint8_t head[8];
    put_u32(head, uint32_t(count));
    for (int i = 0; i < 4; ++i) head[4 + i] = uint8_t(type[i]);
    uLong crc = crc32(crc32(0, nullptr, 0), head + 4, 4);
    if (count > 0) crc = crc32(crc, data, uInt(count));
    uint8_t tail[4];
    put_u32(tail, uint32_t(crc));
    return std::fwrite(head, 1, 8, file) == 8 && (count == 0 || std::fwrite(data, 1, count, file) == count) &&
           std::fwrite(tail, 1, 4, file) == 4;
}

// The zlib stream as it leaves deflate, gathered into IDAT chunks.
struct IdatSink {
    FILE* file = nullptr;
    std::array<uint8_t, IDAT_BYTES> buffer{};
    size_t used = 0;
    bool ok = true;

    void add(const uint8_t* data, size_t count) {
        while (count > 0 && ok) {
            size_t n = std::min(count, IDAT_BYTES - used);
            std::copy(data, data + n, buffer.data() + used);
            used += n;
            data += n;
            count -= n;
            if (used == IDAT_BYTES) flush();
        }
    }
    void flush() {
        if (used > 0 && ok) ok = write_chunk(file, "IDAT", buffer.data(), used);
        used = 0;
    }
};

// One stored row: the Sub filter's type byte, then each byte less the byte
// of the same channel one pixel to the left.
void filter_row_sub(const Pixel* pixels, size_t count, PngLayout layout, uint8_t* packed, uint8_t* out) {
    pack_row(pixels, count, layout, packed);
    size_t bytes = count * layout_bytes(layout), step = layout_bytes(layout);
    out[0] = PNG_FILTER_VALUE_SUB;
    for (size_t i = 0; i < step && i < bytes; ++i) out[1 + i] = packed[i];
    for (size_t i = step; i < bytes; ++i) out[1 + i] = uint8_t(packed[i] - packed[i - step]);
}

// Deflates what is in the stream's input into the sink; false on a zlib
// failure.
bool deflate_into(z_stream& stream, IdatSink& sink, int flush) {
    std::array<uint8_t, IDAT_BYTES> out;
    int status = Z_OK;
    do {
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        status = deflate(&stream, flush);
        if (status == Z_STREAM_ERROR || (flush == Z_FINISH && status == Z_BUF_ERROR)) return false;
        sink.add(out.data(), out.size() - stream.avail_out);
    } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    return sink.ok;
}

bool write_image_data(FILE* file, const Pixel* pixels, int32_t width, int32_t height, PngLayout layout) {
    z_stream stream{};
    if (deflateInit2(&stream, PNG_WRITE_COMPRESSION_LEVEL, Z_DEFLATED, -ZLIB_WINDOW_BITS, ZLIB_MEMORY_LEVEL,
                     ZLIB_STRATEGY) != Z_OK)
        return false;
    IdatSink sink;
    sink.file = file;
    sink.add(ZLIB_HEADER, sizeof ZLIB_HEADER);
    size_t row_bytes = size_t(width) * layout_bytes(layout) + 1;
    std::vector<uint8_t> packed(row_bytes), row(row_bytes);
    uint32_t adler = 1;
    bool ok = true;
    for (int32_t y = 0; y < height && ok; ++y) {
        filter_row_sub(pixels + size_t(y) * size_t(width), size_t(width), layout, packed.data(), row.data());
        adler = adler32_blocks(adler, row.data(), row_bytes);
        stream.next_in = row.data();
        stream.avail_in = uInt(row_bytes);
        ok = deflate_into(stream, sink, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
    }
    deflateEnd(&stream);
    if (!ok) return false;
    uint8_t trailer[4];
    put_u32(trailer, adler);
    sink.add(trailer, sizeof trailer);
    sink.flush();
    return sink.ok;
}

int write_large_png(FILE* file, const Pixel* pixels, int32_t width, int32_t height, PngLayout layout) {
    uint8_t header[13];
    put_u32(header, uint32_t(width));
    put_u32(header + 4, uint32_t(height));
    header[8] = 8;
    header[9] = uint8_t(layout_color_type(layout));
    header[10] = PNG_COMPRESSION_TYPE_BASE;
    header[11] = PNG_FILTER_TYPE_BASE;
    header[12] = PNG_INTERLACE_NONE;
    bool ok = std::fwrite(PNG_SIGNATURE, 1, sizeof PNG_SIGNATURE, file) == sizeof PNG_SIGNATURE &&
              write_chunk(file, "IHDR", header, sizeof header) &&
              write_image_data(file, pixels, width, height, layout) && write_chunk(file, "IEND", nullptr, 0);
    return ok ? 0 : 1;
}

// Large, more than one pixel wide (libpng leaves a column of single pixels
// unfiltered), and within the sizes libpng accepts: a picture wider or
// taller than its limits goes to libpng, which refuses it as before.
bool large_and_plain(int32_t width, int32_t height, PngLayout layout) {
    uint64_t bytes = image_data_bytes(width, height, layout);
    return bytes > LIBPNG_SMALL_IMAGE_BYTES && width > 1 && uint64_t(width) * layout_bytes(layout) + 1 < (uint64_t(1) << 31) &&
           uint64_t(width) <= PNG_USER_WIDTH_MAX && uint64_t(height) <= PNG_USER_HEIGHT_MAX;
}

int write_png(const char* file_name, const Pixel* pixels, int32_t width, int32_t height,
              PngLayout layout) {
    if (!pixels || !file_name || width <= 0 || height <= 0) return 1;
    FILE* file = std::fopen(file_name, "wb");
    if (!file) return 1;
    int result = large_and_plain(width, height, layout) ? write_large_png(file, pixels, width, height, layout)
                                                        : write_png_with_libpng(file, pixels, width, height, layout);
    if (std::fclose(file) != 0) result = 1;
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. The three writers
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
