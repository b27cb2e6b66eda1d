// Picture fixture writers for the tests: TGA by hand, PNG through libpng,
// JPEG through libjpeg.
#include "tests/support/fixture_writers.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

// TGA header words are little-endian, so the low byte goes first: 320 (0x0140) is written as 40
// 01.
void put_u16(FixtureBytes& out, uint16_t v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

// Samples per pixel; grey and palette pictures fall to the default of one.
int png_channels(int color_type) {
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

// libpng forbids an error handler to return, so this one jumps back to the setjmp in
// encode_fixture_png.
[[noreturn]] void fixture_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void fixture_png_warning(png_structp, png_const_charp) {}

// write_png_file owns this and passes it by reference, so the handles are still there to release
// after a jump out of encode_fixture_png.
struct FixturePng {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    std::vector<png_color> colors;  // kept here: a jump back skips destructors
};

bool encode_fixture_png(FixturePng& w, int color_type, int bit_depth, uint32_t width,
                        uint32_t height, const FixtureBytes& rows, const FixtureBytes& palette_alpha) {
    // A libpng error in the calls below lands here a second time with a nonzero value and becomes
    // false. Keep objects with destructors out of this function, since the jump would skip them.
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, w.file);
    png_set_IHDR(w.png, w.info, width, height, bit_depth, color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!w.colors.empty()) png_set_PLTE(w.png, w.info, w.colors.data(), int(w.colors.size()));
    // The alpha list may be shorter than the palette; PNG treats the entries left over as opaque.
    if (!palette_alpha.empty())
        png_set_tRNS(w.png, w.info, palette_alpha.data(), int(palette_alpha.size()), nullptr);
    png_write_info(w.png, w.info);
    // Rounded up to whole bytes, as PNG pads each row: 5 pixels of one 4-bit channel are 20 bits,
    // (20 + 7) / 8 = 3 bytes.
    size_t row_bytes = (size_t(width) * png_channels(color_type) * bit_depth + 7) / 8;
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(w.png, const_cast<png_bytep>(rows.data() + y * row_bytes));
    png_write_end(w.png, nullptr);
    return true;
}

}  // namespace

bool write_file_bytes(const std::string& path, const FixtureBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

FixtureBytes read_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return FixtureBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool write_tga_file(const std::string& path, uint8_t image_type, uint8_t depth,
                    uint8_t descriptor, uint16_t width, uint16_t height, const FixtureBytes& pixel_bytes,
                    uint8_t id_length) {
    // The first 8 of the 18 header bytes: ID length, no colour map, image type, and five zero
    // bytes for the absent map's description.
    FixtureBytes out = {id_length, 0, image_type, 0, 0, 0, 0, 0};
    put_u16(out, 0);  // x origin
    put_u16(out, 0);  // y origin
    put_u16(out, width);
    put_u16(out, height);
    out.push_back(depth);
    out.push_back(descriptor);
    out.insert(out.end(), id_length, uint8_t('I'));
    out.insert(out.end(), pixel_bytes.begin(), pixel_bytes.end());
    return write_file_bytes(path, out);
}

bool write_picture_tga(const std::string& path, const Picture& picture) {
    FixtureBytes body;
    size_t count = size_t(picture.width) * size_t(picture.height);
    for (size_t i = 0; i < count; ++i) {
        Pixel p = picture.pixels[i];
        // Lowest byte first, which gives the file's order of blue, green, red, top byte:
        // 0x80FF2010 becomes 10 20 FF 80.
        for (int shift = 0; shift < 32; shift += 8) body.push_back(uint8_t(p >> shift));
    }
    // Descriptor bit 0x20 puts the first row at the top, so the pixels need no flipping.
    return write_tga_file(path, 2, 32, 0x20, uint16_t(picture.width), uint16_t(picture.height),
                          body);
}

bool write_png_file(const std::string& path, int color_type, int bit_depth, uint32_t width,
                    uint32_t height, const FixtureBytes& rows, const FixtureBytes& palette,
                    const FixtureBytes& palette_alpha) {
    size_t row_bytes = (size_t(width) * png_channels(color_type) * bit_depth + 7) / 8;
    // encode_fixture_png reads height rows of this size without a check of its own. Testing before
    // fopen also leaves an existing file untouched when rows are short; surplus bytes are ignored.
    if (rows.size() < row_bytes * height) return false;
    FixturePng w;
    // An incomplete last entry is dropped: 7 bytes give 2 colours.
    for (size_t i = 0; i + 2 < palette.size(); i += 3)
        w.colors.push_back(png_color{palette[i], palette[i + 1], palette[i + 2]});
    w.file = std::fopen(path.c_str(), "wb");
    if (!w.file) return false;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fixture_png_error,
                                    fixture_png_warning);
    bool ok = false;
    if (w.png) w.info = png_create_info_struct(w.png);
    // info stays null when either create call failed, and ok then stays false.
    if (w.info)
        ok = encode_fixture_png(w, color_type, bit_depth, width, height, rows, palette_alpha);
    if (w.png) png_destroy_write_struct(&w.png, w.info ? &w.info : nullptr);
    // fclose stands first so that the file is closed after a failed encode too; it also reports
    // buffered bytes that could not be written.
    return std::fclose(w.file) == 0 && ok;
}

bool write_jpeg_rows(const std::string& path, uint32_t width, uint32_t height, const JpegSettings& settings,
                     const std::function<void(uint32_t y, uint8_t* row)>& fill) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    // Set before jpeg_create_compress, which already reports its errors through it.
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    jpeg_stdio_dest(&encoder, file);
    encoder.image_width = width;
    encoder.image_height = height;
    encoder.input_components = settings.components;
    // Must be known before jpeg_set_defaults, which picks the file's colour space and sampling
    // from it.
    encoder.in_color_space = settings.components == 1 ? JCS_GRAYSCALE : settings.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, settings.quality, TRUE);
    // Overrides the defaults just set, so it has to follow them. Only the first component changes;
    // the two chroma components keep 1 x 1, and grey and CMYK keep their defaults.
    if (settings.components == 3) {
        encoder.comp_info[0].h_samp_factor = settings.h_sampling;
        encoder.comp_info[0].v_samp_factor = settings.v_sampling;
    }
    if (settings.progressive) jpeg_simple_progression(&encoder);
    encoder.restart_in_rows = int(settings.restart_rows);
    jpeg_start_compress(&encoder, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * size_t(settings.components));
    // jpeg_write_scanlines advances next_scanline, so fill sees rows 0 to height - 1 in order, and
    // one row buffer serves them all.
    while (encoder.next_scanline < encoder.image_height) {
        fill(encoder.next_scanline, row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    return std::fclose(file) == 0;
}

namespace {

// Where each scan of a JPEG lies: from its SOS marker to the marker after
// its entropy-coded data (restart markers and stuffed bytes are data).
std::vector<std::pair<size_t, size_t>> jpeg_scans(const FixtureBytes& bytes) {
    std::vector<std::pair<size_t, size_t>> scans;
    // Skips the two-byte SOI marker, which has no length field.
    size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        uint8_t marker = bytes[at + 1];
        if (marker == 0xD9) break;
        // The big-endian length counts its own two bytes but not the marker: a segment at 2 with
        // length 16 ends at 2 + 2 + 16 = 20.
        size_t end = at + 2 + (size_t(bytes[at + 2]) << 8 | bytes[at + 3]);
        if (marker == 0xDA) {
            // The SOS length covers only the scan's header, so its data is walked byte by byte: FF
            // 00 and FF D3 are passed over, FF C4 stops the walk.
            while (end + 1 < bytes.size() &&
                   !(bytes[end] == 0xFF && bytes[end + 1] != 0 && (bytes[end + 1] < 0xD0 || bytes[end + 1] > 0xD7)))
                ++end;
            scans.emplace_back(at, end);
        }
        at = end;
    }
    return scans;
}

}  // namespace

bool write_repeated_scan_jpeg(const std::string& path, uint32_t width, uint32_t height, JpegSettings settings,
                              int repeated, int copies, const std::function<void(uint32_t y, uint8_t* row)>& fill) {
    settings.progressive = true;
    if (!write_jpeg_rows(path, width, height, settings, fill)) return false;
    FixtureBytes bytes = read_file_bytes(path);
    std::vector<std::pair<size_t, size_t>> scans = jpeg_scans(bytes);
    // A refusal here leaves the ordinary progressive file at the path.
    if (repeated < 0 || size_t(repeated) >= scans.size() || copies < 1) return false;
    auto [first, end] = scans[size_t(repeated)];
    FixtureBytes out(bytes.begin(), bytes.begin() + long(first));
    // The count includes the original scan, so copies = 1 reproduces the file. The copies stay
    // together, ahead of any tables that follow, so each decodes with the same Huffman tables.
    for (int k = 0; k < copies; ++k) out.insert(out.end(), bytes.begin() + long(first), bytes.begin() + long(end));
    out.insert(out.end(), bytes.begin() + long(end), bytes.end());
    return write_file_bytes(path, out);
}

bool write_jpeg_file(const std::string& path, uint32_t width, uint32_t height, const FixtureBytes& rgb,
                     int quality, bool progressive) {
    if (rgb.size() < size_t(width) * height * 3) return false;
    JpegSettings settings;
    settings.quality = quality;
    settings.progressive = progressive;
    // Capturing by reference works because write_jpeg_rows calls fill only before it returns.
    return write_jpeg_rows(path, width, height, settings, [&](uint32_t y, uint8_t* row) {
        std::copy_n(rgb.data() + size_t(y) * width * 3, size_t(width) * 3, row);
    });
}
