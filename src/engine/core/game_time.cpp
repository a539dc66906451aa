#include "engine/core/game_time.h"

#include <algorithm>

namespace kb {

int GameTime::begin_frame(float unscaled_dt) {
    unscaled_dt = std::max(unscaled_dt, 0.0f);
    unscaled_delta_ = unscaled_dt;
    delta_ = unscaled_dt * time_scale();
    unscaled_time_ += unscaled_dt;
    time_ += delta_;
    ++frame_count_;
    accumulator_ += delta_;
    // A small tolerance keeps a 60 Hz frame from missing a step to rounding.
    constexpr double kEpsilon = 1e-6;
    int steps = 0;
    while (accumulator_ + kEpsilon >= kFixedDelta && steps < kMaxStepsPerFrame) {
        accumulator_ -= kFixedDelta;
        ++steps;
    }
    if (steps == kMaxStepsPerFrame && accumulator_ >= kFixedDelta) {
        accumulator_ = 0.0;  // drop the time the world could not catch up on
    }
    return steps;
}

}  // namespace kb
