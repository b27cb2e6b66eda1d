// Fuzz target: any bytes as a skin file, parsed with both play-list modes.
// Play-list names point under a base directory that does not exist, so no
// module is ever opened.
#include <cstddef>
#include <cstdint>

#include "document/document.h"
#include "skin/skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool play_all_modules : {false, true}) {
        FileBuffer file;
        file.assign(data, size);
        Skin skin;
        PointerSet pointers;
        set_skin_defaults(skin);
        parse_skin(skin, pointers, file, play_all_modules, "/nonexistent-zinbrel-fuzz");
    }
    return 0;
}
