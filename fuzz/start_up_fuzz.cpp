// Fuzz target: the start-up chain from "zinbrel.ini" to "index.htm", as the
// reader and the preview tool run it (prepare_reader, assemble_screen,
// open_first_page, one drawing pass), over a small magazine in a temporary
// folder.
//
// Input: "zinbrel.ini", a NUL byte, the skin file (skins/fixture.skn), a NUL
// byte, the first page (data/index.htm). A part the input leaves out keeps
// the magazine's own file. The skin's pictures, font and pointer are the
// magazine's.
//
// A phase that fails must name an exit code the reader knows. Settings that
// ask for a frame wider than 1024 are left out: such a frame costs what its
// size asks for, and the drawing is the same at any size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "config/settings.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "shell/application.h"
#include "tests/support/fixture_magazine.h"

namespace {

constexpr int32_t WIDEST_FRAME = 1024;
const char* const PARTS[] = {"zinbrel.ini", "skins/fixture.skn", "data/index.htm"};

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The magazine and its own three files, made once per process; the folder
// goes when the process ends.
struct Magazine {
    TempDir dir;
    std::string own[3];
    Magazine() {
        set_message_boxes_headless(true);
        write_fixture_magazine(dir);
        for (int k = 0; k < 3; ++k) own[k] = read_whole(dir.file(PARTS[k]));
    }
};

bool known_exit_code(int code) {
    return code == EXIT_FATAL_DIRECTORY || code == EXIT_FATAL_POINTER || code == EXIT_FATAL_FONT ||
           code == EXIT_FATAL_INDEX;
}

void run_start_up() {
    Application app;
    StartUpResult result = prepare_reader(app);
    if (result.exit_code == 0) {
        surface_create(app.surface, ScreenWidth, ScreenHeight);
        assemble_screen(app);
        result = open_first_page(app);
    }
    if (result.exit_code != 0) {
        if (!known_exit_code(result.exit_code)) std::abort();
        return;
    }
    app.frame = surface_lock(app.surface);
    restore_pointer_background(app);
    draw_pass(app);
    surface_unlock(app.surface);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Magazine& magazine = *new Magazine();
    static const std::string& start = *new std::string(current_directory());
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    size_t from = 0;
    for (int k = 0; k < 3; ++k) {
        if (from > input.size()) {
            parts[k] = magazine.own[k];
            continue;
        }
        size_t nul = k < 2 ? input.find('\0', from) : std::string::npos;
        parts[k] = input.substr(from, nul == std::string::npos ? std::string::npos : nul - from);
        from = nul == std::string::npos ? input.size() + 1 : nul + 1;
    }
    Settings settings;
    parse_settings(parts[0].data(), parts[0].size(), settings);
    if (!settings.use_skin_size && settings.screen_width > WIDEST_FRAME) return 0;
    for (int k = 0; k < 3; ++k) magazine.dir.write(PARTS[k], parts[k]);

    if (!change_directory(magazine.dir.path())) std::abort();
    run_start_up();
    if (!change_directory(start)) std::abort();
    return 0;
}
