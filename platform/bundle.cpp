// The magazine bundle: its reader (unpacking into a folder) and its writer.
#include "platform/bundle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

const char* bundle_result_text(int32_t result) {
    switch (result) {
        case BUNDLE_OK: return "bundle written";
        case BUNDLE_NOT_A_BUNDLE: return "not a magazine bundle";
        case BUNDLE_TRUNCATED: return "the bundle ends inside an entry";
        case BUNDLE_BAD_ENTRY: return "the bundle holds an entry that cannot be unpacked";
        case BUNDLE_DUPLICATE: return "the bundle names a path twice";
        case BUNDLE_WRITE_FAILED: return "cannot write";
        case BUNDLE_READ_FAILED: return "cannot read";
        case BUNDLE_TOO_LARGE: return "too large for a bundle";
        default: return "unknown bundle result";
    }
}

// Walks the path one component at a time. For "a/b" the loop sees "a" (start 0, end 1), then "b"
// (start 2, end 3), and stops once start is 4, past the size. "a//b" fails on the empty middle
// part.
bool bundle_path_allowed(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    // A NUL would end the name early at c_str(), so the path created would differ from the one
    // checked here.
    return path.find('\0') == std::string::npos;
}

// ---------------------------------------------------------------------------
// Unpacking
// ---------------------------------------------------------------------------

namespace {

// Reads little-endian numbers and byte runs, never past the end.
struct BundleCursor {
    // Borrowed from the caller, which must keep the bytes alive while the cursor or a pointer from
    // take is in use.
    const uint8_t* data;
    size_t size;
    // Never exceeds size, since take moves it only after its check.
    size_t at = 0;

    bool take(size_t count, const uint8_t*& out) {
        // Subtracting keeps the check from wrapping: at + count could overflow where size_t has 32
        // bits, while size - at cannot go below 0.
        if (size - at < count) return false;
        out = data + at;
        at += count;
        return true;
    }
    bool number(size_t bytes, uint32_t& out) {
        const uint8_t* p = nullptr;
        if (!take(bytes, p)) return false;
        out = 0;
        // Starts from the last byte, the highest one: 0x34 0x12 gives 0x12 first, then 0x1234. At
        // most 4 bytes fit in the result.
        for (size_t i = bytes; i-- > 0;) out = (out << 8) | p[i];
        return true;
    }
};

int32_t write_whole(const std::string& path, const uint8_t* bytes, size_t size) {
    // O_EXCL refuses a path that exists already, which is how a repeated file entry is noticed; a
    // file that was in the folder before unpacking gives the same result.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // ENOENT means the parent folder is missing, so the bundle did not name that directory before
    // the file.
    if (fd < 0) return errno == EEXIST ? BUNDLE_DUPLICATE : errno == ENOENT ? BUNDLE_BAD_ENTRY : BUNDLE_WRITE_FAILED;
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return BUNDLE_WRITE_FAILED;
        }
        // write may take fewer bytes than asked, so the next round goes on from here.
        done += size_t(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    return ::close(fd) == 0 ? BUNDLE_OK : BUNDLE_WRITE_FAILED;
}

int32_t unpack_entry(BundleCursor& in, const std::string& root) {
    uint32_t kind = 0, length = 0, size = 0;
    const uint8_t* name = nullptr;
    const uint8_t* content = nullptr;
    // The reads run left to right and stop at the first that fails, so length is known before the
    // name is taken.
    if (!in.number(1, kind) || !in.number(2, length) || !in.take(length, name)) return BUNDLE_TRUNCATED;
    std::string path(reinterpret_cast<const char*>(name), length);
    if (!bundle_path_allowed(path)) return BUNDLE_BAD_ENTRY;
    std::string target = root + "/" + path;
    if (kind == BUNDLE_DIRECTORY) {
        if (::mkdir(target.c_str(), 0755) == 0) return BUNDLE_OK;
        return errno == EEXIST ? BUNDLE_DUPLICATE : errno == ENOENT ? BUNDLE_BAD_ENTRY : BUNDLE_WRITE_FAILED;
    }
    // Only files carry a size and content, so the kind must be settled before four more bytes are
    // read.
    if (kind != BUNDLE_FILE) return BUNDLE_BAD_ENTRY;
    if (!in.number(4, size) || !in.take(size, content)) return BUNDLE_TRUNCATED;
    return write_whole(target, content, size);
}

}  // namespace

int32_t unpack_bundle(const uint8_t* data, size_t size, const std::string& root) {
    BundleCursor in{data, size};
    const uint8_t* magic = nullptr;
    if (!in.take(BUNDLE_MAGIC_SIZE, magic) || std::memcmp(magic, BUNDLE_MAGIC, BUNDLE_MAGIC_SIZE) != 0)
        return BUNDLE_NOT_A_BUNDLE;
    uint32_t count = 0;
    if (!in.number(4, count)) return BUNDLE_TRUNCATED;
    // The count reserves no memory: one larger than the entries present ends in BUNDLE_TRUNCATED
    // when the bytes run out, and one too small leaves bytes over for the check after the loop.
    for (uint32_t i = 0; i < count; ++i)
        if (int32_t result = unpack_entry(in, root)) return result;
    return in.at == size ? BUNDLE_OK : BUNDLE_BAD_ENTRY;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

namespace {

struct BundleWriter {
    std::string magazine;
    std::string bytes;  // the bundle as it grows
    uint32_t count = 0;
    BundleReport& report;
};

// Lowest byte first, the order BundleCursor::number reads back: 258 in 2 bytes becomes 2, 1.
// Higher bits that do not fit are dropped, so callers must check the range beforehand.
void put_number(std::string& out, uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

void put_header(BundleWriter& w, uint8_t kind, const std::string& path) {
    w.bytes.push_back(char(kind));
    put_number(w.bytes, uint32_t(path.size()), 2);
    w.bytes += path;
    ++w.count;
}

// The names in a folder, sorted bytewise, without "." and "..".
bool folder_names(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the entry order depend on the names alone.
    std::sort(names.begin(), names.end());
    return true;
}

// The file's content, opened without following a link (one put there since
// the folder was listed fails to open).
int32_t append_file(BundleWriter& w, const std::string& full, const std::string& path, const struct stat& info) {
    if (uint64_t(info.st_size) > BUNDLE_LARGEST_FILE) return BUNDLE_TOO_LARGE;
    if (w.bytes.size() + uint64_t(info.st_size) > BUNDLE_LARGEST_TOTAL) return BUNDLE_TOO_LARGE;
    // With O_NONBLOCK, opening a FIFO that took the file's place does not wait for a writer.
    int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return BUNDLE_READ_FAILED;
    std::string content;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return BUNDLE_READ_FAILED;
        }
        if (n == 0) break;
        content.append(chunk, size_t(n));
        // The file may have grown since lstat gave its size, so the limit is checked again on what
        // was really read.
        if (content.size() > BUNDLE_LARGEST_FILE) {
            ::close(fd);
            return BUNDLE_TOO_LARGE;
        }
    }
    ::close(fd);
    // Added only once the whole content is in memory, so the size written matches the bytes that
    // follow and a failed read leaves no half entry.
    put_header(w, BUNDLE_FILE, path);
    put_number(w.bytes, uint32_t(content.size()), 4);
    w.bytes += content;
    ++w.report.files;
    return BUNDLE_OK;
}

// Every entry below the folder `path` ("" for the magazine itself).
int32_t append_folder(BundleWriter& w, const std::string& path) {
    std::string folder = path.empty() ? w.magazine : w.magazine + "/" + path;
    std::vector<std::string> names;
    if (!folder_names(folder, names)) {
        w.report.failed_path = folder;
        return BUNDLE_READ_FAILED;
    }
    for (const std::string& name : names) {
        std::string inner = path.empty() ? name : path + "/" + name;
        std::string full = folder + "/" + name;
        struct stat info{};
        int32_t result = BUNDLE_OK;
        // lstat describes a link itself, not its target, so a link is neither directory nor
        // regular file below and ends up in skipped.
        if (::lstat(full.c_str(), &info) != 0) result = BUNDLE_READ_FAILED;
        else if (!bundle_path_allowed(inner) || inner.size() > 0xFFFF) w.report.skipped.push_back(inner);
        else if (S_ISDIR(info.st_mode)) {
            // Goes in before the contents, because unpacking creates a file or folder only where
            // its parent exists.
            put_header(w, BUNDLE_DIRECTORY, inner);
            ++w.report.directories;
            result = append_folder(w, inner);
            // The inner call has already set failed_path to the exact path.
            if (result != BUNDLE_OK) return result;
        } else if (S_ISREG(info.st_mode)) result = append_file(w, full, inner, info);
        else w.report.skipped.push_back(inner);
        if (result != BUNDLE_OK) {
            if (w.report.failed_path.empty()) w.report.failed_path = full;
            return result;
        }
    }
    return BUNDLE_OK;
}

}  // namespace

int32_t write_bundle(const std::string& magazine, const std::string& out_path, BundleReport& report) {
    report = BundleReport{};
    BundleWriter w{magazine, std::string(BUNDLE_MAGIC, BUNDLE_MAGIC_SIZE), 0, report};
    put_number(w.bytes, 0, 4);  // the count, filled in at the end
    if (int32_t result = append_folder(w, "")) return result;
    // Overwrites the four zero bytes after the magic, at offsets 8 to 11; 300 entries give 44, 1,
    // 0, 0.
    for (size_t i = 0; i < 4; ++i) w.bytes[BUNDLE_MAGIC_SIZE + i] = char((w.count >> (8 * i)) & 0xFF);
    // Opened only after the whole magazine was gathered, so a read failure leaves an earlier
    // bundle at this path untouched.
    int fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        report.failed_path = out_path;
        return BUNDLE_WRITE_FAILED;
    }
    size_t done = 0;
    while (done < w.bytes.size()) {
        ssize_t n = ::write(fd, w.bytes.data() + done, w.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // Closed before the check, so the descriptor is released on failure as well.
    bool closed = ::close(fd) == 0;
    if (done != w.bytes.size() || !closed) {
        report.failed_path = out_path;
        return BUNDLE_WRITE_FAILED;
    }
    report.bytes = w.bytes.size();
    return BUNDLE_OK;
}
