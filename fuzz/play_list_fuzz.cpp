// Fuzz target: play lists. A skin's S_MUSIC lines and the modules of a skins
// folder (in a temporary magazine) make the play list, in both modes; then
// the music commands step through it and load each module it names.
//
// Input: the skin file, then optionally a NUL byte and the bytes written
// into every module file of the folder (Song.MOD, b.s3m, c.XM, d.it, e.mo3
// and Tunes/f.mod; g.mod is a folder). No sound device is opened, so modules
// are loaded but not played.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/sound.h"
#include "document/document.h"
#include "fuzz/fuzz_input_file.h"
#include "platform/message_box.h"
#include "skin/skin.h"

namespace fs = std::filesystem;

namespace {

const char* const MODULE_FILES[] = {"Song.MOD", "b.s3m", "c.XM", "d.it", "e.mo3", "Tunes/f.mod"};

// The magazine's base folder, made once per process and removed at exit;
// held in a string that is never destroyed, since the exit handler runs after
// static destructors.
const std::string& base_folder() {
    static const std::string& base = *new std::string([] {
        set_message_boxes_headless(true);
        fs::path path = fs::temp_directory_path() / fuzz_temporary_name("zinbrel-fuzz-music-");
        fs::create_directories(path / "skins" / "Tunes");
        fs::create_directories(path / "skins" / "g.mod");
        std::atexit([] {
            std::error_code error;
            fs::remove_all(base_folder(), error);
        });
        return path.string();
    }());
    return base;
}

void check_entries(const Skin& skin) {
    for (const std::string& entry : skin.play_list) {
        std::error_code error;
        if (!entry.empty() && !fs::is_regular_file(entry, error)) std::abort();
    }
}

// Digits 1 to 9, then forward and back over the list, then a music link.
void step_through(const Skin& skin, const std::string& base) {
    SoundContext context;
    context.skin = &skin;
    context.base_dir = base;
    context.data_dir = "data";
    SoundPlayer player;
    for (int32_t k = 1; k <= 9; ++k) player.select_module(context, k);
    for (int step = 0; step < 3; ++step) player.next_music(context, nullptr);
    for (int step = 0; step < 3; ++step) player.previous_music(context, nullptr);
    player.play_music_link(context, "tunes\\F.MOD");
    player.stop_sound();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& base = base_folder();
    const uint8_t* end = data + size;
    const uint8_t* split = size > 0 ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
    const uint8_t* module = split ? split + 1 : end;
    for (const char* name : MODULE_FILES) {
        std::ofstream out(fs::path(base) / "skins" / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(module), std::streamsize(end - module));
    }
    for (bool play_all_modules : {false, true}) {
        FileBuffer file;
        file.assign(data, size_t((split ? split : end) - data));
        Skin skin;
        PointerSet pointers;
        set_skin_defaults(skin);
        parse_skin(skin, pointers, file, play_all_modules, base);
        if (play_all_modules) build_directory_play_list(skin, base);
        check_entries(skin);
        step_through(skin, base);
    }
    return 0;
}
