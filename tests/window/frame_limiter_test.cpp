// The frame limiter keeps a steady rate by sleeping, on a fake clock.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/window/frame_limiter.h"

namespace kb {
namespace {

using namespace std::chrono_literals;
using Clock = FrameLimiter::Clock;

// Drives the limiter through a clock that moves only when a test or the sleep hook advances it, so
// waits can be checked exactly and without real delays. The limiter reads the time and sleeps
// through two hooks that capture this object, which must therefore stay in place and outlive the
// limiter. Each sleep is recorded and added to the time, as if it lasted exactly as long as asked.
// The last test needs no clock: it checks the choice of rate alone.
struct FakeClock {
    Clock::time_point now{};
    std::vector<Clock::duration> sleeps;
    FrameLimiter limiter() {
        FrameLimiter::Hooks hooks;
        hooks.now = [this] { return now; };
        hooks.sleep = [this](Clock::duration d) {
            sleeps.push_back(d);
            now += d;
        };
        return FrameLimiter(hooks);
    }
};

TEST(FrameLimiter, SleepsOutTheRestOfEachFrameOnASteadyGrid) {
    FakeClock clock;
    FrameLimiter limiter = clock.limiter();
    limiter.set_target_fps(50.0);                        // 20 ms frames
    EXPECT_EQ(limiter.wait(), Clock::duration::zero());  // sets the grid
    const Clock::time_point start = clock.now;
    for (auto work : {5ms, 12ms, 19ms}) {
        clock.now += work;
        limiter.wait();
    }
    EXPECT_EQ(clock.sleeps, (std::vector<Clock::duration>{15ms, 8ms, 1ms}));
    EXPECT_EQ(clock.now - start, 60ms);  // exactly three frames
    // A frame 10 ms late is made up by the next one...
    clock.now += 30ms;
    // Due at 80 ms but reached at 90, so there is no sleep. The grid stays put, and the next
    // frame, ready at 95 ms, sleeps only until 100.
    EXPECT_EQ(limiter.wait(), Clock::duration::zero());
    clock.now += 5ms;
    EXPECT_EQ(limiter.wait(), 5ms);
    EXPECT_EQ(clock.now - start, 100ms);
    // ...but after a stall the next frames are not rushed.
    clock.now += 50ms;
    // Now 150 ms against 120 due, more than a whole frame late. The grid starts again here, so 5
    // ms of work leaves a full 15 ms to sleep.
    EXPECT_EQ(limiter.wait(), Clock::duration::zero());
    clock.now += 5ms;
    EXPECT_EQ(limiter.wait(), 15ms);
}

TEST(FrameLimiter, WithNoTargetItNeverSleeps) {
    FakeClock clock;
    FrameLimiter limiter = clock.limiter();
    // Zero and a negative rate both mean no target.
    for (double fps : {0.0, -1.0}) {
        limiter.set_target_fps(fps);
        clock.now += 1ms;
        EXPECT_EQ(limiter.wait(), Clock::duration::zero());
    }
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(FrameLimiter, APauseDoesNotMakeTheNextFramesHurry) {
    FakeClock clock;
    FrameLimiter limiter = clock.limiter();
    limiter.set_target_fps(60.0);
    limiter.wait();
    clock.now += 2s;  // minimised
    limiter.reset();
    // The first wait after a reset starts a new grid and returns at once; 1 ms of work then leaves
    // about 16.67 - 1 = 15.67 ms, the single sleep recorded.
    EXPECT_EQ(limiter.wait(), Clock::duration::zero());
    clock.now += 1ms;
    limiter.wait();
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_NEAR(std::chrono::duration<double>(clock.sleeps.back()).count(), 1.0 / 60.0 - 0.001,
                1e-6);
}

TEST(FramePacing, TheLoopIsAlwaysHeldToARate) {
    struct Case {
        const char* what;
        FramePolicy policy;
        double requested;
        double display_hz;
        double expected;
    };
    // The rows fix the precedence: a request of 24 beats both the target and the display, a target
    // of 30 beats a 60 Hz display, and 60 is the fallback when no rate is given.
    const Case cases[] = {
        {"the game's own policy", {false, 60.0}, 0, 0, 60.0},
        {"a rate asked for on the command line wins", {false, 60.0}, 24.0, 144.0, 24.0},
        {"vertical sync with a target holds the target", {true, 30.0}, 0, 60.0, 30.0},
        {"vertical sync alone paces at the display's rate", {true, 0.0}, 0, 144.0, 144.0},
        {"vertical sync where it cannot work (offscreen)", {true, 0.0}, 0, 0, 60.0},
        {"no target and no vertical sync never spins", {false, -1.0}, 0, 60.0, 60.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(pacing_rate(c.policy, c.requested, c.display_hz), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace kb
