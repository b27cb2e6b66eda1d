// picture_length: a TGA's size against its header, a JPEG's end marker.
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/file_buffer.h"
#include "base/text.h"
#include "image/image.h"
#include "platform/files.h"

namespace {

constexpr int64_t TGA_HEADER_BYTES = 18;

int64_t file_bytes(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(file);
    return end < 0 ? 0 : int64_t(end);
}

PictureLength tga_length(const char* file_name) {
    PictureLength length;
    PictureHeader header;
    if (probe_tga(file_name, header) != PICTURE_OK) return length;
    FILE* file = open_magazine_file(file_name);
    if (!file) return length;
    uint8_t bytes[TGA_HEADER_BYTES] = {};
    size_t got = std::fread(bytes, 1, sizeof bytes, file);
    length.bytes = file_bytes(file);
    std::fclose(file);
    if (got != sizeof bytes) return length;
    int64_t pixel_bytes = bytes[16] / 8;
    length.declared = TGA_HEADER_BYTES + bytes[0] + int64_t(header.width) * header.height * pixel_bytes;
    length.truncated = length.bytes < length.declared;
    return length;
}

// Inside a scan every 0xFF byte is followed by 0x00 or a restart marker, so
// the last start-of-scan marker (FF DA) and an end-of-image marker (FF D9)
// after it are found by a plain search, whatever comes before (a thumbnail
// has markers of its own).
PictureLength jpeg_length(const char* file_name) {
    PictureLength length;
    PictureHeader header;
    if (probe_jpeg(file_name, header) != PICTURE_OK) return length;
    FileBuffer file;
    if (!read_regular_file(resolve_magazine_path(file_name), file)) return length;
    const uint8_t* bytes = file.data();
    length.bytes = file.size();
    bool scan = false, ended = false;
    for (int32_t i = 0; i + 1 < file.size(); ++i) {
        if (bytes[i] != 0xFF) continue;
        if (bytes[i + 1] == 0xDA) {
            scan = true;
            ended = false;
        } else if (bytes[i + 1] == 0xD9 && scan) {
            ended = true;
        }
    }
    length.truncated = scan && !ended;
    return length;
}

}  // namespace

PictureLength picture_length(const char* file_name) {
    std::string name = file_name;
    if (name.size() < 3) return PictureLength{};
    std::string suffix = name.substr(name.size() - 3);
    for (char& c : suffix) c = upper_char(c);
    if (suffix == "TGA") return tga_length(file_name);
    if (suffix == "JPG") return jpeg_length(file_name);
    return PictureLength{};
}
