// The reader's sound library: tracker modules, audio-CD tracks and a global
// volume, mixed into one stereo output.
//
// Contents
//   1. Constants and result values
//   2. The sound system: version, start-up and shut-down
//   3. Modules
//   4. Channels and volume
//   5. Audio CD
//   6. For tests and measurements
//
// The calls and their results are fixed by what the player relies on: a
// version of exactly SOUND_VERSION, nonzero for success, handle 0 for a
// failed load, SOUND_CD_PLAY_FAILED (13) for a CD track that cannot play.
// Every call fails quietly (zero result, nothing happens) when the sound
// system is not started or a handle is unknown.
//
// Output: 44100 Hz, 16-bit stereo on the default device (platform/
// sound_output.h). On the desktop the mixer runs on the device's own thread;
// calls here take the device lock only around state changes, so they never
// wait for a mix. In a browser a timer of the page mixes ahead into a queue
// the audio thread plays: a stop keeps what is queued and a play goes on
// with it, a rewind or another module drops it, and positions are those
// heard, the decoder's less what is still queued. CD sectors are read ahead by a
// reader thread of this layer into a ring buffer, so the mixer never waits
// on the drive. Modules decode through libopenmpt; no exception crosses.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// 1. Constants
// ---------------------------------------------------------------------------

constexpr uint32_t SOUND_VERSION = 0x80000;
constexpr int32_t SOUND_DEFAULT_DEVICE = -1;
constexpr uint32_t SOUND_CD_CHANNEL = 0;          // channel calls with 0 address the CD
constexpr int32_t SOUND_CD_PLAY_FAILED = 13;      // the only failure result of sound_cd_play
constexpr uint32_t SOUND_MUSIC_RAMP = 1;          // load flag: volume ramping against clicks
constexpr uint32_t SOUND_MUSIC_LOOP = 4;          // load flag: the module repeats forever
constexpr uint32_t SOUND_VOLUME_MAX = 100;

// ---------------------------------------------------------------------------
// 2. The sound system
// ---------------------------------------------------------------------------

uint32_t sound_get_version();
// Opens the default output device (only SOUND_DEFAULT_DEVICE is accepted) at
// `frequency` Hz, stereo, 16-bit; `flags` must be 0 and `window` is not
// needed. Nonzero on success; 0 without a usable device or when already
// started. The output stays paused until sound_start.
int32_t sound_init(int32_t device, uint32_t frequency, uint32_t flags, void* window);
// Lets the output run. Nonzero on success.
int32_t sound_start();
// Nonzero once what is mixed can be heard: on the desktop from sound_start
// on; in a browser, which allows sound only after a gesture, from the page's
// first key or click on. Until then modules stand where they are.
int32_t sound_output_started();
// Pauses the output; everything keeps its state.
void sound_stop();
// Releases every module and closes the device (the CD drive stays open).
void sound_free();

// ---------------------------------------------------------------------------
// 3. Modules
// ---------------------------------------------------------------------------

// Loads a module file whole (`from_memory` must be 0: `path` names a file;
// `offset` and `length` 0 take all of it). `flags` combines SOUND_MUSIC_RAMP
// and SOUND_MUSIC_LOOP. The handle, or 0 when the system is not started, the
// file does not open, is larger than 64 MiB or is not a module.
uint32_t sound_music_load(int32_t from_memory, const char* path, uint32_t offset, uint32_t length,
                          uint32_t flags);
// Plays the module from where it stands (its start after a load). Nonzero on
// success.
int32_t sound_music_play(uint32_t handle);
// Stops and releases the module; the handle becomes unknown.
void sound_music_free(uint32_t handle);

// ---------------------------------------------------------------------------
// 4. Channels and volume
// ---------------------------------------------------------------------------

// Nonzero while the module (or, for SOUND_CD_CHANNEL, the CD) plays. A module
// loaded without SOUND_MUSIC_LOOP stops by itself at its end.
int32_t sound_channel_is_active(uint32_t handle);
// Stops a module where it stands, or the CD. Nonzero when the channel exists.
int32_t sound_channel_stop(uint32_t handle);
// Moves a module to `position` seconds from its start. Nonzero on success.
int32_t sound_channel_set_position(uint32_t handle, uint64_t position);
// The global output volume, 0 to 100 (100 until set). The mixer scales every
// channel by it; it is kept while the system is down.
uint32_t sound_get_volume();
// Values above 100 are taken as 100. Nonzero on success.
int32_t sound_set_volume(uint32_t volume);

// ---------------------------------------------------------------------------
// 5. Audio CD
// ---------------------------------------------------------------------------

// Opens the CD drive: `drive` 0 is the system's default drive (or the device
// set by sound_cd_set_device). Nonzero when a drive is open, also when it
// was open already.
int32_t sound_cd_init(int32_t drive);
// Nonzero when the open drive holds a disc with at least one audio track.
int32_t sound_cd_in_drive();
// Plays audio track `track` (from 1), repeating it when `loop` is nonzero;
// `wait` is ignored (the call never waits for the drive to spin up). Returns
// SOUND_CD_PLAY_FAILED when there is no drive or the track is missing or not
// audio, else 1. Whatever the CD played before stops first.
int32_t sound_cd_play(int32_t track, int32_t loop, int32_t wait);
// Stops the CD and closes the drive.
void sound_cd_free();

// ---------------------------------------------------------------------------
// 6. Tests and measurements
// ---------------------------------------------------------------------------

// The device sound_cd_init(0) opens from now on: a drive's device name or a
// CUE or NRG image file; an empty or null name means the system's default
// drive.
void sound_cd_set_device(const char* path);
// Seconds from a module's start to where it stands; -1 for an unknown handle.
double sound_channel_get_position(uint32_t handle);
// The mixer's body as the output device calls it: fills `bytes` bytes of
// 16-bit stereo at `stream` with every playing channel, scaled by the
// volume. The device calls it with its lock held; a caller outside the
// device must not let it run while the device is started.
void sound_mix(uint8_t* stream, int bytes);

// A module opened by libopenmpt alone, without device or mixer: zinbrel-check
// probes modules with it. Loaded like sound_music_load with flags 5; null
// when the file is not a module.
struct SoundReference;
SoundReference* sound_reference_open(const char* path);
// Seconds of one pass through the module's order list.
double sound_reference_duration(const SoundReference* reference);
// Decodes the next `frames` frames from where the module stands, as the
// mixer does at 44100 Hz, 16-bit stereo interleaved into `out`; the frames
// decoded.
int sound_reference_render(SoundReference* reference, int16_t* out, int frames);
void sound_reference_close(SoundReference* reference);
