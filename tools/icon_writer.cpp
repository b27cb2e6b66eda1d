// zinbrel_icon_writer OUT_DIR SIZE...: writes the programs' icon in the
// layout of an icon theme, OUT_DIR/<n>x<n>/apps/zinbrel.png for every SIZE
// and OUT_DIR/scalable/apps/zinbrel.svg. Exit code 0, 1 when a file cannot be
// written, 64 on wrong usage.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/image.h"
#include "render/app_icon.h"

namespace {

bool write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

bool make_directory(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path);
}

// A size draw_icon accepts, written as a plain decimal number.
bool parse_size(const char* text, int32_t& size) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 1024) return false;
    size = int32_t(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int32_t> sizes(argc > 2 ? size_t(argc - 2) : 0);
    bool usable = argc > 2;
    for (int i = 2; i < argc && usable; ++i) usable = parse_size(argv[i], sizes[size_t(i - 2)]);
    if (!usable) {
        std::fprintf(stderr, "usage: zinbrel_icon_writer OUT_DIR SIZE...\n");
        return 64;
    }
    const std::filesystem::path out = argv[1];
    for (int32_t size : sizes) {
        std::string edge = std::to_string(size);
        std::filesystem::path folder = out / (edge + "x" + edge) / "apps";
        std::vector<Pixel> pixels = draw_icon(size);
        std::string file = (folder / "zinbrel.png").string();
        if (!make_directory(folder) || write_png_rgba(file.c_str(), pixels.data(), size, size) != 0) {
            std::fprintf(stderr, "zinbrel_icon_writer: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    std::filesystem::path folder = out / "scalable" / "apps";
    if (!make_directory(folder) || !write_text(folder / "zinbrel.svg", icon_svg())) {
        std::fprintf(stderr, "zinbrel_icon_writer: cannot write %s\n", (folder / "zinbrel.svg").c_str());
        return 1;
    }
    return 0;
}
