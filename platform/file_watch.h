// Watches files for saves: an editor's write (the file closed after
// writing) or its atomic save (a new file renamed over the old one). The
// folders of the watched files are watched through inotify on a thread of
// the watch's own, which calls `wake` when a watched file was saved, so a
// waiting window wakes without polling. Names compare without regard to
// case, as magazine names resolve.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FileWatch {
public:
    // `wake` is called from the watch's thread; it must be safe to call
    // from any thread (pushing an event onto the display library's queue).
    explicit FileWatch(void (*wake)());
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches exactly these files (absolute paths) from now on, in place of
    // the ones before. False when the system's watch cannot be had; a folder
    // that cannot be watched is skipped.
    bool watch(const std::vector<std::string>& paths);
    // True once for any number of saves since the last call.
    bool take_saved();
    // How many saves of watched files the thread has seen.
    int saves_seen() const { return saves_; }

private:
    void run();
    bool start();
    struct Folder {
        int descriptor = -1;
        std::string path;
        std::vector<std::string> names;
    };
    void (*wake_)() = nullptr;
    int inotify_ = -1;
    int stop_ = -1;  // an eventfd that ends the thread
    std::thread thread_;
    std::mutex mutex_;  // guards folders_
    std::vector<Folder> folders_;
    std::atomic<bool> saved_{false};
    std::atomic<int> saves_{0};
};
