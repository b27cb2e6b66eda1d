// The one image compare of the golden tests: a frame against a PNG file
// beside the tests.
//
// match_golden compares the colours (RGB) or the target ids (the top byte,
// stored as an 8-bit grey PNG) of a width x height frame with the file at
// `path`. A mismatch names the first differing pixel: its x, y, the expected
// and the actual value. With ZINBREL_UPDATE_GOLDEN=1 in the environment the
// file is written from the frame instead and the compare succeeds; look at
// the new file before keeping it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/pixel.h"

enum GoldenChannels {
    GOLDEN_RGB = 0,         // the low 24 bits, as an RGB PNG
    GOLDEN_TARGET_IDS = 1,  // the top byte, as a grey PNG
};

// The path of a golden file of the source tree: ZINBREL_SOURCE_DIR/tests/<relative>.
std::string golden_path(const std::string& relative);

::testing::AssertionResult match_golden(const std::string& path, const Pixel* pixels, int32_t width,
                                        int32_t height, GoldenChannels channels = GOLDEN_RGB);
