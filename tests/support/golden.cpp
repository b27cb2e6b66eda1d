// The golden-image compare: reads and writes golden PNGs with libpng's
// simplified interface and reports the first differing pixel.
#include "tests/support/golden.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Compares a rendered frame with a stored PNG, or replaces the PNG when the environment asks for
// it. match_golden first flattens the chosen channels of the frame into packed 8-bit samples. In
// update mode those samples are written and nothing is compared. Otherwise the file is decoded
// into the same layout, the sizes are checked, and the samples are compared pixel by pixel up to
// the first difference.
bool update_requested() {
    const char* value = std::getenv("ZINBREL_UPDATE_GOLDEN");
    // Only the exact text 1 counts; an unset variable, 0 or true leaves the compare on.
    return value && std::strcmp(value, "1") == 0;
}

int bytes_per_pixel(GoldenChannels channels) { return channels == GOLDEN_RGB ? 3 : 1; }

// The frame's channels as PNG samples, row by row.
std::vector<uint8_t> frame_samples(const Pixel* pixels, int32_t width, int32_t height, GoldenChannels channels) {
    std::vector<uint8_t> out;
    out.reserve(size_t(width) * size_t(height) * size_t(bytes_per_pixel(channels)));
    // Widened before multiplying, so the pixel count is not limited to 32 bits.
    for (int64_t i = 0; i < int64_t(width) * height; ++i) {
        Pixel p = pixels[i];
        if (channels == GOLDEN_RGB) {
            out.push_back(uint8_t(p >> 16));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p));
        } else {
            out.push_back(uint8_t(p >> 24));
        }
    }
    return out;
}

// Takes a pixel index, not a byte index: RGB pixel 10 is read from bytes 30 to 32. Bytes 12 34 56
// join to 0x123456, the same form as the low 24 bits of a Pixel, so the values in a failure
// message can be matched to the frame.
uint32_t sample_at(const std::vector<uint8_t>& samples, size_t index, GoldenChannels channels) {
    if (channels != GOLDEN_RGB) return samples[index];
    size_t i = index * 3;
    return (uint32_t(samples[i]) << 16) | (uint32_t(samples[i + 1]) << 8) | samples[i + 2];
}

bool write_golden(const std::string& path, const std::vector<uint8_t>& samples, int32_t width, int32_t height,
                  GoldenChannels channels) {
    png_image image;
    // libpng's simplified interface expects a zeroed structure with its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = channels == GOLDEN_RGB ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    // A row stride of 0 means tightly packed rows, which is how frame_samples lays them out.
    return png_image_write_to_file(&image, path.c_str(), 0, samples.data(), 0, nullptr) != 0;
}

bool read_golden(const std::string& path, std::vector<uint8_t>& samples, int32_t& width, int32_t& height,
                 GoldenChannels channels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. libpng then converts to this format: a 64 x 48 image
    // needs 9216 bytes as RGB and 3072 as grey.
    image.format = channels == GOLDEN_RGB ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    samples.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = int32_t(image.width);
    height = int32_t(image.height);
    return true;
}

}  // namespace

std::string golden_path(const std::string& relative) {
    return std::string(ZINBREL_SOURCE_DIR) + "/tests/" + relative;
}

::testing::AssertionResult match_golden(const std::string& path, const Pixel* pixels, int32_t width,
                                        int32_t height, GoldenChannels channels) {
    std::vector<uint8_t> actual = frame_samples(pixels, width, height, channels);
    // Returns before any reading, so a golden that does not exist yet can be created.
    if (update_requested()) {
        if (!write_golden(path, actual, width, height, channels)) {
            return ::testing::AssertionFailure() << "cannot write golden file " << path;
        }
        return ::testing::AssertionSuccess() << "golden file written: " << path;
    }

    std::vector<uint8_t> expected;
    int32_t golden_width = 0;
    int32_t golden_height = 0;
    if (!read_golden(path, expected, golden_width, golden_height, channels)) {
        return ::testing::AssertionFailure()
               << "cannot read golden file " << path << " (run with ZINBREL_UPDATE_GOLDEN=1 to create it)";
    }
    // Must precede the loop, which indexes both buffers by the frame's size. It also tells 64 x 48
    // from 48 x 64, whose pixel counts are equal.
    if (golden_width != width || golden_height != height) {
        return ::testing::AssertionFailure() << path << ": golden is " << golden_width << " x " << golden_height
                                             << ", frame is " << width << " x " << height;
    }
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        uint32_t e = sample_at(expected, i, channels);
        uint32_t a = sample_at(actual, i, channels);
        if (e != a) {
            char text[160];
            // Row-major order turns the index back into a position: index 130 at width 64 is (2,
            // 2).
            std::snprintf(text, sizeof text, "first differing pixel (%d, %d): expected 0x%06X, actual 0x%06X",
                          int(i % size_t(width)), int(i / size_t(width)), e, a);
            return ::testing::AssertionFailure() << path << ": " << text;
        }
    }
    return ::testing::AssertionSuccess();
}
