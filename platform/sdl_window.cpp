// The reader's window over SDL2: events become window messages.
#include "platform/window.h"

#include <SDL.h>

#include <cstdlib>

namespace {

constexpr uint32_t MSG_SETFOCUS = 7;
constexpr uint32_t MSG_KILLFOCUS = 8;
constexpr uint32_t MSG_CLOSE = 16;
constexpr uint32_t MSG_NCMOUSEMOVE = 160;
constexpr uint32_t MSG_KEYDOWN = 256;
constexpr uint32_t MSG_SYSKEYDOWN = 260;
constexpr uint32_t VK_F4 = 115;
constexpr uint32_t MSG_MOUSEMOVE = 512;
constexpr uint32_t MSG_LBUTTONDOWN = 513;
constexpr uint32_t MSG_LBUTTONUP = 514;
constexpr uint32_t MSG_RBUTTONDOWN = 516;
constexpr uint32_t MSG_RBUTTONUP = 517;
constexpr uint32_t MSG_MBUTTONDOWN = 519;
constexpr uint32_t MSG_MBUTTONUP = 520;
constexpr uint32_t MSG_MOUSEWHEEL = 522;

// The virtual-key code of a key, 0 for keys the reader has no code for.
uint32_t virtual_key(const SDL_Keysym& key) {
    SDL_Keycode code = key.sym;
    if (code >= SDLK_0 && code <= SDLK_9) return uint32_t('0' + (code - SDLK_0));
    if (code >= SDLK_a && code <= SDLK_z) return uint32_t('A' + (code - SDLK_a));
    if (code >= SDLK_F1 && code <= SDLK_F12) return uint32_t(112 + (code - SDLK_F1));
    switch (code) {
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN: return 13;
        case SDLK_ESCAPE: return 27;
        case SDLK_SPACE: return 32;
        case SDLK_PAGEUP: return 33;
        case SDLK_PAGEDOWN: return 34;
        case SDLK_END: return 35;
        case SDLK_HOME: return 36;
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        case SDLK_KP_PLUS: return 107;
        case SDLK_KP_MINUS: return 109;
        case SDLK_KP_ENTER: return 13;
        default: return 0;
    }
}

uint32_t client_position(int32_t x, int32_t y) {
    uint32_t ux = x < 0 ? 0 : uint32_t(x) & 0xFFFF;
    uint32_t uy = y < 0 ? 0 : uint32_t(y) & 0xFFFF;
    return (uy << 16) | ux;
}

bool translate_window_event(const SDL_WindowEvent& e, QueuedMessage& out) {
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE: out = {MSG_CLOSE, 0, 0}; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out = {MSG_SETFOCUS, 0, 0}; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out = {MSG_KILLFOCUS, 0, 0}; return true;
        // Leaving the client area is what a move over the frame or the title
        // bar means to the reader: its pointer is hidden until it comes back.
        case SDL_WINDOWEVENT_LEAVE: out = {MSG_NCMOUSEMOVE, 0, 0}; return true;
        default: return false;
    }
}

bool translate_button(const SDL_MouseButtonEvent& e, bool down, QueuedMessage& out) {
    uint32_t where = client_position(e.x, e.y);
    if (e.button == SDL_BUTTON_LEFT) out = {down ? MSG_LBUTTONDOWN : MSG_LBUTTONUP, 0, where};
    else if (e.button == SDL_BUTTON_RIGHT) out = {down ? MSG_RBUTTONDOWN : MSG_RBUTTONUP, 0, where};
    else if (e.button == SDL_BUTTON_MIDDLE) out = {down ? MSG_MBUTTONDOWN : MSG_MBUTTONUP, 0, where};
    else return false;
    return true;
}

// One SDL event as a window message; false for events the reader ignores.
bool translate_event(const SDL_Event& e, QueuedMessage& out) {
    switch (e.type) {
        case SDL_QUIT: out = {MSG_CLOSE, 0, 0}; return true;
        case SDL_WINDOWEVENT: return translate_window_event(e.window, out);
        case SDL_KEYDOWN:
            out = key_message(virtual_key(e.key.keysym), (e.key.keysym.mod & KMOD_ALT) != 0,
                              (e.key.keysym.mod & KMOD_CTRL) != 0);
            return true;
        case SDL_MOUSEMOTION: out = {MSG_MOUSEMOVE, 0, client_position(e.motion.x, e.motion.y)}; return true;
        case SDL_MOUSEBUTTONDOWN: return translate_button(e.button, true, out);
        case SDL_MOUSEBUTTONUP: return translate_button(e.button, false, out);
        case SDL_MOUSEWHEEL:
            return wheel_message(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y, out);
        default: return false;
    }
}

}  // namespace

QueuedMessage key_message(uint32_t key, bool alt, bool ctrl) {
    // Alt+F4 closes the window, as the system menu would.
    if (alt && key == VK_F4) return QueuedMessage{MSG_CLOSE, 0, 0};
    return QueuedMessage{alt && !ctrl ? MSG_SYSKEYDOWN : MSG_KEYDOWN, key, 0};
}

// A notch is 120; more notches than the 16-bit delta holds are cut to its
// range rather than wrapped to the other direction.
bool wheel_message(int32_t notches, QueuedMessage& out) {
    if (notches == 0) return false;
    int32_t delta = notches > 273 ? 32760 : notches < -273 ? -32760 : notches * 120;
    out = QueuedMessage{MSG_MOUSEWHEEL, uint32_t(uint16_t(int16_t(delta))) << 16, 0};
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

void WindowHost::create_window(int32_t width, int32_t height, bool full_screen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::exit(3);
    Uint32 flags = SDL_WINDOW_SHOWN | (full_screen ? SDL_WINDOW_FULLSCREEN : 0);
    SDL_Window* created = SDL_CreateWindow("Zinbrel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                           width, height, flags);
    if (!created) std::exit(3);
    set_window_icon(created);
    window = created;
}

void WindowHost::pump_events() {
    SDL_Event event;
    QueuedMessage translated;
    while (SDL_PollEvent(&event))
        if (translate_event(event, translated)) queue_.push_back(translated);
}

bool WindowHost::next_message(QueuedMessage& out) {
    pump_events();
    if (queue_.empty()) {
        out = QueuedMessage{};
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
    queue_.push_back(QueuedMessage{number, 0, 0});
}

bool WindowHost::poll_key_or_click() {
    QueuedMessage taken;
    if (!next_message(taken)) return false;
    return taken.message == MSG_KEYDOWN || taken.message == MSG_LBUTTONDOWN;
}

void WindowHost::hide_system_cursor() { SDL_ShowCursor(SDL_DISABLE); }

void WindowHost::copy_to_clipboard(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

void WindowHost::open_external(const std::string& address) {
    // An address that starts like an option could be read as one by the
    // opener program; no web or mail address starts that way.
    if (address.empty() || address[0] == '-') return;
    SDL_OpenURL(address.c_str());
}
