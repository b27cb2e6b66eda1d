// Tracker-module writer: a song held in plain records becomes a ProTracker
// MOD ("M.K.", 4 channels, 31 samples) or a Scream Tracker 3 module (S3M),
// plus helpers that synthesize the samples such a song plays.
//
// Contents
//   1. Limits, notes and effect numbers
//   2. The records: ModuleSample, ModuleCell, ModulePattern, Song
//   3. Writing a song (MOD, S3M), to memory or to a file
//   4. Sample synthesis: sine, square, saw, noise and a decaying envelope
//
// A minimal song, one looping square wave playing C-2 for one pattern:
//
//   Song song;
//   song.title = "tune";
//   song.samples[0] = make_looped_sample("lead", synth_square(64, 64, 100), 48);
//   song.patterns.resize(1);
//   song.patterns[0].cells[0][0] = ModuleCell{module_note(2, 0), 0, 1, 0, 0};
//   song.orders = {0};
//   write_mod_file(song, "tune.mod");
//
// Glossary. A sample is signed 8-bit PCM. A cell is one channel of one row:
// note, sample number, effect and parameter. A pattern is 64 rows of four
// cells. The order list names the patterns in playing order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// 1. Limits, notes and effect numbers
// ---------------------------------------------------------------------------

constexpr int MODULE_SAMPLES = 31;         // sample numbers 1 to 31
constexpr int MODULE_CHANNELS = 4;
constexpr int MODULE_ROWS = 64;
constexpr int MODULE_MAX_ORDERS = 128;
constexpr int MODULE_MAX_PATTERNS = 64;    // "M.K." stores at most 64
constexpr uint32_t MODULE_MAX_SAMPLE_BYTES = 131070;  // 65535 words

// Notes are semitone indices over ProTracker's three octaves:
// 0 = C-1 (period 856), 12 = C-2 (period 428), 35 = B-3 (period 113).
// A MOD sample played at C-2 runs at about 8287 samples per second (PAL).
constexpr int MODULE_NOTE_NONE = -1;
constexpr int MODULE_NOTE_LOWEST = 0;
constexpr int MODULE_NOTE_HIGHEST = 35;

// The semitone index of an octave (1 to 3) and a semitone (0 = C to 11 = B);
// module_note(2, 9) is A-2.
constexpr int module_note(int octave, int semitone) { return (octave - 1) * 12 + semitone; }

// ProTracker's period of a note at finetune 0; 0 for a note outside 0..35.
uint16_t module_period(int note);

// ProTracker effect numbers (the high nibble of a cell's effect word). The
// S3M writer translates them to Scream Tracker commands (see write_s3m).
constexpr uint8_t MODULE_EFFECT_ARPEGGIO = 0x0;      // xy: +x, +y semitones
constexpr uint8_t MODULE_EFFECT_SLIDE_UP = 0x1;      // xx: period down per tick
constexpr uint8_t MODULE_EFFECT_SLIDE_DOWN = 0x2;
constexpr uint8_t MODULE_EFFECT_PORTAMENTO = 0x3;    // slide to the cell's note
constexpr uint8_t MODULE_EFFECT_VIBRATO = 0x4;       // xy: speed x, depth y
constexpr uint8_t MODULE_EFFECT_PORTA_VOLSLIDE = 0x5;
constexpr uint8_t MODULE_EFFECT_VIBRATO_VOLSLIDE = 0x6;
constexpr uint8_t MODULE_EFFECT_TREMOLO = 0x7;
constexpr uint8_t MODULE_EFFECT_PANNING = 0x8;       // xx: 0 left .. 255 right
constexpr uint8_t MODULE_EFFECT_SAMPLE_OFFSET = 0x9; // xx: start at xx * 256
constexpr uint8_t MODULE_EFFECT_VOLUME_SLIDE = 0xA;  // x0 up, 0y down
constexpr uint8_t MODULE_EFFECT_JUMP = 0xB;          // xx: order position
constexpr uint8_t MODULE_EFFECT_VOLUME = 0xC;        // xx: 0 to 64
constexpr uint8_t MODULE_EFFECT_BREAK = 0xD;         // xy: next order, row 10x+y
constexpr uint8_t MODULE_EFFECT_EXTENDED = 0xE;      // xy: sub-effect x
constexpr uint8_t MODULE_EFFECT_SPEED = 0xF;         // xx < 32: ticks per row; else BPM

// Result codes of the writers.
constexpr int32_t MODULE_WRITE_OK = 0;
constexpr int32_t MODULE_WRITE_BAD_ORDERS = -1;    // none, more than 128, or a missing pattern
constexpr int32_t MODULE_WRITE_BAD_PATTERNS = -2;  // more than 64 patterns
constexpr int32_t MODULE_WRITE_BAD_SAMPLE = -3;    // too long, loop past the end, volume > 64, finetune
constexpr int32_t MODULE_WRITE_BAD_CELL = -4;      // note, sample number, effect or parameter out of range
constexpr int32_t MODULE_WRITE_FILE_ERROR = -5;    // the file could not be written

// ---------------------------------------------------------------------------
// 2. Records
// ---------------------------------------------------------------------------

// One instrument. An empty `data` is an unused slot.
struct ModuleSample {
    std::string name;           // up to 22 characters are stored
    std::vector<int8_t> data;   // signed 8-bit PCM, at most 131070 bytes; an odd length is padded with 0
    uint8_t volume = 64;        // 0 to 64
    int8_t finetune = 0;        // -8 to 7, eighths of a semitone
    uint32_t loop_start = 0;    // in bytes; MOD stores words, so an odd value is rounded down
    uint32_t loop_length = 0;   // in bytes; 0 (or 2 and less) means no loop; start + length <= data size
};

// One channel of one row. `period`, when nonzero, is written instead of
// `note` (MOD: as is; S3M: as the nearest semitone).
struct ModuleCell {
    int32_t note = MODULE_NOTE_NONE;  // semitone index 0 to 35, or MODULE_NOTE_NONE
    uint16_t period = 0;              // 0 or 28 to 4095
    uint8_t sample = 0;               // 1 to 31; 0 keeps the channel's sample
    uint8_t effect = 0;               // MODULE_EFFECT_*, 0 to 15
    uint8_t parameter = 0;            // 0 to 255; effect 0 with parameter 0 is no effect
};

struct ModulePattern {
    ModuleCell cells[MODULE_ROWS][MODULE_CHANNELS];  // [row][channel]
};

struct Song {
    std::string title;                          // up to 20 (MOD) or 27 (S3M) characters
    ModuleSample samples[MODULE_SAMPLES];       // sample number k is samples[k - 1]
    std::vector<uint8_t> orders;                // 1 to 128 pattern numbers
    std::vector<ModulePattern> patterns;        // at most 64
    // Speed (ticks per row) and tempo (BPM) at the start. S3M stores them in
    // its header; MOD has no such field, so values other than 6 and 125 are
    // written as speed effects into free cells of the first row played.
    uint8_t initial_speed = 6;
    uint8_t initial_tempo = 125;
};

// ---------------------------------------------------------------------------
// 3. Writing
// ---------------------------------------------------------------------------

// The song as a ProTracker MOD file image; MODULE_WRITE_OK or a failure code
// (`out` is then empty). Channels pan left, right, right, left as on the Amiga.
int32_t write_mod(const Song& song, std::vector<uint8_t>& out);
int32_t write_mod_file(const Song& song, const std::string& path);

// The song as a Scream Tracker 3 module: 4 channels (left, right, right,
// left), unsigned 8-bit samples at 8363 Hz for C-4 shifted by the finetune.
// Note index n becomes octave 3 + n / 12, so C-2 of the MOD plays at the same
// pitch. Effects are translated: 0 J, 1 F, 2 E, 3 G, 4 H, 5 L, 6 K, 7 R,
// 8 X (halved), 9 O, A D, B B, D C, F A (below 32) or T; C becomes the volume
// column; of E only E1/E2 (fine slides), E6 (SB), E8 (S8), E9 (Q), EA/EB
// (fine volume slides), EC, ED and EE (SC, SD, SE) are kept.
int32_t write_s3m(const Song& song, std::vector<uint8_t>& out);
int32_t write_s3m_file(const Song& song, const std::string& path);

// ---------------------------------------------------------------------------
// 4. Sample synthesis
// ---------------------------------------------------------------------------
//
// `cycle` is the length of one wave period in samples: a sample looping a
// 32-sample cycle sounds at 8287 / 32 = 259 Hz when played at C-2. Amplitude
// is 0 to 127 and clamps there.

std::vector<int8_t> synth_sine(uint32_t length, double cycle, int amplitude);
// `duty` is the share of the cycle spent high, 0 to 1.
std::vector<int8_t> synth_square(uint32_t length, double cycle, int amplitude, double duty = 0.5);
std::vector<int8_t> synth_saw(uint32_t length, double cycle, int amplitude);
// White noise from a fixed generator: the same seed gives the same sample.
std::vector<int8_t> synth_noise(uint32_t length, int amplitude, uint32_t seed);
// Shapes the data in place: a linear rise over `attack` samples, then an
// exponential fall that halves the level every `half_life` samples (0 or
// less: no fall).
void apply_envelope(std::vector<int8_t>& data, uint32_t attack, double half_life);

// A sample that loops over all of `data` (for steady tones).
ModuleSample make_looped_sample(const std::string& name, std::vector<int8_t> data, uint8_t volume);
// A sample that plays once (drums, decaying notes).
ModuleSample make_one_shot_sample(const std::string& name, std::vector<int8_t> data, uint8_t volume);
