// Helpers shared by the skin tests: a skin file from text, and 32-bit
// pointer pictures from pixel lists.
#pragma once

#include <string>
#include <vector>

#include "skin/skin.h"
#include "tests/support/fixture_writers.h"
#include "tests/support/temp_dir.h"

// Writes `text` as dir/name and reads it with read_skin; the base directory
// is dir, so play-list modules come from dir/skins.
inline int read_skin_text(const TempDir& dir, const std::string& text, Skin& skin, PointerSet& pointers,
                          bool play_all_modules = false, const std::string& name = "test.skn") {
    dir.write(name, text);
    return read_skin(skin, pointers, dir.file(name), play_all_modules, dir.path());
}

// A top-to-bottom 32-bit TGA of width x height pixels given row by row.
inline bool write_pointer_tga(const std::string& path, uint16_t width, uint16_t height,
                              const std::vector<Pixel>& pixels) {
    FixtureBytes body;
    for (Pixel p : pixels)
        for (int shift = 0; shift < 32; shift += 8) body.push_back(uint8_t(p >> shift));
    return write_tga_file(path, 2, 32, 0x20, width, height, body);
}
