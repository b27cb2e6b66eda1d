// Helpers of the demo tests: paths, page lists, a small tag scanner and the
// start-up hand-over of a demo skin to a Screen.
#include "tests/demo/demo_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/document.h"
#include "platform/files.h"

// Gives the demo tests their paths and raw file bytes, a light scan of page markup, and a drawn
// Screen. Page text goes through page_tags, which cuts out each tag and has it split into words
// and attributes; tag_value then searches the result. open_demo_screen builds on read_demo_skin,
// and both switch the process-wide working directory to the skins and back again, so callers see
// it unchanged.
const std::string& demo_dir() {
    static const std::string dir = ZINBREL_DEMO_DIR;
    return dir;
}

std::string demo_path(const std::string& relative) { return demo_dir() + "/" + relative; }

// Binary mode keeps CR LF pairs as they are stored, which the line-end tests depend on. A file
// that cannot be opened yields an empty string, not an error.
std::string read_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<std::string> demo_pages() {
    std::vector<std::string> pages;
    std::filesystem::path data = demo_path("data");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".htm" && ext != ".txt")) continue;
        pages.push_back(std::filesystem::relative(entry.path(), data).generic_string());
    }
    // Directory iteration has no fixed order, so sorting keeps the page order the same from run to
    // run.
    std::sort(pages.begin(), pages.end());
    return pages;
}

// ---------------------------------------------------------------------------
// Tags
// ---------------------------------------------------------------------------

// Splits the inside of a tag at blanks, keeping quoted values whole.
static std::vector<std::string> tag_words(const std::string& inside) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (char c : inside) {
        // The quote characters stay in the word; make_tag removes them later. IMG ALT="two words"
        // gives the two words IMG and ALT="two words".
        if (c == '"') quoted = !quoted;
        if (c == ' ' && !quoted) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            continue;
        }
        word += c;
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

static PageTag make_tag(const std::string& inside) {
    PageTag tag;
    std::vector<std::string> words = tag_words(inside);
    if (words.empty()) return tag;
    tag.name = upper_copy(words[0]);
    if (!tag.name.empty() && tag.name[0] == '/') {
        tag.closing = true;
        tag.name.erase(0, 1);
    }
    for (size_t i = 1; i < words.size(); ++i) {
        size_t equals = words[i].find('=');
        // Without an equals sign the whole word is the name and the value is empty. Only the first
        // one splits, so HREF=a?b=c keeps a?b=c as its value.
        std::string name = upper_copy(words[i].substr(0, equals));
        std::string value = equals == std::string::npos ? "" : words[i].substr(equals + 1);
        value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
        tag.attributes.emplace_back(name, value);
    }
    return tag;
}

std::vector<PageTag> page_tags(const std::string& text) {
    std::vector<PageTag> tags;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        size_t end = text.find('>', at);
        // An opening bracket that is never closed ends the scan, and the tags found so far are
        // returned.
        if (end == std::string::npos) break;
        tags.push_back(make_tag(text.substr(at + 1, end - at - 1)));
        at = end + 1;
    }
    return tags;
}

// The comparison is exact, so the name must be passed in upper case, as make_tag stores it. A
// missing attribute and one without a value look the same.
std::string tag_value(const PageTag& tag, const std::string& name) {
    for (const auto& [key, value] : tag.attributes) {
        if (key == name) return value;
    }
    return "";
}

// ---------------------------------------------------------------------------
// Skin and Screen
// ---------------------------------------------------------------------------

std::unique_ptr<DemoSkin> read_demo_skin(const std::string& skin_file) {
    auto demo = std::make_unique<DemoSkin>();
    std::string saved = current_directory();
    change_directory(demo_path("skins"));
    demo->result = read_skin(demo->skin, demo->pointers, skin_file, false, demo_dir());
    change_directory(saved);
    return demo;
}

std::unique_ptr<DemoScreen> open_demo_screen(const std::string& skin_file) {
    auto demo = std::make_unique<DemoScreen>();
    demo->skin = read_demo_skin(skin_file);
    const Skin& skin = demo->skin->skin;
    std::string saved = current_directory();
    change_directory(demo_path("skins"));
    demo->screen = std::make_unique<Screen>();
    // Load results are stored, not checked, so that a test can assert on them itself.
    demo->font_result = demo->screen->load_fonts(skin.font_file.c_str(), skin.tt_font_file.c_str());
    demo->background_results[0] = demo->screen->load_background(0, skin.background_file.c_str());
    demo->background_results[1] = demo->screen->load_background(1, skin.activated_file.c_str());
    change_directory(saved);
    // The size comes from the normal background and must be set before the frame is allocated from
    // ScreenWidth and ScreenHeight.
    set_screen_size(demo->screen->background(0).width);
    demo->frame.assign(size_t(ScreenWidth) * size_t(ScreenHeight), 0);
    apply_skin_looks(*demo->screen, skin);
    demo->screen->draw_background(demo->frame.data());
    apply_skin_windows(*demo->screen, skin);
    register_skin_buttons(*demo->screen, skin);
    demo->screen->draw_all_buttons(demo->frame.data());
    return demo;
}
