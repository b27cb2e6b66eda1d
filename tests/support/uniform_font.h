// A font built in memory for benchmarks and fuzz targets: 256 cells of equal
// width, each followed by one separating column, every glyph pixel at full
// coverage.
#pragma once

#include <cstdint>

#include "render/screen.h"

void build_uniform_font(Font& font, int32_t cell_width, int32_t height);
