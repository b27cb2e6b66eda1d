// The reader's application object and the operations of its life: start-up,
// the frame loop, input dispatch and shutting down.
//
// Contents, in the order data flows through them
//   1. The Application record
//   2. Start-up, in phases the preview tool shares with the reader
//   3. The frame loop: its states, one pass, and the loop itself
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
#include "shell/author_view.h"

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

// Each intro picture is held this long before it fades into the next; the
// final wait keeps the last one until this long after the intro ended.
constexpr double INTRO_HOLD_SECONDS = 5.0;
constexpr double INTRO_FADE_SECONDS = 2.0;

// The frame loop's states, in the order a run goes through them: the intro's
// hold of a picture and its fade into the next, the final wait on the last
// intro picture, reading, and the end. Each call of run_frame_pass is one
// pass of the present state; between passes the platform waits until
// next_pass_time or the next message.
enum class LoopState { INTRO_HOLD, INTRO_FADE, FINAL_WAIT, READING, ENDED };

// The intro as the frame loop plays it: title.jpg, titlea.jpg, titleb.jpg,
// ... from the data directory, two pictures at a time.
struct Intro {
    Picture pictures[2];      // the outgoing picture (on screen) and the incoming one
    int32_t outgoing = 0;     // the index of the outgoing picture
    char letter = 'a';        // the incoming picture is "title" + letter + ".jpg"
    Timer timer;              // the hold's time, then the fade's
    double next_frame = 0.0;  // clock_now() when the fade's next blend is due
    double wait_until = 0.0;  // main_timer reading that ends the final wait
    bool input_seen = false;  // a key press or left press came during the intro or the final wait
    // The intro's own frame: the console presents from it while the reader's
    // first frame is prepared in the application's surface; freed when
    // reading begins.
    Surface surface;
};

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
    std::vector<ScreenRect> changed_rects;  // what the Screen drew in a pass, as it hands them over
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
    uint32_t hover_page = 0;  // the Screen's page_serial() when the URL window was drawn
    Settings settings;
    Skin skin;
    // False where nothing shown depends on the buttons' pressed look or ids
    // (zinbrel-render without --pointer, --ids or --all): the ACTIVATED
    // background is then only checked by its header, unless a window meets
    // a button, whose normal look is stamped over the window's text.
    bool pressed_look_wanted = true;
    AuthorView author;  // zinbrel --author
    LoopState loop_state = LoopState::READING;
    bool pass_due = false;  // the next pass is due at once (the first of the reading state)
    Intro intro;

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
// Into the data directory and the test the first page's load makes:
// "index.htm" found without regard to case, opened as a regular file and
// holding at least one byte; a missing or empty file fails. The reader makes it before the window and the intro.
StartUpResult find_first_page(const Application& app);
// find_first_page, then "index.htm" loaded and laid out, nothing drawn: for
// zinbrel-render's printed text without a picture.
StartUpResult load_first_page(Application& app);
// find_first_page, then "index.htm" loaded and drawn, the pointer drawn.
// Stops at the first failure, which ends the reader.
StartUpResult open_first_page(Application& app);
// The reader's whole start-up: the phases above (the first page found before
// the window) plus window, sound, console, and the first state of the frame
// loop: the intro, or without effects
// reading with the first page shown. A close request taken before the
// intro's first wait leaves the loop ended, the sound stopped.
void start_up(Application& app, WindowHost& host);
// The Application's destruction order, run by its destructor.
void shut_down(Application& app);

// ---------------------------------------------------------------------------
// 3. The frame loop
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
// The whole surface copied to the console and presented (once due).
void show_whole_surface(Application& app);
// A pass's first change to the frame: the pixels under the pointer put back
// (or one restore skipped after the focus came back).
void restore_pointer_background(Application& app);
// A pass's drawing, after its messages: redraw the page when it changed, the
// play time of music disks, the target under the pointer with the URL window
// and button highlight, and the pointer. Returns true when the whole console
// must be updated.
bool draw_pass(Application& app);
// draw_pass without the author's view, which the preview tool never shows:
// so it links neither the file watch nor the page check.
void draw_preview_pass(Application& app);
// One pass of the reading state: restore, key repeat, messages, draw_pass,
// present. Returns false once WM_QUIT was taken (the surface unlocked and
// the sound stopped).
bool run_main_loop_pass(Application& app);

// The intro, in the data directory, played by the frame loop. Each picture
// is held INTRO_HOLD_SECONDS, its timer started once the next picture is
// decoded, then faded into the next over INTRO_FADE_SECONDS, one blend per
// display refresh. The intro takes one message at each of its polls and
// drops it: a key press or left press sets input_seen, which shows the
// incoming picture at once and ends the intro; a close request (the host's
// quit_requested) ends it at once. Its passes restore no pointer, hover
// nothing, present nothing and hand no message to the input dispatch.
//
// From the intro's start to its first wait: true when the frame loop goes on
// in an intro state, false when the intro is already over (no title.jpg,
// title.jpg alone, a press or a close request before the first hold).
bool begin_intro(Application& app);
// One pass of the intro states after a wait: pending presents made, one
// message polled, then the hold or fade goes on. False once the intro is
// over, back in the base directory with the last picture left in the frame.
bool run_intro_pass(Application& app);
// What follows the intro: after a close request the loop's end (the sound
// stopped); otherwise the first page loaded behind the last intro picture
// (failures end the reader), then the final wait until INTRO_HOLD_SECONDS
// after the intro ended.
void end_intro(Application& app);
// The final wait: the last intro picture stays until main_timer reads
// `until`, or a key press or left press (also one of the intro) or a close
// request came. Ends at once when one of them already holds: in the reading
// state with the first page shown, or after a close request in the loop's
// end.
void begin_final_wait(Application& app, double until);
// One pass of the final wait, as the intro's: one message polled and dropped.
void run_final_wait_pass(Application& app);

// The reading state entered: the surface left to the console to hold where
// the window shows it 1:1 (console_hold_surface), the whole frame shown, the
// first pass due at once.
void begin_reading(Application& app);
// The loop ended by a close request before reading: the sound stopped.
void end_frame_loop(Application& app);
// One pass of the present state, the operation the platform runs between
// waits (the desktop in run_main_loop, a browser once per animation frame
// when a pass is due or a message came). Returns false once the loop ended.
bool run_frame_pass(Application& app);
// When the next pass is due (clock_now seconds) if no message comes first.
// Reading: a pending present, the key repeat, the next auto-scroll position,
// the next second of a music disk's play time; CLOCK_NEVER when nothing is
// due. The intro and the final wait: a pending present or the end of the
// hold, of the fade's frame or of the wait. At once when pass_due is set.
double next_pass_time(const Application& app);
// Runs passes until the loop ended, waiting between them for the next
// message or next_pass_time; the sound is stopped when it returns.
void run_main_loop(Application& app);

// ---------------------------------------------------------------------------
// 4. Input dispatch
// ---------------------------------------------------------------------------

// Acts on one message taken from the window's queue (never WM_QUIT).
void handle_event(Application& app, const WindowMessage& event);
