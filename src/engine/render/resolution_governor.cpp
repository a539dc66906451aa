#include "engine/render/resolution_governor.h"

#include <algorithm>

namespace kb {

namespace {

constexpr float kSmoothing = 0.1f;    // weight of the newest frame
constexpr float kTooBusy = 0.95f;     // above this share of the slot: draw fewer pixels
constexpr float kRoomToSpare = 0.6f;  // below it: draw more
constexpr int kSettleFrames = 30;     // frames between steps
constexpr float kStep = 0.1f;         // of the window's resolution

}  // namespace

ResolutionGovernor::ResolutionGovernor(float lowest, float highest)
    : lowest_(std::min(lowest, highest)), highest_(highest), scale_(highest) {}

float ResolutionGovernor::frame_done(float busy) {
    busy = std::clamp(busy, 0.0f, 2.0f);
    busy_ += kSmoothing * (busy - busy_);
    if (++frames_since_change_ < kSettleFrames) {
        return scale_;
    }
    float next = scale_;
    if (busy_ > kTooBusy) {
        next = std::max(lowest_, scale_ - kStep);
    } else if (busy_ < kRoomToSpare) {
        // Fewer pixels made the room: come back up more slowly than going down.
        next = std::min(highest_, scale_ + kStep * 0.5f);
    }
    if (next != scale_) {
        scale_ = next;
        frames_since_change_ = 0;
    }
    return scale_;
}

}  // namespace kb
