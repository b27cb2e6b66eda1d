// X11 queries SDL does not make: the keyboard's keys down, Xft.dpi.
#include "platform/x11_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>

#include "platform/window.h"

namespace {

// The key code of a key from the keysym of its first level; KEY_NONE for
// keys the reader has no code for.
uint32_t keysym_key(KeySym sym) {
    // The keysyms of a to z run without a gap, as do the digits and F1 to F12, so an offset is
    // enough: XK_c is 2 past XK_a and gives 'A' + 2 = 'C'. Only lower-case letters are matched,
    // because callers look up the unshifted level.
    if (sym >= XK_a && sym <= XK_z) return KEY_A + uint32_t(sym - XK_a);
    if (sym >= XK_0 && sym <= XK_9) return KEY_0 + uint32_t(sym - XK_0);
    if (sym >= XK_F1 && sym <= XK_F12) return KEY_F1 + uint32_t(sym - XK_F1);
    switch (sym) {
        case XK_BackSpace: return KEY_BACKSPACE;
        case XK_Tab: return KEY_TAB;
        case XK_Return: return KEY_RETURN;
        case XK_KP_Enter: return KEY_RETURN;
        case XK_Escape: return KEY_ESCAPE;
        case XK_space: return KEY_SPACE;
        case XK_Prior: return KEY_PAGE_UP;
        case XK_Next: return KEY_PAGE_DOWN;
        case XK_End: return KEY_END;
        case XK_Home: return KEY_HOME;
        case XK_Left: return KEY_LEFT;
        case XK_Up: return KEY_UP;
        case XK_Right: return KEY_RIGHT;
        case XK_Down: return KEY_DOWN;
        case XK_KP_Add: return KEY_ADD;
        case XK_KP_Subtract: return KEY_SUBTRACT;
        default: return KEY_NONE;
    }
}

// The connection belongs to SDL, so callers use it but must not close it. Null means no window, a
// failed query or a video driver other than X11.
Display* window_display(void* sdl_window) {
    if (!sdl_window) return nullptr;
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to learn its layout, so it must be filled in before
    // the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdl_window), &info)) return nullptr;
    return info.subsystem == SDL_SYSWM_X11 ? info.info.x11.display : nullptr;
}

}  // namespace

std::vector<uint32_t> x11_keys_down(void* sdl_window) {
    std::vector<uint32_t> keys;
    Display* display = window_display(sdl_window);
    if (!display) return keys;
    char map[32] = {};
    XQueryKeymap(display, map);
    // X keycodes start at 8, and the map holds one bit for each: keycode 38 is bit 6 of byte 4.
    for (int code = 8; code < 256; ++code) {
        if ((map[code / 8] & (1 << (code % 8))) == 0) continue;
        // Group 0, level 0 ignores Shift and the active layout group. x11_released_key looks keys
        // up the same way, so a key gives the same code in both.
        uint32_t key = keysym_key(XkbKeycodeToKeysym(display, KeyCode(code), 0, 0));
        if (key != KEY_NONE) keys.push_back(key);
    }
    return keys;
}

uint32_t x11_released_key(const void* syswm_message) {
    const SDL_SysWMmsg* message = static_cast<const SDL_SysWMmsg*>(syswm_message);
    if (!message || message->subsystem != SDL_SYSWM_X11) return KEY_NONE;
    const XEvent& event = message->msg.x11.event;
    if (event.type != KeyRelease) return KEY_NONE;
    return keysym_key(XkbKeycodeToKeysym(event.xkey.display, KeyCode(event.xkey.keycode), 0, 0));
}

int32_t x11_resource_scale() {
    // A connection of its own lets this work without a window; it is closed again below.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    int32_t scale = 0;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        XrmDatabase database = XrmGetStringDatabase(resources);
        char* type = nullptr;
        XrmValue value{};
        // The value points into the database, so it is parsed before the database is destroyed.
        if (database && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
            double dpi = std::atof(value.addr);
            // 120 dpi is 1.25 and gives 1, 144 dpi is 1.5 and gives 2; below 48 dpi the result is
            // 0, the same as no setting.
            if (dpi > 0.0) scale = int32_t(std::lround(dpi / 96.0));
        }
        if (database) XrmDestroyDatabase(database);
    }
    XCloseDisplay(display);
    return scale;
}
