// A helper of scripts/bench-compare's start-up pairs: every top-level window
// that is mapped on the X display is asked to close the way a window
// manager's close button does (WM_DELETE_WINDOW). The program under test
// handles the request once it reaches its event loop, that is after it has
// shown its first frame, so the program's whole run time is its start-up
// plus the same short way out for both sides of the pair. Windows that are
// gone before the request reaches them (a display library's short-lived
// probe windows) are ignored. Prints "ready" once it listens, so the script
// starts the program only then; the script ends it after the program has
// ended. Gives up after the given number of seconds without a window
// (default 20).
//
// With --shown it first waits for the window's first frame: it reads three
// pixels of the window (its centre and two points between the centre and
// two corners) until one of them is not black, which a mapped window without
// a frame is, prints "shown" at once and then asks the window to close. The
// script takes the time of that line as the time of the first frame.
//
// Usage: bench_close_on_map [--shown] [SECONDS]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/select.h>
#include <unistd.h>

namespace {

void ask_to_close(Display* display, Window window) {
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

int ignore_error(Display*, XErrorEvent*) { return 0; }

// Whether one of the three pixels is not black; false also when the window
// is gone or cannot be read.
bool shows_frame(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
    int w = attributes.width, h = attributes.height;
    const int points[3][2] = {{w / 2, h / 2}, {w / 4, h / 4}, {w * 3 / 4, h * 3 / 4}};
    for (const auto& p : points) {
        XImage* image = XGetImage(display, window, p[0], p[1], 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        if (pixel != 0) return true;
    }
    return false;
}

// Waits (up to `seconds`) for the window's first frame; false when the
// window went away or none came.
bool wait_for_frame(Display* display, Window window, int seconds) {
    for (long tries = 0; tries < long(seconds) * 5000; ++tries) {
        if (shows_frame(display, window)) return true;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return false;
        usleep(200);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    bool shown = argc > 1 && std::strcmp(argv[1], "--shown") == 0;
    if (shown) {
        --argc;
        ++argv;
    }
    int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    // A display that was just started may not take connections yet.
    Display* display = nullptr;
    for (int tries = 0; !display && tries < 100; ++tries) {
        display = XOpenDisplay(nullptr);
        if (!display) usleep(50000);
    }
    if (!display) return 2;
    XSetErrorHandler(ignore_error);
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.event != root) continue;
            if (shown) {
                if (!wait_for_frame(display, event.xmap.window, seconds)) continue;
                std::printf("shown\n");
                std::fflush(stdout);
                shown = false;  // one frame, of the program's one window
            }
            ask_to_close(display, event.xmap.window);
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval wait{seconds, 0};
        if (select(fd + 1, &fds, nullptr, nullptr, &wait) <= 0) {
            XCloseDisplay(display);
            return 1;
        }
    }
}
