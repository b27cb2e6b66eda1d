// zinbrel-render --all: the walk over the page links, the stacked bands of
// each page, and the index.html beside them.
//
// Contents
//   1. Names: from a page file to its picture
//   2. One page's bands
//   3. The walk and index.html
#include "authoring/render_all.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <vector>

#include "document/document.h"
#include "image/image.h"
#include "platform/files.h"
#include "shell/page_check.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// 1. Names
// ---------------------------------------------------------------------------

// "archive/one.htm" gives "archive/one.png"; the page's path relative to
// the data directory, which keeps every picture inside the output folder.
std::string picture_name(const std::string& relative_page) {
    std::string name = relative_page;
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name + ".png";
}

// True for a path below the data directory, not the directory itself.
bool inside(const std::string& relative) {
    return !relative.empty() && relative != "." && relative.rfind("..", 0) != 0 && relative[0] != '/';
}

std::string html_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// ---------------------------------------------------------------------------
// 2. One page's bands
// ---------------------------------------------------------------------------

// The page as the reader shows it scrolled by whole window heights, bands
// stacked: rows [k H, (k + 1) H) of the picture are the window at scroll k H,
// except that the last band, at the largest scroll position M, gives only
// the rows below the band before it. So the picture is M + H rows high.
// Example: H = 448, M = 1000: bands at 0 and 448 whole, then the window at
// 1000 from its row 896 - 1000 + 448 = 344 on, 1448 rows in all.
struct StackedPage {
    std::vector<Pixel> pixels;
    int32_t width = 0;
    int32_t height = 0;
    bool cut = false;
};

StackedPage stack_bands(Application& app) {
    Screen& screen = *app.screen;
    ScreenRect text = screen.window_rect(WINDOW_TEXT);
    int32_t width = text.x2 - text.x1 + 1, window = text.y2 - text.y1 + 1;
    StackedPage page;
    float range = std::max(0.0f, screen.scroll_range());
    int64_t full = int64_t(range) + window;
    page.cut = full > RENDER_ALL_MAX_ROWS;
    page.width = width;
    page.height = int32_t(std::min<int64_t>(full, RENDER_ALL_MAX_ROWS));
    page.pixels.assign(size_t(page.width) * size_t(page.height), 0);
    for (int32_t top = 0; top < page.height; top += window) {
        float scroll = std::min(float(top), range);
        screen.scroll_to_position(scroll);
        screen.draw_page(app.frame);
        int32_t skip = top - int32_t(scroll);
        for (int32_t row = skip; row < window && top + row - skip < page.height; ++row) {
            const Pixel* from = app.frame + int64_t(text.y1 + row) * ScreenWidth + text.x1;
            Pixel* to = page.pixels.data() + int64_t(top + row - skip) * width;
            std::copy(from, from + width, to);
        }
        if (skip > 0) break;
    }
    return page;
}

// ---------------------------------------------------------------------------
// 3. The walk and index.html
// ---------------------------------------------------------------------------

struct RenderedPage {
    std::string page;     // relative to the data directory
    std::string picture;  // relative to the output folder
    bool cut = false;
};

// The page links of the page on screen, as absolute page files.
std::vector<std::string> linked_pages(const Screen& screen) {
    std::vector<std::string> pages;
    for (const Target& target : screen.targets()) {
        if (target.kind != TARGET_PAGE) continue;
        std::string address = without_anchor(target.address);
        if (address.empty()) continue;
        pages.push_back(absolute_magazine_path(address));
    }
    return pages;
}

bool write_index(const std::string& out_dir, const std::vector<RenderedPage>& pages) {
    if (!no_link_below(out_dir, "index.html")) return false;
    std::ofstream out(out_dir + "/index.html", std::ios::binary);
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Every page</title>\n"
           "<style>body{background:#222;color:#ddd;font-family:sans-serif}"
           "figure{margin:2em 0}img{display:block;border:1px solid #555}</style></head>\n<body>\n";
    for (const RenderedPage& page : pages) {
        out << "<figure><figcaption>" << html_escaped(page.page);
        if (page.cut) out << " (cut at " << RENDER_ALL_MAX_ROWS << " rows)";
        out << "</figcaption><img src=\"" << html_escaped(page.picture) << "\" alt=\"" << html_escaped(page.page)
            << "\"></figure>\n";
    }
    out << "</body>\n</html>\n";
    return bool(out);
}

// A symbolic link on the way (the output folder may lie in a magazine that
// holds links) is never followed: the picture is then not written.
bool write_page_picture(const std::string& out_dir, const std::string& picture, const StackedPage& page) {
    if (!no_link_below(out_dir, picture)) return false;
    std::string path = out_dir + "/" + picture;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    return write_png_rgb(path.c_str(), page.pixels.data(), page.width, page.height) == 0;
}

}  // namespace

int render_all_pages(Application& app, const std::string& out_dir, const std::string& program) {
    change_directory(app.base_dir);
    change_directory(app.settings.data_dir);
    const std::string data = current_directory();
    std::vector<std::string> queue = {absolute_magazine_path("index.htm")};
    if (magazine_file_readable("help.htm")) queue.push_back(absolute_magazine_path("help.htm"));
    std::set<std::string> seen(queue.begin(), queue.end());
    std::vector<RenderedPage> done;
    for (size_t next = 0; next < queue.size(); ++next) {
        std::string relative = shown_path(data, queue[next]);
        if (!inside(relative) || load_page(*app.screen, queue[next], app.frame) != PAGE_OK) continue;
        for (const std::string& linked : linked_pages(*app.screen))
            if (seen.insert(linked).second) queue.push_back(linked);
        StackedPage page = stack_bands(app);
        RenderedPage rendered{relative, picture_name(relative), page.cut};
        if (!write_page_picture(out_dir, rendered.picture, page)) {
            std::fprintf(stderr, "%s: cannot write %s/%s\n", program.c_str(), out_dir.c_str(), rendered.picture.c_str());
            return EXIT_TOOL_FAILED;
        }
        if (page.cut)
            std::fprintf(stderr, "%s: %s is cut at %d rows\n", program.c_str(), relative.c_str(), RENDER_ALL_MAX_ROWS);
        std::printf("%s\n", rendered.picture.c_str());
        done.push_back(rendered);
    }
    if (!write_index(out_dir, done)) {
        std::fprintf(stderr, "%s: cannot write %s/index.html\n", program.c_str(), out_dir.c_str());
        return EXIT_TOOL_FAILED;
    }
    return EXIT_OK;
}
