// Writing the demo's picture files: PNG (grey, RGB, RGBA), JPEG and 32-bit
// uncompressed TGA, straight from a Canvas. Each returns 0 or 1 on failure.
#pragma once

#include <string>

#include "tools/demo_generator/canvas.h"

// RGB colour type 2: every reader sees top byte 0.
int write_png_rgb(const std::string& path, const Canvas& canvas);
// RGBA colour type 6: the canvas's top byte becomes the alpha channel.
int write_png_rgba(const std::string& path, const Canvas& canvas);
// Grey colour type 0 from the blue channel.
int write_png_grey(const std::string& path, const Canvas& canvas);
int write_jpeg(const std::string& path, const Canvas& canvas, int quality);
// Type 2, 32 bits, rows stored top to bottom (descriptor bit 5), 8 alpha bits.
int write_tga32(const std::string& path, const Canvas& canvas);
