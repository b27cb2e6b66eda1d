// The CD half of the sound library: the drive, its track table and a reader
// thread that keeps a ring buffer of CDDA frames filled ahead of the mixer.
// Internal to platform/; the reader's code uses sound_library.h.
//
// Threads: every call except cd_reader_pull and cd_reader_finished is made
// from the caller's thread; those two run on the mixer's thread. The caller
// must make sure the mixer does not pull while cd_reader_start or
// cd_reader_stop runs (sound_library clears its CD flag under the device
// lock first).
#pragma once

#include <cstdint>
#include <string>

// One track's sectors, first to last inclusive.
struct CdTrackRange {
    int32_t first_lsn = 0;
    int32_t last_lsn = -1;
};

// Opens `device` (empty: the default drive) unless a drive is open already.
bool cd_drive_open(const std::string& device);
bool cd_drive_is_open();
// Tracks present and at least one of them audio.
bool cd_drive_has_audio();
// The sectors of audio track `track`; false when it is missing or data.
bool cd_drive_audio_track(int32_t track, CdTrackRange& range);
// Stops the reader and closes the drive.
void cd_drive_close();

// Starts reading `range` from its first sector, from the beginning again at
// its end when `loop` is set.
void cd_reader_start(CdTrackRange range, bool loop);
// Stops the reader thread (it finishes at most one short read) and empties
// the ring buffer.
void cd_reader_stop();
// Copies up to `frames` stereo frames of 16-bit samples into `out`; returns
// how many there were. Never waits.
int cd_reader_pull(int16_t* out, int frames);
// True when the reader reached the end of a track it does not loop (or the
// drive failed) and the ring buffer is empty.
bool cd_reader_finished();
