// The parts of the window layer every display shares: building key and wheel
// messages, the allow-list of external addresses, and the host's message
// queue, which each display's pump_events fills.
#include "platform/window.h"

#include <cstdint>

WindowMessage key_message(uint32_t key, bool alt, bool ctrl) {
    // Alt+F4 closes the window, as the system menu would.
    if (alt && key == KEY_F4) return WindowMessage{WM_CLOSE, 0, 0};
    return WindowMessage{alt && !ctrl ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 0};
}

// More notches than the 16-bit delta holds are cut to its range rather than
// wrapped to the other direction: 273 notches are 32760, the most whole
// notches below 32767.
bool wheel_message(int32_t notches, WindowMessage& out) {
    constexpr int32_t MOST_NOTCHES = INT16_MAX / WHEEL_NOTCH;
    if (notches == 0) return false;
    int32_t delta = notches > MOST_NOTCHES    ? MOST_NOTCHES * WHEEL_NOTCH
                    : notches < -MOST_NOTCHES ? -MOST_NOTCHES * WHEEL_NOTCH
                                              : notches * WHEEL_NOTCH;
    out = WindowMessage{WM_MOUSEWHEEL, uint32_t(uint16_t(int16_t(delta))) << 16, 0};
    return true;
}

namespace {

// True when `text` begins with `prefix` (lower case) in any letter case.
bool starts_with_any_case(const std::string& text, const char* prefix) {
    size_t k = 0;
    for (; prefix[k] != '\0'; ++k) {
        if (k >= text.size()) return false;
        char c = text[k];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[k]) return false;
    }
    return true;
}

}  // namespace

bool external_address_allowed(const std::string& address) {
    for (char c : address) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127) return false;
    }
    static const char* const SAFE_PREFIXES[] = {"http://", "https://", "ftp://", "mailto:"};
    for (const char* prefix : SAFE_PREFIXES)
        if (starts_with_any_case(address, prefix)) return true;
    return false;
}


// ---------------------------------------------------------------------------
// The message queue
// ---------------------------------------------------------------------------

bool WindowHost::next_message(WindowMessage& out) {
    pump_events();
    if (queue_.empty()) {
        out = WindowMessage{};
        return false;
    }
    message = queue_.front();
    queue_.pop_front();
    out = message;
    return true;
}

// Neither display library has a window procedure to hand a message to; the
// messages the reader does not act on need no default handling.
void WindowHost::dispatch_message() {}

void WindowHost::post_message(uint32_t number) {
    pump_events();
    queue_.push_back(WindowMessage{number, 0, 0});
}

bool WindowHost::poll_key_or_click() {
    WindowMessage taken;
    if (!next_message(taken)) return false;
    if (taken.message == WM_CLOSE) quit_requested_ = true;
    return taken.message == WM_KEYDOWN || taken.message == WM_LBUTTONDOWN;
}
