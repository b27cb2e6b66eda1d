// The text view: the page drawn line by line into W_TEXT, the scroll bar in
// W_SCROLL, the smooth auto-scroll and the scroll commands.
//
// Contents
//   1. Helpers: frame-clipped rectangle loops
//   2. draw_page: advance, clamp, lines, scroll bar
//   3. has_changed and the scroll commands
//
// Positions are document pixels held as floats: D = top of the last line + 1
// is the document height and M = D + W_TEXT.y1 - W_TEXT.y2 the largest
// scroll position (negative when the page is shorter than the window).
#include <algorithm>
#include <cmath>

#include "render/screen.h"

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

namespace {

// Calls op(pixel) for every pixel x1 <= x <= x2, y1 <= y <= y2 that lies in
// the frame, row by row.
template <typename Op>
void for_each_pixel(Pixel* frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Op op) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, ScreenWidth - 1);
    y2 = std::min(y2, ScreenHeight - 1);
    for (int32_t y = y1; y <= y2; ++y) {
        Pixel* row = frame + int64_t(y) * ScreenWidth;
        for (int32_t x = x1; x <= x2; ++x) row[x] = op(row[x]);
    }
}

// Along the bar's length a vertical bar runs over rows, a horizontal one
// over columns; `from` .. `to` are inclusive positions along it.
template <typename Op>
void for_bar_span(Pixel* frame, const ScreenRect& bar, bool vertical, int32_t from, int32_t to, Op op) {
    if (vertical) {
        for_each_pixel(frame, bar.x1, from, bar.x2, to, op);
    } else {
        for_each_pixel(frame, from, bar.y1, to, bar.y2, op);
    }
}

// The manual scroll rule: a position below 0 becomes 0, then one above
// `high` becomes `high`. A page shorter than the window has a negative range,
// so scrolling it ends below 0 until the next draw_page brings it back to 0.
// NaN passes through (every comparison with it is false).
float limit_scroll(float p, float high) {
    if (p < 0.0f) p = 0.0f;
    if (p > high) p = high;
    return p;
}

}  // namespace

int32_t Screen::document_height() const {
    const Page& page = current_page;
    return (page.lines.empty() ? 0 : page.lines.back().top) + 1;
}

float Screen::scroll_range() const {
    const ScreenRect& text = windows[WINDOW_TEXT];
    return float(document_height() + text.y1 - text.y2);
}

// ---------------------------------------------------------------------------
// 2. draw_page
// ---------------------------------------------------------------------------

// The auto-scroll moves 25 document pixels per second of the view timer: a
// frame that took 0.2 s moves by 5.0. Running into either end stops it.
void Screen::advance_and_clamp() {
    double dt = timer_delta(view_timer);
    scroll_pos = float(double(scroll_pos) + dt * (autoscroll * VIEW_SCROLL_SPEED));
    if (scroll_pos < 0.0f) {
        scroll_pos = 0.0f;
        set_autoscroll(0);
    }
    float m = scroll_range();
    if (m < scroll_pos) {
        scroll_pos = m;
        if (scroll_pos < 0.0f) scroll_pos = 0.0f;
        set_autoscroll(0);
    }
}

// How many rows below its top a line may write: the glyph rows of either
// font, the underline (at row h + underline_offset - 2 of a glyph h rows
// high) and the tallest inline picture. Summed in 64 bits, since the skin's
// underline offset may be any 32-bit number, and held to the 32-bit range.
int32_t Screen::line_reach() const {
    const Page& page = current_page;
    int64_t reach = 1;
    for (const Font& font : fonts) {
        int64_t h = font.picture.height;
        reach = std::max({reach, h - 1, h + underline - 1});
    }
    for (const Picture& picture : page.pictures) reach = std::max<int64_t>(reach, picture.height);
    return int32_t(std::min<int64_t>(reach, INT32_MAX));
}

// The last line whose top lies above scroll_pos, searching lines 0 to n - 2
// only; line 0 when there is none. Tops never decrease from line to line, so
// the lines 1 .. n - 2 above scroll_pos come first and a binary search finds
// where they end. With tops 0, 20, 40, 60 and scroll_pos 40: lines 1 and 2
// lie in the search, line 1 is above, so the answer is 1; with scroll_pos
// 41 the answer is 2 (line 3 is never taken).
int32_t Screen::first_visible_line() const {
    const Page& page = current_page;
    if (page.lines.size() < 3) return 0;
    auto above = [this](const LineRecord& line) { return float(line.top) < scroll_pos; };
    auto end = std::partition_point(page.lines.begin() + 1, page.lines.end() - 1, above);
    return int32_t(end - page.lines.begin()) - 1;
}

// The first line drawn is first_visible_line(), placed so that scroll_pos
// meets W_TEXT.y1. With tops 0, 20, 40, scroll_pos 30.5 and y1 = 100, line 1
// starts at y = trunc(100 - (30.5 - 20)) = 89.
//
// Within a line x is a float: each glyph is placed at the truncated x and
// then x grows by the whole advance, so the fractional justification shares
// of the spaces add up. With space_extra 0.5 and 3-wide spaces, three spaces
// advance 4.5 each: glyphs land at 0, 4, 9 and 13 (from 0, 4.5, 9.0, 13.5).
//
// W_TEXT is restored from the background band by band, just ahead of the
// line that draws there, so that the line's glyphs land in rows still in the
// cache. A line writes no row above its top nor `line_reach` rows or more
// below it, and rows are restored top to bottom, each once, so every row is
// restored before any line writes to it: the pixels are those of restoring
// the whole window first. With `reuse` a row is restored only over the
// columns the last pass drew into (nothing else there differs from the
// background); without it whole.
void Screen::draw_lines(const Page& page, const bool ink_fits[SCREEN_FONTS], bool reuse, Pixel* frame) {
    const ScreenRect& text = windows[WINDOW_TEXT];
    int32_t n = int32_t(page.lines.size());
    int32_t k = 0;
    int32_t y = text.y1;
    if (scroll_pos > 0.0f && n > 0) {
        k = first_visible_line();
        y = truncate_position(float(text.y1) - (scroll_pos - float(page.lines[k].top)));
    }

    int32_t reach = line_reach();
    int32_t restored = text.y1;  // rows above are restored
    if (!reuse) {
        ink_spans.resize(size_t(std::max(text.y2 - text.y1 + 1, 0)) * 2);
        for (size_t i = 0; i < ink_spans.size(); i += 2) {
            ink_spans[i] = INT32_MAX;
            ink_spans[i + 1] = INT32_MIN;
        }
    }
    auto restore_to = [&](int64_t end) {
        if (end <= restored) return;
        int32_t last = int32_t(std::min<int64_t>(end - 1, text.y2));
        if (reuse) {
            restore_ink_rows(restored, last, frame);
        } else {
            clear_window_rows(WINDOW_TEXT, restored, last, frame);
        }
        restored = last + 1;
    };
    int32_t cell_count = int32_t(page.chars.size());
    const std::vector<CellRun>& runs = page.cell_runs;
    while (y < text.y2 && k < n) {
        restore_to(int64_t(y) + reach);
        const LineRecord& line = page.lines[k];
        float x = float(int64_t(line.indent) + text.x1);
        int32_t first = std::max(line.first, 0);
        int32_t end = std::min(line.end, cell_count);
        // The run of the line's first cell, then the cells where the next
        // runs begin as the line reaches them.
        int32_t run = page.cell_run_of(first);
        CellRun look = run < 0 ? CellRun{} : runs[size_t(run)];
        int32_t next_run = run + 1 < int32_t(runs.size()) ? runs[size_t(run + 1)].first : INT32_MAX;
        for (int32_t i = first; i < end;) {
            while (i >= next_run) {
                look = runs[size_t(++run)];
                next_run = run + 1 < int32_t(runs.size()) ? runs[size_t(run + 1)].first : INT32_MAX;
            }
            int32_t stop = std::min(end, next_run);
            x = draw_cells(page, i, stop, x, y, look, line.space_extra, ink_fits, frame);
            i = stop;
        }
        if (k + 1 >= n) break;
        // A line further down than the window ends the drawing; the step
        // is taken in 64 bits so that no gap between tops can wrap y.
        int64_t next = int64_t(y) + (int64_t(page.lines[k + 1].top) - line.top);
        if (next >= text.y2) break;
        y = int32_t(next);
        ++k;
    }
    restore_to(int64_t(text.y2) + 1);
}

// The same x and y as draw_lines: the cells before `cell` on its line
// measured as they are drawn (draw_cells_general without a frame only
// measures), the line placed from the first visible line.
bool Screen::cell_place(int32_t cell, CellPlace& place) {
    const Page& page = current_page;
    const std::vector<LineRecord>& lines = page.lines;
    auto after = std::upper_bound(lines.begin(), lines.end(), cell,
                                  [](int32_t c, const LineRecord& line) { return c < line.first; });
    if (after == lines.begin()) return false;
    size_t k = size_t(after - lines.begin()) - 1;
    const LineRecord& line = lines[k];
    const ScreenRect& text = windows[WINDOW_TEXT];
    int32_t end = std::min(cell, int32_t(page.chars.size()));
    float x = draw_cells_general(page, std::max(line.first, 0), end, float(int64_t(line.indent) + text.x1), 0,
                                 CellRun{}, line.space_extra, nullptr);
    size_t first = 0;
    int64_t y = text.y1;
    if (scroll_pos > 0.0f) {
        first = size_t(first_visible_line());
        y = truncate_position(float(text.y1) - (scroll_pos - float(lines[first].top)));
    }
    y += int64_t(line.top) - lines[first].top;
    int32_t height = k + 1 < lines.size() ? lines[k + 1].top - line.top
                                          : int32_t(draw_glyph(' ', WINDOW_TEXT, -1, 0, 0, 0, 0, 1.0f, nullptr).height);
    place = {truncate_position(x), int32_t(std::clamp<int64_t>(y, INT32_MIN / 2, INT32_MAX / 2)), std::max(height, 1)};
    return true;
}

// The thumb spans the visible part of the page in proportion to the bar's
// length L, measured against the top of the last line T:
//   start = trunc(L * scroll_pos / T + S)
//   end   = trunc((W_TEXT.y2 + scroll_pos - W_TEXT.y1) * L / T + S), at most
//           the bar's far edge.
// Example: L = 100, S = 10, T = 400, a window 100 high at scroll_pos 200:
// start = 60, end = 85. The track in front of the thumb takes B_PAGE_PREV's
// id and the track behind it B_PAGE_NEXT's; the bar's last row (or column)
// keeps its background's top byte. A page whose last line has top 0 has no
// proportion to show: its bar gets no thumb and no track ids.
//
// A thumb shorter than the bar's cross width c (a long page: 20,000 lines of
// 16 pixels in a bar of 400 give 0.5 pixels) would vanish and could not be
// grabbed, so it is drawn c long and placed over a room of L - c instead:
//   start = trunc(S + (L - c) * scroll_pos / M), end = start + c
// with M the largest scroll position. Example: L = 400, c = 10, S = 20 at
// scroll_pos = M / 2: start = 215, end = 225; thumb_room() = 390, so a drag
// from the track's start to its end spans the whole page.
void Screen::draw_scroll_bar(Pixel* frame) {
    clear_window(WINDOW_SCROLL, frame);
    const ScreenRect& bar = windows[WINDOW_SCROLL];
    const ScreenRect& text = windows[WINDOW_TEXT];
    int32_t length = bar_vertical ? bar.y2 - bar.y1 : bar.x2 - bar.x1;
    int32_t s = bar_vertical ? bar.y1 : bar.x1;
    int32_t far_edge = bar_vertical ? bar.y2 : bar.x2;
    const std::vector<LineRecord>& lines = current_page.lines;
    int32_t last_top = lines.empty() ? 0 : lines.back().top;
    if (last_top == 0) {
        bar_thumb_offset = 0.0f;
        bar_thumb_room = 0.0f;
        return;
    }

    float l = float(length);
    float t = float(last_top);
    int32_t start = truncate_position((l * scroll_pos) / t + float(s));
    int32_t end = truncate_position(((float(text.y2) + scroll_pos - float(text.y1)) * l) / t + float(s));
    if (end > far_edge) end = far_edge;
    int32_t cross = bar_vertical ? bar.x2 - bar.x1 : bar.y2 - bar.y1;
    float range = scroll_range();
    if (end - start < cross && cross <= length && range > 0.0f) {
        // Held to the room, so a position past the range (or NaN) cannot wrap.
        double along = double(length - cross) * double(scroll_pos) / double(range);
        start = s + (along > 0.0 ? int32_t(std::min(along, double(length - cross))) : 0);
        end = start + cross;
    }

    Pixel colour = colors[COLOR_SCROLL];
    for_bar_span(frame, bar, bar_vertical, start, end - 1, [colour](Pixel p) { return thumb_pixel(p, colour); });

    bar_thumb_offset = float(start - s);
    bar_thumb_room = float(length - (end - start));

    uint32_t prev_id = uint32_t(buttons[BUTTON_PAGE_PREV].id) & 0xFFu;
    uint32_t next_id = uint32_t(buttons[BUTTON_PAGE_NEXT].id) & 0xFFu;
    for_bar_span(frame, bar, bar_vertical, s, start - 1, [prev_id](Pixel p) { return mark_id(p, prev_id); });
    for_bar_span(frame, bar, bar_vertical, end, far_edge - 1,
                 [next_id](Pixel p) { return mark_id(p, next_id); });
}

// An empty span is the pair INT32_MAX, INT32_MIN, so that widening it is a
// plain min and max. Spans are emptied as their rows are restored and
// widened by every run of cells drawn.
bool Screen::ink_reusable(const Pixel* frame) const {
    const ScreenRect& text = windows[WINDOW_TEXT];
    return ink_known && frame == ink_frame && ScreenWidth == ink_width && ScreenHeight == ink_height &&
           text.x1 == ink_window.x1 && text.y1 == ink_window.y1 && text.x2 == ink_window.x2 &&
           text.y2 == ink_window.y2 && ink_spans.size() == size_t(text.y2 - text.y1 + 1) * 2;
}

// The copy is clipped to the frame and to background 0 as clear_window_rows
// clips it, so the pixels are the same as its wherever a span lies.
void Screen::restore_ink_rows(int32_t from, int32_t to, Pixel* frame) {
    const ScreenRect& text = windows[WINDOW_TEXT];
    const Picture& bg = backgrounds[0];
    int32_t width = std::min(ScreenWidth, bg.empty() ? 0 : bg.width);
    int32_t height = std::min(ScreenHeight, bg.empty() ? 0 : bg.height);
    for (int32_t y = std::max(from, text.y1); y <= to && y <= text.y2; ++y) {
        int32_t* span = &ink_spans[size_t(y - text.y1) * 2];
        int32_t left = std::max(span[0], 0);
        int32_t right = std::min(span[1], width - 1);
        span[0] = INT32_MAX;
        span[1] = INT32_MIN;
        if (left > right || y < 0 || y >= height) continue;
        std::copy(bg.pixels + int64_t(y) * bg.width + left, bg.pixels + int64_t(y) * bg.width + right + 1,
                  frame + int64_t(y) * ScreenWidth + left);
    }
}

void Screen::note_ink(int32_t y, const InkBox& box) {
    const ScreenRect& text = windows[WINDOW_TEXT];
    int64_t first = std::max<int64_t>(ink_row(y, box.r1), text.y1);
    int64_t last = std::min<int64_t>(ink_row(y, box.r2), text.y2);
    int64_t x1 = std::max<int64_t>(box.x1, text.x1);
    int64_t x2 = std::min<int64_t>(box.x2, text.x2);
    if (first > last || x1 > x2) return;
    for (int64_t row = first; row <= last; ++row) {
        int32_t* span = &ink_spans[size_t(row - text.y1) * 2];
        span[0] = std::min(span[0], int32_t(x1));
        span[1] = std::max(span[1], int32_t(x2));
    }
}

void Screen::draw_page(Pixel* frame) {
    advance_and_clamp();
    if (!frame) return;
    // The fonts' ink is made when a font or the screen size is set; asked
    // here once whether it still fits the frame, so that no glyph asks.
    const bool ink_fits[SCREEN_FONTS] = {font_ink_fits(fonts[0], ScreenWidth), font_ink_fits(fonts[1], ScreenWidth)};
    bool reuse = ink_reusable(frame);
    note_changed(windows[WINDOW_TEXT]);
    drawing_lines = true;
    draw_lines(current_page, ink_fits, reuse, frame);
    drawing_lines = false;
    ink_known = true;
    ink_frame = frame;
    ink_window = windows[WINDOW_TEXT];
    ink_width = ScreenWidth;
    ink_height = ScreenHeight;
    // Anything below that writes into W_TEXT (a scroll bar or a button over
    // it) makes the next pass restore it whole.
    draw_scroll_bar(frame);
    stamp_covered_buttons(frame);
}

// ---------------------------------------------------------------------------
// 3. has_changed and the scroll commands
// ---------------------------------------------------------------------------

bool Screen::has_changed() {
    bool changed = scroll_pos != drawn_pos || autoscroll != 0;
    drawn_pos = scroll_pos;
    return changed;
}

void Screen::set_autoscroll(int32_t direction) {
    autoscroll = direction;
    timer_delta(view_timer);
}

// Whole lines: from inside a line, down goes to the next line's top and up
// to the top of the line the position is in. With tops 0, 20, 40: from 30.5
// down is 40 and up is 20; from 20 down is 40 and up is 0.
void Screen::scroll_lines(int32_t n) {
    const Page& page = current_page;
    int32_t count = int32_t(page.lines.size());
    if (count > 0) {
        int32_t i = 0;
        while (i < count - 1 && float(page.lines[i].top) < scroll_pos) ++i;
        if (float(page.lines[i].top) > scroll_pos && n > 0) --i;
        int64_t target = int64_t(i) + n;
        if (target < 0) target = 0;
        if (target >= count) target = count - 1;
        // A line top needs only the upper limit.
        scroll_pos = std::min(float(page.lines[size_t(target)].top), scroll_range());
    }
    set_autoscroll(0);
}

// A page is the text window's height less one font-0 picture height, so one
// line of the previous page stays in view.
void Screen::scroll_pages(int32_t n) {
    const ScreenRect& text = windows[WINDOW_TEXT];
    int32_t page = text.y2 - text.y1 - fonts[0].picture.height;
    scroll_pos = limit_scroll(scroll_pos + float(n) * float(page), scroll_range());
    set_autoscroll(0);
}

void Screen::scroll_home() {
    scroll_pos = 0.0f;
    set_autoscroll(0);
}

// No guard against a negative range: the next draw_page brings the position
// back to 0.
void Screen::scroll_end() {
    scroll_pos = scroll_range();
    set_autoscroll(0);
}

void Screen::scroll_to_position(float p) {
    p = limit_scroll(p, float(document_height()));
    if (p == p) scroll_pos = p;
    set_autoscroll(0);
}

void Screen::scroll_by(float d) {
    scroll_pos = limit_scroll(scroll_pos + d, scroll_range());
    set_autoscroll(0);
}

void Screen::scroll_to_fraction(float f) {
    if (f >= 0.0f && f <= 1.0f) scroll_pos = scroll_range() * f;
    set_autoscroll(0);
}
