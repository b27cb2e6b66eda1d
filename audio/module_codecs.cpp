#include "audio/module_codecs.h"

#include <cstring>

namespace {

// Kilobits per second of MPEG layer III by bitrate index (0 and 15 are not
// frame bitrates): MPEG-1, then MPEG-2 and 2.5.
constexpr int LAYER3_KBPS[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
// Hertz by sample-rate index for MPEG-1, 2 and 2.5.
constexpr int SAMPLE_RATES[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// The length of the layer III frame whose header starts at `at`, 0 when no
// such header is there. A frame holds 1152 samples in MPEG-1 and 576 in
// MPEG-2 and 2.5: 144 (or 72) x bitrate / sample rate bytes, one more with
// padding. For example 128 kbit/s at 44100 Hz: 144 x 128000 / 44100 = 417.
size_t layer3_frame_length(const uint8_t* data, size_t size, size_t at) {
    if (size < 4 || at > size - 4) return 0;
    const uint8_t* h = data + at;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    int version = (h[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    int layer = (h[1] >> 1) & 3;    // 1 is layer III
    int bitrate = h[2] >> 4;
    int rate = (h[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrate == 0 || bitrate == 15 || rate == 3) return 0;
    bool mpeg1 = version == 3;
    int hertz = SAMPLE_RATES[mpeg1 ? 0 : (version == 2 ? 1 : 2)][rate];
    int kbps = LAYER3_KBPS[mpeg1 ? 0 : 1][bitrate];
    size_t length = size_t((mpeg1 ? 144 : 72) * kbps * 1000 / hertz) + ((h[2] >> 1) & 1);
    return length;
}

bool has_mp3_frames(const uint8_t* data, size_t size) {
    for (size_t at = 0; size >= 4 && at <= size - 4; ++at) {
        size_t next = at;
        int frames = 0;
        while (frames < 3) {
            size_t length = layer3_frame_length(data, size, next);
            if (length == 0) break;
            ++frames;
            next += length;
        }
        if (frames == 3) return true;
    }
    return false;
}

bool has_vorbis_stream(const uint8_t* data, size_t size) {
    static const char marker[] = "\x01vorbis";
    const size_t length = sizeof(marker) - 1;
    for (size_t at = 0; size >= length && at <= size - length; ++at) {
        if (std::memcmp(data + at, marker, length) == 0) return true;
    }
    return false;
}

}  // namespace

bool mo3_has_coded_samples(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 3 || std::memcmp(data, "MO3", 3) != 0) return false;
    return has_vorbis_stream(data, size) || has_mp3_frames(data, size);
}
