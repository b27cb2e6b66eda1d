// Replays fuzz inputs without libFuzzer: every argument is a file or a
// directory of files, each passed once to LLVMFuzzerTestOneInput. The tests
// run every target over its seed corpus this way, so an argument that names
// nothing, a folder without a single input and a file that cannot be read
// each fail the replay: a corpus that went missing must not pass as one
// that was replayed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int REPLAY_OK = 0;
constexpr int REPLAY_FAILED = 1;

bool replay_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !in.is_open()) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

// Replays the file, or every file of the folder, that `path` names; adds
// them to `count`. False when one cannot be read or when there is none.
bool replay_argument(const std::filesystem::path& path, int& count) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        int found = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
            std::error_code kind_error;
            if (!entry.is_regular_file(kind_error)) continue;
            if (!replay_file(entry.path())) return false;
            ++found;
        }
        if (error) {
            std::fprintf(stderr, "replay: cannot list %s: %s\n", path.c_str(), error.message().c_str());
            return false;
        }
        if (found == 0) std::fprintf(stderr, "replay: the corpus folder %s holds no inputs\n", path.c_str());
        count += found;
        return found > 0;
    }
    if (!std::filesystem::exists(path, error)) {
        std::fprintf(stderr, "replay: no corpus file or folder %s\n", path.c_str());
        return false;
    }
    if (!replay_file(path)) return false;
    ++count;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
        return REPLAY_FAILED;
    }
    int count = 0;
    for (int i = 1; i < argc; ++i)
        if (!replay_argument(argv[i], count)) return REPLAY_FAILED;
    // Also the empty input, which every parser must take.
    LLVMFuzzerTestOneInput(nullptr, 0);
    std::printf("replayed %d inputs\n", count);
    return REPLAY_OK;
}
