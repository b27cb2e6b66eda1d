// Page loading through the process working directory, the history of
// visited pages, and jumps to anchors.
#include "document/document.h"
#include "platform/files.h"
#include "render/screen.h"

namespace {

// Parses and lays out the opened file into the screen's page fields. The
// previous page is cleared on every load but the first. `chars` holds
// exactly the N cells, so a page without cells (whose links may still have
// been registered) leaves it empty; a laid-out page always leaves at least
// one line, so `lines` tells whether a page was loaded before.
void build_page(Screen& screen, FileBuffer& file, PageReport* report) {
    if (!screen.page().chars.empty() || !screen.page().lines.empty()) clear_page(screen);
    screen.page_to_fill().chars.reserve(size_t(file.size()) + 1);
    screen.set_autoscroll(0);
    // Reserved once for a generous guess (a forced line every 32 bytes), so
    // that a large page is not copied while the table grows; storage beyond
    // what the page fills is never touched.
    std::vector<SourceLine> source_lines;
    source_lines.reserve(size_t(file.size()) / 32 + 2);
    source_lines.emplace_back();
    parse_page(file, screen, source_lines, report);
    layout_page(screen, source_lines);
}

}  // namespace

// The cell storage stays allocated.
void clear_page(Screen& screen) {
    screen.page_to_fill().clear_cells();
    for (Picture& picture : screen.page_to_fill().pictures) picture.release();
    screen.free_page_targets();
}

// A path is [directory "/"] file ["#" anchor]; the last "/" and the last "#"
// count. The directory becomes the working directory before the file is
// opened, so a missing file leaves the reader in that directory with the
// previous page still shown.
int32_t load_page(Screen& screen, const std::string& path, Pixel* frame, PageReport* report) {
    if (!path.empty() && path[0] == '#') {
        push_history(screen, screen.page().page_name + path);
        jump_to_anchor(screen, path);
        return PAGE_OK;
    }
    std::string name = path;
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        if (!change_directory(name.substr(0, slash))) return PAGE_NOT_FOUND;
        name.erase(0, slash + 1);
    }
    std::string anchor;
    size_t hash = name.rfind('#');
    if (hash != std::string::npos) {
        anchor = name.substr(hash);
        name.erase(hash);
    }
    screen.page_to_fill().page_name = name;
    FileBuffer file;
    PageText reading;
    if (!read_page_file(file, resolve_magazine_path(name), &reading)) return PAGE_NOT_FOUND;
    if (report) {
        report->text.assign(file.data(), file.data() + file.size());
        report->reading = reading;
    }
    build_page(screen, file, report);
    file.release();
    screen.mark_new_page();
    if (frame) screen.draw_text(WINDOW_TITLE, screen.page().title, screen.get_color(COLOR_TITLE), 0, frame);
    push_history(screen, screen.page().page_name + anchor);
    screen.scroll_home();
    if (!anchor.empty()) jump_to_anchor(screen, anchor);
    return PAGE_OK;
}

// The current entry's page read again, its anchor left aside, then the
// history as it was and the scroll position it had: the entry is replaced by
// the fresh page, not followed by it.
std::string without_anchor(const std::string& address) {
    size_t slash = address.rfind('/');
    size_t hash = address.rfind('#');
    if (hash == std::string::npos || (slash != std::string::npos && hash < slash)) return address;
    return address.substr(0, hash);
}

int32_t reload_page(Screen& screen, Pixel* frame, PageReport* report) {
    int32_t index = screen.history_index();
    if (index < 0 || index >= int32_t(screen.history_entries().size())) return HISTORY_AT_END;
    std::vector<HistoryEntry> history = screen.history_entries();
    float position = screen.scroll_position();
    int32_t result = load_page(screen, without_anchor(screen.history_path(size_t(index))), frame, report);
    screen.restore_history(history, index);
    if (result != PAGE_OK) return result;
    screen.scroll_to_position(position);
    return PAGE_OK;
}

// The visit is recorded under the full path, so that going back and forward
// works from any working directory.
void push_history(Screen& screen, const std::string& name) {
    screen.record_visit(current_directory() + "/" + name);
}

namespace {

// Leaves the current entry for the one `step` away and restores its
// position. A failed load keeps the index moved.
int32_t history_step(Screen& screen, int32_t step, Pixel* frame) {
    // A copy: loading adds to the history's paths, which may move its strings.
    std::string path;
    float position = 0.0f;
    if (!screen.step_history(step, path, position)) return HISTORY_AT_END;
    int32_t result = load_page(screen, path, frame);
    if (result != PAGE_OK) return result;
    screen.scroll_to_position(position);
    return PAGE_OK;
}

}  // namespace

int32_t history_back(Screen& screen, Pixel* frame) { return history_step(screen, -1, frame); }

int32_t history_forward(Screen& screen, Pixel* frame) { return history_step(screen, +1, frame); }

// Every line is compared and the last match wins; "#" alone matches every
// line without an anchor.
void jump_to_anchor(Screen& screen, const std::string& name) {
    std::string wanted = name;
    to_upper(wanted);
    if (wanted.empty() || wanted[0] != '#') return;
    for (const LineRecord& line : screen.page().lines)
        if (wanted.compare(1, std::string::npos, screen.page().anchor_name(line.anchor)) == 0)
            screen.scroll_to_position(float(line.top));
}
