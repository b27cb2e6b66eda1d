// Prints the RMS of a module's output, decoded natively as the desktop
// reader's mixer decodes it (44100 Hz, 16-bit stereo, both channels at full
// scale 1.0), over SECONDS seconds from its start: the figure the web sound
// test compares the browser's output with.
//
// usage: web_module_rms MODULE SECONDS
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sound_library.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: web_module_rms MODULE SECONDS\n");
        return 64;
    }
    SoundReference* reference = sound_reference_open(argv[1]);
    if (reference == nullptr) {
        std::fprintf(stderr, "web_module_rms: \"%s\" is not a module\n", argv[1]);
        return 1;
    }
    int frames = static_cast<int>(std::atof(argv[2]) * 44100);
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    int got = sound_reference_render(reference, samples.data(), frames);
    sound_reference_close(reference);
    double sum = 0.0;
    for (int i = 0; i < got * 2; ++i) sum += double(samples[i]) * samples[i] / (32768.0 * 32768.0);
    std::printf("%.9f\n", got > 0 ? std::sqrt(sum / (got * 2)) : 0.0);
    return 0;
}
