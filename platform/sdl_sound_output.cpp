// The sound library's output on the desktop: an SDL2 audio device whose
// thread calls the mixer. Its buffer is a few milliseconds long, so there is
// nothing worth keeping or dropping when a module stops or moves.
#include "platform/sound_output.h"

#include <SDL.h>

#include <dlfcn.h>

#include "platform/sound_library.h"

namespace {

SDL_AudioDeviceID output_device = 0;

void SDLCALL audio_callback(void*, Uint8* stream, int bytes) { sound_mix(stream, bytes); }

void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its own diagnostics to standard error when it finds no sound
// card (eight lines of them), before SDL reports the failure the reader
// already tells the user about. SDL loads ALSA at run time; loading it here
// first gives the handler to the same library. Without ALSA there is nothing
// to quiet.
void quiet_alsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    SetHandler set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(ignore_alsa_message);
}

}  // namespace

int32_t output_open(int32_t frequency) {
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = audio_callback;
    SDL_AudioSpec have{};
    output_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output_device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    return have.freq;
}

void output_close() {
    if (output_device == 0) return;
    SDL_CloseAudioDevice(output_device);
    output_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void output_follow(bool playing) {
    if (output_device != 0) SDL_PauseAudioDevice(output_device, playing ? 0 : 1);
}

void output_lock() {
    if (output_device != 0) SDL_LockAudioDevice(output_device);
}

void output_unlock() {
    if (output_device != 0) SDL_UnlockAudioDevice(output_device);
}

void output_drop() {}
uint32_t output_queued_frames() { return 0; }
bool output_applies_volume() { return false; }
void output_set_volume(uint32_t) {}
bool output_started() { return true; }
