// The demo generator: makes every generated file of the demo magazine.
//
// Usage: zinbrel_demo_generator <demo directory>
// The directory must already hold skins/ and data/ (the hand-written pages);
// the generator writes the fonts, backgrounds, pointers, modules and skin
// files into skins/ and the intro and article pictures into data/, and
// renews the quotation of the skin file in data/authors.htm.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "tools/demo_generator/generator.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <demo directory>\n", argv[0]);
        return EXIT_GENERATOR_USAGE;
    }
    std::string demo = argv[1];
    std::string skins = demo + "/skins";
    std::string data = demo + "/data";
    std::error_code error;
    std::filesystem::create_directories(skins, error);
    std::filesystem::create_directories(data + "/pics", error);
    std::filesystem::create_directories(data + "/archive", error);

    int failed = make_fonts(skins);
    failed |= make_backgrounds(skins);
    failed |= make_deck_backgrounds(skins);
    failed |= make_pointers(skins);
    std::vector<std::string> modules;
    failed |= make_modules(skins, modules);
    failed |= write_skin_files(skins, modules);
    failed |= quote_skin_in_article(data, modules);
    failed |= make_title_pictures(data);
    failed |= make_page_pictures(data);
    if (failed) std::fprintf(stderr, "some files could not be made\n");
    return failed ? EXIT_TOOL_FAILED : EXIT_OK;
}
