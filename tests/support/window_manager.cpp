#include "tests/support/window_manager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <cstdlib>

#include "tests/support/child_runs.h"

namespace {

bool announced(const std::string& display) {
    return run_output("DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
           std::string::npos;
}

}  // namespace

// The X server may still hold the selection of a window manager that has
// just ended (its connection closes after its process): openbox is started
// with --replace, and again when it gives up.
WindowManager::WindowManager(const std::string& display) : display_(display) {
    for (int attempt = 0; attempt < 5 && !running_; ++attempt) start(display);
}

void WindowManager::start(const std::string& display) {
    pid_ = fork();
    if (pid_ == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("openbox", "openbox", "--sm-disable", "--replace", static_cast<char*>(nullptr));
        _exit(121);
    }
    if (pid_ < 0) return;
    bool ended = false;
    running_ = wait_until(30, [&] {
        ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
        return ended || announced(display);
    }) && !ended;
    if (ended) pid_ = -1;
}

// Waits, too, until the X server has taken the announcement off the root
// window, so that the next window manager's is its own.
WindowManager::~WindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    wait_until(10, [&] { return !announced(display_); });
}

bool maximize_window(const std::string& display, unsigned long window) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = long(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = long(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1;  // from an application
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XCloseDisplay(x);
    return true;
}
