// The author's view: the check of each page shown, the watch on its files,
// and the marks in the frame.
//
// Contents
//   1. Reading the page's report: marks, dead links, watched files
//   2. Drawing the marks (where a cell stands: Screen::cell_place)
//   3. The pass, the save and the URL text
#include "shell/author_view.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "document/document.h"
#include "platform/files.h"
#include "shell/application.h"
#include "shell/page_check.h"

namespace {

// ---------------------------------------------------------------------------
// 1. The report
// ---------------------------------------------------------------------------

// The current page's file: its history path without the anchor.
std::string current_page_file(const Screen& screen) {
    return without_anchor(screen.history_path(size_t(screen.history_index())));
}

// The size a picture tag asks for, 0 when not given.
int32_t tag_number(const PageReport& report, int32_t offset, const char* name) {
    std::string value = tag_value(report, offset, name);
    int32_t number = value.empty() ? 0 : parse_number(value);
    return number > 0 ? number : 0;
}

// The cell a picture tag at `offset` would have been: the first cell read
// after the tag.
int32_t cell_after(const PageReport& report, int32_t offset) {
    auto it = std::upper_bound(report.cell_offsets.begin(), report.cell_offsets.end(), offset);
    return int32_t(it - report.cell_offsets.begin());
}

// From the report of the page just read (the working directory is the
// page's own): the marks, the dead links and the files to watch.
void take_report(AuthorView& view, const PageReport& report, const std::string& page_file,
                 std::vector<std::string>& watched) {
    view.missing_pictures.clear();
    view.dead_links.clear();
    watched.assign(1, page_file);
    for (const PageNote& note : report.notes) {
        if (note.kind == PAGE_NOTE_PICTURE) {
            watched.push_back(absolute_magazine_path(note.text));
            if (note.value != PICTURE_OK)
                view.missing_pictures.push_back({cell_after(report, note.offset),
                                                 tag_number(report, note.offset, "WIDTH"),
                                                 tag_number(report, note.offset, "HEIGHT")});
        } else if (note.kind == PAGE_NOTE_LINK && note.value == TARGET_PAGE) {
            std::string file = without_anchor(note.text);
            if (!file.empty() && !magazine_file_readable(file)) view.dead_links.push_back(note.text);
        }
    }
}

// ---------------------------------------------------------------------------
// 2. Drawing the marks
// ---------------------------------------------------------------------------

// Paints x1 <= x < x2, y1 <= y < y2 red where it lies in the text window,
// keeping each pixel's target id, so links under a mark still work.
void paint_red(const ScreenRect& text, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Pixel* frame) {
    x1 = std::max<int64_t>(x1, text.x1);
    y1 = std::max<int64_t>(y1, text.y1);
    x2 = std::min<int64_t>(x2, int64_t(text.x2) + 1);
    y2 = std::min<int64_t>(y2, int64_t(text.y2) + 1);
    for (int64_t y = y1; y < y2; ++y) {
        Pixel* row = frame + y * ScreenWidth;
        for (int64_t x = x1; x < x2; ++x) row[x] = (row[x] & 0xFF000000u) | AUTHOR_MARK_COLOUR;
    }
}

void draw_marks(Application& app) {
    Screen& screen = *app.screen;
    ScreenRect text = screen.window_rect(WINDOW_TEXT);
    // The marks are painted over the text window behind the Screen's back.
    if (!app.author.missing_pictures.empty()) screen.forget_text_ink();
    for (const MissingPictureMark& mark : app.author.missing_pictures) {
        CellPlace at;
        if (!screen.cell_place(mark.cell, at)) continue;
        int64_t x = at.x, y = at.y;
        if (mark.width > 0 && mark.height > 0) {
            int64_t w = mark.width, h = mark.height;
            paint_red(text, x, y, x + w, y + 1, app.frame);
            paint_red(text, x, y + h - 1, x + w, y + h, app.frame);
            paint_red(text, x, y, x + 1, y + h, app.frame);
            paint_red(text, x + w - 1, y, x + w, y + h, app.frame);
        } else {
            paint_red(text, x, y, x + AUTHOR_MARK_BAR_WIDTH, y + at.height, app.frame);
        }
    }
}

// Reads the page on screen again with a report, prints its findings and
// watches its files; the page is drawn anew.
void check_shown_page(Application& app) {
    Screen& screen = *app.screen;
    app.author.checked_serial = screen.page_serial();
    app.author.checked_any = true;
    if (screen.history_index() < 0) return;
    std::string page_file = current_page_file(screen);
    PageReport report;
    if (reload_page(screen, app.frame, &report) != PAGE_OK) return;
    app.author.checked_serial = screen.page_serial();
    PageCheckResult result = check_loaded_page(screen, report, page_file, app.base_dir);
    for (const Finding& finding : result.findings)
        if (finding.kind != FINDING_NOTE) std::fprintf(stderr, "%s\n", finding_line(finding).c_str());
    std::vector<std::string> watched;
    take_report(app.author, report, page_file, watched);
    if (app.host) app.host->watch_files(watched);
    screen.draw_page(app.frame);
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. The pass, the save and the URL text
// ---------------------------------------------------------------------------

bool author_view_pass(Application& app) {
    if (!app.author.on || !app.screen) return false;
    bool whole = false;
    if (!app.author.checked_any || app.screen->page_serial() != app.author.checked_serial) {
        check_shown_page(app);
        whole = true;
    }
    draw_marks(app);
    return whole;
}

void author_view_file_saved(Application& app) {
    if (!app.author.on) return;
    reload_page(*app.screen, app.frame);
    app.screen->draw_page(app.frame);
}

std::string author_view_url_text(const Application& app, const std::string& shown, const std::string& address) {
    if (!app.author.on) return shown;
    for (const std::string& dead : app.author.dead_links)
        if (dead == address) return shown + " (leads nowhere)";
    return shown;
}
