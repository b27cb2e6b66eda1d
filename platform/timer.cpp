// The clock (steady or, for tests, manual) and the timers that read it.
#include "platform/timer.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

bool clock_manual = false;
double clock_manual_seconds = 0.0;
ClockWaitHook wait_hook = nullptr;
void* wait_hook_data = nullptr;

// A single wait is limited to a day, so the milliseconds fit their type.
constexpr double LONGEST_WAIT_SECONDS = 86400.0;

double real_seconds() {
    using namespace std::chrono;
    static const steady_clock::time_point origin = steady_clock::now();
    return duration<double>(steady_clock::now() - origin).count();
}

}  // namespace

double clock_now() { return clock_manual ? clock_manual_seconds : real_seconds(); }

void clock_set_manual(double seconds) {
    clock_manual = true;
    clock_manual_seconds = seconds;
}

void clock_advance(double seconds) { clock_manual_seconds += seconds; }

void clock_set_real() { clock_manual = false; }

void clock_set_wait_hook(ClockWaitHook hook, void* data) {
    wait_hook = hook;
    wait_hook_data = data;
}

// Milliseconds are rounded up, so a wait never ends before its deadline and
// the caller does not spin through several short waits.
void clock_wait_until(double deadline, ClockWake wake) {
    if (clock_manual) {
        double end = wait_hook ? wait_hook(clock_manual_seconds, deadline, wait_hook_data) : deadline;
        if (end < CLOCK_NEVER && end > clock_manual_seconds) clock_manual_seconds = end;
        return;
    }
    for (;;) {
        double left = deadline - real_seconds();
        if (left <= 0.0) return;
        bool endless = deadline >= CLOCK_NEVER;
        int32_t ms = endless ? -1 : int32_t(std::ceil((left < LONGEST_WAIT_SECONDS ? left : LONGEST_WAIT_SECONDS) * 1000.0));
        if (wake) {
            if (wake(ms)) return;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(endless ? 1000 : ms));
        }
    }
}

void timer_create(Timer& timer) {
    timer = Timer{};
    timer.started_at = clock_now();
}

void timer_destroy(Timer& timer) { timer = Timer{}; }

double timer_time(const Timer& timer) {
    if (!timer.running) return timer.base;
    return timer.base + (clock_now() - timer.started_at);
}

void timer_start(Timer& timer) {
    if (timer.running) return;
    timer.started_at = clock_now();
    timer.running = true;
}

void timer_stop(Timer& timer) {
    if (!timer.running) return;
    timer.base = timer_time(timer);
    timer.running = false;
}

void timer_set(Timer& timer, double seconds) {
    timer.base = seconds;
    timer.started_at = clock_now();
    timer.last_delta = seconds;
}

double timer_delta(Timer& timer) {
    double now = timer_time(timer);
    double delta = now - timer.last_delta;
    timer.last_delta = now;
    return delta;
}
