// Quit signals on a thread of their own, and the tie between a message box's
// process and the reader's.
#include "platform/quit_signals.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <future>
#include <thread>

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int NO_BOX = -1;

std::atomic<int> box_exit_code{NO_BOX};
std::atomic<bool> signal_received{false};
pid_t box_parent = 0;

sigset_t quit_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void push_quit_event() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// In a forked child: the signals unblocked (a box's process must end on
// them), and while a box is shown, killed when the reader ends. A reader that
// ended before the child's request took effect has a new parent by then.
void after_fork_in_child() {
    sigset_t set = quit_set();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    if (box_exit_code.load() == NO_BOX) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != box_parent) _exit(1);
}

}  // namespace

void watch_quit_signals() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    sigset_t set = quit_set();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_atfork(nullptr, nullptr, after_fork_in_child);
}

void take_quit_signals() {
    static bool taking = false;
    if (taking) return;
    taking = true;
    watch_quit_signals();
    sigset_t set = quit_set();
    // A signal that came while none was taken counts from here on, before
    // the caller asks.
    timespec now{0, 0};
    if (sigtimedwait(&set, nullptr, &now) > 0) signal_received = true;
    // The caller goes on only once the thread runs its own code: a fork made
    // while the thread is still being set up (a message box shown at once,
    // for a folder that cannot be entered) could copy a lock the set-up
    // holds, such as an allocator's, and the box's process would wait on it
    // for ever.
    std::promise<void> running;
    std::future<void> started = running.get_future();
    std::thread([set, &running]() {
        running.set_value();
        int signal_number = 0;
        while (sigwait(&set, &signal_number) == 0) {
            int code = box_exit_code.load();
            if (code != NO_BOX) _exit(code);
            signal_received = true;
            push_quit_event();
        }
    }).detach();
    started.wait();
}

bool quit_signal_received() { return signal_received.load(); }

// A quit signal that came before the box ends the process instead of it.
void quit_box_shown(int exit_code) {
    take_quit_signals();
    int code = exit_code < 0 ? 0 : exit_code;
    box_parent = getpid();
    box_exit_code = code;
    if (signal_received.load()) _exit(code);
}

void quit_box_closed() { box_exit_code = NO_BOX; }
