// Temporary files and folders of the fuzz targets. The picture readers take
// file names, so each fuzz input is written to one temporary file per process
// first; other targets build a magazine folder once per process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

// A name for this process's temporary file or folder: `prefix`, 8 hex digits
// from the random device, `suffix`. Its length is the same in every process:
// the code under test builds paths on it, and a length that changed from one
// worker to the next would send those paths down other branches of the
// string code, so that coverage would grow by chance.
inline std::string fuzz_temporary_name(const char* prefix, const char* suffix = "") {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", unsigned(std::random_device()()));
    return std::string(prefix) + digits + suffix;
}

// Writes the input to this process's temporary file, whose name ends in
// `suffix`, and returns the name ("" when it cannot be written).
inline std::string write_fuzz_input(const uint8_t* data, size_t size, const char* suffix) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / fuzz_temporary_name("zinbrel-fuzz-", suffix)).string();
    static const bool remove_at_exit = [] {
        std::atexit([] { std::remove(path.c_str()); });
        return true;
    }();
    (void)remove_at_exit;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::string();
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = std::fclose(file) == 0 && ok;
    return ok ? path : std::string();
}
