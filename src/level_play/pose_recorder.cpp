/*
 * Samples this object's transform on each physics step into a ring buffer until its body turns
 * kinematic, then freezes the buffer. Readers get the poses unrolled into time order.
 */
#include "level_play/pose_recorder.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"

namespace kb {

void PoseRecorder::start() {
    if (RigidBody* body = game_object().get_component<RigidBody>()) {
        body_ = ref_to(*body);
    }
}

void PoseRecorder::fixed_update() {
    if (closed_) {
        return;
    }
    const RigidBody* body = body_.get();
    // Without a body nothing can close the take, so recording goes on.
    if (body != nullptr && body->is_kinematic()) {
        // Held by the finish or by a barrier: the last 2 s up to here are the take.
        closed_ = count_ > 0;
        return;
    }
    const Transform& t = transform();
    record({t.position(), t.rotation()});
}

void PoseRecorder::record(const CarPose& pose) {
    if (ring_.empty()) {
        const float dt = engine().time().fixed_delta_time();
        step_ = dt > 0.0f ? dt : 0.02f;
        // Sized on the first pose from the physics step: 2 s at 0.02 s gives 100 places, and at
        // least one.
        ring_.resize(static_cast<std::size_t>(std::max(1L, std::lround(kSeconds / step_))));
    }
    ring_[next_] = pose;
    next_ = (next_ + 1) % ring_.size();
    if (count_ < ring_.size()) {
        ++count_;
    }
}

std::vector<CarPose> PoseRecorder::take() const {
    std::vector<CarPose> poses;
    poses.reserve(count_);
    // Adding the size first keeps the unsigned subtraction from wrapping, and the max avoids a
    // modulo by zero before anything is recorded. With 100 places, all full and next_ at 30, the
    // oldest is at 30.
    const std::size_t first =
        (next_ + ring_.size() - count_) % std::max<std::size_t>(1, ring_.size());
    for (std::size_t i = 0; i < count_; ++i) {
        poses.push_back(ring_[(first + i) % ring_.size()]);
    }
    return poses;
}

KB_REGISTER_COMPONENT(PoseRecorder) {}

}  // namespace kb
