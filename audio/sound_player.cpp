// The sound player's operations and music commands over the sound library.
//
// Contents
//   1. Helpers: the module channel, the play list
//   2. Start-up and shut-down
//   3. Playing
//   4. Commands
//   5. The module page of music disks
#include "audio/sound.h"

#include <cstdio>

#include "document/document.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/sound_library.h"
#include "render/screen.h"
#include "skin/skin.h"

namespace {

// Plays modules and CD tracks and turns the user's commands into calls of the sound library.
// select_module, next_music, previous_music and play_music_link change the module through
// replace_module, which stops and frees the old handle before it loads and plays the new one; CD
// commands go through play_cd_track. The commands share music, track and cd_mode, and cd_mode
// decides what track counts. The play timer goes along with them: start_play_timer may leave it
// waiting, and follow_output then starts it. start_sound comes before the first module, stop_sound
// last.
constexpr uint32_t SOUND_VOLUME_STEP = 5;

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

// The module's channel calls; with no module there is nothing to call, and
// channel 0 must not be reached (it is the CD).
bool module_active(uint32_t music) { return music != 0 && sound_channel_is_active(music) != 0; }

void module_stop(uint32_t music) {
    if (music != 0) sound_channel_stop(music);
}

// Without a skin, or for an index outside the list, the result is a shared empty string, so
// callers need only test for empty. The reference otherwise points into the skin and lives no
// longer than it.
const std::string& play_list_entry(const SoundContext& context, int32_t index) {
    static const std::string none;
    if (context.skin == nullptr || index < 0 || index >= SKIN_PLAY_LIST_SIZE) return none;
    return context.skin->play_list[index];
}

// The guard for step_track, which would loop for ever on a list without a filled entry.
bool play_list_empty(const SoundContext& context) {
    for (int32_t i = 0; i < SKIN_PLAY_LIST_SIZE; ++i) {
        if (!play_list_entry(context, i).empty()) return false;
    }
    return true;
}

// The next filled entry from `track` in steps of `step` (+1 or -1), wrapping
// over 0..255. The play list must hold at least one entry.
int32_t step_track(const SoundContext& context, int32_t track, int32_t step) {
    do {
        // Adding the list size keeps the left side from going negative for step -1: from 0 it
        // gives (0 - 1 + 256) % 256 = 255. With a single filled entry the walk comes back to that
        // entry.
        track = (track + step + SKIN_PLAY_LIST_SIZE) % SKIN_PLAY_LIST_SIZE;
    } while (play_list_entry(context, track).empty());
    return track;
}

bool music_disk(const SoundContext& context) { return context.skin != nullptr && context.skin->music_disk; }

// The play timer runs while what plays is heard.
void start_play_timer(SoundPlayer& player) {
    player.timer_waits = sound_output_started() == 0;
    if (!player.timer_waits) timer_start(player.play_timer);
}

void stop_play_timer(SoundPlayer& player) {
    // Clears the wait as well, or follow_output would later start the timer for music that has
    // been stopped.
    player.timer_waits = false;
    timer_stop(player.play_timer);
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. Start-up and shut-down
// ---------------------------------------------------------------------------

void SoundPlayer::start_sound(void* window) {
    // Checked before any other library call; both failures return before sound_ready is set, and
    // play_first_module then does nothing.
    if (sound_get_version() != SOUND_VERSION) {
        show_message_box("Error", "Wrong BASS.DLL version.\nNo sound available.");
        return;
    }
    if (sound_init(SOUND_DEFAULT_DEVICE, 44100, 0, window) == 0) {
        show_message_box("Error", "Cannot initialize digital sound system.\nNo sound available.");
        return;
    }
    sound_start();
    sound_ready = true;
}

void SoundPlayer::play_first_module(const SoundContext& context) {
    if (!sound_ready) return;
    if (load_module(play_list_entry(context, track))) play_module();
}

void SoundPlayer::stop_sound() {
    // The module is stopped and freed while the library is still up; music at 0 keeps a second
    // call from freeing the handle again.
    module_stop(music);
    if (music != 0) sound_music_free(music);
    music = 0;
    sound_stop();
    sound_free();
    sound_channel_stop(SOUND_CD_CHANNEL);
    sound_cd_free();
}

// ---------------------------------------------------------------------------
// 3. Playing
// ---------------------------------------------------------------------------

bool SoundPlayer::load_module(const std::string& path) {
    timer_set(play_timer, 0.0);
    // Overwrites the handle without freeing it, so the caller must have released the old module.
    // An empty path counts as a failed load and does not reach the library.
    music = path.empty() ? 0 : sound_music_load(0, resolve_magazine_path(path).c_str(), 0, 0, SOUND_MODULE_FLAGS);
    if (music == 0) {
        if (sound_ready || !told_no_music) show_message_box("Error", "Cannot load music");
        else std::fprintf(stderr, "Error: Cannot load music\n");
        if (!sound_ready) told_no_music = true;
        return false;
    }
    return true;
}

bool SoundPlayer::play_module() {
    // On failure the timer is left as it is, so it does not run for a silent module.
    if (music == 0 || sound_music_play(music) == 0) return false;
    start_play_timer(*this);
    return true;
}

void SoundPlayer::follow_output() {
    if (!timer_waits || sound_output_started() == 0) return;
    timer_waits = false;
    timer_start(play_timer);
}

void SoundPlayer::replace_module(const std::string& path) {
    // The old handle is needed for both stop and free, so both come before load_module replaces
    // it. When the load fails, music is 0 and the player is silent.
    module_stop(music);
    stop_play_timer(*this);
    if (music != 0) sound_music_free(music);
    if (load_module(path)) play_module();
}

bool SoundPlayer::play_cd_track(int32_t n) {
    if (sound_cd_play(n, 1, 0) == SOUND_CD_PLAY_FAILED) return false;
    start_play_timer(*this);
    return true;
}

// ---------------------------------------------------------------------------
// 4. Commands
// ---------------------------------------------------------------------------

void SoundPlayer::toggle_play() {
    if (cd_mode) {
        if (sound_channel_is_active(SOUND_CD_CHANNEL) == 0) {
            play_cd_track(track);
            return;
        }
        sound_channel_stop(SOUND_CD_CHANNEL);
        stop_play_timer(*this);
        timer_set(play_timer, 0.0);
        return;
    }
    if (!module_active(music)) {
        play_module();
        return;
    }
    // A stop alone keeps the place, which is what pause_resume builds on; setting the position to
    // 0 makes the next play begin at the start.
    sound_channel_stop(music);
    stop_play_timer(*this);
    sound_channel_set_position(music, 0);
    timer_set(play_timer, 0.0);
}

void SoundPlayer::pause_resume() {
    if (cd_mode) return;
    if (!module_active(music)) {
        play_module();
        return;
    }
    sound_channel_stop(music);
    stop_play_timer(*this);
}

void SoundPlayer::select_module(const SoundContext& context, int32_t k) {
    if (cd_mode || k < 1 || k > 9 || play_list_entry(context, k - 1).empty()) return;
    track = k - 1;
    replace_module(play_list_entry(context, track));
}

void SoundPlayer::next_music(const SoundContext& context, Pixel* frame) {
    if (cd_mode) {
        // Tested first because a failed play below is taken as the end of the disc; with an empty
        // drive the track number stays.
        if (sound_cd_in_drive() == 0) return;
        track = track + 1;
        // The number of tracks is not asked for: on a disc of 12 tracks, 13 fails to play and
        // track 1 follows.
        if (play_cd_track(track)) return;
        track = 1;
        play_cd_track(1);
        return;
    }
    if (play_list_empty(context)) return;
    track = step_track(context, track, 1);
    replace_module(play_list_entry(context, track));
    if (music_disk(context)) show_module_page(context, play_list_entry(context, track), frame);
}

void SoundPlayer::previous_music(const SoundContext& context, Pixel* frame) {
    if (cd_mode) {
        if (sound_cd_in_drive() == 0 || track <= 1) return;
        track = track - 1;
        play_cd_track(track);
        return;
    }
    if (play_list_empty(context)) return;
    track = step_track(context, track, -1);
    replace_module(play_list_entry(context, track));
    if (music_disk(context)) show_module_page(context, play_list_entry(context, track), frame);
}

void SoundPlayer::toggle_cd(const SoundContext& context, Pixel* frame) {
    if (!cd_mode) {
        // When the CD cannot be opened nothing has changed yet, and the module plays on.
        if (sound_cd_init(0) == 0) return;
        cd_mode = true;
        // Only stopped, not freed: the handle stays in music until the way back to module mode,
        // another load or stop_sound frees it.
        module_stop(music);
        stop_play_timer(*this);
        track = 1;
        if (sound_cd_in_drive() != 0) play_cd_track(1);
        if (context.screen != nullptr) context.screen->draw_button(BUTTON_M_CD, 1, frame);
        return;
    }
    // Without the sound system no module could play, so the player stays in CD mode.
    if (!sound_ready) return;
    cd_mode = false;
    sound_channel_stop(SOUND_CD_CHANNEL);
    stop_play_timer(*this);
    timer_set(play_timer, 0.0);
    track = 0;
    if (music != 0) sound_music_free(music);
    if (load_module(play_list_entry(context, 0))) play_module();
    if (context.screen != nullptr) context.screen->draw_button(BUTTON_M_CD, 0, frame);
}

void SoundPlayer::volume_up() {
    // Clamped after the sum: 98 + 5 = 103 becomes 100.
    uint32_t volume = sound_get_volume() + SOUND_VOLUME_STEP;
    sound_set_volume(volume > SOUND_VOLUME_MAX ? SOUND_VOLUME_MAX : volume);
}

void SoundPlayer::volume_down() {
    uint32_t volume = sound_get_volume();
    // Compared before subtracting, as the volume is unsigned: 3 - 5 would wrap to a huge value, so
    // 3 becomes 0.
    sound_set_volume(volume < SOUND_VOLUME_STEP ? 0 : volume - SOUND_VOLUME_STEP);
}

void SoundPlayer::play_music_link(const SoundContext& context, const std::string& address) {
    std::string path = context.base_dir + "/skins/" + address;
    // Tested before replace_module, so a dead link leaves the present music playing.
    if (!magazine_file_readable(path)) return;
    replace_module(path);
}

// ---------------------------------------------------------------------------
// 5. The module page
// ---------------------------------------------------------------------------

std::string module_page_path(const SoundContext& context, const std::string& module_path) {
    size_t slash = module_path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? module_path : module_path.substr(slash + 1);
    // Searched in the bare name, so a dot in a directory does not count. Only the last extension
    // goes: "a.b.xm" becomes "a.b".
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return context.base_dir + "/" + context.data_dir + "/" + name + ".htm";
}

void show_module_page(const SoundContext& context, const std::string& module_path, Pixel* frame) {
    if (context.screen == nullptr) return;
    load_page(*context.screen, module_page_path(context, module_path), frame);
    context.screen->draw_page(frame);
}
