// Fixtures of the audio tests: tone modules and a two-track CD image.
#include "tests/audio/audio_fixtures.h"

#include <cstdio>
#include <vector>

// Composes a one-pattern Song for the module tests and, for the CD tests, a raw 16-bit stereo
// image with its cue sheet. cd_tone_sample is the one definition of the CD tones: put_track writes
// its values into the image and the CD tests compare the mixer's output with it, so a change there
// moves both sides together. write_cd_image lays the tracks end to end, and the cue sheet's index
// of track 2 has to agree with the length of track 1.
Song tone_song() {
    Song song;
    song.title = "test tone";
    // 64 samples at a period of 32 hold two whole waves, so the loop joins without a break.
    song.samples[0] = make_looped_sample("square", synth_square(64, 32, 100), 64);
    song.patterns.resize(1);
    song.patterns[0].cells[0][0] = ModuleCell{module_note(2, 0), 0, 1, 0, 0};
    song.orders = {0};
    return song;
}

bool write_tone_module(const std::string& path) { return write_mod_file(tone_song(), path) == MODULE_WRITE_OK; }

int16_t cd_tone_sample(int track, size_t frame, int channel) {
    // Track 1 gives 6000 on the left for frames 0 to 49 and -6000 for 50 to 99. Both track lengths
    // are whole numbers of periods (44100 / 100, 88200 / 40), so a looped track keeps its wave.
    size_t period = track == 1 ? 100 : 40;
    int16_t level = static_cast<int16_t>(track == 1 ? 6000 : 12000);
    int16_t value = (frame % period) < period / 2 ? level : static_cast<int16_t>(-level);
    return channel == 0 ? value : static_cast<int16_t>(-value);
}

namespace {

void put_track(std::vector<uint8_t>& bin, int track, int sectors) {
    for (size_t frame = 0; frame < size_t(sectors) * CD_FRAMES_PER_SECTOR; ++frame) {
        for (int channel = 0; channel < 2; ++channel) {
            // Going through uint16_t keeps the two's-complement bits: -6000 becomes 0xE890, stored
            // as 90 E8.
            uint16_t value = static_cast<uint16_t>(cd_tone_sample(track, frame, channel));
            bin.push_back(static_cast<uint8_t>(value));  // little-endian, as on a disc
            bin.push_back(static_cast<uint8_t>(value >> 8));
        }
    }
}

bool write_file(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    // The file is closed even after a short write, and a failed close counts because buffered
    // bytes may only reach the disk then.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

std::string write_cd_image(const std::string& directory, bool second_is_data) {
    std::vector<uint8_t> bin;
    // Each call counts its frames from 0, so both tracks begin at the start of their wave.
    put_track(bin, 1, CD_TRACK1_SECTORS);
    put_track(bin, 2, CD_TRACK2_SECTORS);
    write_file(directory + "/disc.bin", bin.data(), bin.size());
    std::string cue = "FILE \"disc.bin\" BINARY\n"
                      "  TRACK 01 AUDIO\n"
                      "    INDEX 01 00:00:00\n";
    // Only the declared type changes; the bytes of track 2 are the same tone either way.
    cue += second_is_data ? "  TRACK 02 MODE1/2352\n" : "  TRACK 02 AUDIO\n";
    cue += "    INDEX 01 00:01:00\n";  // 75 sectors in
    std::string path = directory + "/disc.cue";
    write_file(path, cue.data(), cue.size());
    return path;
}
