// What the end-to-end tests share when they run programs and look at what
// a window shows: shell quoting, a command's output, waiting for a state,
// a child's exit, an X server of a test's own, and the first pixel two
// pictures differ in.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include <sys/types.h>

#include "base/pixel.h"

std::string shell_quote(const std::string& text);
// The command's standard output, its line ends at the end taken off.
std::string run_output(const std::string& command);

// Polls `done` every 50 ms for at most `seconds`; the limit only ends a test
// that would otherwise hang.
template <typename Condition>
bool wait_until(double seconds, Condition done) {
    for (int i = 0; i < int(seconds * 20); ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// The exit code of child `pid` once it ended within `seconds` (pid becomes
// -1 then), -2 when a signal killed it, -1 while it still runs.
int wait_for_child_exit(pid_t& pid, double seconds);

// Starts an Xvfb of the caller's own with one screen of `screen` ("1280x1024x24")
// on a display number it picks itself (-displayfd); `keep_resources` adds
// -noreset, so that what xrdb sets stays when xrdb disconnects. Gives the
// display (":N") and the server in `pid`, or "" when none came up.
std::string start_own_x_server(const char* screen, bool keep_resources, pid_t& pid);

// Writes what X window `window` (an id, or "root") of `display` shows to the
// PNG `file` with ImageMagick's import; false when that fails. Bounded by a
// timeout: import that cannot take the window goes on waiting (for a click
// that picks one), holding the X server's input and the test for good.
bool capture_x_window(const std::string& display, const std::string& window, const std::string& file);

// The id of SDL's message box window on `display` once one shows (within 20 s),
// else "". The box is drawn by a process of its own that names no owner on
// its window, and xdotool does not match its UTF-8 name "Error": the window
// tree has it.
std::string find_error_box(const std::string& display);

// The first pixel, row by row, of an --ids picture whose target id is `id`:
// false when none shows it.
bool first_pixel_of_target(const Picture& ids, int id, int& x, int& y);

// "" when both pictures show the same colours (the top byte is not looked
// at); otherwise their sizes or the first differing pixel, with `what` and
// "expected" naming the two.
std::string first_colour_difference(const Picture& shown, const Picture& expected, const char* what);
