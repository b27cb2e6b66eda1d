// The reader's window and its message queue.
//
// Display-library events are translated into the message triples the input
// dispatch knows (message number, wParam, lParam): key presses carry the
// virtual-key codes, pointer positions the client coordinates in the low and
// high 16 bits of lParam, the wheel its delta in the high 16 bits of wParam.
// Messages the reader posts itself join the same queue in order.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

struct QueuedMessage {
    uint32_t message = 0;
    uint32_t wparam = 0;
    uint32_t lparam = 0;
};

// The message of a key press with virtual-key code `key`. With Alt held
// (and not Ctrl, which with Alt is AltGr) it is a system key, 260, which the
// reader leaves alone, except Alt+F4, which closes the window (16).
QueuedMessage key_message(uint32_t key, bool alt, bool ctrl);
// The message of a wheel turn of `notches` away from the user (negative:
// toward), the delta 120 per notch in the high 16 bits of wParam. A turn
// that moves nothing vertically (a sideways tilt) gives no message: false.
bool wheel_message(int32_t notches, QueuedMessage& out);

class WindowHost {
public:
    WindowHost() = default;
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void set_start_values(int32_t show_command);
    // Creates and shows the window, its client area width x height (full
    // screen: a borderless window covering the display). Without a window the
    // process ends with exit code 3 and no message.
    void create_window(int32_t width, int32_t height, bool full_screen);
    // Takes the next message; false and a zero message when none waits.
    bool next_message(QueuedMessage& out);
    // The default handling of a message the reader does not act on.
    void dispatch_message();
    void post_message(uint32_t number);
    // Takes one waiting message, if any, and reports whether it was a key
    // press or a left button press. The message is dropped.
    bool poll_key_or_click();
    void hide_system_cursor();
    void copy_to_clipboard(const std::string& text);
    // Hands an external address (a web or mail address) to the desktop's
    // opener. The address is passed as one argument, never through a shell.
    void open_external(const std::string& address);

    void* window = nullptr;  // the display library's window, opaque here
    int32_t show_command = 1;
    QueuedMessage message;  // the message last taken

private:
    void pump_events();
    std::deque<QueuedMessage> queue_;
};
