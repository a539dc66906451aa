#pragma once
// Holds the frame loop to a target frame rate by sleeping until each frame's slot ends
// (never by spinning). Frames are scheduled on a steady grid so the average rate is exact: a
// frame a little late is made up by the next one, while after a stall of more than a frame
// the grid restarts rather than rushing frames out to catch up.
#include <chrono>
#include <functional>

namespace kb {

// The game's frame-rate policy: vertical sync and a target rate (<= 0: no target).
struct FramePolicy {
    bool vsync = false;
    double target_fps = 60.0;
    bool operator==(const FramePolicy&) const = default;
};

// The rate the window loop holds by sleeping: a rate asked for on the command line, else the
// policy's target, else (vertical sync on with no target) the display's refresh rate, which
// a working vertical sync paces by itself, else 60 frames a second. A loop never runs
// unpaced: with nothing holding frames back, a driver that does not wait for vertical sync
// queues frames without end.
double pacing_rate(const FramePolicy& policy, double requested_fps, double display_hz);

class FrameLimiter {
  public:
    using Clock = std::chrono::steady_clock;
    // The clock and the sleep, replaceable for tests.
    struct Hooks {
        std::function<Clock::time_point()> now = [] { return Clock::now(); };
        std::function<void(Clock::duration)> sleep;  // default: this_thread::sleep_for
    };

    FrameLimiter();
    explicit FrameLimiter(Hooks hooks);

    void set_target_fps(double fps);
    double target_fps() const { return fps_; }
    // Forgets the schedule (after a pause, so the next frame does not hurry).
    void reset();
    // Sleeps until the end of this frame's slot; returns how long it slept.
    Clock::duration wait();

  private:
    Hooks hooks_;
    double fps_ = 0.0;
    bool scheduled_ = false;
    Clock::time_point deadline_{};
};

}  // namespace kb
