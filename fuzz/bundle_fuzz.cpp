// Fuzz target: a magazine bundle, as the web reader fetches it, unpacked
// into a fresh folder. Whatever the bytes, nothing may appear beside that
// folder: the unpacker writes below it only.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_input_file.h"
#include "platform/bundle.h"

namespace fs = std::filesystem;

namespace {

// This process's folder, holding only "root" between inputs.
const fs::path& work_folder() {
    static const fs::path& folder = *new fs::path([] {
        fs::path made = fs::temp_directory_path() / fuzz_temporary_name("zinbrel-fuzz-bundle-");
        fs::create_directories(made);
        std::atexit([] {
            std::error_code error;
            fs::remove_all(work_folder(), error);
        });
        return made;
    }());
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& folder = work_folder();
    fs::path root = folder / "root";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directory(root);
    unpack_bundle(data, size, root.string());
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path() != root) std::abort();
    return 0;
}
