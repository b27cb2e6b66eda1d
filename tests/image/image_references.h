// The picture decoder and scaler as they were before their fast versions,
// kept as references: the fast JPEG reader must give every pixel of
// reference_read_jpeg, and scale_picture every pixel of
// reference_scale_picture.
#pragma once

#include <cstdint>

#include "base/pixel.h"

// libjpeg decoding to RGB scanlines one row at a time, each packed as
// 0x00RRGGBB. Returns load_picture's results (0, 1, 20, 21).
int reference_read_jpeg(Picture& picture, const char* file_name);

// The one-dimensional passes, the vertical one walking the columns of the
// picture: scale_width(w) then scale_height(h), as scale_picture.
void reference_scale_picture(Picture& picture, int32_t w, int32_t h);
void reference_scale_width(Picture& picture, int32_t n);
void reference_scale_height(Picture& picture, int32_t n);
