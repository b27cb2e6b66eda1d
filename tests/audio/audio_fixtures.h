// Fixtures of the audio tests: modules composed with the module writer and a
// CUE/BIN image of an audio CD with two tracks of known tones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/module_writer.h"

// One pattern, looped for ever by the player: a square-wave tone starting on
// row 0 of channel 0 (a looping sample, so it never falls silent).
Song tone_song();
// tone_song written as MOD; false when the writer failed.
bool write_tone_module(const std::string& path);

// The CD image: track 1 lasts CD_TRACK1_SECTORS, track 2 CD_TRACK2_SECTORS.
constexpr int CD_TRACK1_SECTORS = 75;  // one second
constexpr int CD_TRACK2_SECTORS = 150;
constexpr int CD_FRAMES_PER_SECTOR = 588;
// Sample `channel` (0 left, 1 right) of frame `frame` of a track: square
// waves of different period and level, never 0.
int16_t cd_tone_sample(int track, size_t frame, int channel);
// Writes directory + "/disc.bin" and "/disc.cue" and returns the CUE path.
// With `second_is_data` the second track is a MODE1 data track.
std::string write_cd_image(const std::string& directory, bool second_is_data = false);
