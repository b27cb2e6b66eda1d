// Temporary directories for tests, unique per process and per call, removed
// with everything in them when the TempDir ends.
#include "tests/support/temp_dir.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device seed;
    fs::path base = fs::temp_directory_path();
    for (;;) {
        fs::path candidate = base / ("zinbrel-test-" + std::to_string(seed()) + "-" + std::to_string(counter++));
        std::error_code error;
        // True comes back only when this call made the directory, so a name already taken leads to
        // another round with a new seed and counter value.
        if (fs::create_directory(candidate, error)) {
            path_ = candidate.string();
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code error;
    // The error_code overload reports failure without throwing a filesystem error out of the
    // destructor.
    fs::remove_all(path_, error);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

void TempDir::write(const std::string& name, const std::string& bytes) const {
    fs::path target = fs::path(path_) / name;
    std::error_code error;
    // For the name "a/b.txt" this creates path_/a, which the stream would not create itself.
    fs::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

WorkingDirectoryGuard::WorkingDirectoryGuard() : saved_(fs::current_path().string()) {}

// A guard declared after a TempDir is destroyed first, so the process leaves that directory before
// its removal.
WorkingDirectoryGuard::~WorkingDirectoryGuard() {
    std::error_code error;
    fs::current_path(saved_, error);
}
