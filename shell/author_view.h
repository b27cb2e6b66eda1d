// The author's view (`zinbrel --author`): the shown page is read again when
// it or one of its pictures is saved, keeping the scroll position as F5
// does; the check's findings of every page shown go to stderr; and the frame
// marks what the check reports without moving anything: a red bar where a
// missing picture's IMG stood (its WIDTH x HEIGHT outlined when both are
// given), and "(leads nowhere)" after a dead link's address in the URL
// window. Off, none of this happens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/pixel.h"

struct Application;

// The red of the marks.
constexpr Pixel AUTHOR_MARK_COLOUR = 0x00FF2020u;
// A bar is this wide, and as high as the line it stands in.
constexpr int32_t AUTHOR_MARK_BAR_WIDTH = 2;

// Where a missing picture stood: its cell position in the page (the cell it
// would have been) and the size its tag asked for (0 when not given).
struct MissingPictureMark {
    int32_t cell = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct AuthorView {
    bool on = false;
    uint32_t checked_serial = 0;  // the Screen's page_serial of the page last checked
    bool checked_any = false;
    std::vector<MissingPictureMark> missing_pictures;
    std::vector<std::string> dead_links;  // page link addresses whose page is missing
};

// Call once per reading pass before the page's pixels are final: a page not
// yet checked (new, or read again) is read again with a report, its
// findings printed and its files watched; then the marks are drawn over the
// text window. True when the frame changed wholesale.
bool author_view_pass(Application& app);
// A watched file was saved: the page is read again from disk, as F5 does.
void author_view_file_saved(Application& app);
// The URL window's text for a target address in the author's view: the
// address, with " (leads nowhere)" when it is a dead link of the page.
std::string author_view_url_text(const Application& app, const std::string& shown, const std::string& address);
