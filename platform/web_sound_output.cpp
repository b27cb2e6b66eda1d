// The sound library's output in a web browser: the page's AudioWorklet queue
// (platform/web/sound.js, platform/web/sound_worklet.js). A timer of the page
// keeps more than SOUND_QUEUE_SECONDS mixed ahead, longer than the longest
// page load holds the main thread, asking zinbrel_web_sound_mix for frames;
// a gain node applies the volume. The browser runs everything on one thread,
// so there is nothing to lock.
#include "platform/sound_output.h"

#include <emscripten.h>

#include "platform/sound_library.h"

namespace {

constexpr double SOUND_QUEUE_SECONDS = 2.0;
constexpr int WEB_MIX_MOST = 4096;  // frames the page asks for at most at once
constexpr int WEB_MIX_CHUNK = 256;  // a module's end is found within this many frames

float mixed[WEB_MIX_MOST * 2];

EM_JS(int, js_sound_open, (int frequency, double queue_seconds), {
    return ZinbrelSound.openForReader(frequency, queue_seconds) ? 1 : 0;
});
EM_JS(void, js_sound_close, (), { ZinbrelSound.closeForReader(); });
EM_JS(void, js_sound_follow, (int playing), {
    const sound = ZinbrelSound.reader;
    if (!sound) return;
    if (playing) { sound.play(); sound.feed(); } else sound.pause();
});
EM_JS(void, js_sound_drop, (), { if (ZinbrelSound.reader) ZinbrelSound.reader.clear(); });
EM_JS(double, js_sound_queued, (), { return ZinbrelSound.reader ? ZinbrelSound.reader.queuedFrames() : 0; });
EM_JS(void, js_sound_volume, (double volume), { if (ZinbrelSound.reader) ZinbrelSound.reader.setVolume(volume); });
EM_JS(int, js_sound_started, (), { return ZinbrelSound.reader && ZinbrelSound.reader.started ? 1 : 0; });

}  // namespace

extern "C" {

// Mixes up to `frames` frames (at most WEB_MIX_MOST) as interleaved floats
// into zinbrel_web_sound_buffer(); fewer when everything stops at its end,
// 0 when nothing plays.
EMSCRIPTEN_KEEPALIVE int zinbrel_web_sound_mix(int frames) {
    static int16_t chunk[WEB_MIX_CHUNK * 2];
    if (frames > WEB_MIX_MOST) frames = WEB_MIX_MOST;
    int done = 0;
    while (done < frames && sound_mixer_playing()) {
        int count = frames - done < WEB_MIX_CHUNK ? frames - done : WEB_MIX_CHUNK;
        sound_mix(reinterpret_cast<uint8_t*>(chunk), count * 4);
        for (int i = 0; i < count * 2; ++i) mixed[done * 2 + i] = float(chunk[i]) / 32768.0f;
        done += count;
    }
    return done;
}

EMSCRIPTEN_KEEPALIVE float* zinbrel_web_sound_buffer() { return mixed; }

// For the page's tests: the heard position of the module played last, in
// seconds; -1 when none plays.
EMSCRIPTEN_KEEPALIVE double zinbrel_web_sound_position() { return sound_last_module_position(); }

}  // extern "C"

int32_t output_open(int32_t frequency) { return js_sound_open(frequency, SOUND_QUEUE_SECONDS) ? frequency : 0; }
void output_close() { js_sound_close(); }
void output_follow(bool playing) { js_sound_follow(playing ? 1 : 0); }
void output_lock() {}
void output_unlock() {}
void output_drop() { js_sound_drop(); }
uint32_t output_queued_frames() { return uint32_t(js_sound_queued()); }
bool output_applies_volume() { return true; }
void output_set_volume(uint32_t volume) { js_sound_volume(double(volume) / SOUND_VOLUME_MAX); }
bool output_started() { return js_sound_started() != 0; }
