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
