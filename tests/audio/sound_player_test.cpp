// The sound player's commands over SDL's dummy (and disk) driver, with tone
// modules in a magazine folder and a CUE/BIN image as the CD.
#include "audio/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/sound_library.h"
#include "platform/timer.h"
#include "render/screen.h"
#include "skin/skin.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

// Sets an environment variable for a scope and puts the old value back.
class EnvironmentGuard {
public:
    // Only the pointer to the name is kept, so the name must outlive the guard, as a string
    // literal does. The old value is copied before setenv, because setenv may invalidate the text
    // getenv returned.
    EnvironmentGuard(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value, 1);
    }
    // A variable that was not set before is removed again rather than left empty, since SDL may
    // treat the two differently.
    ~EnvironmentGuard() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Common ground of the player tests: a temporary magazine folder, a skin whose play list the tests
// fill, and a player. Volume, clock, CD device and message boxes are set through free functions
// and outlive a single test, so SetUp and TearDown bring volume, clock and CD device back to known
// values.
class SoundPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        set_message_boxes_headless(true);
        // The play timer follows this manual clock, so its readings can be compared exactly.
        // Channel positions do not: they move with the audio device in real time, which is why
        // some tests also have to wait.
        clock_set_manual(1000.0);
        timer_create(player.play_timer);
        std::filesystem::create_directories(dir.file("skins"));
        std::filesystem::create_directories(dir.file("data"));
        // The context points at the fixture's skin, so entries that fill() adds later are seen by
        // the player.
        context = SoundContext{&skin, nullptr, dir.path(), "data"};
        sound_set_volume(100);
    }
    // Runs even when an ASSERT ended the test early. The sound is stopped first, before the CD
    // device and the clock are changed under it.
    void TearDown() override {
        player.stop_sound();
        sound_cd_set_device(nullptr);
        sound_set_volume(100);
        clock_set_real();
    }
    void start() {
        player.start_sound(nullptr);
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on
        // after it.
        ASSERT_TRUE(player.sound_ready);
    }
    // Fills the play-list entries with tone modules "mNNN.mod".
    void fill(std::initializer_list<int> entries) {
        // Entry 7 gets skins/m007.mod, for example. Entries not listed stay empty, and these are
        // the gaps the stepping tests rely on.
        for (int i : entries) {
            char name[32];
            std::snprintf(name, sizeof name, "m%03d.mod", i);
            ASSERT_TRUE(write_tone_module(dir.file(std::string("skins/") + name)));
            skin.play_list[i] = dir.path() + "/skins/" + name;
        }
    }
    // The test for 0 is more than a shortcut. Channel 0 is the CD, so without it a playing CD
    // would pass for a playing module whenever none is loaded.
    bool module_playing() const { return player.music != 0 && sound_channel_is_active(player.music) != 0; }
    // Must come before toggle_cd, which looks for a disc in the device set here.
    void use_cd_image() { sound_cd_set_device(write_cd_image(dir.path()).c_str()); }

    // Declared first and so destroyed last: the module files are still there while the player is
    // taken down.
    TempDir dir;
    Skin skin;
    SoundContext context;
    SoundPlayer player;
};

// Waits (bounded) until the dummy device has played the module for a while.
double wait_for_position(uint32_t music) {
    // Uses the steady clock, because the manual one stands still unless a test advances it. After
    // 3 seconds the position is returned whatever it is, and the caller's check decides.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (sound_channel_get_position(music) < 0.05 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return sound_channel_get_position(music);
}

TEST_F(SoundPlayerTest, DigitZeroTwiceStopsRewindsThenPlaysFromTheStart) {
    start();
    fill({0});
    player.play_first_module(context);
    ASSERT_TRUE(module_playing());
    clock_advance(4.0);
    EXPECT_GT(wait_for_position(player.music), 0.0);
    // Stopping is not pausing: the module goes back to position 0 and the timer to 0.
    player.toggle_play();
    EXPECT_FALSE(module_playing());
    EXPECT_EQ(sound_channel_get_position(player.music), 0.0);
    EXPECT_EQ(timer_time(player.play_timer), 0.0);
    // Time passing while stopped must not count, so the timer reads 1.5 at the end and not 3.5.
    clock_advance(2.0);
    EXPECT_EQ(timer_time(player.play_timer), 0.0);
    player.toggle_play();
    EXPECT_TRUE(module_playing());
    clock_advance(1.5);
    EXPECT_EQ(timer_time(player.play_timer), 1.5);
}

TEST_F(SoundPlayerTest, PauseAndResumeKeepPlaceAndTimer) {
    start();
    fill({0});
    player.play_first_module(context);
    clock_advance(3.0);
    double before = wait_for_position(player.music);
    player.pause_resume();
    EXPECT_FALSE(module_playing());
    double paused = sound_channel_get_position(player.music);
    // Not an exact comparison, since the device may have played a little more between reading the
    // position and pausing.
    EXPECT_GE(paused, before);
    // These 5 seconds fall into the pause and are not counted: the timer stays at 3, and the 2
    // seconds after resuming bring it to 5.
    clock_advance(5.0);
    EXPECT_EQ(timer_time(player.play_timer), 3.0);
    player.pause_resume();
    EXPECT_TRUE(module_playing());
    EXPECT_GE(sound_channel_get_position(player.music), paused);
    clock_advance(2.0);
    EXPECT_EQ(timer_time(player.play_timer), 5.0);
}

TEST_F(SoundPlayerTest, PauseDoesNothingInCdMode) {
    start();
    use_cd_image();
    player.toggle_cd(context, nullptr);
    ASSERT_TRUE(player.cd_mode);
    player.pause_resume();
    // In CD mode the sound comes from channel 0, so the disc must still be running after the pause
    // command.
    EXPECT_NE(sound_channel_is_active(0), 0);
}

enum Command { SELECT, NEXT, PREVIOUS };

// One command given from a known starting entry. Digits count from 1 and entries from 0, so digit
// 8 selects entry 7.
struct StepCase {
    const char* name;
    std::vector<int> filled;
    int first_digit;  // 0: the start-up module (entry 0); else select_module(first_digit)
    Command command;
    int argument;     // the digit for SELECT
    int expected_track;
    bool new_module;  // the command released the module and loaded another
};

// Takes the parameter through WithParamInterface because SoundPlayerTest is already a
// testing::Test; TestWithParam would add that base a second time.
class SoundPlayerStepTest : public SoundPlayerTest, public testing::WithParamInterface<StepCase> {};

TEST_P(SoundPlayerStepTest, PlaysTheExpectedEntry) {
    const StepCase& c = GetParam();
    start();
    for (int i : c.filled) fill({i});
    player.play_first_module(context);
    if (c.first_digit != 0) player.select_module(context, c.first_digit);
    ASSERT_TRUE(module_playing());
    uint32_t before = player.music;
    // Gives the timer a reading other than 0, so that a restarted timer can be told from one that
    // kept running.
    clock_advance(7.0);
    if (c.command == SELECT) player.select_module(context, c.argument);
    if (c.command == NEXT) player.next_music(context, nullptr);
    if (c.command == PREVIOUS) player.previous_music(context, nullptr);
    EXPECT_EQ(player.track, c.expected_track);
    EXPECT_TRUE(module_playing());
    // Handles are compared rather than tracks, because reloading the same entry gives the same
    // track but a new handle.
    EXPECT_EQ(player.music != before, c.new_module);
    EXPECT_EQ(timer_time(player.play_timer), c.new_module ? 0.0 : 7.0);
    // The replaced module must be silent, or two modules would sound at once.
    if (c.new_module) {
        EXPECT_EQ(sound_channel_is_active(before), 0);
    }
}

// Next and previous pass over empty entries and go round the ends: from 7 the search runs on to
// the end of the list and finds 0, and from 0 backwards it finds 200. With a single entry the
// search comes back to that entry and loads it anew. A digit for an empty entry changes nothing,
// so digit 5 with four modules leaves entry 0 playing.
INSTANTIATE_TEST_SUITE_P(
    PlayList, SoundPlayerStepTest,
    testing::Values(StepCase{"digit_5_of_four_keeps_playing", {0, 1, 2, 3}, 0, SELECT, 5, 0, false},
                    StepCase{"digit_3_plays_entry_2", {0, 1, 2}, 0, SELECT, 3, 2, true},
                    StepCase{"digit_1_reloads_entry_0", {0}, 0, SELECT, 1, 0, true},
                    StepCase{"next_from_7_wraps_to_0", {0, 7}, 8, NEXT, 0, 0, true},
                    StepCase{"next_skips_gaps", {0, 3}, 0, NEXT, 0, 3, true},
                    StepCase{"next_of_one_entry_reloads_it", {0}, 0, NEXT, 0, 0, true},
                    StepCase{"previous_from_0_wraps_to_200", {0, 200}, 0, PREVIOUS, 0, 200, true},
                    StepCase{"previous_from_3_skips_to_0", {0, 3}, 4, PREVIOUS, 0, 0, true}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST_F(SoundPlayerTest, EmptyPlayListMakesNextAndPreviousDoNothing) {
    start();
    // With no filled entry the search has to give up after going round once instead of looking for
    // ever.
    player.next_music(context, nullptr);
    player.previous_music(context, nullptr);
    EXPECT_EQ(player.track, 0);
    EXPECT_EQ(player.music, 0u);
}

TEST_F(SoundPlayerTest, ModuleThatDoesNotLoadSaysSo) {
    start();
    dir.write("skins/bad.mod", "not a module");
    skin.play_list[0] = dir.file("skins/bad.mod");
    // Message boxes are headless here and their text arrives on stderr, so the capture must start
    // before the command that fails.
    testing::internal::CaptureStderr();
    player.play_first_module(context);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Error: Cannot load music"), std::string::npos) << said;
    EXPECT_EQ(player.music, 0u);
    player.toggle_play();  // nothing to play, nothing happens
    EXPECT_EQ(player.music, 0u);
}

TEST_F(SoundPlayerTest, NoDeviceLeavesSoundOff) {
    // Names a driver SDL does not have. It is set before start_sound, because SDL picks its driver
    // when audio is initialised.
    EnvironmentGuard driver("SDL_AUDIODRIVER", "zinbrel-no-such-driver");
    testing::internal::CaptureStderr();
    // Called directly instead of through start(), which asserts that the sound system came up.
    player.start_sound(nullptr);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(player.sound_ready);
    EXPECT_NE(said.find("Error: Cannot initialize digital sound system.\nNo sound available."), std::string::npos)
        << said;
    // A valid module is in place, so music staying 0 is due to the missing device and not to an
    // empty list.
    fill({0});
    player.play_first_module(context);
    EXPECT_EQ(player.music, 0u);
}

TEST_F(SoundPlayerTest, CdModeStepsThroughTracks) {
    start();
    fill({0});
    player.play_first_module(context);
    use_cd_image();
    uint32_t module = player.music;
    player.toggle_cd(context, nullptr);
    ASSERT_TRUE(player.cd_mode);
    // CD tracks count from 1, unlike play-list entries, which count from 0.
    EXPECT_EQ(player.track, 1);
    EXPECT_NE(sound_channel_is_active(0), 0);
    EXPECT_EQ(player.music, module);  // kept, but silent
    EXPECT_FALSE(module_playing());

    // The two directions differ: previous stops at track 1, while next goes round from the last
    // track to the first.
    player.previous_music(context, nullptr);  // at track 1: nothing
    EXPECT_EQ(player.track, 1);
    player.next_music(context, nullptr);
    EXPECT_EQ(player.track, 2);
    player.previous_music(context, nullptr);
    EXPECT_EQ(player.track, 1);
    player.next_music(context, nullptr);
    player.next_music(context, nullptr);  // past the last: back to 1
    EXPECT_EQ(player.track, 1);
    EXPECT_NE(sound_channel_is_active(0), 0);

    // The same command stops and restarts the disc on channel 0, and resets the timer as it does
    // for a module.
    player.toggle_play();
    EXPECT_EQ(sound_channel_is_active(0), 0);
    EXPECT_EQ(timer_time(player.play_timer), 0.0);
    player.toggle_play();
    EXPECT_NE(sound_channel_is_active(0), 0);
}

TEST_F(SoundPlayerTest, LeavingCdModeStartsEntryZero) {
    start();
    fill({0, 5});
    player.play_first_module(context);
    // Starts from entry 5, so that track 0 at the end shows a real change and not a value left
    // from the start.
    player.select_module(context, 6);
    ASSERT_EQ(player.track, 5);
    use_cd_image();
    player.toggle_cd(context, nullptr);
    // Puts time on the timer, so the reading of 0.0 below proves that leaving CD mode restarted
    // it.
    clock_advance(4.0);
    player.select_module(context, 1);  // ignored in CD mode
    EXPECT_EQ(player.track, 1);
    player.toggle_cd(context, nullptr);
    EXPECT_FALSE(player.cd_mode);
    EXPECT_EQ(player.track, 0);
    EXPECT_TRUE(module_playing());
    EXPECT_EQ(sound_channel_is_active(0), 0);
    EXPECT_EQ(timer_time(player.play_timer), 0.0);
}

TEST_F(SoundPlayerTest, NoDriveKeepsModuleMode) {
    start();
    fill({0});
    player.play_first_module(context);
    // This CUE file was never written, so no disc can be opened and the module has to go on
    // playing.
    sound_cd_set_device(dir.file("no-disc.cue").c_str());
    player.toggle_cd(context, nullptr);
    EXPECT_FALSE(player.cd_mode);
    EXPECT_TRUE(module_playing());
}

// Entering CD mode stops the module's timer without setting it to 0; the CD
// track then goes on counting from there.
TEST_F(SoundPlayerTest, EnteringCdModeKeepsTheTimerReading) {
    start();
    fill({0});
    player.play_first_module(context);
    clock_advance(3.0);
    use_cd_image();
    player.toggle_cd(context, nullptr);
    ASSERT_TRUE(player.cd_mode);
    clock_advance(2.0);
    EXPECT_EQ(timer_time(player.play_timer), 5.0);
}

// Track 2 of the image is a data track: stepping on from track 1 fails there
// and starts track 1 again.
TEST_F(SoundPlayerTest, CdNextOverATrackThatCannotPlayGoesBackToTrackOne) {
    start();
    sound_cd_set_device(write_cd_image(dir.path(), true).c_str());
    player.toggle_cd(context, nullptr);
    ASSERT_TRUE(player.cd_mode);
    player.next_music(context, nullptr);
    EXPECT_EQ(player.track, 1);
    EXPECT_NE(sound_channel_is_active(0), 0);
}

// Without a started sound system the CD can still be entered, but CD mode is
// never left.
TEST_F(SoundPlayerTest, LeavingCdModeNeedsTheSoundSystem) {
    // Entry 0 is filled so that leaving CD mode would have a module to start; staying in it is
    // then not a matter of an empty list.
    fill({0});
    use_cd_image();
    player.toggle_cd(context, nullptr);
    ASSERT_TRUE(player.cd_mode);
    ASSERT_EQ(player.track, 1);
    player.toggle_cd(context, nullptr);
    EXPECT_TRUE(player.cd_mode);
    EXPECT_EQ(player.track, 1);
    EXPECT_EQ(player.music, 0u);
}

// A volume before and after one key press, in the range 0 to 100.
struct VolumeStep {
    uint32_t from;
    bool up;
    uint32_t to;
};

class SoundPlayerVolumeTest : public SoundPlayerTest, public testing::WithParamInterface<VolumeStep> {};

TEST_P(SoundPlayerVolumeTest, StepsByFiveWithinRange) {
    // The volume is set without start(), so these steps need no open audio device.
    sound_set_volume(GetParam().from);
    if (GetParam().up) player.volume_up();
    else player.volume_down();
    EXPECT_EQ(sound_get_volume(), GetParam().to);
}

// Steps that would leave the range stop at its ends: 98 + 5 gives 100 and 3 - 5 gives 0. The lower
// end matters because the volume is unsigned, where 3 - 5 would wrap to a huge number.
INSTANTIATE_TEST_SUITE_P(Keypad, SoundPlayerVolumeTest,
                         testing::Values(VolumeStep{98, true, 100}, VolumeStep{3, false, 0}, VolumeStep{50, true, 55},
                                         VolumeStep{50, false, 45}, VolumeStep{100, true, 100},
                                         VolumeStep{0, false, 0}));

TEST_F(SoundPlayerTest, MusicLinkKeepsTrackAndMode) {
    start();
    fill({0, 3});
    player.play_first_module(context);
    // Moves to entry 3, so that a link which wrongly reset the track to 0 would show.
    player.select_module(context, 4);
    std::filesystem::create_directories(dir.file("skins/Extra"));
    ASSERT_TRUE(write_tone_module(dir.file("skins/Extra/Link.mod")));
    uint32_t before = player.music;
    // The file on disk is Extra/Link.mod, so the lookup has to accept a backslash as separator and
    // ignore case, also on systems whose file names are case-sensitive.
    player.play_music_link(context, "extra\\LINK.MOD");  // a name made on Windows
    EXPECT_NE(player.music, before);
    EXPECT_TRUE(module_playing());
    EXPECT_EQ(player.track, 3);

    uint32_t linked = player.music;
    // A link to a file that does not exist must leave the module now playing alone, with the same
    // handle.
    player.play_music_link(context, "missing.mod");
    EXPECT_EQ(player.music, linked);
    EXPECT_TRUE(module_playing());
}

TEST_F(SoundPlayerTest, MusicLinkInCdModeLeavesTheCdPlaying) {
    start();
    use_cd_image();
    player.toggle_cd(context, nullptr);  // no module loaded: music stays 0
    ASSERT_TRUE(player.cd_mode);
    ASSERT_EQ(player.music, 0u);
    ASSERT_TRUE(write_tone_module(dir.file("skins/link.mod")));
    player.play_music_link(context, "link.mod");
    EXPECT_TRUE(player.cd_mode);
    EXPECT_EQ(player.track, 1);
    EXPECT_NE(sound_channel_is_active(0), 0);
    // Both sound at once: the disc on channel 0 and the linked module on its own channel.
    EXPECT_TRUE(module_playing());
}

TEST(ModulePagePathTest, TakesTheNameBetweenLastSeparatorAndLastDot) {
    // The page path is built from the two folder names and the module's name, so skin and screen
    // can be null here.
    SoundContext context{nullptr, nullptr, "/mag", "data"};
    EXPECT_EQ(module_page_path(context, "/mag/skins/tunes/song.xm"), "/mag/data/song.htm");
    // Either kind of slash ends the folder part, and only the last dot starts the extension, so
    // Old.Song keeps its first dot. A name without a dot simply gets .htm added.
    EXPECT_EQ(module_page_path(context, "/mag/skins/tunes\\Old.Song.MOD"), "/mag/data/Old.Song.htm");
    EXPECT_EQ(module_page_path(context, "/mag/skins/noext"), "/mag/data/noext.htm");
    EXPECT_EQ(module_page_path(context, "C:\\mag\\skins\\a.s3m"), "/mag/data/a.htm");
}

// The disk driver writes every mixed buffer to a file: loud while the module
// plays, silent once toggle_play has stopped it.
TEST_F(SoundPlayerTest, DiskOutputIsSoundThenSilence) {
    std::string out = dir.file("out.raw");
    // All three variables must be set before start(), as SDL reads them when it opens the device.
    // The short delay lets the disk driver write faster than real time, so the waits below end
    // soon.
    EnvironmentGuard driver("SDL_AUDIODRIVER", "disk");
    EnvironmentGuard file("SDL_DISKAUDIOFILE", out.c_str());
    EnvironmentGuard delay("SDL_DISKAUDIODELAY", "1");
    start();
    fill({0});
    player.play_first_module(context);
    // Waits up to 5 seconds for the file to reach a size and returns the size it then has. A
    // target of 0 is met at once, so wait_for_size(0) simply reads the present size. The error
    // code overload keeps file_size from throwing.
    auto wait_for_size = [&](uintmax_t size) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::error_code error;
        while (std::filesystem::file_size(out, error) < size && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::filesystem::file_size(out, error);
    };
    // The device writes silence from its opening on; what came before the
    // module started (more when loading it took long) is no part of the
    // loud stretch.
    uintmax_t playing_from = wait_for_size(0);
    uintmax_t loud_end = wait_for_size(playing_from + 256 * 1024);
    // Without this much output the stretch checked below might hold too little sound, so the test
    // ends here if the wait ran out.
    ASSERT_GE(loud_end, playing_from + 256u * 1024);
    player.toggle_play();
    uintmax_t stopped_at = wait_for_size(0);
    uintmax_t quiet_end = wait_for_size(stopped_at + 256 * 1024);
    ASSERT_GE(quiet_end, stopped_at + 256 * 1024);

    FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Sizes so far are in bytes; from here on positions count 16-bit samples, hence the halving.
    std::vector<int16_t> samples(quiet_end / 2);
    size_t got = std::fread(samples.data(), 2, samples.size(), f);
    std::fclose(f);
    // Takes a range of samples, not frames, and never goes past what was actually read.
    auto peak = [&](size_t from, size_t to) {
        int level = 0;
        for (size_t i = from; i < to && i < got; ++i) level = std::max(level, std::abs(int{samples[i]}));
        return level;
    };
    // Leaves out 8192 samples, or 16 KiB, at each end, where silence from before the start or the
    // stop may still be mixed in.
    EXPECT_GT(peak(playing_from / 2 + 8192, loud_end / 2 - 8192), 1000);
    // Past what was buffered or in flight when it stopped (32 KiB), all zero.
    EXPECT_EQ(peak(stopped_at / 2 + 16384, got), 0);
}

}  // namespace

namespace {

// The commands that draw: B_M_CD's look and the module pages of music disks.
class SoundPlayerScreenTest : public SoundPlayerTest {
protected:
    void SetUp() override {
        // The base SetUp has to run first: it assigns the whole context and would put the screen
        // pointer back to null.
        SoundPlayerTest::SetUp();
        // Sets ScreenWidth and ScreenHeight, so it must precede the sizing of the frame buffer on
        // the next line.
        set_screen_size(320);
        frame.assign(size_t(ScreenWidth) * ScreenHeight, 0);
        screen.set_window(0, 10, 10, 300, 200, 0);
        // Button 10 is the one whose state toggle_cd changes.
        screen.set_button(10, 0, 0, 20, 20, 11);
        context.screen = &screen;
    }
    // Showing a module page moves the working directory into the temporary data folder. As a
    // member of the derived class the guard is destroyed before the base's dir, which owns that
    // folder.
    WorkingDirectoryGuard guard;
    Screen screen;
    std::vector<Pixel> frame;
};

TEST_F(SoundPlayerScreenTest, CdButtonShowsTheMode) {
    start();
    fill({0});
    player.play_first_module(context);
    use_cd_image();
    player.toggle_cd(context, frame.data());
    EXPECT_EQ(screen.button(10).state, 1);
    player.toggle_cd(context, frame.data());
    EXPECT_EQ(screen.button(10).state, 0);
    // A third press checks that CD mode can be entered again after it was left, and that the
    // button follows.
    player.toggle_cd(context, frame.data());
    EXPECT_EQ(screen.button(10).state, 1);
}

TEST_F(SoundPlayerScreenTest, CdButtonStaysPressedWithoutTheSoundSystem) {
    use_cd_image();
    player.toggle_cd(context, frame.data());
    EXPECT_EQ(screen.button(10).state, 1);
    // The button shows the mode and not the presses: the mode cannot be left here, so it stays
    // down.
    player.toggle_cd(context, frame.data());
    EXPECT_EQ(screen.button(10).state, 1);
    EXPECT_TRUE(player.cd_mode);
}

TEST_F(SoundPlayerScreenTest, MusicDiskShowsTheModulePage) {
    start();
    skin.music_disk = true;
    fill({0, 7});
    dir.write("data/m007.htm", "<TITLE>Seven</TITLE>Track seven");
    dir.write("data/m000.htm", "<TITLE>Zero</TITLE>Track zero");
    player.play_first_module(context);
    player.next_music(context, frame.data());
    EXPECT_EQ(screen.page().page_name, "m007.htm");
    // The page is opened from its own folder, which becomes the working directory.
    EXPECT_EQ(std::filesystem::path(current_directory()), std::filesystem::path(dir.file("data")));
    player.next_music(context, frame.data());
    EXPECT_EQ(screen.page().page_name, "m000.htm");
    // With the flag off the command still steps on to entry 7, but the page of entry 0 stays on
    // the screen.
    skin.music_disk = false;
    player.next_music(context, frame.data());
    EXPECT_EQ(screen.page().page_name, "m000.htm");
}

}  // namespace
