// The magazine file helpers over std::filesystem: names matched component by
// component without regard to case, a backslash read as "/", the working
// directory, and directory listings by suffix.
#include "platform/files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "base/text.h"

namespace fs = std::filesystem;

namespace {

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
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        bool last = slash == std::string::npos;
        if (!part.empty()) {
            std::string joined = result.empty() ? part : (result.back() == '/' ? result + part : result + "/" + part);
            if (part == "." || part == ".." || exists_quietly(joined)) {
                result = joined;
            } else {
                std::string dir = result.empty() ? "." : result;
                std::vector<std::string> names;
                std::error_code error;
                for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
                    names.push_back(it->path().filename().string());
                std::sort(names.begin(), names.end());
                std::string wanted = upper_copy(part);
                auto found = std::find_if(names.begin(), names.end(),
                                          [&](const std::string& n) { return upper_copy(n) == wanted; });
                if (found == names.end()) return std::string();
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
    if (!matched.empty() && exists_quietly(matched)) return matched;
    return std::string();
}

bool beyond_ascii(const std::string& name) {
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
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

FILE* open_magazine_file(const std::string& name, const char* mode) {
    return std::fopen(resolve_magazine_path(name).c_str(), mode);
}

bool magazine_file_readable(const std::string& name) {
    std::string path = resolve_magazine_path(name);
    std::error_code error;
    if (fs::is_directory(path, error)) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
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

std::vector<std::string> list_files_with_suffix(const std::string& directory, const std::string& suffix) {
    std::vector<std::string> names;
    std::string wanted = upper_copy(suffix);
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::error_code type_error;
        if (!it->is_regular_file(type_error)) continue;
        std::string name = it->path().filename().string();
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
        if (it->is_directory(type_error)) names.push_back(it->path().filename().string());
    }
    return names;
}

bool file_exists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}
