// The floor of a first frame on X: a plain Xlib window of WIDTH x WIDTH * 3
// / 4 (default 800 x 600) whose first frame is a client-side picture filled
// in memory and sent with XPutImage once the window is mapped; then it waits
// for the close request (WM_DELETE_WINDOW) and ends. scripts/bench-compare
// times it beside the reader and bench_minimal_window.
//
// Usage: bench_xlib_window [WIDTH]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool put_frame(Display* display, Window window, int width, int height, std::vector<uint32_t>& pixels) {
    int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    XImage* image = XCreateImage(display, visual, unsigned(DefaultDepth(display, screen)), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), unsigned(width), unsigned(height), 32, 0);
    if (!image) return false;
    for (uint32_t& p : pixels) p = 0x282828;
    XPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    XFlush(display);
    image->data = nullptr;  // the vector keeps its pixels
    XDestroyImage(image);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int width = argc > 1 ? std::atoi(argv[1]) : 800;
    if (width < 2) return 2;
    int height = width * 3 / 4;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(width),
                                        unsigned(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &delete_window, 1);
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XMapWindow(display, window);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    bool shown = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !shown) shown = put_frame(display, window, width, height, pixels);
        if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == delete_window) break;
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
