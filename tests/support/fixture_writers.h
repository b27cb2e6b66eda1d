// Writers for picture fixtures: TGA, PNG and JPEG files made byte by byte so
// tests control every header field, plus whole-file byte helpers.
//
// All writers return true when the file was written completely.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/pixel.h"

using FixtureBytes = std::vector<uint8_t>;

// An 18-byte TGA header followed by id_length bytes of image ID (filled with
// 'I') and then `pixel_bytes` exactly as given (so a test can write a short
// or malformed body). Width and height are stored as 16-bit values.
bool write_tga_file(const std::string& path, uint8_t image_type, uint8_t depth,
                    uint8_t descriptor, uint16_t width, uint16_t height, const FixtureBytes& pixel_bytes,
                    uint8_t id_length = 0);

// A 32-bit, type 2, top-to-bottom TGA of a picture (blue, green, red, top
// byte per pixel).
bool write_picture_tga(const std::string& path, const Picture& picture);

// A PNG of any colour type (PNG_COLOR_TYPE_*) and bit depth. `rows` holds
// the rows one after the other exactly as a PNG stores them before
// filtering: each row ceil(width * channels * bit_depth / 8) bytes, 16-bit
// samples big-endian, samples below 8 bits packed from the high bit.
// For colour type 3, `palette` holds 3 bytes (R, G, B) per entry and
// `palette_alpha` the optional tRNS alpha per entry.
bool write_png_file(const std::string& path, int color_type, int bit_depth, uint32_t width,
                    uint32_t height, const FixtureBytes& rows, const FixtureBytes& palette = {},
                    const FixtureBytes& palette_alpha = {});

// How a JPEG is encoded: `components` 1 (grey), 3 (R, G, B) or 4 (C, M, Y,
// K); for colour,
// the first component's sampling factors (2 2 = 4:2:0, 2 1 = 4:2:2,
// 1 1 = 4:4:4); quality 1..100; libjpeg's standard progressive scans; a
// restart marker every `restart_rows` rows of blocks (0: none).
struct JpegSettings {
    int components = 3;
    int h_sampling = 2;
    int v_sampling = 2;
    int quality = 90;
    bool progressive = false;
    unsigned restart_rows = 0;
};

// A JPEG encoded a row at a time, so that no writer holds the picture:
// `fill(y, row)` fills row y, width * components bytes, before it is encoded.
bool write_jpeg_rows(const std::string& path, uint32_t width, uint32_t height, const JpegSettings& settings,
                     const std::function<void(uint32_t y, uint8_t* row)>& fill);

// A progressive JPEG (libjpeg's standard scans, `settings.progressive`
// ignored) in which scan `repeated` (0: the first) is written `copies` times
// in a row, as a decoder's worst case: every copy decodes the same
// coefficients again. libjpeg's own writer refuses such a scan script, so the
// file is written as usual and its scan copied in.
bool write_repeated_scan_jpeg(const std::string& path, uint32_t width, uint32_t height, JpegSettings settings,
                              int repeated, int copies, const std::function<void(uint32_t y, uint8_t* row)>& fill);

// A baseline JPEG from width * height * 3 bytes R, G, B; quality 1..100.
// With `progressive`, libjpeg's standard progressive scans (4:2:0 colour).
bool write_jpeg_file(const std::string& path, uint32_t width, uint32_t height, const FixtureBytes& rgb,
                     int quality = 90, bool progressive = false);

// The whole file ("" bytes when it cannot be read), and a whole-file write.
FixtureBytes read_file_bytes(const std::string& path);
bool write_file_bytes(const std::string& path, const FixtureBytes& bytes);
