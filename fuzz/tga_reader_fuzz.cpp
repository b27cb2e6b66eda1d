// Fuzz target: the TGA reader (and picture_length) on arbitrary file contents, then a shrink
// and a grow of whatever it loaded.
#include <cstdint>

#include "fuzz/fuzz_input_file.h"
#include "image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = write_fuzz_input(data, size, ".tga");
    if (path.empty()) return 0;
    picture_length(path.c_str());
    Picture picture;
    if (read_tga(picture, path.c_str()) == PICTURE_OK && picture.width <= 64 && picture.height <= 64) {
        scale_picture(picture, picture.width / 2 + 1, picture.height * 2 + 1);
        scale_picture(picture, 3, 1);
    }
    return 0;
}
