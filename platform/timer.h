// Timers of the console layer, over a monotonic clock that tests can drive.
//
// The clock reads std::chrono::steady_clock unless a test has switched it to
// manual time with clock_set_manual; then every timer reads the time the test
// set, so key repeat, intro timing and auto-scroll can be tested by time
// without sleeping.
#pragma once

#include <cstdint>

// --- Clock -----------------------------------------------------------------

// Seconds since an arbitrary fixed start, monotonic.
double clock_now();
// Manual time for tests: from now on clock_now returns `seconds` until the
// next call; clock_set_real goes back to the real clock.
void clock_set_manual(double seconds);
void clock_advance(double seconds);
void clock_set_real();

// --- Waiting ---------------------------------------------------------------

// Waits at most `milliseconds` (-1: without limit) for an event of the window
// system; true when one is waiting.
using ClockWake = bool (*)(int32_t milliseconds);
// Called by a wait in manual time with the present time and the deadline;
// returns when the wait ends (at most the deadline). A test uses it to post
// a message that arrives meanwhile and end the wait at its arrival.
using ClockWaitHook = double (*)(double now, double deadline, void* data);

// Waits until clock_now() reaches `deadline` (CLOCK_NEVER: no deadline) or
// `wake` reports an event; without `wake` it only sleeps. Manual time never
// sleeps: the clock moves on at once to the hook's answer, or without a hook
// to a finite deadline, and the wait returns.
constexpr double CLOCK_NEVER = 1e300;
void clock_wait_until(double deadline, ClockWake wake);
void clock_set_wait_hook(ClockWaitHook hook, void* data);

// --- Timers ----------------------------------------------------------------

// A stopwatch. Stopping freezes the reading, starting resumes from it; setting
// makes the reading a value, and a running timer goes on from it.
struct Timer {
    bool running = false;
    double base = 0.0;        // reading at started_at (or the frozen reading)
    double started_at = 0.0;  // clock_now() when the reading was last fixed
    double last_delta = 0.0;  // reading at the previous timer_delta
};

void timer_create(Timer& timer);
void timer_destroy(Timer& timer);
void timer_start(Timer& timer);
void timer_stop(Timer& timer);
void timer_set(Timer& timer, double seconds);
double timer_time(const Timer& timer);
// Seconds since the previous timer_delta (or since creation).
double timer_delta(Timer& timer);
