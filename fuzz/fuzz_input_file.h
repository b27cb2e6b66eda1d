// The picture readers take file names, so each fuzz input is written to one
// temporary file per process first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

// Writes the input to this process's temporary file, whose name ends in
// `suffix`, and returns the name ("" when it cannot be written).
inline std::string write_fuzz_input(const uint8_t* data, size_t size, const char* suffix) {
    static const std::string path = [&] {
        std::random_device seed;
        auto name = "zinbrel-fuzz-" + std::to_string(seed()) + "-" + std::to_string(seed()) + suffix;
        return (std::filesystem::temp_directory_path() / name).string();
    }();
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
