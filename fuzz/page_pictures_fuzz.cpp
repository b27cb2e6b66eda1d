// Fuzz target: a page with its pictures, loaded by load_page from a magazine
// in a temporary folder and drawn into a 160 x 120 frame.
//
// Input: the page, then optionally a NUL byte and the bytes of one more
// picture, written as pics/f.tga, pics/f.png and pics/f.jpg (each reader
// takes what it can). Beside it the folder holds a 2 x 2 TGA (pics/a.tga)
// and a 3 x 2 PNG (pics/b.png), so IMG tags with their WIDTH and HEIGHT
// scale real pictures.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "fuzz/fuzz_input_file.h"
#include "image/image.h"
#include "platform/files.h"
#include "render/screen.h"
#include "tests/support/uniform_font.h"
#include "tests/support/screen_window.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t FRAME_WIDTH = 160;

void write_file(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// The data folder of the magazine, made once per process and removed at
// exit; held in a string that is never destroyed, since the exit handler runs
// after static destructors.
const std::string& data_folder() {
    static const std::string& folder = *new std::string([] {
        fs::path base = fs::temp_directory_path() / fuzz_temporary_name("zinbrel-fuzz-page-");
        fs::create_directories(base / "data" / "pics");
        // Uncompressed true-colour TGA, 2 x 2, 32 bits, top-left origin.
        const uint8_t tga[18 + 16] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28,
                                      0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0x80,
                                      0x70, 0x80, 0x90, 0x00, 0xA0, 0xB0, 0xC0, 0xFF};
        write_file(base / "data" / "pics" / "a.tga", tga, sizeof tga);
        const Pixel png[6] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0x00808080, 0x00000000};
        write_png_rgb((base / "data" / "pics" / "b.png").c_str(), png, 3, 2);
        std::atexit([] {
            std::error_code error;
            fs::remove_all(fs::path(data_folder()).parent_path(), error);
        });
        return (base / "data").string();
    }());
    return folder;
}

// A new screen for every input, so that what one input leaves behind (the
// capacity of the cells, lines and strings, the pictures' slots) does not
// decide which branches the next one takes: coverage must depend on the input
// alone for a plateau to mean anything.
void prepare_screen(Screen& s) {
    set_screen_size(FRAME_WIDTH);
    set_built_font(s, 0, [&](Font& f) { build_uniform_font(f, 7, 15); });
    set_built_font(s, 1, [&](Font& f) { build_uniform_font(f, 5, 11); });
    s.set_window(WINDOW_TEXT, 10, 10, 110, 100, 0);
    s.set_window(WINDOW_SCROLL, 150, 0, 159, 119, 0);
    s.set_window(WINDOW_TITLE, 0, 100, 159, 119, ALIGN_CENTER);
    for (int k = 0; k < SCREEN_BUTTONS; ++k) s.add_target(TARGET_BUTTON, BUTTON_KEYWORDS[k], "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& start = *new std::string(current_directory());
    const std::string& folder = data_folder();
    const uint8_t* end = data + size;
    const uint8_t* split = size > 0 ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
    const uint8_t* page_end = split ? split : end;
    write_file(fs::path(folder) / "index.htm", data, size_t(page_end - data));
    const uint8_t* picture = split ? split + 1 : end;
    for (const char* name : {"f.tga", "f.png", "f.jpg"})
        write_file(fs::path(folder) / "pics" / name, picture, size_t(end - picture));

    if (!change_directory(folder)) std::abort();
    auto screen = std::make_unique<Screen>();
    Screen& s = *screen;
    prepare_screen(s);
    std::vector<Pixel> frame(size_t(ScreenWidth) * size_t(ScreenHeight), 0);
    if (load_page(s, "index.htm", frame.data()) != 0) std::abort();
    s.draw_page(frame.data());
    s.scroll_end();
    s.draw_page(frame.data());
    for (const LineRecord& line : s.page().lines)
        if (line.first < 0 || line.end > int32_t(s.page().chars.size()) || line.top < 0) std::abort();
    if (!change_directory(start)) std::abort();
    return 0;
}
