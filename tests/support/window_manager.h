// openbox on a test display for as long as the object lives: started, and
// waited for until it has announced itself on the root window
// (_NET_SUPPORTING_WM_CHECK); stopped and waited for at the end.
#pragma once

#include <sys/types.h>

#include <string>

class WindowManager {
public:
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // False when openbox ended or did not announce itself within 30 s.
    bool running() const { return running_; }

private:
    void start(const std::string& display);
    std::string display_;
    pid_t pid_ = -1;
    bool running_ = false;
};

// Asks the window manager of `display` to maximize the X window `window`, as
// its title bar's button would (_NET_WM_STATE). False without the display.
bool maximize_window(const std::string& display, unsigned long window);
