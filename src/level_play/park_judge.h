#pragma once
// The parking rule of a finish bay: the car counts as parked when its body's footprint lies
// inside the bay's inner line edges (with a little tolerance), it is all but still, and both
// have held for a moment of game time. The judge sees one physics step at a time, so a pause
// (which stops the steps) stops the hold too.
#include <array>

#include "engine/core/math_types.h"

namespace kb {

struct ParkRule {
    float line_inset = 0.075f;   // m: half a painted line; the inner edge lies this far in
    float tolerance = 0.05f;     // m: how far a corner may reach past the inner edge
    float max_speed_kmh = 1.0f;  // under this the car counts as stopped
    float hold_seconds = 0.6f;   // game time both must hold
};

// The four ground corners of a box footprint, in the bay's own frame (x across, z along).
using BayCorners = std::array<Vec2, 4>;

// Corners of a footprint of centre `center`, half sizes `half`, turned `yaw` degrees, in the
// frame of a bay whose centre is the origin and whose +z is its length.
BayCorners footprint_corners(const Vec2& center, const Vec2& half, float yaw);

// True when every corner lies within the bay's inner line edges plus the tolerance.
bool wholly_inside(const BayCorners& corners, const Vec2& bay_size, const ParkRule& rule = {});

class ParkJudge {
  public:
    explicit ParkJudge(const ParkRule& rule = {}) : rule_(rule) {}

    // One physics step of `dt` seconds. `held_elsewhere` is true while something else holds
    // the car (a barrier contact froze it): then nothing counts. Returns true on the one step
    // at which the hold completes; never again after that.
    bool step(bool inside, float speed_kmh, bool held_elsewhere, float dt);

    bool inside() const { return inside_; }
    // How much of the hold is done, 0 to 1.
    float fill() const;
    bool parked() const { return parked_; }
    const ParkRule& rule() const { return rule_; }

  private:
    ParkRule rule_;
    float held_ = 0.0f;
    bool inside_ = false;
    bool parked_ = false;
};

}  // namespace kb
