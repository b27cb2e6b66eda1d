// Fuzz target: any bytes as a TGA pointer picture. A picture that loads is
// saved, drawn and restored at positions around a 16 x 12 frame; restoring at
// the saved position must give back the frame exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_input_file.h"
#include "skin/skin.h"

namespace {

std::string fuzz_file_name() {
    static const std::string name =
        (std::filesystem::temp_directory_path() / fuzz_temporary_name("zinbrel-fuzz-pointer-", ".tga"))
            .string();
    return name;
}

void exercise(PointerSet& pointers, int32_t slot) {
    std::vector<Pixel> frame(size_t(ScreenWidth) * size_t(ScreenHeight));
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = Pixel(i * 2654435761u);
    const std::vector<Pixel> original = frame;
    const int32_t positions[][2] = {{0, 0}, {15, 11}, {-5, 3}, {8, -7}, {40, 40}, {7, 5}};
    for (const auto& p : positions) {
        set_pointer_position(pointers, p[0], p[1]);
        if (save_under_pointer(pointers, slot, frame.data()) != 0) std::abort();
        draw_pointer(pointers, frame.data());
        restore_under_pointer(pointers, frame.data());
        if (frame != original) std::abort();
        pointer_area(pointers);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = fuzz_file_name();
    {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    set_screen_size(16);
    PointerSet pointers;
    int slot = load_pointer(pointers, name);
    if (slot >= 0) exercise(pointers, slot);
    std::error_code error;
    std::filesystem::remove(name, error);
    return 0;
}
