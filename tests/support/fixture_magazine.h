// A small complete magazine for the tests of the reader and the preview
// tool: a 64 x 48 skin with a 256-cell font, a pointer and one button, and a
// data directory with two pages.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

constexpr int FIXTURE_WIDTH = 64;
constexpr int FIXTURE_HEIGHT = 48;

// Writes zinbrel.ini (skin size, windowed, no effects off, "fixture.skn",
// "data"), skins/ and data/ into the directory.
void write_fixture_magazine(const TempDir& dir);
