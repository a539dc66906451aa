#include "engine/window/frame_limiter.h"

#include <thread>

namespace kb {

double pacing_rate(const FramePolicy& policy, double requested_fps, double display_hz) {
    constexpr double kDefaultRate = 60.0;
    if (requested_fps > 0.0) {
        return requested_fps;
    }
    if (policy.target_fps > 0.0) {
        return policy.target_fps;
    }
    if (policy.vsync && display_hz > 0.0) {
        return display_hz;
    }
    return kDefaultRate;
}

FrameLimiter::FrameLimiter() : FrameLimiter(Hooks{}) {}

FrameLimiter::FrameLimiter(Hooks hooks) : hooks_(std::move(hooks)) {
    if (!hooks_.now) {
        hooks_.now = [] { return Clock::now(); };
    }
    if (!hooks_.sleep) {
        hooks_.sleep = [](Clock::duration d) { std::this_thread::sleep_for(d); };
    }
}

void FrameLimiter::set_target_fps(double fps) {
    if (fps != fps_) {
        fps_ = fps;
        scheduled_ = false;
    }
}

void FrameLimiter::reset() {
    scheduled_ = false;
}

FrameLimiter::Clock::duration FrameLimiter::wait() {
    const Clock::time_point now = hooks_.now();
    if (!(fps_ > 0.0)) {
        return {};
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps_));
    if (!scheduled_) {
        // The first frame after a start or a pause sets the grid and is not held back.
        deadline_ = now;
        scheduled_ = true;
        return {};
    }
    deadline_ += period;
    if (now >= deadline_) {
        // Late: a frame took longer than its slot. Start the grid again from now, so that
        // the next frames are not rushed out back to back.
        if (now - deadline_ > period) {
            deadline_ = now;
        }
        return {};
    }
    const Clock::duration pause = deadline_ - now;
    hooks_.sleep(pause);
    return pause;
}

}  // namespace kb
