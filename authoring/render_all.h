// zinbrel-render --all: every page of a magazine as one tall picture each,
// and an index.html that shows them all, for a look at the whole magazine or
// a review.
#pragma once

#include <string>

#include "shell/application.h"

// The tallest picture written; a longer page is cut there, with a note.
constexpr int32_t RENDER_ALL_MAX_ROWS = 32768;

// Renders every page reachable from index.htm and help.htm by page links,
// in the order they are reached, into `out_dir` (absolute): for page
// PAGE.htm of the data directory the picture PAGE.png (a page in a
// sub-folder keeps its path), the text window's width, the bands that
// scrolling by whole window heights shows stacked one under the other (the
// last one only as far as the page reaches), and `out_dir`/index.html.
// `app` has shown the first page. Pages outside the data directory are
// left out. Prints what it wrote and each cut on stdout and stderr; returns
// EXIT_OK, or EXIT_TOOL_FAILED when a file cannot be written, a symbolic
// link below `out_dir` on its way included (such a link is never followed).
int render_all_pages(Application& app, const std::string& out_dir, const std::string& program);
