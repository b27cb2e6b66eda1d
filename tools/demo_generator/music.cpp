// The demo's tracker modules, composed here from a few rules and written with
// the module writer: two ProTracker MODs and two Scream Tracker 3 modules.
//
// Every song uses the same four channels: 0 drums, 1 bass, 2 chords (fast
// arpeggio), 3 lead. A pattern is four bars of 16 rows, one chord per bar.
// Notes are semitone indices of the writer: 12 is C-2, about middle C with
// the 32-sample wave cycles used below.
//
// Contents
//   1. Instruments
//   2. Song plans
//   3. Filling patterns: drums, bass, chords, lead
//   4. The four songs
#include <cmath>
#include <cstdio>

#include "tools/demo_generator/generator.h"
#include "tools/module_writer.h"

// ---------------------------------------------------------------------------
// 1. Instruments
// ---------------------------------------------------------------------------

constexpr uint8_t KICK = 1, SNARE = 2, HAT = 3, BASS = 4, CHORD = 5, LEAD = 6;

// A sine whose pitch falls quickly: a soft kick drum.
static std::vector<int8_t> synth_kick() {
    std::vector<int8_t> data(3000);
    double phase = 0.0;
    for (size_t i = 0; i < data.size(); ++i) {
        double t = double(i) / double(data.size());
        phase += 0.02 + 0.22 * std::exp(-t * 9.0);
        data[i] = int8_t(std::lround(std::sin(phase) * 118.0 * std::exp(-t * 3.5)));
    }
    return data;
}

static std::vector<int8_t> synth_snare() {
    std::vector<int8_t> noise = synth_noise(2600, 90, 7);
    std::vector<int8_t> tone = synth_sine(2600, 26.0, 40);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = int8_t((noise[i] + tone[i]) * 3 / 4);
    apply_envelope(noise, 20, 420.0);
    return noise;
}

static std::vector<int8_t> synth_hat() {
    std::vector<int8_t> noise = synth_noise(900, 70, 11);
    apply_envelope(noise, 4, 120.0);
    return noise;
}

// A decaying pluck of a sine and its octave, for the mellow songs.
static std::vector<int8_t> synth_pluck(uint32_t length) {
    std::vector<int8_t> a = synth_sine(length, 32.0, 80);
    std::vector<int8_t> b = synth_sine(length, 16.0, 30);
    for (size_t i = 0; i < a.size(); ++i) a[i] = int8_t(a[i] + b[i]);
    apply_envelope(a, 30, 2600.0);
    return a;
}

// Mellow instruments for S3M songs, bright chip sounds for the MODs.
static void add_instruments(Song& song, bool mellow) {
    song.samples[KICK - 1] = make_one_shot_sample("kick", synth_kick(), 64);
    song.samples[SNARE - 1] = make_one_shot_sample("snare", synth_snare(), 44);
    song.samples[HAT - 1] = make_one_shot_sample("hat", synth_hat(), 30);
    if (mellow) {
        song.samples[BASS - 1] = make_looped_sample("bass", synth_sine(64, 64.0, 110), 56);
        song.samples[CHORD - 1] = make_looped_sample("pad", synth_sine(32, 32.0, 90), 26);
        song.samples[LEAD - 1] = make_one_shot_sample("pluck", synth_pluck(9000), 50);
    } else {
        song.samples[BASS - 1] = make_looped_sample("bass", synth_saw(64, 64.0, 90), 46);
        song.samples[CHORD - 1] = make_looped_sample("chord", synth_square(32, 32.0, 70, 0.25), 22);
        song.samples[LEAD - 1] = make_looped_sample("lead", synth_square(32, 32.0, 80, 0.5), 34);
    }
}

// ---------------------------------------------------------------------------
// 2. Song plans
// ---------------------------------------------------------------------------

// A chord is a root (semitone index in octave 1) and minor or major.
struct Chord {
    int root;
    bool minor;
};

struct SongPlan {
    const char* title;
    Chord chords[4];       // one per bar, the same in every pattern
    uint8_t speed;
    uint8_t tempo;
    bool mellow;
    uint32_t seed;         // varies the lead melody
    int sections[8];       // per pattern: 0 intro, 1 groove, 2 melody, 3 break
    int section_count;
};

// A small fixed generator, so the songs are the same on every run.
static uint32_t next_random(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
}

// ---------------------------------------------------------------------------
// 3. Filling patterns
// ---------------------------------------------------------------------------

static void put(ModulePattern& p, int row, int channel, int note, uint8_t sample,
                uint8_t effect = 0, uint8_t parameter = 0) {
    p.cells[row][channel] = ModuleCell{note, 0, sample, effect, parameter};
}

static void fill_drums(ModulePattern& p, int section, bool mellow) {
    for (int row = 0; row < MODULE_ROWS; ++row) {
        int beat = row % 16;
        if (section == 0 && row < 32) {
            if (beat % 8 == 0) put(p, row, 0, 12, KICK);
            continue;
        }
        if (beat == 0 || beat == 10 || (!mellow && beat == 8 && section != 3)) put(p, row, 0, 12, KICK);
        else if (beat == 4 || beat == 12) put(p, row, 0, 14, SNARE);
        else if (beat % 2 == 0 && section != 3) put(p, row, 0, 30, HAT);
    }
}

static void fill_bass(ModulePattern& p, const SongPlan& plan, int section) {
    static const int RHYTHM[16] = {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 2, 0};
    for (int bar = 0; bar < 4; ++bar) {
        int root = plan.chords[bar].root + 12;
        for (int step = 0; step < 16; ++step) {
            int kind = (section == 3 && step > 0) ? 0 : RHYTHM[step];
            if (plan.mellow && step % 8 != 0) kind = 0;
            if (kind == 0) continue;
            int note = kind == 2 ? root + 7 : root;
            put(p, bar * 16 + step, 1, note, BASS);
        }
    }
}

// One note per bar held with arpeggio 0xy over the chord's third and fifth.
static void fill_chords(ModulePattern& p, const SongPlan& plan, int section) {
    if (section == 0) return;
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& chord = plan.chords[bar];
        uint8_t arpeggio = uint8_t(((chord.minor ? 3 : 4) << 4) | 7);
        int note = chord.root + 12;
        for (int step = 0; step < 16; ++step) {
            if (step == 0) put(p, bar * 16, 2, note, CHORD, 0x0, arpeggio);
            else p.cells[bar * 16 + step][2] = ModuleCell{MODULE_NOTE_NONE, 0, 0, 0x0, arpeggio};
        }
    }
}

// Picks lead notes from the chord tones and the minor pentatonic above the
// song's first root, on one of a few rhythms, and answers each two-bar
// phrase with a variation of itself.
static void fill_lead(ModulePattern& p, const SongPlan& plan, uint32_t seed) {
    static const int RHYTHMS[3][16] = {{1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0},
                                       {1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0},
                                       {1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0}};
    static const int SCALE[5] = {0, 3, 5, 7, 10};
    uint32_t state = seed;
    int degree = 2;
    int phrase[32] = {};
    for (int bar = 0; bar < 4; ++bar) {
        const int* rhythm = RHYTHMS[(seed + uint32_t(bar / 2)) % 3];
        for (int step = 0; step < 16; ++step) {
            int row = bar * 16 + step;
            if (!rhythm[step]) continue;
            int note = 0;
            if (bar >= 2 && bar < 4 && step < 8) {
                note = phrase[(bar - 2) * 16 + step];  // the answer repeats the call's start
            } else {
                int move = int(next_random(state) % 5) - 2;
                degree = std::max(0, std::min(9, degree + move));
                note = plan.chords[0].root + 24 + SCALE[degree % 5] + 12 * (degree / 5);
                if (step == 0) note = plan.chords[bar].root + 24 + (plan.chords[bar].minor ? 3 : 4);
            }
            note = std::min(note, MODULE_NOTE_HIGHEST);
            if (bar < 2) phrase[bar * 16 + step] = note;
            put(p, row, 3, note, LEAD, MODULE_EFFECT_VIBRATO, plan.mellow ? 0x32 : 0x44);
        }
    }
}

static ModulePattern make_pattern(const SongPlan& plan, int section, int index) {
    ModulePattern p;
    fill_drums(p, section, plan.mellow);
    fill_bass(p, plan, section);
    fill_chords(p, plan, section);
    if (section == 2) fill_lead(p, plan, plan.seed + uint32_t(index) * 7u);
    return p;
}

static Song compose(const SongPlan& plan) {
    Song song;
    song.title = plan.title;
    song.initial_speed = plan.speed;
    song.initial_tempo = plan.tempo;
    add_instruments(song, plan.mellow);
    for (int i = 0; i < plan.section_count; ++i) {
        song.patterns.push_back(make_pattern(plan, plan.sections[i], i));
        song.orders.push_back(uint8_t(i));
    }
    return song;
}

// ---------------------------------------------------------------------------
// 4. The four songs
// ---------------------------------------------------------------------------

// Roots: 9 = A, 5 = F, 0 = C, 7 = G, 2 = D, 4 = E, 10 = B flat.
static const SongPlan PLANS[4] = {
    {"nebula drift", {{9, true}, {5, false}, {0, false}, {7, false}}, 6, 118, false, 3,
     {0, 1, 2, 2, 1, 2, 3, 2}, 8},
    {"neon pulse", {{2, true}, {10, false}, {5, false}, {0, false}}, 5, 125, false, 19,
     {0, 1, 2, 1, 2, 2, 3, 2}, 8},
    {"paper lanterns", {{4, true}, {0, false}, {7, false}, {2, false}}, 6, 96, true, 5,
     {0, 1, 2, 2, 3, 2, 1, 2}, 8},
    {"tidepool", {{0, false}, {9, true}, {5, false}, {7, false}}, 6, 104, true, 41,
     {0, 2, 2, 1, 2, 3, 2, 2}, 8},
};

static const char* const FILE_NAMES[4] = {"nebula.mod", "neonpulse.mod", "lanterns.s3m",
                                          "tidepool.s3m"};

int make_modules(const std::string& skins_dir, std::vector<std::string>& names) {
    int failed = 0;
    for (int i = 0; i < 4; ++i) {
        Song song = compose(PLANS[i]);
        std::string path = skins_dir + "/" + FILE_NAMES[i];
        bool s3m = std::string(FILE_NAMES[i]).ends_with(".s3m");
        int32_t result = s3m ? write_s3m_file(song, path) : write_mod_file(song, path);
        if (result != MODULE_WRITE_OK) {
            std::fprintf(stderr, "cannot write %s (%d)\n", path.c_str(), result);
            failed = 1;
            continue;
        }
        names.push_back(FILE_NAMES[i]);
    }
    return failed;
}
