// Message boxes over SDL: standard error always, a box where the program
// asked for them (use_message_box_windows), there is a display and the boxes
// are not headless.
#include "platform/message_box.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/quit_signals.h"

namespace {

bool headless_boxes = false;
SDL_Window* owner_window = nullptr;

// True when the X root window names a running window manager. Without one,
// SDL places a box with an owner at twice the owner's offset, possibly off
// the screen, and nothing keeps the two together anyway.
bool window_manager_running(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data);
    bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

// The window a box belongs to: the reader's, on X11 under a window manager.
SDL_Window* box_owner() {
    if (!owner_window) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(owner_window, &info)) return nullptr;
    if (info.subsystem != SDL_SYSWM_X11) return nullptr;
    return window_manager_running(info.info.x11.display) ? owner_window : nullptr;
}

// SDL shows the box without initialising its video subsystem; where there
// is no display it fails at once and standard error has said it all.
void show_box_window(const char* caption, const char* text, int exit_code_on_signal) {
    quit_box_shown(exit_code_on_signal);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, box_owner());
    quit_box_closed();
}

void (*box_window)(const char*, const char*, int) = nullptr;

}  // namespace

void use_message_box_windows() { box_window = show_box_window; }

void set_message_boxes_headless(bool headless) { headless_boxes = headless; }

void set_message_box_owner(void* window) { owner_window = static_cast<SDL_Window*>(window); }

void show_message_box(const char* caption, const char* text, int exit_code_on_signal) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (headless_boxes || !box_window) return;
    box_window(caption, text, exit_code_on_signal);
}
