// The reader's window and its message queue.
//
// Display-library events are translated into the message triples the input
// dispatch knows (message number, wParam, lParam): key presses carry the
// key codes, pointer positions the client coordinates in the low and
// high 16 bits of lParam, the wheel its delta in the high 16 bits of wParam.
// Messages the reader posts itself join the same queue in order.
//
// Contents
//   1. Message numbers, key codes and the message triple
//   2. Building key and wheel messages
//   3. WindowHost: the window and its queue
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include <vector>

#include "base/pixel.h"
#include "platform/file_watch.h"
#include "platform/viewport.h"

// ---------------------------------------------------------------------------
// 1. Message numbers, key codes and the message triple
// ---------------------------------------------------------------------------

// The message numbers of the queue. The window layer makes them from the
// display library's events; the reader posts some itself (WM_CLOSE,
// WM_DESTROY, WM_QUIT, and WM_LBUTTONUP for a held scroll button).
constexpr uint32_t WM_DESTROY = 2;
constexpr uint32_t WM_SETFOCUS = 7;
constexpr uint32_t WM_KILLFOCUS = 8;
constexpr uint32_t WM_CLOSE = 16;
constexpr uint32_t WM_QUIT = 18;
constexpr uint32_t WM_NCMOUSEMOVE = 160;  // the pointer left the client area
constexpr uint32_t WM_KEYDOWN = 256;
constexpr uint32_t WM_SYSKEYDOWN = 260;   // a key pressed with Alt
constexpr uint32_t WM_MOUSEMOVE = 512;
constexpr uint32_t WM_LBUTTONDOWN = 513;
constexpr uint32_t WM_LBUTTONUP = 514;
constexpr uint32_t WM_RBUTTONDOWN = 516;
constexpr uint32_t WM_RBUTTONUP = 517;
constexpr uint32_t WM_MBUTTONDOWN = 519;
constexpr uint32_t WM_MBUTTONUP = 520;
constexpr uint32_t WM_MOUSEWHEEL = 522;
constexpr uint32_t WM_FILE_SAVED = 0x8001;  // WM_APP + 1: a file watch_files names was saved

// The key codes WM_KEYDOWN carries in wParam. Digits and letters are their
// upper-case ASCII codes ('0' .. '9', 'A' .. 'Z'); KEY_F1 + n is F(n + 1).
constexpr uint32_t KEY_NONE = 0;  // a key the reader has no code for
constexpr uint32_t KEY_BACKSPACE = 8;
constexpr uint32_t KEY_TAB = 9;
constexpr uint32_t KEY_RETURN = 13;
constexpr uint32_t KEY_ESCAPE = 27;
constexpr uint32_t KEY_SPACE = 32;
constexpr uint32_t KEY_PAGE_UP = 33;
constexpr uint32_t KEY_PAGE_DOWN = 34;
constexpr uint32_t KEY_END = 35;
constexpr uint32_t KEY_HOME = 36;
constexpr uint32_t KEY_LEFT = 37;
constexpr uint32_t KEY_UP = 38;
constexpr uint32_t KEY_RIGHT = 39;
constexpr uint32_t KEY_DOWN = 40;
constexpr uint32_t KEY_0 = '0';
constexpr uint32_t KEY_1 = '1';
constexpr uint32_t KEY_9 = '9';
constexpr uint32_t KEY_A = 'A';
constexpr uint32_t KEY_Z = 'Z';
constexpr uint32_t KEY_ADD = 107;       // + of the number pad
constexpr uint32_t KEY_SUBTRACT = 109;  // - of the number pad
constexpr uint32_t KEY_F1 = 112;
constexpr uint32_t KEY_F4 = 115;
constexpr uint32_t KEY_F5 = 116;
constexpr uint32_t KEY_F11 = 122;  // not in the reader's key table: window or full screen
constexpr uint32_t KEY_F12 = 123;

// The wheel delta of one notch, in the high 16 bits of WM_MOUSEWHEEL's wParam.
constexpr int32_t WHEEL_NOTCH = 120;

// One message of the queue: its number and two parameters. Pointer messages
// carry the client position in lparam (x low 16 bits, y high 16 bits).
struct WindowMessage {
    uint32_t message = 0;
    uint32_t wparam = 0;
    uint32_t lparam = 0;
};

// ---------------------------------------------------------------------------
// 2. Building key and wheel messages
// ---------------------------------------------------------------------------

// The message of a key press with key code `key`. With Alt held (and not
// Ctrl, which with Alt is AltGr) it is WM_SYSKEYDOWN, which the reader leaves
// alone, except Alt+F4, which closes the window (WM_CLOSE).
WindowMessage key_message(uint32_t key, bool alt, bool ctrl);
// The message of a wheel turn of `notches` away from the user (negative:
// toward), the delta WHEEL_NOTCH per notch in the high 16 bits of wParam. A
// turn that moves nothing vertically (a sideways tilt) gives no message:
// false.
bool wheel_message(int32_t notches, WindowMessage& out);
// The key code of a key from its physical key (SDL scan code) and the
// character it gives on the present layout (SDL key code), KEY_NONE for keys
// the reader has no code for. The main keyboard's digit row counts by its
// physical keys, whatever characters the layout puts there (on a French
// layout the unshifted "1" key gives "&").
uint32_t virtual_key(int32_t scancode, int32_t keycode);
// True when the video driver SDL chose shows windows to a user. SDL falls
// back to its "offscreen" or "dummy" driver when it finds no display; those
// count only when the user asked for a driver through SDL_VIDEODRIVER
// (`requested`, its value or null).
bool video_driver_usable(const char* driver, const char* requested);

// ---------------------------------------------------------------------------
// 3. WindowHost
// ---------------------------------------------------------------------------

// True for the addresses the desktop's opener may receive: those that begin
// with "http://", "https://", "ftp://" or "mailto:", in any letter case.
// Every other scheme (file:, javascript:, smb://, a program's own scheme) and
// anything that could read as an option is refused, so a page can only send
// the reader's user to a web page or a mail program. An address holding a
// control byte (below 32, or 127: a NUL, a line feed, an escape) is refused
// too, whatever its scheme.
bool external_address_allowed(const std::string& address);
// Results of create_window.
constexpr int32_t WINDOW_OK = 0;
constexpr int32_t WINDOW_NO_DISPLAY = 1;  // SDL found no display to show a window on
constexpr int32_t WINDOW_FAILED = 2;      // the display refused the window

class WindowHost {
public:
    WindowHost() = default;
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void set_start_values(int32_t show_command);
    // Creates and shows the window for a frame of width x height, on the
    // display the pointer is on. Windowed: resizable, its client area the
    // frame's size times the desktop's whole scale k (X11's Xft.dpi / 96,
    // else GDK_SCALE, else QT_SCALE_FACTOR; k reduced while the window would
    // not fit the work area; scaled down, aspect kept, when even the frame
    // does not fit). On Wayland the frame's size in logical pixels, drawn at
    // the output's scale. Full screen: a borderless window of the display's present
    // size at its top-left corner; the display mode is not changed.
    // WINDOW_OK, WINDOW_NO_DISPLAY or WINDOW_FAILED.
    int32_t create_window(int32_t width, int32_t height, bool full_screen);
    // Gives the window its icon: size x size pixels 0xAARRGGBB, pitch `size`,
    // copied by the display library. Without a window nothing happens.
    void set_icon(const Pixel* pixels, int32_t size);
    // Switches between the window and full screen. Back in a window, the
    // window has the client size and position it had before full screen,
    // maximized if it was.
    void set_full_screen(bool full_screen);
    bool full_screen() const { return full_screen_; }
    // Where the frame lies in the window at its present size.
    Viewport viewport() const;
    // Takes the next message; false and a zero message when none waits.
    // Pointer positions arrive as frame pixels, mapped back through the
    // viewport and limited to the frame.
    bool next_message(WindowMessage& out);
    // Returns at once when a message or a repaint request waits; otherwise
    // waits until one arrives or clock_now() reaches `deadline` (CLOCK_NEVER:
    // no deadline).
    void wait_for_message(double deadline);
    // True once since the window system asked for a repaint (the window was
    // exposed, resized, shown or restored).
    bool take_repaint_request();
    // The default handling of a message the reader does not act on.
    void dispatch_message();
    void post_message(uint32_t number);
    // Takes one waiting message, if any, and reports whether it was a key
    // press or a left button press. The message is dropped; a close request
    // (WM_CLOSE) is remembered in quit_requested instead of being lost.
    bool poll_key_or_click();
    // The frame loop: runs `pass` until it returns false, waiting between
    // passes (wait_for_message) until a message arrives or clock_now()
    // reaches what `due` gives. On the desktop it returns when the loop ends.
    // In a web browser it returns never: a pass runs in an animation frame
    // when a message came or the due time passed, and none otherwise; when
    // the loop ends the page says so and offers to open the magazine again.
    void run_frames(bool (*pass)(void* data), double (*due)(void* data), void* data);
    bool quit_requested() const { return quit_requested_; }
    void hide_system_cursor();
    void copy_to_clipboard(const std::string& text);
    // Hands an external address to the desktop's opener when
    // external_address_allowed says so, and does nothing otherwise. The
    // address is passed as one argument, never through a shell. With
    // external_opener set, the address goes to it instead of the desktop.
    void open_external(const std::string& address);
    void (*external_opener)(const std::string& address) = nullptr;
    // From now on a save of one of these files (absolute paths; in place of
    // those of the last call) posts WM_FILE_SAVED, waking wait_for_message.
    // False when the system gives no file watch.
    bool watch_files(const std::vector<std::string>& paths);

    void* window = nullptr;  // the display library's window, opaque here
    int32_t show_command = 1;
    WindowMessage message;  // the message last taken

private:
    // Where the window was before full screen: client position and size.
    struct WindowPlace {
        int32_t x = 0, y = 0, width = 0, height = 0;
        bool maximized = false;
        bool known = false;
    };
    void remember_place();
    void note_keys_held_at_focus();
    bool held_at_focus(uint32_t key) const;
    void release_held_key(uint32_t key);
    void pump_events();
    bool translate_event(const void* event, WindowMessage& out);
    uint32_t frame_position(int32_t x, int32_t y) const;
    std::deque<WindowMessage> queue_;
    int32_t frame_width_ = 0;
    int32_t frame_height_ = 0;
    bool full_screen_ = false;
    bool quit_requested_ = false;
    bool repaint_requested_ = false;
    std::unique_ptr<FileWatch> file_watch_;
    WindowPlace place_;
    std::vector<uint32_t> held_at_focus_;  // key codes down when the focus came
};
