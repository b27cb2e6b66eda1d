// scale_picture's arithmetic written plainly, both passes walking rows: the
// tests hold scale_picture to it pixel for pixel, and the picture benchmark
// measures scale_picture against it.
#pragma once

#include <cstdint>

#include "base/pixel.h"

// The one-dimensional passes: scale_width(w) then scale_height(h), as
// scale_picture.
void reference_scale_picture(Picture& picture, int32_t w, int32_t h);
void reference_scale_width(Picture& picture, int32_t n);
void reference_scale_height(Picture& picture, int32_t n);
