// The magazine file helpers over std::filesystem: names matched component by
// component without regard to case, a backslash read as "/", the working
// directory, and directory listings by suffix.
#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/text.h"

namespace fs = std::filesystem;

namespace {

// Names taken from magazine pages are turned into paths that exist here, and files are opened only
// when they prove to be regular ones. resolve_magazine_path runs its tries through
// find_as_written, which falls back on match_components, and open_regular_file then checks the
// very descriptor it opened. Writing goes the other way, through replace_file_durably, which
// prepares a temporary file and renames it into place. Failures come back as return values, since
// the std::filesystem calls that touch the disk are given an error_code. Relative names depend on
// the process-wide working directory, so a directory change affects every later open.
bool exists_quietly(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::exists(fs::path(path), error);
}

// Matches every component of a "/"-separated relative or absolute path
// against the directory entries without regard to case.
std::string match_components(const std::string& path) {
    std::string result;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        result = "/";
        pos = 1;
    }
    // The <= lets a path ending in "/" make one last pass with an empty part. Empty parts are
    // skipped, so "a//b/" gives "a/b".
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        bool last = slash == std::string::npos;
        if (!part.empty()) {
            std::string joined = result.empty() ? part : (result.back() == '/' ? result + part : result + "/" + part);
            // A component that exists as written wins over other spellings, and the choice is not
            // revisited if a later component fails. "." and ".." are taken directly because
            // directory_iterator does not yield them.
            if (part == "." || part == ".." || exists_quietly(joined)) {
                result = joined;
            } else {
                std::string dir = result.empty() ? "." : result;
                std::vector<std::string> names;
                std::error_code error;
                for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
                    names.push_back(it->path().filename().string());
                // Directory order is unspecified; sorting makes the choice repeatable when two
                // entries differ only in case.
                std::sort(names.begin(), names.end());
                std::string wanted = upper_copy(part);
                auto found = std::find_if(names.begin(), names.end(),
                                          [&](const std::string& n) { return upper_copy(n) == wanted; });
                if (found == names.end()) return std::string();
                // The entry's real spelling goes into the result, so the next component is looked
                // up in the right directory: "Pages/INDEX.HTM" can become "pages", then
                // "pages/index.htm".
                result = result.empty() ? *found : (result.back() == '/' ? result + *found : result + "/" + *found);
            }
        }
        if (last) break;
        pos = slash + 1;
    }
    return result;
}

}  // namespace

namespace {

// The tries with the name's own bytes; empty when none finds an entry.
std::string find_as_written(const std::string& name) {
    if (exists_quietly(name)) return name;
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (slashed != name && exists_quietly(slashed)) return slashed;
    std::string matched = match_components(slashed);
    // Checked again because match_components passes "." and ".." unchecked and can match a symlink
    // whose target is missing.
    if (!matched.empty() && exists_quietly(matched)) return matched;
    return std::string();
}

bool beyond_ascii(const std::string& name) {
    // The cast matters where char is signed: byte 0xFC would otherwise be negative and compare
    // below 0x80.
    return std::any_of(name.begin(), name.end(), [](char c) { return uint8_t(c) >= 0x80; });
}

}  // namespace

// Pages hold names in ISO 8859-1 (UTF-8 pages are read that way too), while
// file names on this system are mostly UTF-8: "b\xFCcher.htm" finds the file
// "b\xC3\xBCcher.htm" when no file of its own bytes exists.
std::string resolve_magazine_path(const std::string& name) {
    if (name.empty()) return name;
    std::string found = find_as_written(name);
    if (found.empty() && beyond_ascii(name)) found = find_as_written(latin1_to_utf8(name));
    return found.empty() ? name : found;
}

std::string latin1_to_utf8(const std::string& text) {
    std::string out;
    for (char ch : text) {
        uint8_t c = uint8_t(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Two bytes are enough for codes up to 0xFF. For 0xFC, the top two bits give 0xC0 | 3
            // = 0xC3 and the low six give 0x80 | 0x3C = 0xBC.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

FILE* open_regular_file(const std::string& path, FileAccess access) {
    // Without O_CREAT a missing file fails in both modes. O_NOCTTY keeps a terminal device from
    // becoming the controlling terminal in the moment before fstat rejects it.
    int flags = (access == FileAccess::READ_WRITE ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return nullptr;
    struct stat info {};
    bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    int status = regular ? ::fcntl(fd, F_GETFL) : -1;
    FILE* file = nullptr;
    if (status >= 0 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0)
        file = ::fdopen(fd, access == FileAccess::READ_WRITE ? "r+b" : "rb");
    // After a successful fdopen the stream owns the descriptor and fclose closes it; on every
    // other path it is closed here.
    if (!file) ::close(fd);
    return file;
}

bool read_regular_file(const std::string& path, FileBuffer& buffer) {
    buffer.release();
    FILE* file = open_regular_file(path);
    if (!file) return false;
    bool ok = buffer.read_from(file);
    std::fclose(file);
    return ok;
}

namespace {

// At most this many symlinks are followed, as the system itself does.
constexpr int SYMLINK_HOPS_MAX = 40;

// The path a chain of symlinks at `path` ends at; a relative link target is
// read from the link's own directory. A dangling link gives the name it
// points to, so the write creates the file there.
std::string symlink_target(const std::string& path) {
    fs::path current(path);
    for (int hop = 0; hop < SYMLINK_HOPS_MAX; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error))) break;
        fs::path next = fs::read_symlink(current, error);
        if (error) break;
        // A link "/a/link" to "b.ini" leads to "/a/b.ini", while an absolute target replaces the
        // whole path.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

// write may accept only part of the bytes, so the loop continues from what was taken. An
// interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
// spinning.
bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += size_t(wrote);
    }
    return true;
}

// Writes, syncs and closes the temporary file; false when any step fails.
// A regular file left at its name by an earlier write is removed first and
// the new one made exclusively, so neither a symlink nor a hard link found
// at that name is written through.
bool write_temporary(const std::string& temporary, const std::string& target, const std::string& bytes) {
    struct stat taken {};
    if (::lstat(temporary.c_str(), &taken) == 0 && S_ISREG(taken.st_mode)) ::unlink(temporary.c_str());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat old {};
    bool ok = true;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && write_all(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

// Failures are ignored because the rename has already happened. A bare file name has an empty
// parent path, which stands for ".".
void sync_directory_of(const std::string& path) {
    fs::path directory = fs::path(path).parent_path();
    int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool replace_file_durably(const std::string& path, const std::string& bytes) {
    const std::string target = symlink_target(path);
    // Placed beside the target because rename works only within one file system, where it swaps
    // the file in a single step.
    const std::string temporary = target + ".tmp";
    struct stat taken {};
    // lstat looks at the name itself, not at a link's target. A missing entry or a regular file
    // may be removed after a failure; a symlink, directory or FIFO found there is left alone.
    bool temporary_was_free = ::lstat(temporary.c_str(), &taken) != 0 || S_ISREG(taken.st_mode);
    if (!write_temporary(temporary, target, bytes) || ::rename(temporary.c_str(), target.c_str()) != 0) {
        // Saved because unlink can overwrite errno, which the caller reads for the cause.
        int reason = errno;
        if (temporary_was_free) ::unlink(temporary.c_str());
        errno = reason;
        return false;
    }
    sync_directory_of(target);
    return true;
}

namespace {

// The path with every link and ".." resolved, or "" when it cannot be
// (missing, a loop, a name too long).
std::string real_path(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::string();
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// True when `path` (resolved) lies below `folder` (resolved).
bool lies_inside(const std::string& path, const std::string& folder) {
    if (folder == "/") return path.size() > 1;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

int find_write_target(const std::string& name, std::string& target) {
    target.clear();
    std::string folder = real_path(".");
    if (folder.empty()) return WRITE_TARGET_NO_FILE;
    struct stat entry {};
    if (::lstat(name.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
        target = (folder == "/" ? folder : folder + "/") + name;
        return WRITE_TARGET_INSIDE;
    }
    std::string end = real_path(name);
    struct stat last {};
    if (end.empty() || ::stat(end.c_str(), &last) != 0 || !S_ISREG(last.st_mode)) return WRITE_TARGET_NO_FILE;
    if (!lies_inside(end, folder)) return WRITE_TARGET_OUTSIDE;
    target = end;
    return WRITE_TARGET_INSIDE;
}

bool no_link_below(const std::string& folder, const std::string& relative) {
    std::string path = folder;
    size_t pos = 0;
    while (pos <= relative.size()) {
        size_t slash = relative.find('/', pos);
        if (slash == std::string::npos) slash = relative.size();
        path += "/" + relative.substr(pos, slash - pos);
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0) return true;  // the rest is made new
        if (S_ISLNK(entry.st_mode)) return false;
        pos = slash + 1;
    }
    return true;
}

FILE* open_magazine_file(const std::string& name) { return open_regular_file(resolve_magazine_path(name)); }

bool magazine_file_readable(const std::string& name) {
    FILE* file = open_magazine_file(name);
    if (!file) return false;
    std::fclose(file);
    return true;
}

std::string current_directory() {
    std::error_code error;
    fs::path path = fs::current_path(error);
    return error ? std::string() : path.string();
}

bool change_directory(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    fs::current_path(resolve_magazine_path(path), error);
    return !error;
}

int enter_directory(const std::string& path) {
    if (path.empty()) return ENOENT;
    std::error_code error;
    fs::current_path(fs::path(path), error);
    return error ? error.value() : 0;
}

std::string program_directory() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

std::vector<std::string> list_files_with_suffix(const std::string& directory, const std::string& suffix) {
    std::vector<std::string> names;
    std::string wanted = upper_copy(suffix);
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        // A separate error_code: the loop's condition tests `error`, so an entry whose type cannot
        // be read is skipped without ending the listing.
        std::error_code type_error;
        if (!it->is_regular_file(type_error)) continue;
        std::string name = it->path().filename().string();
        // The length test comes first so that the subtraction cannot wrap below zero. "Blue.SKN"
        // with ".skn" compares the part from position 8 - 4 = 4.
        if (name.size() >= wanted.size() &&
            upper_copy(name.substr(name.size() - wanted.size())) == wanted)
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> list_subdirectories(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::error_code type_error;
        // is_directory follows symlinks, so a link to a directory is listed too.
        if (it->is_directory(type_error)) names.push_back(it->path().filename().string());
    }
    return names;
}

// Uses the path exactly as given, without resolve_magazine_path, and follows symlinks; a lookup
// error counts as false.
bool file_exists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}
