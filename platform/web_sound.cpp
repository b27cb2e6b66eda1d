// The sound library in a web browser, silent for now: the calls succeed as
// on a machine whose output plays nothing. Modules "load" when their file
// is a regular file of at most 64 MiB and play without end at position 0;
// there is no CD drive.
#include "platform/sound_library.h"

#include <map>

#include "platform/files.h"

namespace {

constexpr long LARGEST_MODULE = 64L << 20;

bool started = false;
uint32_t volume = SOUND_VOLUME_MAX;
// Starts at 1, as sound_music_load returns 0 for failure.
uint32_t next_handle = 1;
std::map<uint32_t, bool> modules;  // handle -> playing

bool module_file_ok(const char* path) {
    FILE* file = path ? open_regular_file(path) : nullptr;
    if (!file) return false;
    // Seeking to the end makes ftell give the size. An empty file is refused, and so is one above
    // 64 * 1048576 = 67108864 bytes.
    bool ok = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) > 0 && std::ftell(file) <= LARGEST_MODULE;
    std::fclose(file);
    return ok;
}

}  // namespace

uint32_t sound_get_version() { return SOUND_VERSION; }

// A second call fails until sound_free has run; only the default device without flags is accepted.
int32_t sound_init(int32_t device, uint32_t, uint32_t flags, void*) {
    if (started || device != SOUND_DEFAULT_DEVICE || flags != 0) return 0;
    started = true;
    return 1;
}

int32_t sound_start() { return started ? 1 : 0; }
void sound_stop() {}

// The volume and the handle counter are kept, so a handle from before is not given out again soon
// and does not match a module loaded after the next sound_init.
void sound_free() {
    modules.clear();
    started = false;
}

// The new module is entered as not playing; sound_music_play has to follow before
// sound_channel_is_active gives 1.
uint32_t sound_music_load(int32_t from_memory, const char* path, uint32_t, uint32_t, uint32_t) {
    if (!started || from_memory != 0 || !module_file_ok(path)) return 0;
    uint32_t handle = next_handle++;
    modules[handle] = false;
    return handle;
}

int32_t sound_music_play(uint32_t handle) {
    auto found = modules.find(handle);
    if (found == modules.end()) return 0;
    found->second = true;
    return 1;
}

void sound_music_free(uint32_t handle) { modules.erase(handle); }

// An unknown or freed handle reads the same as a stopped module.
int32_t sound_channel_is_active(uint32_t handle) {
    auto found = modules.find(handle);
    return found != modules.end() && found->second ? 1 : 0;
}

int32_t sound_channel_stop(uint32_t handle) {
    auto found = modules.find(handle);
    if (found == modules.end()) return 0;
    found->second = false;
    return 1;
}

int32_t sound_channel_set_position(uint32_t handle, uint64_t) { return modules.count(handle) ? 1 : 0; }
uint32_t sound_get_volume() { return volume; }

// Succeeds even for a value above the maximum, which is cut to SOUND_VOLUME_MAX.
int32_t sound_set_volume(uint32_t value) {
    volume = value > SOUND_VOLUME_MAX ? SOUND_VOLUME_MAX : value;
    return 1;
}

int32_t sound_cd_init(int32_t) { return 0; }
int32_t sound_cd_in_drive() { return 0; }
int32_t sound_cd_play(int32_t, int32_t, int32_t) { return SOUND_CD_PLAY_FAILED; }
void sound_cd_free() {}
void sound_cd_set_device(const char*) {}

// A known module is at 0.0 whether it plays or not; -1.0 marks an unknown handle.
double sound_channel_get_position(uint32_t handle) { return modules.count(handle) ? 0.0 : -1.0; }

// `bytes` counts bytes, not samples. Zero is silence in the signed 16-bit samples that
// zinbrel_web_sound_mix reads from the buffer.
void sound_mix(uint8_t* stream, int bytes) {
    for (int i = 0; i < bytes; ++i) stream[i] = 0;
}

SoundReference* sound_reference_open(const char*) { return nullptr; }
double sound_reference_duration(const SoundReference*) { return 0.0; }
void sound_reference_close(SoundReference*) {}
