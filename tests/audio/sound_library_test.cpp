// The sound library over SDL's dummy driver: start-up, modules, the mixer's
// volume, and the CD layer on a CUE/BIN image.
#include "platform/sound_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <cstdlib>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/audio/audio_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

// The tests take the place of the audio device: they start a module or a CD track, pull frames
// through sound_mix on their own thread, and judge the peak level or the exact samples. The
// library's state is global, so the fixture resets volume, modules and CD around each test.
// Modules need a successful sound_init before they load, while the CD tests start only the CD
// layer. CD frames are gathered until enough have come, because the disc reader fills its buffer
// at its own pace.
constexpr int MIX_FRAMES = 588;

// Mixes `frames` frames by hand (the device is never started here).
std::vector<int16_t> mix(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    // The length is in bytes: two channels of two bytes make 4 a frame.
    sound_mix(reinterpret_cast<uint8_t*>(out.data()), frames * 4);
    return out;
}

int peak(const std::vector<int16_t>& samples) {
    int level = 0;
    for (int16_t s : samples) level = std::max(level, std::abs(int{s}));
    return level;
}

// Gathers `wanted` non-silent frames of the CD as the mixer delivers them;
// frames of silence (the reader not yet ahead) are skipped. Bounded: gives
// up after two seconds.
std::vector<int16_t> gather_cd_frames(size_t wanted) {
    std::vector<int16_t> frames;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The wanted count is in frames, the vector's in values, hence the factor 2. After a timeout
    // the result is short, so callers check its size before trusting the content.
    while (frames.size() < wanted * 2 && std::chrono::steady_clock::now() < deadline) {
        std::vector<int16_t> chunk = mix(MIX_FRAMES);
        for (size_t i = 0; i < chunk.size(); i += 2) {
            // This works because the CD tones are never 0. A gap in the middle is dropped too, so
            // the result proves the order of the frames and not their timing.
            if (chunk[i] == 0 && chunk[i + 1] == 0) continue;
            frames.push_back(chunk[i]);
            frames.push_back(chunk[i + 1]);
        }
        // A chunk that begins silent means the reader is behind, so it gets a millisecond to catch
        // up; otherwise the next chunk is pulled at once.
        if (chunk[0] == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Whole chunks of 588 frames overshoot: 3000 wanted frames take at least six chunks, 3528
    // frames, and the surplus is dropped.
    if (frames.size() > wanted * 2) frames.resize(wanted * 2);
    return frames;
}

// The index of the first frame that differs from the track's tone (counted
// from `start` and wrapping at the track's end), or frames.size() / 2.
size_t first_mismatch(const std::vector<int16_t>& frames, int track, size_t start, size_t track_frames) {
    for (size_t i = 0; i < frames.size() / 2; ++i) {
        // With track 1's 44100 frames and start 0, index 44100 is compared with frame 0 again,
        // which is how a looped track is checked.
        size_t f = (start + i) % track_frames;
        if (frames[2 * i] != cd_tone_sample(track, f, 0) || frames[2 * i + 1] != cd_tone_sample(track, f, 1)) return i;
    }
    return frames.size() / 2;
}

class SoundLibraryTest : public testing::Test {
protected:
    void SetUp() override { sound_set_volume(100); }
    // Runs even when an ASSERT ended the test early, so a module, disc or volume setting does not
    // carry over into the next test.
    void TearDown() override {
        sound_free();
        sound_cd_free();
        sound_cd_set_device(nullptr);
        sound_set_volume(100);
    }
    TempDir dir;
};

TEST_F(SoundLibraryTest, StartsOnceOnTheDefaultDevice) {
    EXPECT_EQ(sound_get_version(), 0x80000u);
    ASSERT_NE(sound_init(-1, 44100, 0, nullptr), 0);
    // A second start is refused while the first is in force; after sound_free below it succeeds
    // again.
    EXPECT_EQ(sound_init(-1, 44100, 0, nullptr), 0);
    EXPECT_NE(sound_start(), 0);
    sound_stop();
    sound_free();
    EXPECT_NE(sound_init(-1, 44100, 0, nullptr), 0);
}

TEST_F(SoundLibraryTest, NoDeviceMeansNoStart) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards that
    // pointer only tells whether the variable was set.
    std::string restore = saved != nullptr ? saved : "";
    setenv("SDL_AUDIODRIVER", "zinbrel-no-such-driver", 1);
    EXPECT_EQ(sound_init(-1, 44100, 0, nullptr), 0);
    ASSERT_TRUE(write_tone_module(dir.file("t.mod")));
    // The module is a valid one, so the 0 comes from the failed start.
    EXPECT_EQ(sound_music_load(0, dir.file("t.mod").c_str(), 0, 0, 5), 0u);
    if (saved != nullptr) setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

// ALSA, asked for on a machine without a sound card, writes its own
// diagnostics to standard error while SDL probes it; the reader's message is
// the only word the user should get. Standard error is caught in a file
// around the start.
TEST_F(SoundLibraryTest, AlsaSaysNothingOnStandardError) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    std::string restore = saved != nullptr ? saved : "";
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    std::string caught = dir.file("stderr.txt");
    // Text still buffered goes to the real standard error before the switch, so it cannot end up
    // in the caught file.
    std::fflush(stderr);
    int kept = dup(2);
    FILE* file = std::fopen(caught.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // The switch is made on descriptor 2 itself, so it also catches output that other libraries
    // write without going through this program's streams.
    dup2(fileno(file), 2);
    // The result is ignored, since the machine may or may not have a sound card; only the silence
    // matters.
    sound_init(-1, 44100, 0, nullptr);
    sound_free();
    // Flushed while descriptor 2 still leads to the file; otherwise late text would escape to the
    // real standard error and be missed.
    std::fflush(stderr);
    dup2(kept, 2);
    close(kept);
    std::fclose(file);
    if (saved != nullptr) setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    std::ifstream in(caught);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "");
}

TEST_F(SoundLibraryTest, DamagedFilesDoNotLoad) {
    // The library has to be running, or every load would give 0 whatever the file holds.
    ASSERT_NE(sound_init(-1, 44100, 0, nullptr), 0);
    dir.write("empty.mod", "");
    dir.write("text.mod", "this is not a tracker module at all");
    std::string cut(1084, '\0');
    cut.replace(1080, 4, "M.K.");
    cut[950] = 10;                   // ten orders naming a pattern that is not there
    cut[952] = static_cast<char>(60);
    dir.write("cut.mod", cut.substr(0, 1000));
    for (const char* name : {"empty.mod", "text.mod", "cut.mod", "missing.mod", ""}) {
        EXPECT_EQ(sound_music_load(0, dir.file(name).c_str(), 0, 0, 5), 0u) << name;
    }
}

TEST_F(SoundLibraryTest, ModulePlaysStopsRewindsAndFrees) {
    ASSERT_NE(sound_init(-1, 44100, 0, nullptr), 0);
    ASSERT_TRUE(write_tone_module(dir.file("t.mod")));
    uint32_t music = sound_music_load(0, dir.file("t.mod").c_str(), 0, 0, 5);
    ASSERT_NE(music, 0u);
    EXPECT_EQ(sound_channel_is_active(music), 0);
    // Loading alone does not play: the mixer stays silent until sound_music_play.
    EXPECT_EQ(peak(mix(MIX_FRAMES)), 0);
    ASSERT_NE(sound_music_play(music), 0);
    EXPECT_NE(sound_channel_is_active(music), 0);
    EXPECT_GT(peak(mix(4410)), 1000);
    EXPECT_GT(sound_channel_get_position(music), 0.0);
    sound_channel_stop(music);
    EXPECT_EQ(sound_channel_is_active(music), 0);
    EXPECT_EQ(peak(mix(MIX_FRAMES)), 0);
    // The position can be set while the channel is stopped, and it reads back as exactly 0.
    sound_channel_set_position(music, 0);
    EXPECT_EQ(sound_channel_get_position(music), 0.0);
    sound_music_free(music);
    EXPECT_EQ(sound_music_play(music), 0);
    // A freed handle reports -1, which sets it apart from a module standing at 0.0.
    EXPECT_EQ(sound_channel_get_position(music), -1.0);
    EXPECT_EQ(sound_channel_is_active(music), 0);
}

TEST_F(SoundLibraryTest, LoopFlagRepeatsAndNoLoopEnds) {
    ASSERT_NE(sound_init(-1, 44100, 0, nullptr), 0);
    Song song = tone_song();
    song.initial_speed = 1;  // 64 ticks: 1.28 s a pass
    ASSERT_EQ(write_mod_file(song, dir.file("short.mod")), MODULE_WRITE_OK);
    uint32_t looped = sound_music_load(0, dir.file("short.mod").c_str(), 0, 0, 5);
    // The two loads differ only in the flag of value 4, set in 5 and clear in 1, so that flag
    // alone must cause the repeat.
    uint32_t once = sound_music_load(0, dir.file("short.mod").c_str(), 0, 0, 1);
    sound_music_play(looped);
    sound_music_play(once);
    // Two seconds lie past one pass of 1.28 s and before the end of a second, so the looped module
    // is in its repeat and the other has finished.
    mix(44100 * 2);  // two seconds
    EXPECT_NE(sound_channel_is_active(looped), 0);
    EXPECT_EQ(sound_channel_is_active(once), 0);
}

struct VolumeCase {
    uint32_t set;
    // The volume read back, also used as the percentage expected from the mixer; a setting of 250
    // is held to 100.
    uint32_t read;
};

class SoundVolumeTest : public SoundLibraryTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(SoundVolumeTest, MixerScalesByTheVolume) {
    ASSERT_NE(sound_init(-1, 44100, 0, nullptr), 0);
    ASSERT_TRUE(write_tone_module(dir.file("t.mod")));
    uint32_t music = sound_music_load(0, dir.file("t.mod").c_str(), 0, 0, 5);
    sound_music_play(music);
    // Taken at volume 100, as SetUp left it, to serve as the reference level.
    std::vector<int16_t> full = mix(4410);
    sound_set_volume(GetParam().set);
    EXPECT_EQ(sound_get_volume(), GetParam().read);
    std::vector<int16_t> scaled = mix(4410);
    // The two recordings cover different stretches of the tone, so peaks are compared and not
    // samples. With a full peak of 8000 and volume 50, 4000 is expected, give or take 401.
    EXPECT_NEAR(peak(scaled), peak(full) * int(GetParam().read) / 100, peak(full) / 20 + 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, SoundVolumeTest,
                         testing::Values(VolumeCase{0, 0}, VolumeCase{50, 50}, VolumeCase{100, 100},
                                         VolumeCase{250, 100}));

TEST_F(SoundLibraryTest, CdImagePlaysItsTracksLooped) {
    sound_cd_set_device(write_cd_image(dir.path()).c_str());
    ASSERT_NE(sound_cd_init(0), 0);
    // Unlike sound_init, the CD layer accepts a second start.
    EXPECT_NE(sound_cd_init(0), 0);
    EXPECT_NE(sound_cd_in_drive(), 0);
    ASSERT_EQ(sound_cd_play(1, 1, 0), 1);
    EXPECT_NE(sound_channel_is_active(0), 0);
    // Past the end of track 1 the tone goes on from its start.
    size_t track1 = size_t(CD_TRACK1_SECTORS) * CD_FRAMES_PER_SECTOR;
    // 49100 frames are asked for, 5000 more than the track has, so the comparison runs across the
    // loop point.
    std::vector<int16_t> frames = gather_cd_frames(track1 + 5000);
    ASSERT_EQ(frames.size(), (track1 + 5000) * 2);
    EXPECT_EQ(first_mismatch(frames, 1, 0, track1), track1 + 5000);

    // Track 2 is started while track 1 still plays. The first sounding frame must be frame 0 of
    // track 2, so leftover frames of track 1 would show as a mismatch.
    ASSERT_EQ(sound_cd_play(2, 1, 0), 1);
    frames = gather_cd_frames(3000);
    ASSERT_EQ(frames.size(), 3000u * 2);
    EXPECT_EQ(first_mismatch(frames, 2, 0, size_t(CD_TRACK2_SECTORS) * CD_FRAMES_PER_SECTOR), 3000u);
    sound_channel_stop(0);
    EXPECT_EQ(sound_channel_is_active(0), 0);
    EXPECT_EQ(peak(mix(MIX_FRAMES)), 0);
}

TEST_F(SoundLibraryTest, CdTrackWithoutLoopEnds) {
    sound_cd_set_device(write_cd_image(dir.path()).c_str());
    ASSERT_NE(sound_cd_init(0), 0);
    ASSERT_EQ(sound_cd_play(1, 0, 0), 1);
    size_t track1 = size_t(CD_TRACK1_SECTORS) * CD_FRAMES_PER_SECTOR;
    // More is asked for than the track can give, so this call waits out its two seconds; exactly
    // one pass of the track must have come.
    std::vector<int16_t> frames = gather_cd_frames(track1 + 5000);
    EXPECT_EQ(frames.size(), track1 * 2);
    EXPECT_EQ(sound_channel_is_active(0), 0);
}

TEST_F(SoundLibraryTest, CdTracksThatCannotPlayGive13) {
    sound_cd_set_device(write_cd_image(dir.path(), true).c_str());
    ASSERT_NE(sound_cd_init(0), 0);
    EXPECT_NE(sound_cd_in_drive(), 0);
    // Track 2 exists but holds data; the other numbers are not on this disc. All get the same
    // code, and the channel stays inactive.
    for (int32_t track : {0, 2, 3, -1, 100}) EXPECT_EQ(sound_cd_play(track, 1, 0), 13) << track;
    EXPECT_EQ(sound_channel_is_active(0), 0);
}

TEST_F(SoundLibraryTest, NoDriveMeansNoCd) {
    sound_cd_set_device(dir.file("no-such-disc.cue").c_str());
    EXPECT_EQ(sound_cd_init(0), 0);
    EXPECT_EQ(sound_cd_in_drive(), 0);
    // Playing after the failed start gives the same code as a track that cannot play.
    EXPECT_EQ(sound_cd_play(1, 1, 0), 13);
}

}  // namespace
