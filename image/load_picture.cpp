// load_picture and probe_picture: the reader chosen by the last three letters
// of the name.
#include <cstring>

#include "base/text.h"
#include "image/image.h"

namespace {

// The last three characters of the name, upper-cased; a shorter name is
// padded at the front with zero bytes, so "ga" gives "\0GA" and matches
// nothing.
void name_suffix(const char* file_name, char suffix[3]) {
    size_t length = std::strlen(file_name);
    for (size_t i = 0; i < 3; ++i) {
        size_t back = 3 - i;  // characters from the end
        suffix[i] = length >= back ? upper_char(file_name[length - back]) : '\0';
    }
}

bool suffix_is(const char suffix[3], const char* extension) {
    return std::memcmp(suffix, extension, 3) == 0;
}

}  // namespace

int load_picture(Picture& picture, const char* file_name, DecodeWork* work) {
    char suffix[3];
    name_suffix(file_name, suffix);
    if (suffix_is(suffix, "TGA")) return read_tga(picture, file_name);
    if (suffix_is(suffix, "JPG")) return read_jpeg(picture, file_name, work);
    if (suffix_is(suffix, "PNG")) return read_png(picture, file_name);
    return PICTURE_CANNOT_OPEN;
}

int probe_picture(const char* file_name, PictureHeader& header) {
    header = PictureHeader{};
    char suffix[3];
    name_suffix(file_name, suffix);
    if (suffix_is(suffix, "TGA")) return probe_tga(file_name, header);
    if (suffix_is(suffix, "JPG")) return probe_jpeg(file_name, header);
    if (suffix_is(suffix, "PNG")) return probe_png(file_name, header);
    return PICTURE_CANNOT_OPEN;
}
