// Fuzz target: scale_picture on a picture from the input, to a size from the
// input. Input: source width and height (one byte each, 0 to 64), the new
// width and height (two little-endian signed bytes each, taken modulo 257 so
// that negative sizes are tried; byte 8 bit 0 asks for a width beyond the
// picture bound instead), then the source pixels, four bytes each, missing
// ones 0. Bytes 6 and 7 place a rectangle in the result: the low and high
// four bits of byte 6 its left edge and width, of byte 7 its top and height,
// each in sixteenths of the result's size (so it may reach past it).
//
// Each channel of the result must lie between the smallest source value of
// that channel less two and the largest (each of the two passes truncates:
// 215 and 215 interpolated in single precision can give 214.99998, so 214),
// and the result must have the size asked for (empty for a refused size).
// scale_picture_part of the rectangle must give exactly the result's pixels
// inside it (nothing for a refused size).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/image.h"

namespace {

constexpr size_t HEAD_BYTES = 9;

int32_t signed_size(const uint8_t* p) { return int32_t(int16_t(uint16_t(p[0] | p[1] << 8))) % 257; }

void check_channels(const Picture& from, const Picture& to, int32_t count) {
    for (int shift = 0; shift < 32; shift += 8) {
        int32_t low = 255, high = 0;
        for (int32_t k = 0; k < count; ++k) {
            int32_t v = int32_t(from.pixels[k] >> shift & 0xFF);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        for (int64_t k = 0; k < int64_t(to.width) * to.height; ++k) {
            int32_t v = int32_t(to.pixels[k] >> shift & 0xFF);
            if (v < low - 2 || v > high) std::abort();
        }
    }
}

// The rectangle of bytes 6 and 7 in a result of w x h.
ScreenRect part_of(const uint8_t* data, int32_t w, int32_t h) {
    int32_t x1 = (data[6] & 15) * w / 16, y1 = (data[7] & 15) * h / 16;
    return {x1, y1, x1 + (data[6] >> 4) * w / 16, y1 + (data[7] >> 4) * h / 16};
}

void check_part(const Picture& source, const Picture& whole, int32_t w, int32_t h, const ScreenRect& r) {
    Picture part;
    scale_picture_part(source, w, h, r, part);
    if (whole.empty() || whole.width == 0 || whole.height == 0) {
        if (!part.empty()) std::abort();
        return;
    }
    int32_t x2 = std::min(r.x2, whole.width - 1), y2 = std::min(r.y2, whole.height - 1);
    if (part.empty() || part.width != x2 - r.x1 + 1 || part.height != y2 - r.y1 + 1) std::abort();
    for (int32_t y = r.y1; y <= y2; ++y)
        for (int32_t x = r.x1; x <= x2; ++x)
            if (part.pixels[size_t(y - r.y1) * size_t(part.width) + size_t(x - r.x1)] !=
                whole.pixels[size_t(y) * size_t(whole.width) + size_t(x)])
                std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEAD_BYTES) return 0;
    int32_t width = data[0] % 65, height = data[1] % 65;
    int32_t new_width = (data[8] & 1) ? int32_t(PICTURE_MAX_PIXELS) + 1 : signed_size(data + 2);
    int32_t new_height = signed_size(data + 4);
    Picture source, picture;
    for (Picture* p : {&source, &picture}) {
        p->allocate(width, height);
        p->width = width;
        p->height = height;
        std::memset(p->pixels, 0, size_t(width) * size_t(height) * sizeof(Pixel));
        std::memcpy(p->pixels, data + HEAD_BYTES,
                    std::min(size - HEAD_BYTES, size_t(width) * size_t(height) * sizeof(Pixel)));
    }
    scale_picture(picture, new_width, new_height);
    bool refused = new_width < 0 || new_height < 0 || !picture_size_ok(new_width, height) ||
                   !picture_size_ok(new_width, new_height);
    if (refused) {
        if (!picture.empty()) std::abort();
        check_part(source, picture, new_width, new_height, {0, 0, 3, 3});
        return 0;
    }
    if (width > 0 && height > 0) check_part(source, picture, new_width, new_height,
                                            part_of(data, new_width, new_height));
    if (picture.empty() || picture.width != new_width || picture.height != new_height) std::abort();
    if (width > 0 && height > 0) check_channels(source, picture, width * height);
    return 0;
}
