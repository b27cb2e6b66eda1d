// The reader's window over SDL2: events become window messages.
#include "platform/window.h"

#include <SDL.h>

#include <cstdint>

namespace {

// The key code of a key, KEY_NONE for keys the reader has no code for.
uint32_t virtual_key(const SDL_Keysym& key) {
    SDL_Keycode code = key.sym;
    if (code >= SDLK_0 && code <= SDLK_9) return KEY_0 + uint32_t(code - SDLK_0);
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

uint32_t client_position(int32_t x, int32_t y) {
    uint32_t ux = x < 0 ? 0 : uint32_t(x) & 0xFFFF;
    uint32_t uy = y < 0 ? 0 : uint32_t(y) & 0xFFFF;
    return (uy << 16) | ux;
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

bool translate_button(const SDL_MouseButtonEvent& e, bool down, WindowMessage& out) {
    uint32_t where = client_position(e.x, e.y);
    if (e.button == SDL_BUTTON_LEFT) out = {down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, where};
    else if (e.button == SDL_BUTTON_RIGHT) out = {down ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, where};
    else if (e.button == SDL_BUTTON_MIDDLE) out = {down ? WM_MBUTTONDOWN : WM_MBUTTONUP, 0, where};
    else return false;
    return true;
}

// One SDL event as a window message; false for events the reader ignores.
bool translate_event(const SDL_Event& e, WindowMessage& out) {
    switch (e.type) {
        case SDL_QUIT: out = {WM_CLOSE, 0, 0}; return true;
        case SDL_WINDOWEVENT: return translate_window_event(e.window, out);
        case SDL_KEYDOWN:
            out = key_message(virtual_key(e.key.keysym), (e.key.keysym.mod & KMOD_ALT) != 0,
                              (e.key.keysym.mod & KMOD_CTRL) != 0);
            return true;
        case SDL_MOUSEMOTION: out = {WM_MOUSEMOVE, 0, client_position(e.motion.x, e.motion.y)}; return true;
        case SDL_MOUSEBUTTONDOWN: return translate_button(e.button, true, out);
        case SDL_MOUSEBUTTONUP: return translate_button(e.button, false, out);
        case SDL_MOUSEWHEEL:
            return wheel_message(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y, out);
        default: return false;
    }
}

}  // namespace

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

// The window's icon, drawn here so the reader needs no file for it: a violet
// to orange square with a light "Z" (top bar, diagonal, bottom bar).
void set_window_icon(SDL_Window* window) {
    constexpr int SIZE = 32;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, SIZE, SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    Uint32* pixels = static_cast<Uint32*>(icon->pixels);
    int pitch = icon->pitch / 4;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            Uint32 red = Uint32(120 + x * 4), green = Uint32(40 + y * 3), blue = Uint32(200 - y * 4);
            bool bar = (y >= 6 && y < 10) || (y >= 22 && y < 26);
            bool diagonal = y >= 10 && y < 22 && x + y >= 30 && x + y < 36;
            bool letter = x >= 6 && x < 26 && (bar || diagonal);
            pixels[y * pitch + x] = letter ? 0xFFFFF4E0u : (0xFF000000u | (red << 16) | (green << 8) | blue);
        }
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

WindowHost::~WindowHost() {
    if (window) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void WindowHost::set_start_values(int32_t command) { show_command = command; }

bool WindowHost::create_window(int32_t width, int32_t height, bool full_screen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    Uint32 flags = SDL_WINDOW_SHOWN | (full_screen ? SDL_WINDOW_FULLSCREEN : 0);
    SDL_Window* created = SDL_CreateWindow("Zinbrel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                           width, height, flags);
    if (!created) return false;
    set_window_icon(created);
    window = created;
    return true;
}

void WindowHost::pump_events() {
    SDL_Event event;
    WindowMessage translated;
    while (SDL_PollEvent(&event))
        if (translate_event(event, translated)) queue_.push_back(translated);
}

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

// SDL has no window procedure to hand a message to; the messages the reader
// does not act on need no default handling.
void WindowHost::dispatch_message() {}

void WindowHost::post_message(uint32_t number) {
    pump_events();
    queue_.push_back(WindowMessage{number, 0, 0});
}

bool WindowHost::poll_key_or_click() {
    WindowMessage taken;
    if (!next_message(taken)) return false;
    return taken.message == WM_KEYDOWN || taken.message == WM_LBUTTONDOWN;
}

void WindowHost::hide_system_cursor() { SDL_ShowCursor(SDL_DISABLE); }

void WindowHost::copy_to_clipboard(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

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
    static const char* const SAFE_PREFIXES[] = {"http://", "https://", "ftp://", "mailto:"};
    for (const char* prefix : SAFE_PREFIXES)
        if (starts_with_any_case(address, prefix)) return true;
    return false;
}

void WindowHost::open_external(const std::string& address) {
    if (!external_address_allowed(address)) return;
    if (external_opener) external_opener(address);
    else SDL_OpenURL(address.c_str());
}
