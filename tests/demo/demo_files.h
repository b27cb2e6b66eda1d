// Helpers of the demo tests: the demo's paths, its page files, the tags in a
// page, and a Screen set up from a demo skin the way start-up does it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/pixel.h"
#include "render/screen.h"
#include "skin/skin.h"

const std::string& demo_dir();
std::string demo_path(const std::string& relative);
std::string read_bytes(const std::string& path);

// Every page of the data directory, relative to it with "/" separators:
// the *.htm files and the *.txt files, sub-directories included.
std::vector<std::string> demo_pages();

// One tag of a page as the markup tokenizer sees it: an upper-cased name,
// and attribute names (upper-cased) with their values.
struct PageTag {
    std::string name;
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attributes;
};
std::vector<PageTag> page_tags(const std::string& text);
// The value of the first attribute `name` of the tag, or empty.
std::string tag_value(const PageTag& tag, const std::string& name);

// A skin read from demo/skins with the demo as base directory.
struct DemoSkin {
    Skin skin;
    PointerSet pointers;
    int result = -1;
};
std::unique_ptr<DemoSkin> read_demo_skin(const std::string& skin_file);

// A Screen built as start-up builds it: fonts, both backgrounds, colours,
// windows and buttons handed over, background and buttons drawn into frame.
struct DemoScreen {
    std::unique_ptr<DemoSkin> skin;
    std::unique_ptr<Screen> screen;
    std::vector<Pixel> frame;
    int font_result = -1;
    int background_results[2] = {-1, -1};
};
std::unique_ptr<DemoScreen> open_demo_screen(const std::string& skin_file);
