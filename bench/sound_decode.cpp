// CPU of libopenmpt's native decoding of one module with the reader's mixer
// settings (44100 Hz stereo, in chunks of 512 frames as the mixer asks),
// over SECONDS seconds of music: prints % of one core per second of music,
// the figure bench/web-cpu.js sets beside the web reader's decoding.
//
// usage: bench_sound_decode MODULE SECONDS
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sound_library.h"

namespace {

double process_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_sound_decode MODULE SECONDS\n");
        return 64;
    }
    SoundReference* reference = sound_reference_open(argv[1]);
    if (reference == nullptr) {
        std::fprintf(stderr, "bench_sound_decode: \"%s\" is not a module\n", argv[1]);
        return 1;
    }
    constexpr int CHUNK = 512;
    std::vector<int16_t> samples(CHUNK * 2);
    long frames = long(std::atof(argv[2]) * 44100);
    long done = 0;
    double start = process_seconds();
    while (done < frames) {
        int got = sound_reference_render(reference, samples.data(), CHUNK);
        if (got <= 0) break;
        done += got;
    }
    double spent = process_seconds() - start;
    sound_reference_close(reference);
    if (done == 0) {
        std::fprintf(stderr, "bench_sound_decode: \"%s\" gave no frames\n", argv[1]);
        return 1;
    }
    std::printf("%.4f\n", spent / (double(done) / 44100.0) * 100.0);
    return 0;
}
