// The CD drive over libcdio and the read-ahead ring buffer of CDDA frames.
//
// Contents
//   1. The drive and its track table
//   2. The ring buffer (one producer: the reader; one consumer: the mixer)
//   3. The reader thread
#include "platform/cd_audio.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Sound from a CD track passes between two threads: reader_loop fetches sectors through
// read_sectors and appends them with ring_push, while cd_reader_pull copies them out for the
// mixer. The two sides share the ring without a lock, because each advances its own frame counter
// and publishes it only after it has finished with the samples. One mutex guards the drive handle
// and another the stop flag. A track's range comes from cd_drive_audio_track on an open drive and
// goes to cd_reader_start. The counters return to zero only in cd_reader_stop, after the thread
// has been joined.
constexpr int CD_FRAMES_PER_SECTOR = CDIO_CD_FRAMESIZE_RAW / 4;  // 588 stereo frames
constexpr int CD_READ_SECTORS = 8;                               // one read: about 0.1 s
// Must stay a power of two: the slot is a counter modulo this size, and only then does the
// sequence of slots continue unbroken if a size_t counter wraps to zero.
constexpr size_t CD_RING_FRAMES = size_t{1} << 17;               // about 3 s of sound
constexpr auto CD_FULL_WAIT = std::chrono::milliseconds(5);

// ---------------------------------------------------------------------------
// 1. The drive
// ---------------------------------------------------------------------------

CdIo_t* cd_drive = nullptr;
std::mutex cd_drive_mutex;  // the drive is used by the caller and the reader

void cd_silent_log(cdio_log_level_t, const char*) {}

// ---------------------------------------------------------------------------
// 2. The ring buffer
// ---------------------------------------------------------------------------

int16_t cd_ring[CD_RING_FRAMES * 2];
// The counters are not reduced to the ring's size; only slot numbers are. Equal counters therefore
// mean an empty ring and a difference of CD_RING_FRAMES a full one.
std::atomic<size_t> cd_ring_written{0};  // frames ever written (reader)
std::atomic<size_t> cd_ring_read{0};     // frames ever read (mixer)
std::atomic<bool> cd_reader_done{false};

// The reader and the mixer each own one counter, so only the other one can be out of date. The
// reader may then see too little room and the mixer too few frames, never the reverse.
size_t ring_filled() { return cd_ring_written.load(std::memory_order_acquire) - cd_ring_read.load(std::memory_order_acquire); }

// Does not check for room: reader_loop must do so first, or unread frames are overwritten.
void ring_push(const int16_t* samples, size_t frames) {
    size_t at = cd_ring_written.load(std::memory_order_relaxed);
    for (size_t i = 0; i < frames; ++i) {
        size_t slot = (at + i) % CD_RING_FRAMES;
        cd_ring[2 * slot] = samples[2 * i];
        cd_ring[2 * slot + 1] = samples[2 * i + 1];
    }
    // Stored after the samples with release order, so a mixer that loads the new count with
    // acquire also sees the samples it covers.
    cd_ring_written.store(at + frames, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// 3. The reader thread
// ---------------------------------------------------------------------------

std::thread cd_reader;
std::mutex cd_stop_mutex;
std::condition_variable cd_stop_signal;
bool cd_stop_requested = false;

// A wait of 0 only polls the flag. The predicate makes a request that was set before the wait
// count, and ignores spurious wake-ups.
bool reader_should_stop(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(cd_stop_mutex);
    cd_stop_signal.wait_for(lock, wait, [] { return cd_stop_requested; });
    return cd_stop_requested;
}

// Reads up to CD_READ_SECTORS sectors at `lsn`; false when the drive fails.
bool read_sectors(int32_t lsn, int count, int16_t* samples) {
    std::lock_guard<std::mutex> lock(cd_drive_mutex);
    if (cd_drive == nullptr) return false;
    if (cdio_read_audio_sectors(cd_drive, samples, lsn, count) != DRIVER_OP_SUCCESS) return false;
    // CDDA samples are little-endian.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(samples);
    // Works in place because both bytes of a sample are read before that sample is written: bytes
    // 34 12 (hex) become 0x1234 on a machine of either byte order.
    for (int i = 0; i < count * CD_FRAMES_PER_SECTOR * 2; ++i) {
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return true;
}

void reader_loop(CdTrackRange range, bool loop) {
    // Static storage keeps the buffer off the thread's stack; it can be shared because
    // cd_reader_start joins the previous reader before it creates another.
    static int16_t samples[CD_READ_SECTORS * CD_FRAMES_PER_SECTOR * 2];
    int32_t lsn = range.first_lsn;
    for (;;) {
        if (reader_should_stop(std::chrono::milliseconds(0))) return;
        // Asks for room for a full read of 8 * 588 = 4704 frames, even when the track's last read
        // will be shorter, so ring_push cannot overrun the mixer.
        if (CD_RING_FRAMES - ring_filled() < size_t{CD_READ_SECTORS} * CD_FRAMES_PER_SECTOR) {
            if (reader_should_stop(CD_FULL_WAIT)) return;
            continue;
        }
        if (lsn > range.last_lsn) {
            if (!loop) break;
            lsn = range.first_lsn;
        }
        // The range is inclusive, hence the + 1: sectors 100 to 109 are read as 8 from 100, then 2
        // from 108, after which lsn is 110 and past the end.
        int count = std::min(CD_READ_SECTORS, range.last_lsn - lsn + 1);
        if (!read_sectors(lsn, count, samples)) break;
        ring_push(samples, size_t(count) * CD_FRAMES_PER_SECTOR);
        lsn += count;
    }
    cd_reader_done.store(true, std::memory_order_release);
}

}  // namespace

bool cd_drive_open(const std::string& device) {
    std::lock_guard<std::mutex> lock(cd_drive_mutex);
    if (cd_drive != nullptr) return true;
    cdio_log_set_handler(cd_silent_log);
    cd_drive = cdio_open(device.empty() ? nullptr : device.c_str(), DRIVER_UNKNOWN);
    return cd_drive != nullptr;
}

bool cd_drive_is_open() {
    std::lock_guard<std::mutex> lock(cd_drive_mutex);
    return cd_drive != nullptr;
}

bool cd_drive_has_audio() {
    std::lock_guard<std::mutex> lock(cd_drive_mutex);
    if (cd_drive == nullptr) return false;
    track_t first = cdio_get_first_track_num(cd_drive);
    track_t count = cdio_get_num_tracks(cd_drive);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK) return false;
    for (track_t t = first; t < first + count; ++t) {
        if (cdio_get_track_format(cd_drive, t) == TRACK_FORMAT_AUDIO) return true;
    }
    return false;
}

bool cd_drive_audio_track(int32_t track, CdTrackRange& range) {
    std::lock_guard<std::mutex> lock(cd_drive_mutex);
    if (cd_drive == nullptr) return false;
    track_t first = cdio_get_first_track_num(cd_drive);
    track_t count = cdio_get_num_tracks(cd_drive);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK) return false;
    // Compared as int32_t before narrowing to the 8-bit track_t; otherwise track 257 would pass as
    // track 1.
    if (track < first || track >= first + count) return false;
    track_t t = static_cast<track_t>(track);
    if (cdio_get_track_format(cd_drive, t) != TRACK_FORMAT_AUDIO) return false;
    lsn_t first_lsn = cdio_get_track_lsn(cd_drive, t);
    lsn_t last_lsn = cdio_get_track_last_lsn(cd_drive, t);
    if (first_lsn == CDIO_INVALID_LSN || last_lsn == CDIO_INVALID_LSN || last_lsn < first_lsn) return false;
    range = CdTrackRange{first_lsn, last_lsn};
    return true;
}

void cd_drive_close() {
    // Must come before the lock: the reader takes cd_drive_mutex for each read, so joining it
    // while holding that mutex could wait forever.
    cd_reader_stop();
    std::lock_guard<std::mutex> lock(cd_drive_mutex);
    if (cd_drive != nullptr) cdio_destroy(cd_drive);
    cd_drive = nullptr;
}

void cd_reader_start(CdTrackRange range, bool loop) {
    // Assigning to a std::thread that is still joinable ends the program, so the old reader is
    // joined first. The stop flag it leaves set is cleared below, before the new thread can look
    // at it.
    cd_reader_stop();
    {
        std::lock_guard<std::mutex> lock(cd_stop_mutex);
        cd_stop_requested = false;
    }
    cd_reader_done.store(false, std::memory_order_release);
    cd_reader = std::thread(reader_loop, range, loop);
}

void cd_reader_stop() {
    if (cd_reader.joinable()) {
        {
            std::lock_guard<std::mutex> lock(cd_stop_mutex);
            cd_stop_requested = true;
        }
        cd_stop_signal.notify_all();
        cd_reader.join();
    }
    cd_ring_read.store(0, std::memory_order_release);
    cd_ring_written.store(0, std::memory_order_release);
    cd_reader_done.store(true, std::memory_order_release);
}

int cd_reader_pull(int16_t* out, int frames) {
    size_t at = cd_ring_read.load(std::memory_order_relaxed);
    size_t available = cd_ring_written.load(std::memory_order_acquire) - at;
    size_t count = std::min(available, static_cast<size_t>(frames));
    for (size_t i = 0; i < count; ++i) {
        // A copy may run over the ring's end: from frame 131070, four frames come from slots
        // 131070, 131071, 0 and 1.
        size_t slot = (at + i) % CD_RING_FRAMES;
        out[2 * i] = cd_ring[2 * slot];
        out[2 * i + 1] = cd_ring[2 * slot + 1];
    }
    // Hands the slots back to the reader, so it must follow the copy.
    cd_ring_read.store(at + count, std::memory_order_release);
    return static_cast<int>(count);
}

bool cd_reader_finished() {
    // The done flag is read first: once it is seen set, the reader's last push is visible too, and
    // an empty ring really means the end.
    return cd_reader_done.load(std::memory_order_acquire) && ring_filled() == 0;
}
