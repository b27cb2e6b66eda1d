// Tracker-module writer: MOD and S3M file images from Song records, and the
// sample synthesizers.
//
// Contents
//   1. Notes and periods
//   2. Checking a song
//   3. ProTracker MOD
//   4. Scream Tracker 3 (S3M)
//   5. Files
//   6. Sample synthesis
#include "tools/module_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// ---------------------------------------------------------------------------
// 1. Notes and periods
// ---------------------------------------------------------------------------

// ProTracker's periods at finetune 0, C-1 to B-3.
constexpr uint16_t MOD_PERIODS[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
};

// The semitone index nearest to a period: 12 * log2(856 / period), rounded;
// it may lie outside 0..35 for periods outside ProTracker's range.
int note_of_period(uint16_t period) {
    // Period 428 gives 12 and 1712 gives -12. A period of 0 would divide by zero, so callers test
    // for it first.
    return static_cast<int>(std::lround(12.0 * std::log2(856.0 / period)));
}

// ---------------------------------------------------------------------------
// 2. Checking a song
// ---------------------------------------------------------------------------

bool cell_valid(const ModuleCell& cell) {
    if (cell.note < MODULE_NOTE_NONE || cell.note > MODULE_NOTE_HIGHEST) return false;
    // Period 0 means that the note counts instead. The upper limit of 4095 is what fits the 12
    // bits of a MOD cell.
    if (cell.period != 0 && (cell.period < 28 || cell.period > 4095)) return false;
    return cell.sample <= MODULE_SAMPLES && cell.effect <= 15;
}

// Checks the limits that both formats share. A loop of two bytes or less counts as no loop, so its
// start is not looked at.
bool sample_valid(const ModuleSample& sample) {
    if (sample.data.size() > MODULE_MAX_SAMPLE_BYTES) return false;
    if (sample.volume > 64 || sample.finetune < -8 || sample.finetune > 7) return false;
    if (sample.loop_length <= 2) return true;
    // The sum is taken in 64 bits so that it cannot wrap. One byte past the end is allowed because
    // the MOD writer pads odd data: 101 bytes may carry a loop of 0 + 102.
    return uint64_t{sample.loop_start} + sample.loop_length <= sample.data.size() + 1;
}

// Both writers decide through this test, which follows the MOD habit of marking an unlooped sample
// with a loop of one word, two bytes.
bool has_loop(const ModuleSample& sample) { return sample.loop_length > 2; }

// Both writers call this before they emit a byte and then index without further tests. On success
// there is at least one order and every order names an existing pattern; an empty pattern list
// fails in the order loop.
int32_t check_song(const Song& song) {
    if (song.orders.empty() || song.orders.size() > MODULE_MAX_ORDERS) return MODULE_WRITE_BAD_ORDERS;
    if (song.patterns.size() > MODULE_MAX_PATTERNS) return MODULE_WRITE_BAD_PATTERNS;
    for (uint8_t order : song.orders) {
        if (order >= song.patterns.size()) return MODULE_WRITE_BAD_ORDERS;
    }
    for (const ModuleSample& sample : song.samples) {
        if (!sample_valid(sample)) return MODULE_WRITE_BAD_SAMPLE;
    }
    for (const ModulePattern& pattern : song.patterns) {
        for (const auto& row : pattern.cells) {
            for (const ModuleCell& cell : row) {
                if (!cell_valid(cell)) return MODULE_WRITE_BAD_CELL;
            }
        }
    }
    return MODULE_WRITE_OK;
}

// ---------------------------------------------------------------------------
// Byte helpers
// ---------------------------------------------------------------------------

void put_text(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    // Longer text is cut at the width and then has no terminating zero; shorter text is filled
    // with zeros. An empty text thus writes a run of `width` zero bytes, which the S3M code uses
    // to reserve space.
    for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void put_be16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void put_le16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put_le32(std::vector<uint8_t>& out, uint32_t value) {
    put_le16(out, value & 0xFFFF);
    put_le16(out, value >> 16);
}

// Fills in a value that was unknown when its place was reserved; both bytes must already exist in
// the vector.
void set_le16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void align16(std::vector<uint8_t>& out) {
    while (out.size() % 16 != 0) out.push_back(0);
}

// ---------------------------------------------------------------------------
// 3. ProTracker MOD
// ---------------------------------------------------------------------------

uint32_t sample_words(const ModuleSample& sample) {
    // Rounds up, so 101 bytes count as 51 words; write_mod appends the matching pad byte after odd
    // data.
    return static_cast<uint32_t>((sample.data.size() + 1) / 2);
}

// Writes 30 bytes per sample, with lengths and loop positions counted in words of two bytes.
void put_mod_sample_header(std::vector<uint8_t>& out, const ModuleSample& sample) {
    put_text(out, sample.name, 22);
    put_be16(out, sample_words(sample));
    // Finetune is a signed nibble: -1 becomes 0x0F and -8 becomes 0x08.
    out.push_back(static_cast<uint8_t>(sample.finetune) & 0x0F);
    out.push_back(sample.volume);
    if (has_loop(sample)) {
        put_be16(out, sample.loop_start / 2);
        put_be16(out, sample.loop_length / 2);
    } else {
        put_be16(out, 0);
        // A loop length of one word, not zero, is how MOD says that a sample does not loop.
        put_be16(out, 1);
    }
}

// Writes speed and tempo effects into free cells of the first row.
void put_initial_timing(const Song& song, ModulePattern& pattern) {
    // Speed 6 and tempo 125 are the values a MOD player starts with, so they need no effect; 0
    // marks an entry with nothing to write.
    uint8_t wanted[2] = {song.initial_speed != 6 ? song.initial_speed : uint8_t{0},
                         song.initial_tempo != 125 ? song.initial_tempo : uint8_t{0}};
    int next = 0;
    for (ModuleCell& cell : pattern.cells[0]) {
        while (next < 2 && wanted[next] == 0) ++next;
        if (next == 2) return;
        // Effect 0 with a nonzero parameter is an arpeggio, so a cell is free only when both are
        // zero. Values still waiting when the row has no free cell left are not written.
        if (cell.effect != 0 || cell.parameter != 0) continue;
        cell.effect = MODULE_EFFECT_SPEED;
        cell.parameter = wanted[next++];
    }
}

// An explicit period takes precedence over the note; a note outside the table yields 0, which is
// an empty note in a MOD cell.
uint16_t cell_period(const ModuleCell& cell) {
    if (cell.period != 0) return cell.period;
    return module_period(cell.note);
}

void put_mod_pattern(std::vector<uint8_t>& out, const ModulePattern& pattern) {
    for (const auto& row : pattern.cells) {
        for (const ModuleCell& cell : row) {
            uint16_t period = cell_period(cell);
            // The sample number is split over two bytes: its high nibble sits above the period's
            // top four bits, its low nibble above the effect. Sample 0x12, period 428 (0x1AC),
            // effect 0xC with 0x40 give 11 AC 2C 40.
            out.push_back(static_cast<uint8_t>((cell.sample & 0xF0) | (period >> 8)));
            out.push_back(static_cast<uint8_t>(period));
            out.push_back(static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | cell.effect));
            out.push_back(cell.parameter);
        }
    }
}

// ---------------------------------------------------------------------------
// 4. Scream Tracker 3
// ---------------------------------------------------------------------------

constexpr uint8_t S3M_NOTE_EMPTY = 255;
// Settings 0 to 7 are left channels and 8 to 15 right ones, which keeps the Amiga's order of left,
// right, right, left.
constexpr uint8_t S3M_CHANNEL_PAN[MODULE_CHANNELS] = {0, 8, 9, 1};  // L1 R1 R2 L2

uint8_t s3m_command(char letter) { return static_cast<uint8_t>(letter - 'A' + 1); }

// Packs the octave into the high nibble and the semitone into the low one. Period 428 or note 12
// becomes 0x40, the pitch at which S3M plays a sample at its stored rate.
uint8_t s3m_note(const ModuleCell& cell) {
    int note = cell.period != 0 ? note_of_period(cell.period) : cell.note;
    if (cell.period == 0 && cell.note == MODULE_NOTE_NONE) return S3M_NOTE_EMPTY;
    // Plain division would round negative notes toward zero, so the second branch rounds down:
    // note -1 gives octave 2 and, with the next line, semitone 11, hence 0x2B.
    int octave = std::clamp(3 + (note >= 0 ? note / 12 : -((11 - note) / 12)), 0, 9);
    int semitone = ((note % 12) + 12) % 12;
    return static_cast<uint8_t>((octave << 4) | semitone);
}

// A default-constructed effect has command 0, which put_s3m_cell takes as "write no effect".
struct S3mEffect {
    uint8_t command = 0;  // 0 none, 1 = A ... 26 = Z
    uint8_t info = 0;
};

// Translates MOD's Exy commands, x being the subcommand and y its value. S3M has no separate fine
// slides; a nibble of F in the slide's parameter marks them. Subcommands without a case here are
// dropped.
S3mEffect s3m_extended(uint8_t x, uint8_t y) {
    switch (x) {
    case 0x1: return {s3m_command('F'), static_cast<uint8_t>(0xF0 | y)};
    case 0x2: return {s3m_command('E'), static_cast<uint8_t>(0xF0 | y)};
    case 0x6: return {s3m_command('S'), static_cast<uint8_t>(0xB0 | y)};
    case 0x8: return {s3m_command('S'), static_cast<uint8_t>(0x80 | y)};
    case 0x9: return {s3m_command('Q'), y};
    // A zero value must vanish here: D0F would be a volume slide down by 15, and in the next case
    // DF0 one up by 15.
    case 0xA: return y ? S3mEffect{s3m_command('D'), static_cast<uint8_t>((y << 4) | 0x0F)} : S3mEffect{};
    case 0xB: return y ? S3mEffect{s3m_command('D'), static_cast<uint8_t>(0xF0 | y)} : S3mEffect{};
    case 0xC: return {s3m_command('S'), static_cast<uint8_t>(0xC0 | y)};
    case 0xD: return {s3m_command('S'), static_cast<uint8_t>(0xD0 | y)};
    case 0xE: return {s3m_command('S'), static_cast<uint8_t>(0xE0 | y)};
    default: return {};
    }
}

// A normal slide; info from 0xE0 up would mean a fine slide in S3M.
uint8_t coarse_slide(uint8_t p) { return std::min<uint8_t>(p, 0xDF); }

// Maps a MOD effect to its S3M letter. Set volume (0xC) falls to the default on purpose, since
// put_s3m_cell stores it in the volume column.
S3mEffect s3m_effect(const ModuleCell& cell) {
    uint8_t p = cell.parameter;
    switch (cell.effect) {
    case 0x0: return p ? S3mEffect{s3m_command('J'), p} : S3mEffect{};
    case 0x1: return {s3m_command('F'), coarse_slide(p)};
    case 0x2: return {s3m_command('E'), coarse_slide(p)};
    case 0x3: return {s3m_command('G'), p};
    case 0x4: return {s3m_command('H'), p};
    case 0x5: return {s3m_command('L'), p};
    case 0x6: return {s3m_command('K'), p};
    case 0x7: return {s3m_command('R'), p};
    // MOD pans over 0 to 255, S3M's X over 0 to 128, so the value is halved.
    case 0x8: return {s3m_command('X'), static_cast<uint8_t>(p >> 1)};
    case 0x9: return {s3m_command('O'), p};
    // Only one direction may remain, and up wins: 0x4F becomes 0x40, where the F left in place
    // would turn it into a fine slide.
    case 0xA: return {s3m_command('D'), static_cast<uint8_t>((p >> 4) ? (p & 0xF0) : (p & 0x0F))};
    case 0xB: return {s3m_command('B'), p};
    case 0xD: return {s3m_command('C'), p};
    case 0xE: return s3m_extended(p >> 4, p & 0x0F);
    case 0xF:
        if (p == 0) return {};
        // MOD uses one command for both settings and tells them apart by value: below 32 is speed,
        // from 32 on tempo. S3M has a letter for each.
        return {s3m_command(p < 32 ? 'A' : 'T'), p};
    default: return {};
    }
}

// Packs one cell as a flag byte followed by just the fields it announces. Channel 1 with note 12,
// sample 3 and volume 64 becomes 61 40 03 40.
void put_s3m_cell(std::vector<uint8_t>& out, int channel, const ModuleCell& cell) {
    uint8_t note = s3m_note(cell);
    // Note and sample share one flag, so a sample number without a note is stored beside the empty
    // note 255.
    bool has_note = note != S3M_NOTE_EMPTY || cell.sample != 0;
    bool has_volume = cell.effect == MODULE_EFFECT_VOLUME;
    S3mEffect effect = s3m_effect(cell);
    uint8_t what = static_cast<uint8_t>(channel);
    if (has_note) what |= 0x20;
    if (has_volume) what |= 0x40;
    if (effect.command != 0) what |= 0x80;
    // An empty cell takes no bytes. On channel 0 its flag byte would be 0, which ends the row.
    if (what == channel) return;
    out.push_back(what);
    if (has_note) {
        out.push_back(note);
        out.push_back(cell.sample);
    }
    if (has_volume) out.push_back(std::min<uint8_t>(cell.parameter, 64));
    if (effect.command != 0) {
        out.push_back(effect.command);
        out.push_back(effect.info);
    }
}

void put_s3m_pattern(std::vector<uint8_t>& out, const ModulePattern& pattern) {
    size_t start = out.size();
    // Room for the packed length, set once the rows are written; it counts these two bytes as
    // well.
    put_le16(out, 0);
    for (const auto& row : pattern.cells) {
        for (int channel = 0; channel < MODULE_CHANNELS; ++channel) put_s3m_cell(out, channel, row[channel]);
        out.push_back(0);
    }
    set_le16(out, start, static_cast<uint32_t>(out.size() - start));
}

// Writes exactly 96 bytes. `orders` is the padded, even count from write_s3m, not the size of the
// song's own list.
void put_s3m_header(std::vector<uint8_t>& out, const Song& song, size_t orders) {
    put_text(out, song.title, 28);
    out.push_back(0x1A);
    out.push_back(16);  // type: Scream Tracker 3 module
    put_le16(out, 0);
    put_le16(out, static_cast<uint32_t>(orders));
    put_le16(out, MODULE_SAMPLES);
    put_le16(out, static_cast<uint32_t>(song.patterns.size()));
    put_le16(out, 0);       // flags
    put_le16(out, 0x1320);  // made with Scream Tracker 3.20
    put_le16(out, 2);       // unsigned samples
    put_text(out, "SCRM", 4);
    out.push_back(64);  // global volume
    out.push_back(song.initial_speed);
    out.push_back(song.initial_tempo);
    out.push_back(0xB0);  // stereo, master volume 48
    out.push_back(16);    // click removal
    out.push_back(0);     // no pan table
    put_text(out, "", 10);
    // All 32 channel settings are always present; 255 marks a channel as unused.
    for (int channel = 0; channel < 32; ++channel) {
        out.push_back(channel < MODULE_CHANNELS ? S3M_CHANNEL_PAN[channel] : 255);
    }
}

// Writes exactly 0x50 bytes, the size of the slot write_s3m reserves. `data_at` must be a multiple
// of 16, because only the paragraph number is stored.
void put_s3m_sample_header(std::vector<uint8_t>& out, const ModuleSample& sample, size_t data_at) {
    uint32_t paragraph = static_cast<uint32_t>(data_at / 16);
    bool used = !sample.data.empty();
    out.push_back(used ? 1 : 0);
    put_text(out, "", 12);
    // The 24-bit paragraph has its top byte first and then the low 16 bits in little-endian order:
    // data at 0x123450 is paragraph 0x12345, stored as 01 45 23.
    out.push_back(static_cast<uint8_t>(paragraph >> 16));
    put_le16(out, paragraph & 0xFFFF);
    put_le32(out, static_cast<uint32_t>(sample.data.size()));
    bool loop = has_loop(sample);
    put_le32(out, loop ? sample.loop_start : 0);
    // The loop end is the position after the last looped byte. The limit removes the extra byte
    // sample_valid allows: 101 bytes with a loop of 0 + 102 end at 101.
    put_le32(out, loop ? std::min<uint32_t>(sample.loop_start + sample.loop_length,
                                            static_cast<uint32_t>(sample.data.size()))
                       : 0);
    out.push_back(sample.volume);
    out.push_back(0);
    out.push_back(0);  // not packed
    out.push_back(loop ? 1 : 0);
    // S3M has no finetune and stores a playback rate instead. A finetune step is an eighth of a
    // semitone, 96 to the octave, so -8 gives 8363 / 2^(1/12), about 7894 Hz.
    put_le32(out, static_cast<uint32_t>(std::lround(8363.0 * std::exp2(sample.finetune / 96.0))));
    put_text(out, "", 12);
    put_text(out, sample.name, 28);
    put_text(out, used ? "SCRS" : "", 4);
}

}  // namespace

uint16_t module_period(int note) {
    if (note < MODULE_NOTE_LOWEST || note > MODULE_NOTE_HIGHEST) return 0;
    return MOD_PERIODS[note];
}

// Sections follow each other without any offsets, so the order of the writes is the format. `out`
// is cleared before the check and stays empty when the song is refused.
int32_t write_mod(const Song& song, std::vector<uint8_t>& out) {
    out.clear();
    int32_t status = check_song(song);
    if (status != MODULE_WRITE_OK) return status;
    put_text(out, song.title, 20);
    for (const ModuleSample& sample : song.samples) put_mod_sample_header(out, sample);
    out.push_back(static_cast<uint8_t>(song.orders.size()));
    out.push_back(127);
    // The table has a fixed length; filling it with 0 cannot raise the highest entry.
    for (size_t i = 0; i < MODULE_MAX_ORDERS; ++i) out.push_back(i < song.orders.size() ? song.orders[i] : 0);
    put_text(out, "M.K.", 4);
    // A reader takes the highest order entry + 1 as the pattern count.
    int patterns = *std::max_element(song.orders.begin(), song.orders.end()) + 1;
    // Orders 0, 2, 1 write three patterns. One below the highest order is written even if never
    // played, one above it is left out.
    for (int p = 0; p < patterns; ++p) {
        // Works on a copy, because the timing effects go into the first pattern played and the
        // caller's song must stay as it is.
        ModulePattern pattern = song.patterns[p];
        if (p == song.orders[0]) put_initial_timing(song, pattern);
        put_mod_pattern(out, pattern);
    }
    for (const ModuleSample& sample : song.samples) {
        for (int8_t value : sample.data) out.push_back(static_cast<uint8_t>(value));
        if (sample.data.size() % 2 != 0) out.push_back(0);
    }
    return MODULE_WRITE_OK;
}

// Layout: header, orders, parapointers; then sample headers, patterns and
// sample data, each on a 16-byte paragraph.
int32_t write_s3m(const Song& song, std::vector<uint8_t>& out) {
    // Positions known only later are handled by reserving zeros and filling them in once the data
    // is placed.
    out.clear();
    int32_t status = check_song(song);
    if (status != MODULE_WRITE_OK) return status;
    size_t orders = (song.orders.size() + 1) & ~size_t{1};  // an even count
    put_s3m_header(out, song, orders);
    for (size_t i = 0; i < orders; ++i) out.push_back(i < song.orders.size() ? song.orders[i] : 255);
    // Kept as an offset, like `headers` below, since the vector may move its storage while it
    // grows.
    size_t pointers = out.size();
    put_text(out, "", 2 * (MODULE_SAMPLES + song.patterns.size()));
    align16(out);
    size_t headers = out.size();
    // All headers come before the patterns, but each needs the address of its sample data, so
    // their slots are left blank until the last loop.
    put_text(out, "", 0x50 * MODULE_SAMPLES);
    for (size_t p = 0; p < song.patterns.size(); ++p) {
        align16(out);
        set_le16(out, pointers + 2 * (MODULE_SAMPLES + p), static_cast<uint32_t>(out.size() / 16));
        put_s3m_pattern(out, song.patterns[p]);
    }
    for (int s = 0; s < MODULE_SAMPLES; ++s) {
        // Must come before the header is built, as out.size() is passed on as the data's address.
        // Empty samples get a header and a pointer too.
        align16(out);
        std::vector<uint8_t> header;
        put_s3m_sample_header(header, song.samples[s], out.size());
        std::copy(header.begin(), header.end(), out.begin() + headers + 0x50 * s);
        set_le16(out, pointers + 2 * s, static_cast<uint32_t>((headers + 0x50 * s) / 16));
        // Turns signed samples into the unsigned ones announced in the file header: -128 becomes
        // 0, 0 becomes 128 and 127 becomes 255.
        for (int8_t value : song.samples[s].data) out.push_back(static_cast<uint8_t>(value + 128));
    }
    return MODULE_WRITE_OK;
}

// ---------------------------------------------------------------------------
// 5. Files
// ---------------------------------------------------------------------------

namespace {

int32_t write_bytes(const std::vector<uint8_t>& bytes, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return MODULE_WRITE_FILE_ERROR;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close is checked too, because buffered bytes may reach the disk only then and fail
    // there.
    bool closed = std::fclose(file) == 0;
    return written && closed ? MODULE_WRITE_OK : MODULE_WRITE_FILE_ERROR;
}

}  // namespace

int32_t write_mod_file(const Song& song, const std::string& path) {
    std::vector<uint8_t> bytes;
    int32_t status = write_mod(song, bytes);
    // The file is opened only after the song has passed, so a refused song leaves an existing file
    // untouched.
    return status == MODULE_WRITE_OK ? write_bytes(bytes, path) : status;
}

int32_t write_s3m_file(const Song& song, const std::string& path) {
    std::vector<uint8_t> bytes;
    int32_t status = write_s3m(song, bytes);
    return status == MODULE_WRITE_OK ? write_bytes(bytes, path) : status;
}

// ---------------------------------------------------------------------------
// 6. Sample synthesis
// ---------------------------------------------------------------------------

namespace {

constexpr double SYNTH_TWO_PI = 6.283185307179586;

int8_t to_sample(double value) {
    // Rounds and limits before narrowing, so that loud values flatten at the ends of the range and
    // do not wrap around.
    return static_cast<int8_t>(std::clamp(std::lround(value), -128L, 127L));
}

// Stops at 127, not 128, so that both +a and -a fit a signed byte.
int clamp_amplitude(int amplitude) { return std::clamp(amplitude, 0, 127); }

// The position within the cycle, 0 to 1.
double phase(uint32_t i, double cycle) {
    // A cycle of zero or less holds the phase at 0, which makes the sine silent and the other
    // waves constant.
    if (cycle <= 0.0) return 0.0;
    // The cycle length may be fractional, which allows exact tuning; sample 150 of a 100-sample
    // cycle is at 0.5.
    double p = i / cycle;
    return p - std::floor(p);
}

}  // namespace

std::vector<int8_t> synth_sine(uint32_t length, double cycle, int amplitude) {
    std::vector<int8_t> data(length);
    int a = clamp_amplitude(amplitude);
    for (uint32_t i = 0; i < length; ++i) data[i] = to_sample(a * std::sin(SYNTH_TWO_PI * phase(i, cycle)));
    return data;
}

std::vector<int8_t> synth_square(uint32_t length, double cycle, int amplitude, double duty) {
    std::vector<int8_t> data(length);
    int a = clamp_amplitude(amplitude);
    // `duty` is the high share of the cycle: with 8 samples and 0.25, two are +a and six are -a.
    for (uint32_t i = 0; i < length; ++i) data[i] = to_sample(phase(i, cycle) < duty ? a : -a);
    return data;
}

std::vector<int8_t> synth_saw(uint32_t length, double cycle, int amplitude) {
    std::vector<int8_t> data(length);
    int a = clamp_amplitude(amplitude);
    // Rises from -a and drops back before reaching +a: a cycle of 4 at amplitude 100 gives -100,
    // -50, 0, 50.
    for (uint32_t i = 0; i < length; ++i) data[i] = to_sample(a * (2.0 * phase(i, cycle) - 1.0));
    return data;
}

std::vector<int8_t> synth_noise(uint32_t length, int amplitude, uint32_t seed) {
    std::vector<int8_t> data(length);
    int a = clamp_amplitude(amplitude);
    // Xorshift never leaves a state of 0, so seed 0 is replaced by a fixed nonzero value.
    uint32_t state = seed != 0 ? seed : 0x9E3779B9u;
    for (uint32_t i = 0; i < length; ++i) {
        // xorshift32: a fixed sequence, the same on every system.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The upper 24 bits, 0 to 16777215, are scaled to -1 to 1.
        data[i] = to_sample(a * ((state >> 8) / 8388607.5 - 1.0));
    }
    return data;
}

// Changes the data in place: a linear rise from 0 over `attack` samples, then a decay that halves
// the level every `half_life` samples. With 50 and 100, sample 150 is at one half. A half-life of
// zero or less holds full level.
void apply_envelope(std::vector<int8_t>& data, uint32_t attack, double half_life) {
    for (size_t i = 0; i < data.size(); ++i) {
        double level = 1.0;
        // An attack of 0 never enters this branch, so the division is always by a positive number.
        if (i < attack) level = static_cast<double>(i) / attack;
        else if (half_life > 0.0) level = std::exp2(-static_cast<double>(i - attack) / half_life);
        data[i] = to_sample(data[i] * level);
    }
}

ModuleSample make_looped_sample(const std::string& name, std::vector<int8_t> data, uint8_t volume) {
    ModuleSample sample;
    sample.name = name;
    sample.volume = volume;
    // Loops the whole sample, rounded down to an even length because MOD counts in words: 101
    // bytes loop over 100. It has to be taken before the data is moved away on the next line.
    sample.loop_length = static_cast<uint32_t>(data.size() & ~size_t{1});
    sample.data = std::move(data);
    return sample;
}

// Leaves the loop fields at their defaults. As in the looped variant, the volume is not checked
// until check_song runs.
ModuleSample make_one_shot_sample(const std::string& name, std::vector<int8_t> data, uint8_t volume) {
    ModuleSample sample;
    sample.name = name;
    sample.volume = volume;
    sample.data = std::move(data);
    return sample;
}
