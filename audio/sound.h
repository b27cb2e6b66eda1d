// The sound player: background music from the skin's play list or from an
// audio CD, the play timer, the volume and the music commands.
//
// Contents, in the order the reader uses them
//   1. SoundContext and the SoundPlayer record
//   2. Start-up and shut-down
//   3. Playing a module or a CD track
//   4. The music commands (keys, the B_M_* buttons and music links)
//
// Two modes: module mode (the start) and CD mode, switched only by
// toggle_cd. In module mode `track` indexes the play list (0 to 255), in CD
// mode it is the CD track number (from 1). Whether something plays is asked
// of the sound library, not kept in a flag. The player holds at most one
// module: each command stops and releases the old one before it loads.
// `music` 0 means no module; the player then makes no call on it (channel 0
// would address the CD).
#pragma once

#include <cstdint>
#include <string>

#include "platform/timer.h"
#include "base/pixel.h"

class Screen;
struct Skin;

// ---------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------

// What the commands read of the rest of the reader. `screen` may be null
// (no button to draw, no page to show).
struct SoundContext {
    const Skin* skin = nullptr;  // play_list and music_disk
    Screen* screen = nullptr;
    std::string base_dir;        // the reader's base directory
    std::string data_dir;        // the data directory's name, relative to base_dir
};

// Load flags of every module: volume ramping and endless repetition.
constexpr uint32_t SOUND_MODULE_FLAGS = 5;

struct SoundPlayer {
    uint32_t music = 0;        // the loaded module's handle, 0 when none
    bool sound_ready = false;  // the sound system started
    Timer play_timer;          // playing time of the current module or CD track
    int32_t track = 0;         // module mode: play-list index; CD mode: CD track
    bool cd_mode = false;
    bool told_no_music = false;  // a failed load was shown in a box while the sound system was off
    bool timer_waits = false;    // play_timer starts once the output is heard (a browser's first gesture)

    // -----------------------------------------------------------------------
    // 2. Start-up and shut-down
    // -----------------------------------------------------------------------

    // Starts the sound system; on failure shows why ("Error" box) and leaves
    // sound_ready off. `window` is the reader's main window (may be null).
    void start_sound(void* window);
    // Start-up's first music: play_list[track] loaded and played, only when
    // sound_ready.
    void play_first_module(const SoundContext& context);
    // Stops and releases everything and shuts the library down; safe whether
    // or not the system ever started.
    void stop_sound();

    // -----------------------------------------------------------------------
    // 3. Playing
    // -----------------------------------------------------------------------

    // play_timer to 0, then loads the file (a magazine path); "Cannot load
    // music" on failure, in a box. While the sound system is off (not asked
    // for, or it did not start) every load fails: only the first failure of
    // the run is shown in a box, later ones go to standard error alone.
    // True when loaded.
    bool load_module(const std::string& path);
    // Plays the loaded module and starts play_timer, or has it wait for the
    // output to be heard (see follow_output). True when playing.
    bool play_module();
    // Starts the play timer that waits, once the output is heard: a browser
    // plays nothing before the page's first key or click, and the time shows
    // 0 until then. The frame loop calls it every pass.
    void follow_output();
    // Stops and frees the module playing (if any), then load_module(path)
    // and, when it loaded, play_module: what every change of module does.
    void replace_module(const std::string& path);
    // Plays CD track n, looped, and starts play_timer. True when playing.
    bool play_cd_track(int32_t n);

    // -----------------------------------------------------------------------
    // 4. Commands
    // -----------------------------------------------------------------------

    // Digit 0, left click on B_M_PLAY: stop (and in module mode rewind) with
    // the timer at 0, or play.
    void toggle_play();
    // Right click on B_M_PLAY (module mode): pause keeping place and timer,
    // or resume.
    void pause_resume();
    // Digits 1 to 9 (module mode): play play-list entry k - 1 unless empty.
    void select_module(const SoundContext& context, int32_t k);
    // Left click on B_M_NEXT: the next filled play-list entry (wrapping), or
    // the next CD track (track 1 after the last). On music disks the
    // module's page is shown.
    void next_music(const SoundContext& context, Pixel* frame);
    // Right click on B_M_NEXT: the previous filled entry (wrapping), or the
    // previous CD track (nothing at track 1).
    void previous_music(const SoundContext& context, Pixel* frame);
    // Left click on B_M_CD: into CD mode (button drawn pressed) or back to
    // play_list[0] (button drawn released).
    void toggle_cd(const SoundContext& context, Pixel* frame);
    // Keypad + and -: the library's volume in steps of 5, within 0..100.
    void volume_up();
    void volume_down();
    // A music link: plays base_dir + "/skins/" + address when it opens;
    // track and mode stay.
    void play_music_link(const SoundContext& context, const std::string& address);
};

// The page of a module on music disks: base_dir + "/" + data_dir + "/" +
// the module's name without directories and extension + ".htm", e.g.
// ".../skins/tunes/song.xm" gives base/data/song.htm.
std::string module_page_path(const SoundContext& context, const std::string& module_path);
// Loads module_page_path with load_page and redraws the text view.
void show_module_page(const SoundContext& context, const std::string& module_path, Pixel* frame);
