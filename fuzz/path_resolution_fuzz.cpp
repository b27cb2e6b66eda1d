// Fuzz target: a name from a page, skin or link resolved against a small
// magazine tree in a temporary folder (Windows-style names: "\" and any
// letter case), then opened, tested, entered and listed through the file
// services.
//
// A resolved name that differs from the input must exist and must be the
// input (or its ISO 8859-1 bytes as UTF-8) read with "/" for "\", empty
// components dropped, and letters a to z compared without regard to case.
// The tree holds a FIFO, which must count as missing without blocking. Names
// that start with "/" or hold ".." are only resolved, never opened, so the
// target reads nothing outside its tree.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_input_file.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// Made once per process and removed at exit; held in a string that is never
// destroyed, since the exit handler runs after static destructors.
const std::string& magazine_root() {
    static const std::string& root = *new std::string([] {
        fs::path base = fs::temp_directory_path() / fuzz_temporary_name("zinbrel-fuzz-paths-");
        for (const char* dir : {"Data/Pics", "data2", "skins/Tunes", "with space/x"}) fs::create_directories(base / dir);
        for (const char* file : {"Data/Index.HTM", "Data/index.htm", "Data/Pics/Orb.TGA", "skins/Psy.skn",
                                 "skins/Tunes/song.MOD", "with space/x/y.htm", "ZINBREL.INI"})
            std::ofstream(base / file) << "x";
        if (mkfifo((base / "Data" / "Pipe.htm").c_str(), 0600) != 0) std::abort();
        std::ofstream(base / "Data" / "caf\xC3\xA9.htm") << "x";
        std::string text = base.string();
        std::atexit([] {
            std::error_code error;
            fs::remove_all(magazine_root(), error);
        });
        return text;
    }());
    return root;
}

std::string upper_components(const std::string& path) {
    std::string out = !path.empty() && path[0] == '/' ? "/" : "";
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (!part.empty()) {
            if (!out.empty() && out.back() != '/') out += '/';
            for (char c : part) out += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
        }
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    return out;
}

// Works in the tree and goes back to the directory the fuzzer started in,
// which names its corpus.
void check_name(const std::string& root, const std::string& name) {
    std::string resolved = resolve_magazine_path(name);
    std::string slashed = name;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    if (resolved != name) {
        std::error_code error;
        if (!fs::exists(resolved, error)) std::abort();
        std::string upper = upper_components(resolved);
        if (upper != upper_components(slashed) && upper != upper_components(latin1_to_utf8(slashed))) std::abort();
    }
    bool confined = !name.empty() && name[0] != '/' && name[0] != '\\' && slashed.find("..") == std::string::npos;
    if (!confined) return;
    if (FILE* file = open_magazine_file(name)) std::fclose(file);
    FileBuffer buffer;
    if (read_regular_file(resolved, buffer) && buffer.size() > 1) std::abort();
    magazine_file_readable(name);
    file_exists(resolved);
    list_files_with_suffix(resolved, ".htm");
    list_subdirectories(resolved);
    if (change_directory(name) && current_directory().rfind(root, 0) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& start = *new std::string(current_directory());
    const std::string& root = magazine_root();
    std::string name(reinterpret_cast<const char*>(data), size);
    if (name.find('\0') != std::string::npos) return 0;
    if (!change_directory(root)) std::abort();
    check_name(root, name);
    if (!change_directory(start)) std::abort();
    return 0;
}
