// The reader's window in a web browser: the page's canvas, DOM events as
// window messages, the frame loop in animation frames, and the bundle that
// brings the magazine.
//
// The page's script (platform/web/browser.js) listens to the DOM and calls
// the exported zinbrel_web_* functions here, synchronously inside its event
// handlers; they queue messages as SDL's event queue does on the desktop,
// and ask for an animation frame. Pointer positions arrive as frame pixels,
// mapped back by the script through the same numbers that scale the canvas.
#include "platform/window.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <deque>

#include "platform/bundle.h"
#include "platform/timer.h"

namespace {

// Messages the DOM handlers made, not yet taken into a host's queue.
std::deque<WindowMessage> arrived;
// Whether the browser shows the page in full screen, as its last
// fullscreenchange event said.
bool browser_full_screen = false;

// The frame loop of run_frames, driven by animation frames.
struct FrameLoop {
    bool (*pass)(void*) = nullptr;
    double (*due)(void*) = nullptr;
    void* data = nullptr;
    double next = 0.0;  // clock_now() of the next pass due without a message
    bool running = false;
};
FrameLoop loop;

uint32_t client_position(int32_t x, int32_t y) {
    uint32_t ux = x < 0 ? 0 : uint32_t(x) & 0xFFFF;
    uint32_t uy = y < 0 ? 0 : uint32_t(y) & 0xFFFF;
    return (uy << 16) | ux;
}

EM_JS(void, js_open_window, (int width, int height), { Module.zinbrel.openWindow(width, height); });
EM_JS(void, js_schedule, (double milliseconds), { Module.zinbrel.schedule(milliseconds); });
EM_JS(void, js_set_full_screen, (int on), { Module.zinbrel.setFullScreen(on != 0); });
EM_JS(void, js_hide_cursor, (), { Module.zinbrel.hideCursor(); });
EM_JS(void, js_copy_text, (const char* text), { Module.zinbrel.copyText(UTF8ToString(text)); });
EM_JS(void, js_open_address, (const char* address), { Module.zinbrel.openAddress(UTF8ToString(address)); });
EM_JS(void, js_show_end_page, (), { Module.zinbrel.showEndPage(); });

void arrive(const WindowMessage& message) {
    arrived.push_back(message);
    if (loop.running) js_schedule(0.0);
}

// Asks for the next animation frame: at once when messages wait, at the due
// time otherwise; nothing when nothing is due (an idle page costs nothing).
void schedule_next_pass() {
    if (!loop.running) return;
    if (!arrived.empty()) {
        js_schedule(0.0);
        return;
    }
    loop.next = loop.due(loop.data);
    if (loop.next >= CLOCK_NEVER) return;
    double wait = (loop.next - clock_now()) * 1000.0;
    js_schedule(wait > 0.0 ? wait : 0.0);
}

}  // namespace

// --- Entry points of the page's script ---------------------------------------

extern "C" {

// A key the script took from a keydown event, as the reader's key code.
EMSCRIPTEN_KEEPALIVE void zinbrel_web_key(uint32_t key, int alt, int ctrl) {
    arrive(key_message(key, alt != 0, ctrl != 0));
}

// A pointer message (WM_MOUSEMOVE, WM_LBUTTONDOWN ...) at a frame pixel.
EMSCRIPTEN_KEEPALIVE void zinbrel_web_pointer(uint32_t message, int32_t x, int32_t y) {
    arrive(WindowMessage{message, 0, client_position(x, y)});
}

// A message without parameters: focus gained or lost, the pointer left.
EMSCRIPTEN_KEEPALIVE void zinbrel_web_notice(uint32_t message) { arrive(WindowMessage{message, 0, 0}); }

// A wheel turn as a wheel delta (WHEEL_NOTCH a notch, positive away from the
// user), cut to the 16 bits of the message.
EMSCRIPTEN_KEEPALIVE void zinbrel_web_wheel(int32_t delta) {
    if (delta == 0) return;
    if (delta > INT16_MAX) delta = INT16_MAX;
    if (delta < -INT16_MAX) delta = -INT16_MAX;
    arrive(WindowMessage{WM_MOUSEWHEEL, uint32_t(uint16_t(int16_t(delta))) << 16, 0});
}

EMSCRIPTEN_KEEPALIVE void zinbrel_web_full_screen_changed(int on) {
    browser_full_screen = on != 0;
    if (loop.running) js_schedule(0.0);
}

// One animation frame: a pass when a message came or the due time passed.
EMSCRIPTEN_KEEPALIVE void zinbrel_web_frame() {
    if (!loop.running) return;
    if (arrived.empty() && clock_now() < loop.next) {
        schedule_next_pass();
        return;
    }
    if (!loop.pass(loop.data)) {
        loop.running = false;
        js_show_end_page();
        return;
    }
    schedule_next_pass();
}

// Unpacks the magazine's bundle (`size` bytes at `data`) into the folder
// /magazine of the in-memory file system; a BUNDLE_ result.
EMSCRIPTEN_KEEPALIVE int32_t zinbrel_web_unpack(const uint8_t* data, uint32_t size) {
    ::mkdir("/magazine", 0755);
    return unpack_bundle(data, size, "/magazine");
}

EMSCRIPTEN_KEEPALIVE const char* zinbrel_web_bundle_text(int32_t result) { return bundle_result_text(result); }

}  // extern "C"

// --- WindowHost ----------------------------------------------------------------

WindowHost::~WindowHost() = default;

void WindowHost::set_start_values(int32_t command) { show_command = command; }

// The browser shows the page in its window first: full screen needs a key
// or click of the user. A start in full screen is therefore answered at once
// by an F11 press, which brings the reader's idea of it back to the window.
int32_t WindowHost::create_window(int32_t width, int32_t height, bool full_screen) {
    frame_width_ = width;
    frame_height_ = height;
    full_screen_ = false;
    js_open_window(width, height);
    window = this;
    if (full_screen) arrived.push_back(key_message(KEY_F11, false, false));
    return WINDOW_OK;
}

void WindowHost::set_icon(const Pixel*, int32_t) {}

void WindowHost::set_full_screen(bool full_screen) {
    if (full_screen == full_screen_) return;
    full_screen_ = full_screen;
    js_set_full_screen(full_screen ? 1 : 0);
}

// The canvas is the frame's size; the page scales it.
Viewport WindowHost::viewport() const {
    return fit_viewport(frame_width_, frame_height_, frame_width_, frame_height_, true);
}

bool WindowHost::take_repaint_request() {
    bool requested = repaint_requested_;
    repaint_requested_ = false;
    return requested;
}

bool WindowHost::translate_event(const void*, WindowMessage&) { return false; }

uint32_t WindowHost::frame_position(int32_t x, int32_t y) const { return client_position(x, y); }

// The browser leaving full screen by itself (Escape, or a refused request)
// reaches the reader as an F11 press, so that its own state follows.
void WindowHost::pump_events() {
    if (browser_full_screen != full_screen_) {
        full_screen_ = browser_full_screen;
        queue_.push_back(key_message(KEY_F11, false, false));
    }
    while (!arrived.empty()) {
        queue_.push_back(arrived.front());
        arrived.pop_front();
    }
}

// A page cannot sleep: the wait returns when the deadline passes, messages
// that arrive meanwhile wait for the next pass.
void WindowHost::wait_for_message(double deadline) {
    pump_events();
    if (!queue_.empty() || repaint_requested_) return;
    clock_wait_until(deadline, nullptr);
}

void WindowHost::run_frames(bool (*pass)(void*), double (*due)(void*), void* data) {
    loop = FrameLoop{pass, due, data, 0.0, true};
    js_schedule(0.0);
    // The reader's objects on the stack stay alive: the runtime goes on in
    // the browser's event loop instead of returning from main.
    emscripten_exit_with_live_runtime();
}

void WindowHost::hide_system_cursor() { js_hide_cursor(); }

// A page sees no files of its own change: the magazine is the bundle's copy.
bool WindowHost::watch_files(const std::vector<std::string>&) { return false; }

void WindowHost::copy_to_clipboard(const std::string& text) { js_copy_text(text.c_str()); }

// The address opens in a new tab without an opener, so the page it shows
// cannot reach back into the reader's page.
void WindowHost::open_external(const std::string& address) {
    if (!external_address_allowed(address)) return;
    if (external_opener) external_opener(address);
    else js_open_address(address.c_str());
}
