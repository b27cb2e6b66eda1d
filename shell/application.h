// The reader's application object and the operations of its life: start-up,
// the frame loop, input dispatch and shutting down.
//
// Contents, in the order data flows through them
//   1. The Application record
//   2. Start-up, in phases the preview tool shares with the reader
//   3. One pass of the main loop, and the loop itself
//   4. Input dispatch
//
// The preview tool (zinbrel-render) runs the same start-up phases as the
// reader, minus the window, console, sound and intro, into a frame of its
// own; everything else is this one code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "base/exit_codes.h"
#include "config/settings.h"
#include "base/page_model.h"
#include "platform/console.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "base/pixel.h"
#include "render/screen.h"
#include "skin/skin.h"

// The key repeat of a held scroll button. The press stores its time +
// REPEAT_HALF_DELAY in repeat_time; a pass acts once the clock is more than
// REPEAT_HALF_DELAY past repeat_time (so 0.4 s after the press) and moves
// repeat_time on by REPEAT_INTERVAL each time it acts.
constexpr double REPEAT_HALF_DELAY = 0.2;
constexpr double REPEAT_INTERVAL = 0.075;

// pointer_mode: the pointer drawn, hidden, or drawn with one restore skipped
// (the frame under it is new after the focus came back).
constexpr int32_t POINTER_DRAWN = 0;
constexpr int32_t POINTER_HIDDEN = 1;
constexpr int32_t POINTER_SKIP_RESTORE = -1;

// ---------------------------------------------------------------------------
// 1. The Application record
// ---------------------------------------------------------------------------

struct Application {
    WindowHost* host = nullptr;  // not owned; none in the preview tool
    int32_t console_width = 0;
    int32_t console_height = 0;
    bool fullscreen = false;
    Pixel* frame = nullptr;  // the surface's pixels while locked
    Console console;
    Surface surface;
    std::unique_ptr<Screen> screen;
    SoundPlayer sound;
    std::string base_dir;
    Timer main_timer;
    PointerSet pointers;
    int32_t pointer_mode = POINTER_DRAWN;
    double repeat_time = 0.0;
    bool repeat_posted = false;
    int32_t drag_anchor = 0;
    bool dragging = false;
    Target status_target;
    int32_t hot_id = 0;
    int32_t last_hot_id = 0;
    uint32_t hover_page = 0;  // the Screen's page_serial when the URL window was drawn
    Settings settings;
    Skin skin;

    // Construction: timers created, the random generator seeded from the
    // clock (the shuffled play list draws from it).
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

// Shows the message with the caption "Error" and ends the process with the
// exit code; no clean-up runs.
[[noreturn]] void fatal_error(const char* message, int exit_code);

// How a start-up phase ended: exit_code 0 when the start-up goes on;
// otherwise the code the process ends with and the message shown first
// (empty for the failures that end without one).
struct StartUpResult {
    int exit_code = 0;
    std::string message;
};
// Nothing for exit_code 0; otherwise the message (when there is one) and the
// end of the process, as fatal_error.
void end_on_failure(const StartUpResult& result);

// ---------------------------------------------------------------------------
// 2. Start-up
// ---------------------------------------------------------------------------

// Settings, skin, Screen, backgrounds, colours, screen size and scaling; ends
// in the base directory. Stops at the first failure, which ends the reader.
StartUpResult prepare_reader(Application& app);
// The width the frame gets: the skin's (its background's) width, or the
// configured one when the settings say so and it can be shown (a frame of
// at least 2 x 1 pixels within the picture bound).
int32_t chosen_screen_width(const Settings& settings, int32_t background_width);
// Background, windows and buttons into the frame.
void assemble_screen(Application& app);
// Into the data directory, "index.htm" loaded and drawn, the pointer drawn.
// Stops at the first failure, which ends the reader.
StartUpResult open_first_page(Application& app);
// The intro pictures from the data directory (title.jpg, titlea.jpg, ...),
// each held 5 s and faded into the next over 2 s; a key press or left click
// shows the incoming picture at once and ends it. Returns whether one was
// seen. A close request ends it at once (the host's quit_requested). Ends in
// the base directory.
bool play_intro(Application& app);
// The final wait after the intro: the last intro picture stays until the
// main timer reads `until`, a key or click was seen, or a close request came.
void hold_last_intro_picture(Application& app, double until, bool input_seen);
// The reader's whole start-up: the phases above plus window, sound, console,
// intro and the final wait. After a close request during the intro or the
// final wait it returns at once, with the host's quit_requested set.
void start_up(Application& app, WindowHost& host);
// The Application's destruction order, run by its destructor.
void shut_down(Application& app);

// ---------------------------------------------------------------------------
// 3. The main loop
// ---------------------------------------------------------------------------

// The play time of music disks as "mm:ss", minutes modulo 100.
std::string play_time_text(double seconds);
// The surface rectangles a pass copies when only the pointer (and the play
// time) changed: the pointer's old-and-new area, then on music disks the
// skin's time window. Returns how many (1 or 2).
int partial_areas(const Application& app, Area areas[2]);
// The target id in the top byte of the frame pixel at (x, y);
// TARGET_ID_NONE for a position outside the frame.
int32_t target_id_at(const Application& app, int32_t x, int32_t y);
// The help page: base directory + "/" + data directory + "/help.htm".
std::string help_page_path(const Application& app);
// A page link followed as a click follows it: load_page, then draw_page.
void follow_page_link(Application& app, const std::string& address);
// A pass's first change to the frame: the pixels under the pointer put back
// (or one restore skipped after the focus came back).
void restore_pointer_background(Application& app);
// A pass's drawing, after its messages: redraw the page when it changed, the
// play time of music disks, the target under the pointer with the URL window
// and button highlight, and the pointer. Returns true when the whole console
// must be updated.
bool draw_pass(Application& app);
// One pass: restore, key repeat, messages, draw_pass, present. Returns false
// once WM_QUIT was taken (the surface unlocked and the sound stopped).
bool run_main_loop_pass(Application& app);
// When the next pass is due (clock_now seconds) if no message comes first:
// a pending present, the key repeat, the next auto-scroll position, the next
// second of a music disk's play time; CLOCK_NEVER when nothing is due.
double next_pass_time(const Application& app);
// Runs passes until WM_QUIT, waiting between them for the next message or
// next_pass_time; stops the sound before it returns.
void run_main_loop(Application& app);

// ---------------------------------------------------------------------------
// 4. Input dispatch
// ---------------------------------------------------------------------------

// Acts on one message taken from the window's queue (never WM_QUIT).
void handle_event(Application& app, const WindowMessage& event);
