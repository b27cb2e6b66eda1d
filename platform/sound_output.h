// The output under the sound library's mixer (platform/sound_library.cpp):
// an SDL audio device on the desktop (platform/sdl_sound_output.cpp), the
// page's AudioWorklet queue in a browser (platform/web_sound_output.cpp).
// Internal to platform/; the reader's code uses sound_library.h.
//
// The output calls sound_mix whenever it needs samples: on the desktop from
// the device's thread as it plays, in a browser from a timer that keeps a
// queue of mixed samples ahead of what is heard.
#pragma once

#include <cstdint>

// Opens the output at `frequency` Hz, stereo, 16-bit, paused; the frequency
// it runs at, 0 when there is no output.
int32_t output_open(int32_t frequency);
void output_close();
// Lets the output run while something plays; pauses it otherwise, keeping
// what it has mixed and not yet played.
void output_follow(bool playing);
// Excludes the mixer while the caller changes what it reads.
void output_lock();
void output_unlock();
// Drops what was mixed and not yet heard: after a rewind or for another module.
void output_drop();
// Frames mixed and not yet heard.
uint32_t output_queued_frames();
// Whether the output applies the volume itself (then the mixer runs at
// SOUND_VOLUME_MAX), and the volume it is to apply.
bool output_applies_volume();
void output_set_volume(uint32_t volume);
// Whether what is mixed can be heard yet.
bool output_started();

// The library's side, for the output: whether any module or the CD plays, as
// the mixer sees it (a module that reaches its end stops inside sound_mix).
bool sound_mixer_playing();
// The heard position of the module played last, -1 when there is none.
double sound_last_module_position();
