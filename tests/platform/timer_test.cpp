// Timers over the manual clock: stop freezes, start resumes, set moves the
// reading, delta measures between calls. Times are binary fractions so every
// reading is exact.
#include <gtest/gtest.h>

#include "platform/timer.h"

namespace {

// Each test starts at 100.0 on a clock that moves only when told to. Teardown puts the real clock
// back even when a test fails, because the setting outlives the fixture and would reach later
// tests in the same process.
class ManualClock : public ::testing::Test {
protected:
    void SetUp() override { clock_set_manual(100.0); }
    void TearDown() override { clock_set_real(); }
};

TEST_F(ManualClock, ClockReadsTheSetTime) {
    EXPECT_EQ(clock_now(), 100.0);
    clock_advance(2.5);
    EXPECT_EQ(clock_now(), 102.5);
    clock_set_manual(7.0);
    EXPECT_EQ(clock_now(), 7.0);
}

TEST_F(ManualClock, ANewTimerReadsZeroUntilStarted) {
    Timer t;
    timer_create(t);
    // This advance comes before the start and must not count: the later reading is 1.5, not 4.5.
    clock_advance(3.0);
    EXPECT_EQ(timer_time(t), 0.0);
    timer_start(t);
    clock_advance(1.5);
    EXPECT_EQ(timer_time(t), 1.5);
}

TEST_F(ManualClock, StopFreezesAndStartResumes) {
    Timer t;
    timer_create(t);
    timer_start(t);
    clock_advance(2.0);
    timer_stop(t);
    clock_advance(5.0);
    EXPECT_EQ(timer_time(t), 2.0);
    timer_stop(t);  // a second stop changes nothing
    EXPECT_EQ(timer_time(t), 2.0);
    timer_start(t);
    clock_advance(1.0);
    // The reading here is 2.0 + 1.0. If this start took a new starting point, the 1.0 would be
    // lost and the last check would read 2.25 instead of 3.25.
    timer_start(t);  // nor does a second start
    clock_advance(0.25);
    EXPECT_EQ(timer_time(t), 3.25);
}

TEST_F(ManualClock, SetMovesTheReadingAndARunningTimerGoesOn) {
    Timer t;
    timer_create(t);
    timer_start(t);
    clock_advance(4.0);
    // Replaces the reading of 4.0 and leaves the timer running, so time adds to 10.0 with no
    // further start.
    timer_set(t, 10.0);
    EXPECT_EQ(timer_time(t), 10.0);
    clock_advance(0.5);
    EXPECT_EQ(timer_time(t), 10.5);
    timer_set(t, 0.0);
    clock_advance(1.0);
    EXPECT_EQ(timer_time(t), 1.0);
}

TEST_F(ManualClock, SetOnAStoppedTimerStaysUntilStarted) {
    Timer t;
    timer_create(t);
    timer_set(t, 6.0);
    clock_advance(2.0);
    EXPECT_EQ(timer_time(t), 6.0);
    timer_start(t);
    clock_advance(0.5);
    EXPECT_EQ(timer_time(t), 6.5);
}

TEST_F(ManualClock, DeltaIsTheTimeSinceThePreviousDelta) {
    Timer t;
    timer_create(t);
    timer_start(t);
    clock_advance(1.0);
    EXPECT_EQ(timer_delta(t), 1.0);
    clock_advance(0.25);
    EXPECT_EQ(timer_delta(t), 0.25);
    // The clock has not moved since the previous call, which already used up the 0.25.
    EXPECT_EQ(timer_delta(t), 0.0);
    timer_stop(t);
    clock_advance(3.0);
    EXPECT_EQ(timer_delta(t), 0.0);  // a stopped timer does not move
    // The last delta left off at a reading of 1.25. Without a new base from the set, the next
    // delta would be 20.5 - 1.25 = 19.25.
    timer_set(t, 20.0);
    timer_start(t);
    clock_advance(0.5);
    EXPECT_EQ(timer_delta(t), 0.5);  // measured from the set reading
}

TEST_F(ManualClock, DestroyGivesAStoppedZeroTimer) {
    Timer t;
    timer_create(t);
    timer_start(t);
    clock_advance(1.0);
    // Destroyed while running at a reading of 1.0, so both the running state and the reading have
    // to be cleared.
    timer_destroy(t);
    EXPECT_FALSE(t.running);
    EXPECT_EQ(timer_time(t), 0.0);
}

TEST(RealClock, IsMonotonic) {
    // This test has no fixture, so it selects the clock itself. Two reads may give the same value,
    // hence "greater or equal".
    clock_set_real();
    double a = clock_now();
    double b = clock_now();
    EXPECT_GE(b, a);
}

}  // namespace
