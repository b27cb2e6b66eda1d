// A helper of scripts/bench-compare's start-up pair: every top-level window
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
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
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
            if (event.type == MapNotify && event.xmap.event == root) ask_to_close(display, event.xmap.window);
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
