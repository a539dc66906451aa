#pragma once
// The instant replay's camera: it frames the player's car and the object the replay is
// about (the barrier touched, or the bay). It looks from behind the car, a little to one side
// and above, so the object shows beyond it; when the car would hide the object from there, it
// looks from the object's side away from the car instead. The side is chosen once, when the
// replay starts, from where the car ended; after that the camera keeps both in view as the
// car moves along its recorded way.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace kb {

// Where the replay camera stands and what it looks at.
struct ReplayShot {
    Vec3 eye{0.0f};
    Vec3 target{0.0f};
};

// Whether a ball of `radius` round `blocker` stands on the line from `eye` to `target`,
// between the two.
bool hides(const Vec3& eye, const Vec3& target, const Vec3& blocker, float radius);

// The shot of a car (centre, the radius of its footprint, its forward direction) and an
// object (centre, radius), for a camera of `fov_degrees` vertical field of view; from the
// object's far side when `far_side`.
ReplayShot frame_replay(const Vec3& car, float car_radius, const Vec3& car_forward,
                        const Vec3& subject, float subject_radius, float fov_degrees,
                        bool far_side);

// Whether the near-side shot is blocked by the car, so the replay looks from the far side.
bool replay_needs_far_side(const Vec3& car, float car_radius, const Vec3& car_forward,
                           const Vec3& subject, float subject_radius, float fov_degrees);

class ReplayCamera : public Component {
    KB_COMPONENT(ReplayCamera)
  public:
    Ref<GameObject> car;      // the player's car
    Ref<GameObject> subject;  // the object touched, or the bay

    // Takes aim at a car and an object, and chooses the side to look from.
    void aim(GameObject& car_object, GameObject* subject_object);
    bool far_side() const { return far_side_; }

    void late_update() override;

  private:
    bool far_side_ = false;
};

// The radius of an object's footprint on the ground, from its box collider (0.5 m without).
float footprint_radius(const GameObject& object);

}  // namespace kb
