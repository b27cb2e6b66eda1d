// CPU share of playing a module through the sound library's mixer (volume
// included, buffers filled as the output device asks for them), beside
// libopenmpt rendering the same module alone.
//
// The counter core_share is CPU seconds per second of sound: 0.02 is 2 % of
// one core (Google Benchmark prints it with an SI prefix: "2.4m" is 0.0024,
// 0.24 %). The goal: the mixer at most 2 % and at most 1.2 times libopenmpt.
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sound_library.h"
#include "tools/module_writer.h"

namespace {

constexpr int BENCH_RATE = 44100;
constexpr int BENCH_FRAMES = 1024;  // the device's buffer size

// A busy four-channel song: lead, bass, pad and drums on every row, with
// vibrato, volume slides and arpeggios, over four patterns.
Song busy_song() {
    Song song;
    song.title = "bench";
    song.samples[0] = make_looped_sample("lead", synth_square(64, 32, 90, 0.3), 50);
    song.samples[1] = make_looped_sample("bass", synth_saw(128, 128, 110), 60);
    song.samples[2] = make_looped_sample("pad", synth_sine(256, 64, 100), 40);
    std::vector<int8_t> drum = synth_noise(4000, 120, 11);
    apply_envelope(drum, 8, 400);
    song.samples[3] = make_one_shot_sample("drum", drum, 64);
    song.patterns.resize(4);
    for (int p = 0; p < 4; ++p) {
        for (int row = 0; row < MODULE_ROWS; ++row) {
            auto& cells = song.patterns[p].cells[row];
            cells[0] = ModuleCell{module_note(2, (row * 5 + p) % 12), 0, 1, MODULE_EFFECT_VIBRATO, 0x46};
            cells[1] = ModuleCell{module_note(1, (row / 4 + p * 3) % 12), 0, 2, MODULE_EFFECT_VOLUME_SLIDE, 0x01};
            cells[2] = ModuleCell{row % 8 == 0 ? module_note(3, p) : MODULE_NOTE_NONE, 0, 3, MODULE_EFFECT_ARPEGGIO, 0x47};
            cells[3] = ModuleCell{row % 2 == 0 ? module_note(2, 0) : MODULE_NOTE_NONE, 0, 4, 0, 0};
        }
    }
    song.orders = {0, 1, 2, 3};
    return song;
}

std::string bench_module_path() {
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() /
                         ("zinbrel-bench-" + std::to_string(std::rand()) + ".mod")).string();
        write_mod_file(busy_song(), p);
        return p;
    }();
    return path;
}

void report_share(benchmark::State& state) {
    state.counters["core_share"] = benchmark::Counter(
        double(state.iterations()) * BENCH_FRAMES / BENCH_RATE, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MixerWithVolume(benchmark::State& state) {
    if (sound_init(SOUND_DEFAULT_DEVICE, BENCH_RATE, 0, nullptr) == 0) {
        state.SkipWithError("no sound device (set SDL_AUDIODRIVER=dummy)");
        return;
    }
    uint32_t music = sound_music_load(0, bench_module_path().c_str(), 0, 0, SOUND_MUSIC_RAMP | SOUND_MUSIC_LOOP);
    sound_music_play(music);
    sound_set_volume(80);
    // The device stays paused: the benchmark itself is the device here.
    std::vector<uint8_t> buffer(BENCH_FRAMES * 4);
    for (auto _ : state) {
        sound_mix(buffer.data(), static_cast<int>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
    report_share(state);
    sound_music_free(music);
    sound_free();
}

// libopenmpt alone, the module opened as the sound library opens it: looped,
// with libopenmpt's own volume ramping.
void BM_OpenmptAlone(benchmark::State& state) {
    std::ifstream in(bench_module_path(), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (module == nullptr) {
        state.SkipWithError("module did not load");
        return;
    }
    openmpt_module_set_repeat_count(module, -1);
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, -1);
    std::vector<int16_t> buffer(BENCH_FRAMES * 2);
    for (auto _ : state) {
        openmpt_module_read_interleaved_stereo(module, BENCH_RATE, BENCH_FRAMES, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    report_share(state);
    openmpt_module_destroy(module);
}

BENCHMARK(BM_MixerWithVolume)->MinTime(1.0);
BENCHMARK(BM_OpenmptAlone)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    // A measurement needs no loudspeaker; a driver chosen outside is kept.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(bench_module_path().c_str());
    return 0;
}
