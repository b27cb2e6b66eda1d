// The sound library: libopenmpt modules and the CD reader of cd_audio, mixed
// for the output of sound_output.h (an SDL device on the desktop, the page's
// audio queue in a browser).
//
// Contents
//   1. State: the output, the module table, the CD flag, the volume
//   2. The mixer
//   3. The sound system
//   4. Modules
//   5. Channels and volume
//   6. Audio CD
//   7. The reference decoder (measurements and tests)
#include "platform/sound_library.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cd_audio.h"
#include "platform/files.h"
#include "platform/sound_output.h"

namespace {

// ---------------------------------------------------------------------------
// 1. State
// ---------------------------------------------------------------------------

constexpr int SOUND_MUSIC_SLOTS = 16;
constexpr long SOUND_MAX_MODULE_BYTES = 64L * 1024 * 1024;
constexpr int SOUND_MIX_FRAMES = 512;  // the mixer works in chunks of this many frames

// A loaded module. The handle's low byte is the slot number + 1, the rest a
// serial number, so a released handle never names a later module.
struct MusicSlot {
    // A null module marks the slot as free; the mixer and the slot search both test this pointer.
    openmpt_module* module = nullptr;
    uint32_t handle = 0;
    bool playing = false;  // changed under the device lock
    bool loop = false;
};

bool sound_open = false;  // between sound_init and sound_free
// The rate the output reported when it opened, which may differ from the one asked for; modules
// are rendered at it and queued frames are turned into seconds with it.
int32_t sound_frequency = 44100;
MusicSlot sound_slots[SOUND_MUSIC_SLOTS];
uint32_t sound_serial = 0;
bool sound_cd_playing = false;  // changed under the device lock
bool sound_started = false;     // between sound_start and sound_stop
// Atomic because sound_set_volume stores it without the output's lock while the mixer may be
// reading it.
std::atomic<uint32_t> sound_volume{SOUND_VOLUME_MAX};
std::string sound_cd_device;
// The module whose mixed samples the output may still hold: they are dropped
// when it is rewound or released, or another module starts.
uint32_t sound_queued_handle = 0;

// Holds the output's lock for a scope; nothing to lock without an output.
class AudioLock {
public:
    // Both ends test sound_open, so it must not change while a lock object is alive, or lock and
    // unlock would no longer pair up.
    AudioLock() {
        if (sound_open) output_lock();
    }
    ~AudioLock() {
        if (sound_open) output_unlock();
    }
    // A copy would unlock a second time when it is destroyed.
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

// The output runs only while something plays: a running device wakes its
// thread every few milliseconds to mix silence.
void follow_playing() {
    if (!sound_open) return;
    bool playing = false;
    // After sound_stop the answer is false whatever the flags say. The flags themselves stay, so
    // sound_start picks up the same channels again.
    if (sound_started) {
        AudioLock lock;
        playing = sound_cd_playing;
        for (const MusicSlot& slot : sound_slots) playing = playing || (slot.module != nullptr && slot.playing);
    }
    output_follow(playing);
}

// What the output holds of `handle` is not to be heard.
void drop_queued(uint32_t handle) {
    // Samples are dropped only for the module they belong to; freeing or rewinding some other
    // module leaves the queue alone.
    if (!sound_open || handle == 0 || handle != sound_queued_handle) return;
    output_drop();
}

MusicSlot* find_slot(uint32_t handle) {
    if (handle == 0) return nullptr;
    // A low byte of 0 wraps to 0xFFFFFFFF here and fails the range test below. Handle 0x201 gives
    // index 0, and the full comparison then rejects it if the slot has since been reused.
    uint32_t index = (handle & 0xFF) - 1;
    if (index >= SOUND_MUSIC_SLOTS || sound_slots[index].handle != handle) return nullptr;
    return &sound_slots[index];
}

// ---------------------------------------------------------------------------
// 2. The mixer
// ---------------------------------------------------------------------------

// Adds one chunk of a playing module; a module without loop that ends stops.
void mix_module(MusicSlot& slot, int32_t* mix, int frames) {
    // Static and therefore shared: this relies on one mix running at a time and on frames not
    // exceeding SOUND_MIX_FRAMES.
    static int16_t samples[SOUND_MIX_FRAMES * 2];
    size_t got = openmpt_module_read_interleaved_stereo(slot.module, sound_frequency, frames, samples);
    for (size_t i = 0; i < got * 2; ++i) mix[i] += samples[i];
    // A short read means the module has ended. The flag is changed without locking here because
    // the device calls the mixer with its lock already held.
    if (got < static_cast<size_t>(frames)) slot.playing = false;
}

void mix_cd(int32_t* mix, int frames) {
    static int16_t samples[SOUND_MIX_FRAMES * 2];
    int got = cd_reader_pull(samples, frames);
    for (int i = 0; i < got * 2; ++i) mix[i] += samples[i];
    // A short pull alone does not stop the CD, since the reader thread may merely be behind; the
    // reader must also report that it has finished.
    if (got < frames && cd_reader_finished()) sound_cd_playing = false;
}

// out = mix * volume / 100, saturated to 16 bits.
void scale_chunk(const int32_t* mix, int16_t* out, int samples) {
    int32_t volume = static_cast<int32_t>(sound_volume.load(std::memory_order_relaxed));
    // Scaling here as well would apply the volume twice.
    if (output_applies_volume()) volume = static_cast<int32_t>(SOUND_VOLUME_MAX);
    if (volume == static_cast<int32_t>(SOUND_VOLUME_MAX)) {
        for (int i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
        return;
    }
    for (int i = 0; i < samples; ++i) {
        // Scaling comes before saturation, so a loud sum can fit again: 40000 at volume 50 becomes
        // 20000, not half of 32767. The product stays within 32 bits: 16 modules and the CD reach
        // at most 17 * 32768 = 557056, times 100 about 55.7 million.
        out[i] = static_cast<int16_t>(std::clamp(mix[i] * volume / 100, -32768, 32767));
    }
}

void mix_chunk(int16_t* out, int frames) {
    // Zeroed for each chunk because the channels add to it; with nothing playing the chunk comes
    // out as silence.
    int32_t mix[SOUND_MIX_FRAMES * 2] = {};
    for (MusicSlot& slot : sound_slots) {
        if (slot.module != nullptr && slot.playing) mix_module(slot, mix, frames);
    }
    if (sound_cd_playing) mix_cd(mix, frames);
    scale_chunk(mix, out, frames * 2);
}

// ---------------------------------------------------------------------------
// 4. Modules: reading the file
// ---------------------------------------------------------------------------

bool read_whole_file(const char* path, std::vector<uint8_t>& data) {
    FILE* file = open_regular_file(path);
    if (file == nullptr) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    // An empty file is refused along with one over the limit, and the seek back to the start is
    // part of the test because the read begins there.
    ok = ok && size > 0 && size <= SOUND_MAX_MODULE_BYTES && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(static_cast<size_t>(size));
        ok = std::fread(data.data(), 1, data.size(), file) == data.size();
    }
    std::fclose(file);
    return ok;
}

// Tells libopenmpt neither to log nor to store an error; callers go by the returned values alone.
int silent_error(int, void*) { return OPENMPT_ERROR_FUNC_RESULT_NONE; }

openmpt_module* open_module(const std::vector<uint8_t>& data, uint32_t flags) {
    int error = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(
        data.data(), data.size(), openmpt_log_func_silent, nullptr, silent_error, nullptr, &error, nullptr, nullptr);
    if (module == nullptr) return nullptr;
    openmpt_module_set_error_func(module, silent_error, nullptr);
    // To libopenmpt -1 means repeat forever and 0 means play once, which is what lets mix_module
    // see a short read at the end.
    openmpt_module_set_repeat_count(module, (flags & SOUND_MUSIC_LOOP) ? -1 : 0);
    // -1 is libopenmpt's own ramping; 0 switches it off.
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH,
                                    (flags & SOUND_MUSIC_RAMP) ? -1 : 0);
    return module;
}

int free_slot_index() {
    for (int i = 0; i < SOUND_MUSIC_SLOTS; ++i) {
        if (sound_slots[i].module == nullptr) return i;
    }
    return -1;
}

}  // namespace

// Takes no lock itself, unlike the same search in follow_playing.
bool sound_mixer_playing() {
    if (sound_cd_playing) return true;
    for (const MusicSlot& slot : sound_slots) {
        if (slot.module != nullptr && slot.playing) return true;
    }
    return false;
}

void sound_mix(uint8_t* stream, int bytes) {
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    // A stereo frame of 16-bit samples is 4 bytes; a remainder of 1 to 3 bytes is left unwritten.
    int frames = bytes / 4;
    while (frames > 0) {
        // The mix buffers hold SOUND_MIX_FRAMES frames, so larger requests are split: 4800 bytes
        // are 1200 frames, mixed as 512, 512 and 176.
        int chunk = std::min(frames, SOUND_MIX_FRAMES);
        mix_chunk(out, chunk);
        out += chunk * 2;
        frames -= chunk;
    }
}

// ---------------------------------------------------------------------------
// 3. The sound system
// ---------------------------------------------------------------------------

uint32_t sound_get_version() { return SOUND_VERSION; }

int32_t sound_init(int32_t device, uint32_t frequency, uint32_t flags, void*) {
    if (sound_open || device != SOUND_DEFAULT_DEVICE || flags != 0) return 0;
    if (frequency < 8000 || frequency > 192000) return 0;
    int32_t have = output_open(static_cast<int32_t>(frequency));
    if (have == 0) return 0;
    sound_frequency = have;
    sound_open = true;
    // The volume may have been set while the system was down, when sound_set_volume only stores
    // it.
    output_set_volume(sound_volume.load());
    return 1;
}

int32_t sound_start() {
    if (!sound_open) return 0;
    // Set before follow_playing, which reads it. With no channel playing the output still stays
    // paused until one starts.
    sound_started = true;
    follow_playing();
    return 1;
}

void sound_stop() {
    sound_started = false;
    follow_playing();
}

void sound_free() {
    if (!sound_open) return;
    // The output is closed before the modules are destroyed, because the mixer decodes from them;
    // the loop below runs without the lock.
    output_close();
    sound_started = false;
    sound_open = false;
    sound_queued_handle = 0;
    for (MusicSlot& slot : sound_slots) {
        if (slot.module != nullptr) openmpt_module_destroy(slot.module);
        // Clearing the slot makes old handles unknown. The serial number is not reset, so handles
        // given out after a new sound_init go on from there.
        slot = MusicSlot{};
    }
}

int32_t sound_output_started() { return sound_open && sound_started && output_started() ? 1 : 0; }

// ---------------------------------------------------------------------------
// 4. Modules
// ---------------------------------------------------------------------------

uint32_t sound_music_load(int32_t from_memory, const char* path, uint32_t offset, uint32_t length,
                          uint32_t flags) {
    if (!sound_open || from_memory != 0 || path == nullptr || offset != 0 || length != 0) return 0;
    int index = free_slot_index();
    std::vector<uint8_t> data;
    // The slot is checked first, so a full table fails without reading the file.
    if (index < 0 || !read_whole_file(path, data)) return 0;
    openmpt_module* module = open_module(data, flags);
    if (module == nullptr) return 0;
    sound_serial = (sound_serial + 1) & 0xFFFFFF;
    // The first load into slot 0 has serial 1 and gets (2 << 8) | 1 = 0x201; the next load into
    // that slot, if it directly follows, gets 0x301. The low byte is at least 1, so a valid handle
    // is never 0.
    MusicSlot slot{module, ((sound_serial + 1) << 8) | static_cast<uint32_t>(index + 1), false,
                   (flags & SOUND_MUSIC_LOOP) != 0};
    // Taken only now, so reading and parsing the file never hold up the mixer.
    AudioLock lock;
    sound_slots[index] = slot;
    return slot.handle;
}

int32_t sound_music_play(uint32_t handle) {
    MusicSlot* slot = find_slot(handle);
    if (slot == nullptr) return 0;
    // Starting another module discards the old one's queued samples; resuming the same one keeps
    // them, so it goes on without a gap.
    if (sound_queued_handle != handle) drop_queued(sound_queued_handle);
    sound_queued_handle = handle;
    {
        AudioLock lock;
        slot->playing = true;
    }
    follow_playing();
    return 1;
}

void sound_music_free(uint32_t handle) {
    MusicSlot* slot = find_slot(handle);
    if (slot == nullptr) return;
    // Must come before the queued handle is cleared, because drop_queued compares against it.
    drop_queued(handle);
    if (handle == sound_queued_handle) sound_queued_handle = 0;
    openmpt_module* module = slot->module;
    {
        AudioLock lock;
        *slot = MusicSlot{};
    }
    // Once the slot is empty the mixer can't reach the module, so it is destroyed outside the
    // lock.
    openmpt_module_destroy(module);
    follow_playing();
}

// ---------------------------------------------------------------------------
// 5. Channels and volume
// ---------------------------------------------------------------------------

int32_t sound_channel_is_active(uint32_t handle) {
    AudioLock lock;
    // Tested before find_slot, which rejects 0, the CD's channel number.
    if (handle == SOUND_CD_CHANNEL) return sound_cd_playing ? 1 : 0;
    MusicSlot* slot = find_slot(handle);
    return slot != nullptr && slot->playing ? 1 : 0;
}

int32_t sound_channel_stop(uint32_t handle) {
    if (handle == SOUND_CD_CHANNEL) {
        {
            AudioLock lock;
            // Cleared before the reader is stopped, so the mixer no longer pulls from it by then.
            sound_cd_playing = false;
        }
        cd_reader_stop();
        follow_playing();
        // Reports whether a drive is open, not whether the CD was playing.
        return cd_drive_is_open() ? 1 : 0;
    }
    MusicSlot* slot = find_slot(handle);
    if (slot == nullptr) return 0;
    {
        AudioLock lock;
        slot->playing = false;
    }
    follow_playing();
    return 1;
}

int32_t sound_channel_set_position(uint32_t handle, uint64_t position) {
    MusicSlot* slot = find_slot(handle);
    if (slot == nullptr) return 0;
    // Samples mixed from the old position would otherwise still be heard after the jump.
    drop_queued(handle);
    AudioLock lock;
    openmpt_module_set_position_seconds(slot->module, static_cast<double>(position));
    return 1;
}

// The heard position: the decoder's, less what the output still holds of it.
double sound_channel_get_position(uint32_t handle) {
    MusicSlot* slot = find_slot(handle);
    if (slot == nullptr) return -1.0;
    // Only the module last played can have samples in the queue. With 4410 frames queued at 44100
    // Hz and the decoder at 5.0 s, the heard position is 4.9 s.
    double queued = handle == sound_queued_handle ? double(output_queued_frames()) / sound_frequency : 0.0;
    AudioLock lock;
    double position = openmpt_module_get_position_seconds(slot->module) - queued;
    return position > 0.0 ? position : 0.0;
}

// With no module played, or after it was freed, the handle is 0 and the result is -1.
double sound_last_module_position() { return sound_channel_get_position(sound_queued_handle); }

uint32_t sound_get_volume() { return sound_volume.load(); }

int32_t sound_set_volume(uint32_t volume) {
    sound_volume.store(std::min(volume, SOUND_VOLUME_MAX));
    if (sound_open) output_set_volume(sound_volume.load());
    return 1;
}

// ---------------------------------------------------------------------------
// 6. Audio CD
// ---------------------------------------------------------------------------

void sound_cd_set_device(const char* path) { sound_cd_device = path != nullptr ? path : ""; }

int32_t sound_cd_init(int32_t drive) {
    if (drive != 0) return 0;
    return cd_drive_open(sound_cd_device) ? 1 : 0;
}

int32_t sound_cd_in_drive() { return cd_drive_has_audio() ? 1 : 0; }

int32_t sound_cd_play(int32_t track, int32_t loop, int32_t) {
    CdTrackRange range;
    // Checked before anything is stopped, so a request for a bad track leaves the CD playing as it
    // was.
    if (!cd_drive_audio_track(track, range)) return SOUND_CD_PLAY_FAILED;
    sound_channel_stop(SOUND_CD_CHANNEL);
    // The reader is started before the flag is set, so the mixer doesn't pull from it until the
    // new track is under way.
    cd_reader_start(range, loop != 0);
    {
        AudioLock lock;
        sound_cd_playing = true;
    }
    follow_playing();
    return 1;
}

void sound_cd_free() {
    // The reader must stop before the drive it reads from is closed.
    sound_channel_stop(SOUND_CD_CHANNEL);
    cd_drive_close();
}

// ---------------------------------------------------------------------------
// 7. The reference decoder
// ---------------------------------------------------------------------------

struct SoundReference {
    openmpt_module* module = nullptr;
};

SoundReference* sound_reference_open(const char* path) {
    std::vector<uint8_t> data;
    if (path == nullptr || !read_whole_file(path, data)) return nullptr;
    // The file's bytes may go when this function returns, as libopenmpt doesn't need them after
    // creation. No slot or handle is used, so this works without sound_init.
    openmpt_module* module = open_module(data, SOUND_MUSIC_RAMP | SOUND_MUSIC_LOOP);
    return module != nullptr ? new SoundReference{module} : nullptr;
}

double sound_reference_duration(const SoundReference* reference) {
    return reference != nullptr ? openmpt_module_get_duration_seconds(reference->module) : 0.0;
}

int sound_reference_render(SoundReference* reference, int16_t* out, int frames) {
    if (reference == nullptr || frames <= 0) return 0;
    // The rate is fixed at 44100 rather than sound_frequency, so results don't depend on the
    // output. `out` must have room for frames * 2 samples.
    return static_cast<int>(openmpt_module_read_interleaved_stereo(reference->module, 44100, frames, out));
}

void sound_reference_close(SoundReference* reference) {
    if (reference == nullptr) return;
    openmpt_module_destroy(reference->module);
    delete reference;
}
