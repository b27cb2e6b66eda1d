// The reader's window over SDL2: events become window messages.
#include "platform/window.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/message_box.h"
#include "platform/quit_signals.h"
#include "platform/timer.h"
#include "platform/wayland_desktop.h"
#include "platform/x11_desktop.h"

namespace {


// SDL numbers the digit row 1 to 9, then 0.
uint32_t digit_row_key(int32_t scancode) {
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return KEY_1 + uint32_t(scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return KEY_0;
    return KEY_NONE;
}

uint32_t client_position(int32_t x, int32_t y) {
    uint32_t ux = x < 0 ? 0 : uint32_t(x) & 0xFFFF;
    uint32_t uy = y < 0 ? 0 : uint32_t(y) & 0xFFFF;
    return (uy << 16) | ux;
}

// Exposed, resized, shown and restored windows need their whole content
// shown again.
bool asks_for_repaint(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: return true;
        default: return false;
    }
}

bool translate_window_event(const SDL_WindowEvent& e, WindowMessage& out) {
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE: out = {WM_CLOSE, 0, 0}; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out = {WM_SETFOCUS, 0, 0}; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out = {WM_KILLFOCUS, 0, 0}; return true;
        // Leaving the client area is what a move over the frame or the title
        // bar means to the reader: its pointer is hidden until it comes back.
        case SDL_WINDOWEVENT_LEAVE: out = {WM_NCMOUSEMOVE, 0, 0}; return true;
        default: return false;
    }
}

bool translate_button(const SDL_MouseButtonEvent& e, bool down, uint32_t where, WindowMessage& out) {
    if (e.button == SDL_BUTTON_LEFT) out = {down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, where};
    else if (e.button == SDL_BUTTON_RIGHT) out = {down ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, where};
    else if (e.button == SDL_BUTTON_MIDDLE) out = {down ? WM_MBUTTONDOWN : WM_MBUTTONUP, 0, where};
    else return false;
    return true;
}

}  // namespace

uint32_t virtual_key(int32_t scancode, int32_t code) {
    uint32_t digit = digit_row_key(scancode);
    if (digit != KEY_NONE) return digit;
    if (code >= SDLK_a && code <= SDLK_z) return KEY_A + uint32_t(code - SDLK_a);
    if (code >= SDLK_F1 && code <= SDLK_F12) return KEY_F1 + uint32_t(code - SDLK_F1);
    switch (code) {
        case SDLK_BACKSPACE: return KEY_BACKSPACE;
        case SDLK_TAB: return KEY_TAB;
        case SDLK_RETURN: return KEY_RETURN;
        case SDLK_ESCAPE: return KEY_ESCAPE;
        case SDLK_SPACE: return KEY_SPACE;
        case SDLK_PAGEUP: return KEY_PAGE_UP;
        case SDLK_PAGEDOWN: return KEY_PAGE_DOWN;
        case SDLK_END: return KEY_END;
        case SDLK_HOME: return KEY_HOME;
        case SDLK_LEFT: return KEY_LEFT;
        case SDLK_UP: return KEY_UP;
        case SDLK_RIGHT: return KEY_RIGHT;
        case SDLK_DOWN: return KEY_DOWN;
        case SDLK_KP_PLUS: return KEY_ADD;
        case SDLK_KP_MINUS: return KEY_SUBTRACT;
        case SDLK_KP_ENTER: return KEY_RETURN;
        default: return KEY_NONE;
    }
}

bool video_driver_usable(const char* driver, const char* requested) {
    if (driver == nullptr) return false;
    if (requested != nullptr && requested[0] != '\0') return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

namespace {

// Waits for an SDL event without taking it off SDL's queue.
bool wait_for_event(int32_t milliseconds) {
    return (milliseconds < 0 ? SDL_WaitEvent(nullptr) : SDL_WaitEventTimeout(nullptr, milliseconds)) == 1;
}

// Which of SDL's video drivers to try, unless the user named them in
// SDL_VIDEODRIVER. Without a runtime directory no Wayland compositor can be
// reached, and libwayland would say so on standard error: X11 or KMS. In a
// Wayland session (WAYLAND_DISPLAY) Wayland comes first, as SDL 2.26 would
// otherwise take Xwayland, but only when the compositor offers a seat: SDL
// 2.26 crashes at start-up on one without. X11 then, or no display at all.
void choose_video_drivers() {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) return;
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    if (runtime_dir == nullptr || runtime_dir[0] == '\0') {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
        return;
    }
    const char* session = std::getenv("WAYLAND_DISPLAY");
    if (session == nullptr || session[0] == '\0') return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland_compositor_state() == WAYLAND_USABLE ? "wayland,x11" : "x11");
}

// SDL's X11 start opens an X input method, whose local form reads the
// locale's whole table of compose sequences (thousands of lines, several
// milliseconds of the start-up). The reader takes keys, never composed text,
// so SDL starts with an empty table; the variable is put back at once, so
// nothing else sees it changed.
bool init_video_without_compose_table() {
    const char* own = std::getenv("XCOMPOSEFILE");
    std::string saved = own ? own : "";
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (own) setenv("XCOMPOSEFILE", saved.c_str(), 1);
    else unsetenv("XCOMPOSEFILE");
    return started;
}

// The display the pointer is on; the first display when it is on none.
int display_under_pointer() {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_Point point{x, y};
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds)) return i;
    }
    return 0;
}

// The desktop's scale as a whole number k >= 1: on X11 the resources'
// Xft.dpi / 96, else GDK_SCALE, else QT_SCALE_FACTOR.
// Elsewhere (Wayland) window sizes are logical units, which the compositor
// scales by the output's scale itself: 1.
int32_t desktop_scale() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return 1;
    int32_t scale = x11_resource_scale();
    if (scale < 1) scale = whole_scale(std::getenv("GDK_SCALE"));
    if (scale < 1) scale = whole_scale(std::getenv("QT_SCALE_FACTOR"));
    return scale < 1 ? 1 : scale;
}

// The client size a window opens at: `scale` times the frame's, the factor
// reduced while that would not fit the work area; on a work area smaller
// than the frame, less than the frame, aspect kept.
void windowed_size(int display, int32_t width, int32_t height, int32_t scale, int32_t& out_width,
                   int32_t& out_height) {
    SDL_Rect usable{0, 0, width, height};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{0, 0, width, height};
    int32_t k = fitting_scale(scale, width, height, usable.w, usable.h);
    fit_inside(width * k, height * k, usable.w, usable.h, out_width, out_height);
}

}  // namespace

WindowHost::~WindowHost() {
    if (!window) return;
    set_message_box_owner(nullptr);
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void WindowHost::set_start_values(int32_t command) { show_command = command; }

// Full screen is a borderless window of the display's present size at its
// top-left corner; SDL_WINDOW_FULLSCREEN_DESKTOP also tells a window manager
// to keep it above panels, and never changes the display mode.
int32_t WindowHost::create_window(int32_t width, int32_t height, bool full_screen) {
    // SDL blocks the screen saver unless told otherwise; a reader left on a
    // still page should let the screen blank.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    choose_video_drivers();
    // The reader's main has watched them already; other callers get the same
    // handling of SIGINT and SIGTERM from here on. They are taken once SDL
    // has read the display's tables (see take_quit_signals).
    watch_quit_signals();
    if (!init_video_without_compose_table()) return WINDOW_NO_DISPLAY;
    take_quit_signals();
    // A signal that came before SDL's event queue existed is a quit now.
    if (quit_signal_received()) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    if (!video_driver_usable(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return WINDOW_NO_DISPLAY;
    }
    frame_width_ = width;
    frame_height_ = height;
    full_screen_ = full_screen;
    int display = display_under_pointer();
    SDL_Rect bounds{0, 0, width, height};
    // On Wayland sizes are the compositor's logical units: the window is the
    // frame's size in them and its pixels follow the output's scale (the
    // console draws into the drawable size), sharp at a whole scale.
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (full_screen) {
        if (SDL_GetDisplayBounds(display, &bounds) != 0) bounds = SDL_Rect{0, 0, width, height};
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else {
        windowed_size(display, width, height, desktop_scale(), bounds.w, bounds.h);
        bounds.x = bounds.y = int(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display));
        flags |= SDL_WINDOW_RESIZABLE;
    }
    SDL_Window* created = SDL_CreateWindow("Zinbrel", bounds.x, bounds.y, bounds.w, bounds.h, flags);
    if (!created) return WINDOW_FAILED;
    window = created;
    set_message_box_owner(window);
    return WINDOW_OK;
}

// Going full screen remembers the window's place (client position and size,
// maximized or not); coming back restores it. A reader that started full
// screen comes back to a window of the frame's size, centred.
void WindowHost::set_full_screen(bool full_screen) {
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w || full_screen == full_screen_) return;
    full_screen_ = full_screen;
    int display = SDL_GetWindowDisplayIndex(w);
    if (display < 0) display = 0;
    if (full_screen) {
        remember_place();
        SDL_Rect bounds;
        SDL_SetWindowBordered(w, SDL_FALSE);
        if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            SDL_SetWindowPosition(w, bounds.x, bounds.y);
            SDL_SetWindowSize(w, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_RaiseWindow(w);
    } else {
        SDL_SetWindowFullscreen(w, 0);
        SDL_SetWindowBordered(w, SDL_TRUE);
        if (place_.known) {
            SDL_SetWindowSize(w, place_.width, place_.height);
            SDL_SetWindowPosition(w, place_.x, place_.y);
            if (place_.maximized) SDL_MaximizeWindow(w);
        } else {
            int32_t cw = frame_width_, ch = frame_height_;
            windowed_size(display, frame_width_, frame_height_, desktop_scale(), cw, ch);
            SDL_SetWindowSize(w, cw, ch);
            SDL_SetWindowPosition(w, int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                                  int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
        }
    }
    repaint_requested_ = true;
}

void WindowHost::remember_place() {
    SDL_Window* w = static_cast<SDL_Window*>(window);
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    place_ = WindowPlace{x, y, width, height, (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) != 0, true};
}

Viewport WindowHost::viewport() const {
    SDL_Window* w = static_cast<SDL_Window*>(window);
    if (!w) return fit_viewport(frame_width_, frame_height_, frame_width_, frame_height_, true);
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    return fit_viewport(frame_width_, frame_height_, width, height, !full_screen_);
}

uint32_t WindowHost::frame_position(int32_t x, int32_t y) const {
    if (window && frame_width_ > 0 && frame_height_ > 0) viewport_to_frame(viewport(), frame_width_, frame_height_, x, y);
    return client_position(x, y);
}

bool WindowHost::take_repaint_request() {
    bool requested = repaint_requested_;
    repaint_requested_ = false;
    return requested;
}

namespace {

// The user event the file watch's thread pushes; SDL_PushEvent may be called
// from any thread.
constexpr int32_t FILE_SAVED_EVENT_CODE = 1;

void push_file_saved_event() {
    SDL_Event saved{};
    saved.type = SDL_USEREVENT;
    saved.user.code = FILE_SAVED_EVENT_CODE;
    SDL_PushEvent(&saved);
}

}  // namespace

bool WindowHost::watch_files(const std::vector<std::string>& paths) {
    if (!file_watch_) file_watch_ = std::make_unique<FileWatch>(push_file_saved_event);
    return file_watch_->watch(paths);
}

// One SDL event as a window message; false for events the reader ignores.
bool WindowHost::translate_event(const void* event, WindowMessage& out) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    switch (e.type) {
        case SDL_QUIT: out = {WM_CLOSE, 0, 0}; return true;
        case SDL_KEYUP:
            release_held_key(virtual_key(e.key.keysym.scancode, e.key.keysym.sym));
            return false;
        case SDL_SYSWMEVENT:
            release_held_key(x11_released_key(e.syswm.msg));
            return false;
        case SDL_WINDOWEVENT:
            if (asks_for_repaint(e.window)) repaint_requested_ = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) note_keys_held_at_focus();
            return translate_window_event(e.window, out);
        case SDL_KEYDOWN: {
            uint32_t key = virtual_key(e.key.keysym.scancode, e.key.keysym.sym);
            if (key != KEY_NONE && held_at_focus(key)) return false;
            out = key_message(key, (e.key.keysym.mod & KMOD_ALT) != 0, (e.key.keysym.mod & KMOD_CTRL) != 0);
            return true;
        }
        case SDL_MOUSEMOTION: out = {WM_MOUSEMOVE, 0, frame_position(e.motion.x, e.motion.y)}; return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return translate_button(e.button, e.type == SDL_MOUSEBUTTONDOWN, frame_position(e.button.x, e.button.y),
                                    out);
        case SDL_MOUSEWHEEL:
            return wheel_message(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y, out);
        case SDL_USEREVENT:
            // Several saves can be queued as one event each; one message
            // stands for all of them.
            if (e.user.code != FILE_SAVED_EVENT_CODE || !file_watch_ || !file_watch_->take_saved()) return false;
            out = {WM_FILE_SAVED, 0, 0};
            return true;
        default: return false;
    }
}

// A key that is down when the window gains the focus (also at the first
// map) went down elsewhere; its repeats reach the window as presses. It
// counts only once released and pressed again. SDL drops the release of a
// key it never saw go down, so the window system's own events are watched
// while such a key is held.
void WindowHost::note_keys_held_at_focus() {
    held_at_focus_ = x11_keys_down(window);
    SDL_EventState(SDL_SYSWMEVENT, held_at_focus_.empty() ? SDL_DISABLE : SDL_ENABLE);
}

bool WindowHost::held_at_focus(uint32_t key) const {
    for (uint32_t held : held_at_focus_)
        if (held == key) return true;
    return false;
}

void WindowHost::release_held_key(uint32_t key) {
    if (key == KEY_NONE) return;
    for (size_t i = 0; i < held_at_focus_.size();)
        if (held_at_focus_[i] == key) held_at_focus_.erase(held_at_focus_.begin() + long(i));
        else ++i;
    if (held_at_focus_.empty()) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

void WindowHost::set_icon(const Pixel* pixels, int32_t size) {
    if (!window || !pixels || size <= 0) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Pixel*>(pixels), size, size, 32,
                                                           size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(static_cast<SDL_Window*>(window), icon);
    SDL_FreeSurface(icon);
}

void WindowHost::pump_events() {
    SDL_Event event;
    WindowMessage translated;
    while (SDL_PollEvent(&event))
        if (translate_event(&event, translated)) queue_.push_back(translated);
}

// A repaint request taken by the pump here has no message of its own; the
// caller must get to present it rather than sleep.
void WindowHost::wait_for_message(double deadline) {
    pump_events();
    if (!queue_.empty() || repaint_requested_) return;
    clock_wait_until(deadline, window ? wait_for_event : nullptr);
}

void WindowHost::run_frames(bool (*pass)(void*), double (*due)(void*), void* data) {
    while (pass(data)) wait_for_message(due(data));
}

void WindowHost::hide_system_cursor() { SDL_ShowCursor(SDL_DISABLE); }

void WindowHost::copy_to_clipboard(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

void WindowHost::open_external(const std::string& address) {
    if (!external_address_allowed(address)) return;
    if (external_opener) external_opener(address);
    else SDL_OpenURL(address.c_str());
}
