// The module writer: file layout, playback of what it writes, and refusal of
// songs the formats cannot hold.
#include "tools/module_writer.h"

#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/sound_library.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using Writer = int32_t (*)(const Song&, const std::string&);

// Peak level of the first `frames` frames libopenmpt itself renders of the
// module file; -1 when it does not open it.
int render_peak(const std::string& path, size_t frames) {
    std::ifstream in(path, std::ios::binary);
    // Braces keep this a variable definition; with parentheses the line could be parsed as a
    // function declaration.
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (module == nullptr) return -1;
    // Two values per frame, since the samples come interleaved as left and right.
    std::vector<int16_t> samples(frames * 2);
    size_t got = openmpt_module_read_interleaved_stereo(module, 44100, frames, samples.data());
    openmpt_module_destroy(module);
    int peak = 0;
    // Only the frames actually rendered are looked at. Widening to int first lets -32768 become
    // 32768 instead of overflowing 16 bits.
    for (size_t i = 0; i < got * 2; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    return peak;
}

TEST(ModuleWriterTest, ModLayoutHoldsHeaderPatternAndSample) {
    std::vector<uint8_t> bytes;
    ASSERT_EQ(write_mod(tone_song(), bytes), MODULE_WRITE_OK);
    // A 1084-byte header, one pattern of 64 rows x 4 channels x 4 bytes = 1024, and the 64 bytes
    // of the tone sample.
    ASSERT_EQ(bytes.size(), 1084u + 1024u + 64u);
    EXPECT_EQ(std::string(bytes.begin() + 1080, bytes.begin() + 1084), "M.K.");
    EXPECT_EQ(bytes[950], 1);  // orders
    // Sample 1: 32 words, volume 64, loop over all 32 words.
    EXPECT_EQ(bytes[42], 0x00);
    // MOD stores lengths as big-endian counts of 16-bit words, so 0x0020 is 32 words or 64 bytes.
    // The first sample header starts at 20 and has its length at 42, its volume at 45 and its loop
    // length at 48.
    EXPECT_EQ(bytes[43], 0x20);
    EXPECT_EQ(bytes[45], 64);
    EXPECT_EQ(bytes[48], 0x00);
    EXPECT_EQ(bytes[49], 0x20);
    // Row 0, channel 0: sample 1, period 428 (C-2).
    EXPECT_EQ(bytes[1084], 0x01);
    // Period 428 is 0x1AC: the 1 sits in the low half of the byte before and 0xAC here. The sample
    // number is split as well, its high half in the first byte and its low half in the top of the
    // third, so 0x10 there means sample 1 without an effect.
    EXPECT_EQ(bytes[1085], 0xAC);
    EXPECT_EQ(bytes[1086], 0x10);
}

TEST(ModuleWriterTest, S3mLayoutHoldsSignatures) {
    std::vector<uint8_t> bytes;
    ASSERT_EQ(write_s3m(tone_song(), bytes), MODULE_WRITE_OK);
    EXPECT_EQ(std::string(bytes.begin() + 0x2C, bytes.begin() + 0x30), "SCRM");
    // S3M points to a sample header with a little-endian 16-bit number counted in units of 16
    // bytes, hence the multiplication.
    size_t sample1 = 16 * (bytes[0x62 + 0] | (bytes[0x62 + 1] << 8));  // after two order bytes
    // Asserted rather than expected, because the next line reads up to sample1 + 0x50 and would
    // run past the buffer.
    ASSERT_LT(sample1 + 0x50, bytes.size());
    EXPECT_EQ(std::string(bytes.begin() + sample1 + 0x4C, bytes.begin() + sample1 + 0x50), "SCRS");
}

// One file to write and play. The writer is a function pointer, so the MOD and S3M rows share a
// single test body.
struct PlaybackCase {
    const char* name;
    Writer writer;
    const char* file;
    uint8_t speed;
    uint8_t volume;  // effect C on row 0
    double duration;
    bool audible;
};

class ModuleWriterPlaybackTest : public testing::TestWithParam<PlaybackCase> {};

TEST_P(ModuleWriterPlaybackTest, DecodesWithDurationAndLevel) {
    const PlaybackCase& c = GetParam();
    TempDir dir;
    Song song = tone_song();
    song.initial_speed = c.speed;
    // The volume effect on row 0 overrides the sample's own volume. With parameter 0 the looping
    // tone still runs but cannot be heard, which is what the silent rows need.
    song.patterns[0].cells[0][0].effect = MODULE_EFFECT_VOLUME;
    song.patterns[0].cells[0][0].parameter = c.volume;
    ASSERT_EQ(c.writer(song, dir.file(c.file)), MODULE_WRITE_OK);
    SoundReference* reference = sound_reference_open(dir.file(c.file).c_str());
    ASSERT_NE(reference, nullptr);
    // The length must follow the speed written into the song: 64 rows x 6 ticks x 0.02 s = 7.68 s,
    // and half of that at speed 3.
    EXPECT_NEAR(sound_reference_duration(reference), c.duration, 0.01);
    // 4410 frames are the first 0.1 s, where the tone of row 0 is already sounding.
    EXPECT_EQ(render_peak(dir.file(c.file), 4410) > 1000, c.audible);
    sound_reference_close(reference);
}

// 64 rows of `speed` ticks at 125 BPM (0.02 s a tick).
INSTANTIATE_TEST_SUITE_P(Formats, ModuleWriterPlaybackTest,
                         testing::Values(PlaybackCase{"mod", write_mod_file, "t.mod", 6, 64, 7.68, true},
                                         PlaybackCase{"mod_speed3", write_mod_file, "t.mod", 3, 64, 3.84, true},
                                         PlaybackCase{"mod_silent", write_mod_file, "t.mod", 6, 0, 7.68, false},
                                         PlaybackCase{"s3m", write_s3m_file, "t.s3m", 6, 64, 7.68, true},
                                         PlaybackCase{"s3m_speed3", write_s3m_file, "t.s3m", 3, 64, 3.84, true},
                                         PlaybackCase{"s3m_silent", write_s3m_file, "t.s3m", 6, 0, 7.68, false}),
                         [](const testing::TestParamInfo<PlaybackCase>& info) { return info.param.name; });

// The spoil functions are plain function pointers, so their lambdas cannot capture anything. One
// expected code serves both writers.
struct RefusalCase {
    const char* name;
    void (*spoil)(Song&);
    int32_t expected;
};

class ModuleWriterRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ModuleWriterRefusalTest, RefusesSongTheFormatCannotHold) {
    // A fresh valid song for each row, so the spoiled part is the only reason for a refusal.
    Song song = tone_song();
    GetParam().spoil(song);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(write_mod(song, bytes), GetParam().expected);
    // A refused song must leave the output empty, with no half-written header in it.
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(write_s3m(song, bytes), GetParam().expected);
}

// The rows sit just past a limit where there is one: 131072 bytes are 65536 words, one more than a
// 16-bit length can hold. The 129 orders all name pattern 0, which exists, so only their number is
// wrong, while orders {0, 1} name a second pattern the song does not have.
INSTANTIATE_TEST_SUITE_P(
    Songs, ModuleWriterRefusalTest,
    testing::Values(
        RefusalCase{"no_orders", [](Song& s) { s.orders.clear(); }, MODULE_WRITE_BAD_ORDERS},
        RefusalCase{"missing_pattern", [](Song& s) { s.orders = {0, 1}; }, MODULE_WRITE_BAD_ORDERS},
        RefusalCase{"too_many_orders", [](Song& s) { s.orders.assign(129, 0); }, MODULE_WRITE_BAD_ORDERS},
        RefusalCase{"too_many_patterns", [](Song& s) { s.patterns.resize(65); }, MODULE_WRITE_BAD_PATTERNS},
        RefusalCase{"loud_sample", [](Song& s) { s.samples[0].volume = 65; }, MODULE_WRITE_BAD_SAMPLE},
        RefusalCase{"loop_past_end", [](Song& s) { s.samples[0].loop_start = 40; }, MODULE_WRITE_BAD_SAMPLE},
        RefusalCase{"long_sample", [](Song& s) { s.samples[1].data.resize(131072); }, MODULE_WRITE_BAD_SAMPLE},
        RefusalCase{"high_note", [](Song& s) { s.patterns[0].cells[1][1].note = 36; }, MODULE_WRITE_BAD_CELL},
        RefusalCase{"sample_32", [](Song& s) { s.patterns[0].cells[1][1].sample = 32; }, MODULE_WRITE_BAD_CELL},
        RefusalCase{"effect_16", [](Song& s) { s.patterns[0].cells[1][1].effect = 16; }, MODULE_WRITE_BAD_CELL}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(ModuleWriterTest, UnwritablePathIsFileError) {
    TempDir dir;
    // The song itself is valid and the folder "missing" was not created, so the error can only
    // come from the file.
    EXPECT_EQ(write_mod_file(tone_song(), dir.file("missing/t.mod")), MODULE_WRITE_FILE_ERROR);
}

TEST(ModuleWriterTest, SynthesisShapesAndRepeats) {
    // One period of 32 samples: the peak falls a quarter in, at 8, and the trough three quarters
    // in, at 24.
    std::vector<int8_t> sine = synth_sine(32, 32, 100);
    EXPECT_EQ(sine[0], 0);
    EXPECT_EQ(sine[8], 100);
    EXPECT_EQ(sine[24], -100);
    // A quarter of 8 samples is high, so two of them, and level 200 is held to 127 so that it fits
    // a signed byte.
    std::vector<int8_t> square = synth_square(8, 8, 200, 0.25);
    EXPECT_EQ(square, (std::vector<int8_t>{127, 127, -127, -127, -127, -127, -127, -127}));
    // The ramp starts at -100 and rises by 200 / 4 = 50, so it stops one step short of +100 before
    // it repeats.
    std::vector<int8_t> saw = synth_saw(4, 4, 100);
    EXPECT_EQ(saw, (std::vector<int8_t>{-100, -50, 0, 50}));
    // The last argument seeds the noise: equal seeds must repeat exactly, and another seed must
    // give other samples.
    EXPECT_EQ(synth_noise(64, 100, 7), synth_noise(64, 100, 7));
    EXPECT_NE(synth_noise(64, 100, 7), synth_noise(64, 100, 8));
    std::vector<int8_t> flat(20, 100);
    apply_envelope(flat, 4, 8);  // rise over 4 samples, then half every 8
    // The rise is linear, so sample 2 of 4 has half the level. The decay counts from the end of
    // the rise, which puts the first halving at 4 + 8 = 12.
    EXPECT_EQ(flat[0], 0);
    EXPECT_EQ(flat[2], 50);
    EXPECT_EQ(flat[4], 100);
    EXPECT_EQ(flat[12], 50);
}

}  // namespace
