// The CD half of the sound library in a web browser: there is no drive, so
// every CD command does what it does on a desktop without one.
#include "platform/cd_audio.h"

bool cd_drive_open(const std::string&) { return false; }
bool cd_drive_is_open() { return false; }
bool cd_drive_has_audio() { return false; }
bool cd_drive_audio_track(int32_t, CdTrackRange&) { return false; }
void cd_drive_close() {}
void cd_reader_start(CdTrackRange, bool) {}
void cd_reader_stop() {}
int cd_reader_pull(int16_t*, int) { return 0; }
bool cd_reader_finished() { return true; }
