// inotify on the folders of the watched files; one thread reads the events.
#include "platform/file_watch.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/text.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Closed after writing, or renamed into place: what an editor's save does.
constexpr uint32_t SAVE_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO;

// The kernel may pad an event's name with null bytes, so the length comes from strlen and not from
// the event's len field.
bool same_name(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (upper_char(a[i]) != upper_char(b[i])) return false;
    return true;
}

// "/pages/a.htm" gives "/pages" and "a.htm", "/a.htm" gives "/" and "a.htm", and a bare "a.htm"
// gives "." and "a.htm".
void split_path(const std::string& path, std::string& folder, std::string& name) {
    size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileWatch::FileWatch(void (*wake)()) : wake_(wake) {}

FileWatch::~FileWatch() {
    if (thread_.joinable()) {
        uint64_t one = 1;
        // The write makes stop_ readable, which ends the poll in run(). The join must come before
        // the closes below, since the thread still uses both descriptors until it returns.
        if (write(stop_, &one, sizeof one) < 0) {
            // The thread cannot be told; it ends with the process.
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    if (inotify_ >= 0) close(inotify_);
    if (stop_ >= 0) close(stop_);
}

bool FileWatch::start() {
    if (inotify_ >= 0) return true;
    inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    stop_ = eventfd(0, EFD_CLOEXEC);
    if (inotify_ < 0 || stop_ < 0) return false;
    thread_ = std::thread([this]() { run(); });
    return true;
}

bool FileWatch::watch(const std::vector<std::string>& paths) {
    if (!start()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // The lock is held until the new list is complete, so run() never matches an event against a
    // half-built one.
    for (const Folder& folder : folders_) inotify_rm_watch(inotify_, folder.descriptor);
    folders_.clear();
    for (const std::string& path : paths) {
        std::string folder_path, name;
        split_path(path, folder_path, name);
        Folder* folder = nullptr;
        for (Folder& f : folders_)
            if (f.path == folder_path) folder = &f;
        if (!folder) {
            int descriptor = inotify_add_watch(inotify_, folder_path.c_str(), SAVE_EVENTS | IN_ONLYDIR);
            if (descriptor < 0) continue;
            // Two paths for one folder (a link, "a/../a") share its descriptor.
            for (Folder& f : folders_)
                if (f.descriptor == descriptor) folder = &f;
            if (!folder) {
                // Adding an element may move the others, so the pointer is taken afresh from
                // back() and used only within this pass.
                folders_.push_back(Folder{descriptor, folder_path, {}});
                folder = &folders_.back();
            }
        }
        folder->names.push_back(name);
    }
    return true;
}

// Reading and clearing are one atomic step, so a save that lands between them is not lost.
bool FileWatch::take_saved() { return saved_.exchange(false); }

void FileWatch::run() {
    // Aligned for the cast below, and large enough for at least one event with the longest name;
    // read fails when the next event does not fit.
    alignas(inotify_event) char buffer[4096 + sizeof(inotify_event) + NAME_MAX + 1];
    for (;;) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        ssize_t length = read(inotify_, buffer, sizeof buffer);
        if (length <= 0) continue;
        bool hit = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (ssize_t at = 0; at < length;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events vary in length: with a 16-byte header and len 16, the next one starts 32
                // bytes on.
                at += ssize_t(sizeof(inotify_event) + event->len);
                // Notices without a file name, such as the one that follows a removed watch, have
                // len 0.
                if (event->len == 0 || !(event->mask & SAVE_EVENTS)) continue;
                for (const Folder& folder : folders_) {
                    if (folder.descriptor != event->wd) continue;
                    for (const std::string& name : folder.names)
                        if (same_name(name, event->name)) hit = true;
                }
            }
        }
        if (!hit) continue;
        saves_.fetch_add(1);
        // Set before the wake, so a window that wakes finds take_saved() true. The mutex is
        // already released, so wake_ may call watch() without deadlock.
        saved_.store(true);
        if (wake_) wake_();
    }
}
