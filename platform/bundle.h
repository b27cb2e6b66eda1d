// The magazine bundle: a whole magazine folder in one file, as the web reader
// fetches it, written by zinbrel-publish and unpacked by the browser layer
// into its in-memory file system.
//
// Format (all numbers little-endian):
//   the 8 bytes "ZINBUND1", then the entry count (4 bytes), then per entry:
//     kind    1 byte: BUNDLE_DIRECTORY or BUNDLE_FILE
//     length  2 bytes, then that many bytes of the entry's path: its
//             components relative to the magazine folder joined by "/",
//             kept exactly as they are named (case and all)
//     size    4 bytes, then that many bytes of content (files only)
// A directory comes before every entry inside it. Nothing may follow the
// last entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t BUNDLE_DIRECTORY = 1;
constexpr uint8_t BUNDLE_FILE = 2;
constexpr char BUNDLE_MAGIC[] = "ZINBUND1";
constexpr size_t BUNDLE_MAGIC_SIZE = 8;
// Limits of the writer, which the format itself would allow: a file of at
// most 256 MiB, a bundle of at most 1 GiB.
constexpr uint64_t BUNDLE_LARGEST_FILE = uint64_t(256) << 20;
constexpr uint64_t BUNDLE_LARGEST_TOTAL = uint64_t(1) << 30;

// Results of unpack_bundle and write_bundle.
constexpr int32_t BUNDLE_OK = 0;
constexpr int32_t BUNDLE_NOT_A_BUNDLE = 1;   // no magic at the start
constexpr int32_t BUNDLE_TRUNCATED = 2;      // an entry runs past the end
constexpr int32_t BUNDLE_BAD_ENTRY = 3;      // unknown kind, bad path, or bytes after the last entry
constexpr int32_t BUNDLE_DUPLICATE = 4;      // a path named twice
constexpr int32_t BUNDLE_WRITE_FAILED = 5;   // the file system refused a folder or file
constexpr int32_t BUNDLE_READ_FAILED = 6;    // the writer could not read the magazine
constexpr int32_t BUNDLE_TOO_LARGE = 7;      // past the writer's limits

// The message of a result, for the user.
const char* bundle_result_text(int32_t result);

// True for a path an entry may have: non-empty components separated by
// single "/", none of them "." or "..", no NUL byte, not starting with "/".
bool bundle_path_allowed(const std::string& path);

// Unpacks the bundle's `size` bytes at `data` into the existing folder
// `root`, creating folders and files below it only. Stops at the first
// fault, with what was unpacked until then left in place.
int32_t unpack_bundle(const uint8_t* data, size_t size, const std::string& root);

// What write_bundle put in and what it left out.
struct BundleReport {
    uint32_t files = 0;
    uint32_t directories = 0;
    uint64_t bytes = 0;                 // the bundle's size
    std::vector<std::string> skipped;   // paths that are links or not regular files, left out
    std::string failed_path;            // the path a failure concerns
};

// Writes the bundle of the folder `magazine` to `out_path`. Entries are in
// sorted name order, each folder before its contents; symbolic links are
// never followed and, like devices, FIFOs and sockets, left out (named in
// the report).
int32_t write_bundle(const std::string& magazine, const std::string& out_path, BundleReport& report);
