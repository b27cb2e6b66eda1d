// MO3 files whose samples need MP3 or Vorbis, which the web reader lacks.
#include "audio/module_codecs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An MPEG-1 layer III frame header of 128 kbit/s at 44100 Hz without
// padding, then the rest of its 417 bytes.
std::string mp3_frame() {
    // The length 4 is passed because the last header byte is NUL, which would otherwise end the
    // string early. The frame size follows from the bit rate: 144 x 128000 / 44100 = 417.96, cut
    // to 417.
    std::string frame("\xFF\xFB\x90\x00", 4);
    frame.resize(417, '\x55');
    return frame;
}

// The body starts at offset 44, after 4 signature bytes and 40 filler bytes.
std::string mo3(const std::string& body) { return std::string("MO3\x05", 4) + std::string(40, '\x11') + body; }

struct Case {
    const char* what;
    std::string bytes;
    bool coded;
};

TEST(ModuleCodecs, FindsMp3AndVorbisSamplesInMo3FilesOnly) {
    const std::string frames = mp3_frame() + mp3_frame() + mp3_frame();
    // The layer II row puts its first frame at 44 + 3 = 47 and rewrites that header, which leaves
    // two layer III frames in a row, one short of a match. The cut row keeps 1251 - 500 = 751
    // bytes, so the third header, due at 834, is gone.
    const Case cases[] = {
        {"an MO3 file of plain samples", mo3(std::string(2000, '\x22')), false},
        {"an Ogg Vorbis stream", mo3(std::string("OggS\0\x02", 6) + std::string(20, '\0') + "\x01vorbis" +
                                     std::string(30, '\x22')), true},
        {"three MP3 frames in a row", mo3(frames + std::string(10, '\x22')), true},
        {"two MP3 frames only", mo3(mp3_frame() + mp3_frame() + std::string(500, '\x22')), false},
        {"a lone frame sync", mo3(std::string("\xFF\xFB\x90\x00", 4) + std::string(2000, '\x22')), false},
        {"the frames cut short at the end", mo3(frames.substr(0, frames.size() - 500)), false},
        {"layer II frames", mo3(std::string(3, ' ') + frames).replace(47, 2, "\xFF\xFD"), false},
        {"Vorbis in another module format", "IMPM" + std::string(40, '\0') + "\x01vorbis", false},
        {"MP3 frames in another module format", "Extended Module: " + frames, false},
        {"too short to be anything", "MO", false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(mo3_has_coded_samples(data, c.bytes.size()), c.coded) << c.what;
    }
}

}  // namespace
